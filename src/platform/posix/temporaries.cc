#include "platform/posix/temporaries.h"

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace codewash {
namespace {

// A slot goes kFree -> kFilling -> kNoted -> kFree as its temporary comes and goes; a handler
// takes a noted one to kRemoving, and then no thread frees its name: the program is dying.
enum SlotState : int { kFree, kFilling, kNoted, kRemoving };

struct Slot {
  std::atomic<int> state{kFree};
  char* path = nullptr;
};

static_assert(std::atomic<int>::is_always_lock_free, "a signal handler takes the slots");

// A batch makes one temporary per worker, and the codes report one more; beyond these a
// temporary is still removed by every end the program sees, only not by a signal's.
constexpr int kSlots = 160;
Slot g_slots[kSlots];
// The threads take turns at the names; a handler needs no turn, only a slot's state.
std::mutex g_names;

}  // namespace

void NoteTemporary(const std::string& path) {
  std::lock_guard lock(g_names);
  for (Slot& slot : g_slots) {
    int expected = kFree;
    if (!slot.state.compare_exchange_strong(expected, kFilling)) continue;
    slot.path = new char[path.size() + 1];
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.state.store(kNoted);
    return;
  }
}

void ForgetTemporary(const std::string& path) {
  std::lock_guard lock(g_names);
  for (Slot& slot : g_slots) {
    if (slot.state.load() != kNoted || path != slot.path) continue;
    // A handler may have taken the slot meanwhile: then its name stays until the end.
    int expected = kNoted;
    if (!slot.state.compare_exchange_strong(expected, kFilling)) return;
    delete[] slot.path;
    slot.path = nullptr;
    slot.state.store(kFree);
    return;
  }
}

void RemoveNotedTemporaries() {
  for (Slot& slot : g_slots) {
    int expected = kNoted;
    if (slot.state.compare_exchange_strong(expected, kRemoving)) ::unlink(slot.path);
  }
}

}  // namespace codewash
