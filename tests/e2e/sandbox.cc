/*
 * Builds the bubblewrap command line that runs a program over a scratch root, and checks once
 * whether bubblewrap works on this machine.
 */
#include "e2e/sandbox.h"

#include "e2e/child_process.h"

namespace codewash {

std::vector<std::string> Sandbox::Command(const std::vector<std::string>& extra,
                                          const std::vector<std::string>& command) const {
  // bwrap carries out these operations in order, so the bind of "/" must come first or it would
  // cover the later mounts.
  std::vector<std::string> argv = {"/usr/bin/bwrap", "--bind",    root_.path(),    "/",
                                   "--ro-bind",      "/usr",      "/usr",          "--symlink",
                                   "usr/bin",        "/bin",      "--symlink",     "usr/lib",
                                   "/lib",           "--symlink", "usr/lib64",     "/lib64",
                                   "--ro-bind",      "/etc",      "/etc",          "--dev",
                                   "/dev",           "--proc",    "/proc",         "--tmpfs",
                                   "/tmp",           "--ro-bind", CODEWASH_BINARY, "/opt/codewash"};
  // Placed last, `extra` can mount over what is set up above.
  argv.insert(argv.end(), extra.begin(), extra.end());
  // Ends bwrap's own options, so it does not read the command's arguments as its own.
  argv.push_back("--");
  argv.insert(argv.end(), command.begin(), command.end());
  return argv;
}

bool SandboxWorks() {
  // Being static, the trial runs on the first call only.
  static const bool works = RunWithoutTerminal({"/usr/bin/bwrap", "--ro-bind", "/", "/",
                                                "--unshare-user", "--uid", "1000", "/bin/true"},
                                               {"PATH=/usr/bin:/bin"}, "")
                                .exit_code == 0;
  return works;
}

}  // namespace codewash
