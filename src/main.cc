/*
 * Runs the program on the native host, leaving out the program name.
 */
#include <string>
#include <vector>

#include "platform/native_host.h"
#include "startup/run_codewash.h"

int main(int argc, char** argv) {
  codewash::NativeHost host;
  return codewash::RunCodewash(host, std::vector<std::string>(argv + 1, argv + argc));
}
