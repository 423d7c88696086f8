// The floor for a program that reads a file a line at a time: read, find each LF, copy the
// line to the output, write. Codewash's one-thread speed is measured against it.
//   line_splitter INPUT OUTPUT
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: line_splitter INPUT OUTPUT\n");
    return 2;
  }
  const int in = open(argv[1], O_RDONLY);
  const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0) return 1;
  constexpr std::size_t kBlock = 1 << 20;
  std::vector<char> input(2 * kBlock), output(2 * kBlock);
  std::size_t held = 0, written = 0;
  auto flush = [&] {
    for (std::size_t at = 0; at < written;) {
      const ssize_t n = write(out, output.data() + at, written - at);
      if (n <= 0) return false;
      at += static_cast<std::size_t>(n);
    }
    written = 0;
    return true;
  };
  for (;;) {
    const ssize_t got = read(in, input.data() + held, kBlock);
    if (got < 0) return 1;
    held += static_cast<std::size_t>(got);
    const char* p = input.data();
    const char* end = p + held;
    // Each whole line goes to the output on its own; the last part waits for more.
    while (const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
      const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(lf) - p) + 1;
      if (written + length > output.size() && !flush()) return 1;
      if (length > output.size()) output.resize(length);
      std::memcpy(output.data() + written, p, length);
      written += length;
      p += length;
    }
    held = static_cast<std::size_t>(end - p);
    std::memmove(input.data(), p, held);
    if (held + kBlock > input.size()) input.resize(held + kBlock);
    if (got == 0) break;
  }
  // A last line without an LF.
  if (written + held > output.size() && !flush()) return 1;
  if (held > output.size()) output.resize(held);
  std::memcpy(output.data() + written, input.data(), held);
  written += held;
  return flush() && close(out) == 0 ? 0 : 1;
}
