#include "platform/windows/temporaries.h"

#include <windows.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace codewash {
namespace {

// The handler runs on a thread of its own, not in the middle of another, so a lock will do.
std::mutex g_lock;
std::vector<std::wstring> g_temporaries;

}  // namespace

void NoteTemporary(const std::wstring& path) {
  std::lock_guard lock(g_lock);
  g_temporaries.push_back(path);
}

void ForgetTemporary(const std::wstring& path) {
  std::lock_guard lock(g_lock);
  const auto noted = std::find(g_temporaries.begin(), g_temporaries.end(), path);
  if (noted != g_temporaries.end()) g_temporaries.erase(noted);
}

void RemoveNotedTemporaries() {
  std::lock_guard lock(g_lock);
  for (const std::wstring& path : g_temporaries) DeleteFileW(path.c_str());
  g_temporaries.clear();
}

}  // namespace codewash
