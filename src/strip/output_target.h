#pragma once

#include <string>

namespace codewash {

struct Run;

/// An output the user named (-o FILE, or one file of a batch), open for writing.
struct OutputTarget {
  std::string name;       // as the user gave it
  int file = -1;          // the program's id of the file to write into
  std::string temporary;  // what receives the bytes until the commit; empty when streamed
};

/// Opens an output the user named. A regular file or a name not there yet (a link followed
/// to its end) is written into a new temporary beside it, and the target changes only at
/// CommitOutputTargets: every end of the program before that (a failure, a signal) removes
/// the temporary and leaves the target with its old bytes. A device, a FIFO, a socket or a
/// terminal is streamed into as it is and never replaced. Failures go to the armed handler,
/// and the line that names a failure names the output ("cannot create: no such folder").
OutputTarget OpenOutputTarget(Run& run, const std::string& name);
/// Puts every output target of the run that is not streamed in its place, in the order
/// they were opened, each in one step: a replaced file keeps its permissions, a link stays a
/// link. Called last in a run that ends with 0, once the files are closed (so every byte is
/// in). Failures go to the armed handler, and the targets not yet committed keep their old
/// bytes.
void CommitOutputTargets(Run& run);

}  // namespace codewash
