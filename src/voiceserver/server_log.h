#pragma once

#include <cstdint>

namespace tolveramin::voiced {

// Keeps the server log (our standard output and error, when they are a file) small: once it
// has grown past `limitBytes`, it becomes "<log>.1" (replacing an older one) and a new log,
// readable by the user only, takes its place. Checks once a second on a thread of its own.
void watchLogSize(std::int64_t limitBytes);

inline constexpr std::int64_t kServerLogLimit = 4 * 1024 * 1024;

}  // namespace tolveramin::voiced
