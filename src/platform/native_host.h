#pragma once

// The real machine this build runs on, chosen when the program is built.
#ifdef _WIN32
#include "platform/windows/host.h"
#else
#include "platform/posix/host.h"
#endif

namespace codewash {

#ifdef _WIN32
/// The Windows console host.
using NativeHost = WindowsHost;
#else
/// The POSIX host with its terminal.
using NativeHost = PosixHost;
#endif

}  // namespace codewash
