// What the JavaScript side needs beyond the C API: options built here, so that the script
// never depends on the struct's layout, and a sink that hands each piece of output to it.
#include <cstdlib>

#include "codewash.h"

extern "C" {

// Imported from the loader: takes a copy of `size` bytes at `bytes` for the stream `data`.
__attribute__((import_module("env"), import_name("codewash_js_sink"))) void codewash_js_sink(
    void* data, const char* bytes, std::size_t size);

__attribute__((used)) codewash_sink codewash_wasm_sink(void) { return &codewash_js_sink; }

// A malloc'd options struct with these fields; NULL when there is no memory for it.
__attribute__((used)) codewash_options* codewash_wasm_options(unsigned flags, unsigned format,
                                                              const char* date, const char* time,
                                                              const char* const* environment,
                                                              const char* title,
                                                              unsigned macros) {
  auto* options = static_cast<codewash_options*>(std::malloc(sizeof(codewash_options)));
  if (options == nullptr) return nullptr;
  *options = CODEWASH_OPTIONS_INIT;
  options->flags = flags;
  options->format = static_cast<codewash_format>(format);
  options->date = date;
  options->time = time;
  options->environment = environment;
  options->title = title;
  options->macros = static_cast<codewash_macros>(macros);
  return options;
}

// codewash_input_end with the size as JavaScript holds a number: a 64-bit argument would need
// BigInt on both sides.
__attribute__((used)) codewash_status codewash_wasm_input_end(codewash_stripper* stripper,
                                                              const void* bytes, std::size_t size,
                                                              double input_size) {
  return codewash_input_end(stripper, bytes, size, static_cast<unsigned long long>(input_size));
}

}  // extern "C"
