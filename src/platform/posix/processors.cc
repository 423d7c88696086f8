#include "platform/posix/processors.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <thread>

namespace codewash {

unsigned AllowedProcessors() {
#if defined(__linux__)
  // A machine with more processors than the set holds refuses it with EINVAL: try larger.
  for (int count = CPU_SETSIZE; count <= (1 << 20); count *= 2) {
    cpu_set_t* set = CPU_ALLOC(count);
    if (set == nullptr) break;
    const std::size_t size = CPU_ALLOC_SIZE(count);
    CPU_ZERO_S(size, set);
    const bool read = sched_getaffinity(0, size, set) == 0;
    const int allowed = read ? CPU_COUNT_S(size, set) : 0;
    CPU_FREE(set);
    if (read && allowed > 0) return static_cast<unsigned>(allowed);
    if (read || errno != EINVAL) break;
  }
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace codewash
