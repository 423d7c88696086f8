/*
 * Combines the system's memory status with the current thread's stack limits; if the status call
 * fails, general keeps its initial value.
 */
#include "platform/windows/memory.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

namespace codewash {

Host::Memory MeasureFreeMemory() {
  Host::Memory memory;
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (GlobalMemoryStatusEx(&status)) {
    memory.general = std::min<std::uint64_t>(status.ullAvailPhys, status.ullAvailVirtual);
  }
  memory.string_space = memory.general;
  ULONG_PTR low = 0, high = 0;
  GetCurrentThreadStackLimits(&low, &high);
  // A local's address marks the current depth: 0x9000 above a low limit of 0x1000 leaves 0x8000.
  const int here = 0;
  const auto frame = reinterpret_cast<std::uintptr_t>(&here);
  memory.stack = frame > low && frame <= high ? frame - low : 0;
  return memory;
}

}  // namespace codewash
