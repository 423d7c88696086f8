#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace codewash {

/// How a program ran without a terminal: standard input empty, output captured.
struct ProcessResult {
  int exit_code = -1;  ///< -1 when a signal ended it
  std::string out;
  std::string err;
};

/// Runs `argv` in `cwd` with exactly `env`, standard input from /dev/null (or, when `input`
/// is given, a pipe that carries it: at most 64 KiB, written before any output is read) and
/// both outputs captured through pipes, so it has no terminal at all.
ProcessResult RunWithoutTerminal(const std::vector<std::string>& argv,
                                 const std::vector<std::string>& env, const std::string& cwd,
                                 const std::string* input = nullptr);

/// The state letter of a process in /proc: 'S' while it sleeps, 'T' while it is stopped; '?'
/// when there is no such process.
char ProcessState(pid_t pid);

}  // namespace codewash
