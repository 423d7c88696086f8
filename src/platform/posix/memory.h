#pragma once

#include "platform/host.h"

namespace codewash {

/// Free memory as this machine can tell it, for the out-of-memory report:
/// - general: the smaller of MemAvailable in /proc/meminfo (or the free physical pages
///   when there is no /proc) and the room left under RLIMIT_AS and RLIMIT_DATA, measured
///   against the process's size in /proc/self/statm;
/// - string space: the same figure, as strings come from the same heap here;
/// - stack: the RLIMIT_STACK soft limit (8 MiB when unlimited) less the stack in use, the
///   distance from the stack's start in /proc/self/stat to this call's frame.
Host::Memory MeasureFreeMemory();

/// Under a limit on the address space or the data size, has every thread allocate from one
/// heap: glibc's allocator otherwise reserves a large heap for each thread, fails to once
/// the limit is near, and then takes every small block straight from the kernel, which
/// slows a run to a crawl long before its memory runs out.
void FitAllocatorToMemoryLimits();

}  // namespace codewash
