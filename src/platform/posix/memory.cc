/*
 * Estimates how much memory the process can still take and tunes glibc's malloc when a limit is
 * set. The general figure is the smallest of the system's available memory and the room under the
 * address-space and data limits. The stack figure is the stack limit less the depth reached at the
 * call.
 */
#include "platform/posix/memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace codewash {
namespace {

// The largest value, so std::min passes over an unlimited resource without a special case.
constexpr std::uint64_t kUnknown = std::numeric_limits<std::uint64_t>::max();

std::uint64_t PageSize() { return static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)); }

std::uint64_t AvailableBytes() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::uint64_t kib = 0;
  while (meminfo >> key >> kib) {
    if (key == "MemAvailable:") return kib * 1024;
    // Skips the unit after the number, so the next read starts at a key.
    meminfo.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  return pages > 0 ? static_cast<std::uint64_t>(pages) * PageSize() : 0;
}

// Room left under a resource limit for a size in use; kUnknown when unlimited.
std::uint64_t RoomUnder(int resource, std::uint64_t used) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kUnknown;
  const auto cap = static_cast<std::uint64_t>(limit.rlim_cur);
  return cap > used ? cap - used : 0;
}

// The address of the stack's start, or 0 when /proc cannot say. It is field 28 of
// /proc/self/stat; the fields after the command name (which may hold blanks) start at 3.
std::uint64_t StackStart() {
  std::ifstream stat("/proc/self/stat");
  std::string line;
  std::getline(stat, line);
  // The last parenthesis, since the command name may itself contain one.
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(line.substr(close + 1));
  std::string field;
  for (int number = 3; fields >> field; ++number) {
    if (number == 28) return std::strtoull(field.c_str(), nullptr, 10);
  }
  return 0;
}

}  // namespace

Host::Memory MeasureFreeMemory() {
  std::uint64_t virtual_pages = 0, resident = 0, shared = 0, text = 0, lib = 0, data_pages = 0;
  // Counts are in pages; if the read fails they stay 0 and the whole limit counts as room.
  std::ifstream("/proc/self/statm") >> virtual_pages >> resident >> shared >> text >> lib >>
      data_pages;
  std::uint64_t general = AvailableBytes();
  general = std::min(general, RoomUnder(RLIMIT_AS, virtual_pages * PageSize()));
  general = std::min(general, RoomUnder(RLIMIT_DATA, data_pages * PageSize()));

  std::uint64_t stack_limit = RoomUnder(RLIMIT_STACK, 0);
  if (stack_limit == kUnknown) stack_limit = 8 * 1024 * 1024;
  // A local's address marks the current depth, as the stack grows downwards: with an 8192 KiB
  // limit and 16 KiB in use, 8176 KiB remain.
  const int here = 0;
  const auto frame = reinterpret_cast<std::uintptr_t>(&here);
  const std::uint64_t start = StackStart();
  const std::uint64_t in_use = start > frame ? start - frame : 0;

  Host::Memory memory;
  memory.general = general;
  memory.string_space = general;
  memory.stack = stack_limit > in_use ? stack_limit - in_use : 0;
  return memory;
}

void FitAllocatorToMemoryLimits() {
#if defined(__GLIBC__)
  for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    rlimit limit{};
    if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
      // Each further arena reserves address space of its own, which would eat into the limit; one
      // finite limit is enough to decide.
      mallopt(M_ARENA_MAX, 1);
      return;
    }
  }
#endif
}

}  // namespace codewash
