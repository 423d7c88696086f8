#pragma once

namespace codewash {

/// The processors this process may run on: its CPU set (sched_getaffinity), which a
/// container, taskset or a cgroup's cpuset may hold to fewer than the machine has. The
/// machine's count where the system cannot tell; at least 1.
unsigned AllowedProcessors();

}  // namespace codewash
