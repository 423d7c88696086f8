#pragma once

#include <string>

namespace codewash {

/// A fresh empty directory in the temporary folder ($TMPDIR or /tmp; on Windows its own),
/// removed with everything in it when the object goes.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  /// The directory's path, without a trailing "/".
  const std::string& path() const { return path_; }
  /// `name` inside the directory.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  /// Creates (or replaces) the file `name` with `content`; folders in `name` must exist.
  void Write(const std::string& name, const std::string& content) const;
  /// The bytes of file `name`; empty when it cannot be read.
  std::string Read(const std::string& name) const;
  /// Creates the folder `name`.
  void MakeFolder(const std::string& name) const;

 private:
  std::string path_;
};

}  // namespace codewash
