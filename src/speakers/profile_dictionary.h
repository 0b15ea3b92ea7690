#pragma once

#include <QString>

namespace tolveramin {

// What the character library needs of the per-game text fixes: when the game profile changes,
// the fixes of the new profile are loaded. The text-repair folder implements it; main thread.
class ProfileDictionary {
public:
    virtual ~ProfileDictionary() = default;
    virtual void load(const QString& profileID) = 0;
};

}  // namespace tolveramin
