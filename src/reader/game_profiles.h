#pragma once

#include <QString>

namespace tolveramin {

// What choosing a game window asks of the character library: which profile is current, which
// exist, and a switch to another one. Main thread.
class GameProfiles {
public:
    virtual ~GameProfiles() = default;
    [[nodiscard]] virtual QString currentProfileID() const = 0;
    [[nodiscard]] virtual bool hasProfile(const QString& profileID) const = 0;
    virtual void switchTo(const QString& profileID) = 0;
};

}  // namespace tolveramin
