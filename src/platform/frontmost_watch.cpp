/*
 * Gives the watcher's virtual destructor its one out-of-line definition.
 */
#include "platform/frontmost_watch.h"

namespace tolveramin {

FrontmostWatch::~FrontmostWatch() = default;

}  // namespace tolveramin
