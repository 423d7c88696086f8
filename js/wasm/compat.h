// Included before every source of the WebAssembly build: the C++20 pieces that the
// toolchain's libc++ (emscripten 3.1.6) does not have yet, with the standard's meaning.
#pragma once

#include <memory>
#include <type_traits>

#ifndef __cpp_lib_smart_ptr_for_overwrite
namespace std {

// An array whose elements are default-initialised: bytes left as they are, for a later fill.
template <typename T>
  requires is_unbounded_array_v<T>
unique_ptr<T> make_unique_for_overwrite(size_t size) {
  return unique_ptr<T>(new remove_extent_t<T>[size]);
}

}  // namespace std
#endif
