#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace codewash {

/// The repository's top folder.
std::filesystem::path SourceDir();
/// The whole file as bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);
/// A display file of examples/, whole.
std::string ExampleText(const std::string& name);
/// The real display files in ../shared/corpus beside the repository, sorted; none when the
/// folder is not there.
std::vector<std::filesystem::path> CorpusFiles();
/// The text of a display file before its Ctrl-Z (and any SAUCE record after it).
std::string BeforeEndOfFile(const std::string& bytes);

}  // namespace codewash
