#pragma once

namespace codewash {

struct Run;

/// Thrown to end the program; RunCodewash catches it and returns its code. It is not a
/// std::exception on purpose, so nothing that catches ordinary errors swallows it.
struct ProgramEnd {
  int exit_code;
};

/// Closes every open file (best effort), removes the temporaries of outputs not committed,
/// and ends the program with `exit_code`.
[[noreturn]] void EndProgram(Run& run, int exit_code);

}  // namespace codewash
