#pragma once

#include "reader/game_profiles.h"

namespace tolveramin {

class CharacterLibrary;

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
