// The report of the codes an input held, through the C API's report call: the one the
// program's --report and every other binding take.
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "codewash.h"

struct ReportResult {
  char* json;  // malloc'd, for the caller to free
  std::size_t size;
};

// The report's JSON line for the input `name`, `size` bytes at `bytes`, `flags` being the C
// API's, `texts` the NUL-ended date and time, `env` NUL-ended "NAME=value" strings. Returns 0
// or the C API's status.
extern "C" __attribute__((used)) int codewash_wasm_report(const char* bytes, std::size_t size,
                                                          unsigned flags, const char* texts,
                                                          const char* name, const char* env,
                                                          std::size_t env_size,
                                                          ReportResult* result) {
  *result = {nullptr, 0};
  try {
    std::vector<const char*> environment;
    for (std::size_t at = 0; at < env_size; at += std::strlen(env + at) + 1) {
      environment.push_back(env + at);
    }
    environment.push_back(nullptr);
    codewash_options options = CODEWASH_OPTIONS_INIT;
    options.flags = flags;
    options.date = texts;
    options.time = texts + std::strlen(texts) + 1;
    options.environment = environment.data();
    std::size_t needed = 0;
    codewash_status status = codewash_report(&options, name, bytes, size, nullptr, 0, &needed);
    if (status != CODEWASH_BUFFER_TOO_SMALL) return status;
    result->json = static_cast<char*>(std::malloc(needed + 1));
    if (result->json == nullptr) return CODEWASH_OUT_OF_MEMORY;
    status = codewash_report(&options, name, bytes, size, result->json, needed, &needed);
    result->size = needed;
    return status;
  } catch (const std::bad_alloc&) {
    return CODEWASH_OUT_OF_MEMORY;
  }
}
