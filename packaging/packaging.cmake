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
install(TARGETS codewash RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT codewash)
install(FILES ${CODEWASH_MANUAL_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT codewash)
install(FILES README.md docs/codes.md docs/dialects.md packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT codewash)
# Debian's own files (its changelog, lintian's overrides) go only into the packages: CPack
# installs each component by name, a plain `cmake --install` into a prefix leaves them out.
install(FILES ${CODEWASH_CHANGELOG_GZ} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT codewash
        EXCLUDE_FROM_ALL)
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples COMPONENT codewash)
install(FILES completion/codewash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT codewash)
# The lintian tag the package keeps, with its reason.
install(FILES packaging/lintian/codewash DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        COMPONENT codewash EXCLUDE_FROM_ALL)

# The library: libcodewash.so.0 alone in libcodewash0; the header, the link name and the
# pkg-config file in libcodewash-dev. Each package brings its copyright and changelog.
if(TARGET codewash_library)
  install(TARGETS codewash_library
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libcodewash0
                  NAMELINK_COMPONENT libcodewash-dev
          RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT libcodewash0
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libcodewash-dev
          PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT libcodewash-dev)
  # Written at install time, so that its prefix is the one installed to.
  install(CODE "
    set(PROJECT_VERSION ${PROJECT_VERSION})
    set(CMAKE_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR})
    set(CMAKE_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR})
    configure_file(${PROJECT_SOURCE_DIR}/packaging/codewash.pc.in
                   ${CMAKE_CURRENT_BINARY_DIR}/codewash.pc @ONLY)
    file(INSTALL ${CMAKE_CURRENT_BINARY_DIR}/codewash.pc
         DESTINATION \${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig)"
    COMPONENT libcodewash-dev)
  foreach(package libcodewash0 libcodewash-dev)
    install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
            COMPONENT ${package})
    install(FILES ${CODEWASH_CHANGELOG_GZ} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
            COMPONENT ${package} EXCLUDE_FROM_ALL)
    install(FILES packaging/lintian/${package}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides COMPONENT ${package}
            EXCLUDE_FROM_ALL)
  endforeach()
endif()

