# What `cmake --install` puts where, and the Debian package CPack builds from it.
include(GNUInstallDirs)

# Debian wants the manual page and the changelog compressed reproducibly: no name, no time.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(CODEWASH_MANUAL_GZ ${CMAKE_CURRENT_BINARY_DIR}/codewash.1.gz)
set(CODEWASH_CHANGELOG_GZ ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz)
add_custom_command(OUTPUT ${CODEWASH_MANUAL_GZ}
  COMMAND ${GZIP_PROGRAM} -9nc ${PROJECT_SOURCE_DIR}/doc/codewash.1 > ${CODEWASH_MANUAL_GZ}
  DEPENDS ${PROJECT_SOURCE_DIR}/doc/codewash.1 VERBATIM)
add_custom_command(OUTPUT ${CODEWASH_CHANGELOG_GZ}
  COMMAND ${GZIP_PROGRAM} -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog > ${CODEWASH_CHANGELOG_GZ}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog VERBATIM)
add_custom_target(codewash_compressed_docs ALL
  DEPENDS ${CODEWASH_MANUAL_GZ} ${CODEWASH_CHANGELOG_GZ})

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS codewash RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CODEWASH_MANUAL_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md docs/codes.md packaging/copyright ${CODEWASH_CHANGELOG_GZ}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES completion/codewash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
# The lintian tag the package keeps, with its reason.
install(FILES packaging/lintian/codewash DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME codewash)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Codewash developers")
set(CPACK_PACKAGE_CONTACT
    "The Codewash developers <maintainers@users.noreply.c-seed-43a06d86.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "turn PCBoard display files with @-codes into plain text")
file(READ ${CMAKE_CURRENT_LIST_DIR}/description.txt CPACK_PACKAGE_DESCRIPTION)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
