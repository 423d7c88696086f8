#pragma once

#include "platform/host.h"

namespace codewash {

/// Free memory as Windows tells it, for the out-of-memory report:
/// - general: the smaller of the free physical memory and the room left in the process's
///   address space (GlobalMemoryStatusEx);
/// - string space: the same figure, as strings come from the same heap here;
/// - stack: the distance from this call's frame down to the lowest address of the thread's
///   stack (GetCurrentThreadStackLimits).
Host::Memory MeasureFreeMemory();

}  // namespace codewash