# The Python package: the wheel built without the library (scripts/package.sh names it),
# unpacked where Debian's Python 3 looks, loading libcodewash0's library.
set(CODEWASH_PYTHON_WHEEL "" CACHE FILEPATH "The codewash wheel for python3-codewash")
if(CODEWASH_PYTHON_WHEEL AND TARGET codewash_library)
  set(CODEWASH_PYTHON_TREE ${CMAKE_CURRENT_BINARY_DIR}/python3-codewash)
  file(REMOVE_RECURSE ${CODEWASH_PYTHON_TREE})
  file(ARCHIVE_EXTRACT INPUT ${CODEWASH_PYTHON_WHEEL} DESTINATION ${CODEWASH_PYTHON_TREE})
  # Debian's copyright file is the package's one license text: the wheel's goes, and its line
  # in the list of installed files.
  file(GLOB CODEWASH_PYTHON_LICENSES ${CODEWASH_PYTHON_TREE}/*.dist-info/LICENSE*)
  file(REMOVE ${CODEWASH_PYTHON_LICENSES})
  file(GLOB CODEWASH_PYTHON_RECORD ${CODEWASH_PYTHON_TREE}/*.dist-info/RECORD)
  file(STRINGS ${CODEWASH_PYTHON_RECORD} CODEWASH_PYTHON_FILES)
  list(FILTER CODEWASH_PYTHON_FILES EXCLUDE REGEX "\\.dist-info/LICENSE")
  list(JOIN CODEWASH_PYTHON_FILES "\n" CODEWASH_PYTHON_FILES)
  file(WRITE ${CODEWASH_PYTHON_RECORD} "${CODEWASH_PYTHON_FILES}\n")
  install(DIRECTORY ${CODEWASH_PYTHON_TREE}/ DESTINATION lib/python3/dist-packages
          COMPONENT python3-codewash)
  install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/python3-codewash
          COMPONENT python3-codewash)
  install(FILES ${CODEWASH_CHANGELOG_GZ}
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/python3-codewash
          COMPONENT python3-codewash EXCLUDE_FROM_ALL)
  install(FILES packaging/lintian/python3-codewash
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides COMPONENT python3-codewash
          EXCLUDE_FROM_ALL)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME codewash)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Codewash developers")
set(CPACK_PACKAGE_CONTACT
    "The Codewash developers <maintainers@users.noreply.c-seed-43a06d86.example>")
# Each package's description begins with its own synopsis: CPack would put a shared summary
# in front of every one.
set(CODEWASH_SUMMARY "turn PCBoard display files with @-codes into plain text")
file(READ ${CMAKE_CURRENT_LIST_DIR}/description.txt CPACK_PACKAGE_DESCRIPTION)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# One package per component: the program, the run-time library and its development files.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL codewash)
set(CPACK_DEBIAN_CODEWASH_PACKAGE_NAME codewash)
# --format=png draws with the console font of console-data unless --font names another.
set(CPACK_DEBIAN_CODEWASH_PACKAGE_RECOMMENDS console-data)
set(CPACK_DEBIAN_CODEWASH_DESCRIPTION "${CODEWASH_SUMMARY}\n${CPACK_PACKAGE_DESCRIPTION}")
if(TARGET codewash_library)
  list(APPEND CPACK_COMPONENTS_ALL libcodewash0 libcodewash-dev)
  set(CODEWASH_LIBRARY_ABOUT "The line core of Codewash as a C library: it turns PCBoard display files with\n@-codes into plain text or coloured UTF-8, ANSI or HTML, streaming or at once,\nwith the date, time and environment given by the caller.")
  set(CPACK_DEBIAN_LIBCODEWASH0_PACKAGE_NAME libcodewash0)
  set(CPACK_DEBIAN_LIBCODEWASH0_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_LIBCODEWASH0_DESCRIPTION
      "PCBoard @-code stripping library\n${CODEWASH_LIBRARY_ABOUT}\n\nThis package holds the shared library.")
  set(CPACK_DEBIAN_LIBCODEWASH0_PACKAGE_CONTROL_EXTRA
      "${PROJECT_SOURCE_DIR}/packaging/libcodewash0/shlibs;${PROJECT_SOURCE_DIR}/packaging/libcodewash0/symbols;${PROJECT_SOURCE_DIR}/packaging/libcodewash0/triggers")
  set(CPACK_DEBIAN_LIBCODEWASH-DEV_PACKAGE_NAME libcodewash-dev)
  set(CPACK_DEBIAN_LIBCODEWASH-DEV_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_LIBCODEWASH-DEV_PACKAGE_DEPENDS
      "libcodewash0 (= ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})")
  set(CPACK_DEBIAN_LIBCODEWASH-DEV_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_DEBIAN_LIBCODEWASH-DEV_DESCRIPTION
      "PCBoard @-code stripping library (development files)\n${CODEWASH_LIBRARY_ABOUT}\n\nThis package holds the C header and the pkg-config file.")
endif()
if(CODEWASH_PYTHON_WHEEL AND TARGET codewash_library)
  list(APPEND CPACK_COMPONENTS_ALL python3-codewash)
  set(CPACK_DEBIAN_PYTHON3-CODEWASH_PACKAGE_NAME python3-codewash)
  set(CPACK_DEBIAN_PYTHON3-CODEWASH_PACKAGE_SECTION python)
  set(CPACK_DEBIAN_PYTHON3-CODEWASH_PACKAGE_ARCHITECTURE all)
  set(CPACK_DEBIAN_PYTHON3-CODEWASH_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_DEBIAN_PYTHON3-CODEWASH_PACKAGE_DEPENDS
      "python3:any (>= 3.9~), libcodewash0 (>= ${PROJECT_VERSION})")
  set(CPACK_DEBIAN_PYTHON3-CODEWASH_DESCRIPTION
      "PCBoard @-code stripping library (Python 3 module)\n${CODEWASH_LIBRARY_ABOUT}\n\nThis package holds the Python 3 module codewash, with its type hints.")
  set(CPACK_DEBIAN_PYTHON3-CODEWASH_PACKAGE_CONTROL_EXTRA
      "${PROJECT_SOURCE_DIR}/packaging/python3-codewash/postinst;${PROJECT_SOURCE_DIR}/packaging/python3-codewash/prerm")
endif()
include(CPack)
