#pragma once

#include "reader/game_profiles.h"

#include <QString>

namespace tolveramin {

class CharacterLibrary;

// The log line of a switch of the game profile. The name is the user's, so it is escaped:
// a line break in it cannot start a forged line of the log.
[[nodiscard]] QString profileChangeLogLine(const QString& profileName, bool settingsRestored);

// The reader's view of the character library's game profiles.
class GameProfilesLink final : public GameProfiles {
public:
    explicit GameProfilesLink(CharacterLibrary& library) : m_library(library) {}

    [[nodiscard]] QString currentProfileID() const override;
    [[nodiscard]] bool hasProfile(const QString& profileID) const override;
    void switchTo(const QString& profileID) override;

private:
    CharacterLibrary& m_library;
};

}  // namespace tolveramin
