#pragma once

#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace codewash {

/// A bubblewrap sandbox whose "/" is a scratch folder, so the error log a run writes to the
/// root never touches the machine's own.
class Sandbox {
 public:
  const ScratchDir& root() const { return root_; }
  const ScratchDir& work() const { return work_; }

  /// bwrap with the scratch root, the system read-only, the program at /opt/codewash, then
  /// `extra` options and the command.
  std::vector<std::string> Command(const std::vector<std::string>& extra,
                                   const std::vector<std::string>& command) const;
  /// The work folder as the current folder /work.
  std::vector<std::string> WithWork(const char* bind = "--bind") const {
    return {bind, work_.path(), "/work", "--chdir", "/work"};
  }

 private:
  ScratchDir root_;
  ScratchDir work_;
};

/// True when bubblewrap can make a sandbox on this machine.
bool SandboxWorks();

}  // namespace codewash
