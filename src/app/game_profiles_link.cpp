#include "app/game_profiles_link.h"

#include "speakers/character_library.h"

#include <algorithm>

namespace tolveramin {

QString GameProfilesLink::currentProfileID() const { return m_library.profileID(); }

bool GameProfilesLink::hasProfile(const QString& profileID) const
{
    const auto& profiles = m_library.profiles();
    return std::any_of(profiles.begin(), profiles.end(),
                       [&](const auto& profile) { return profile.id == profileID; });
}

void GameProfilesLink::switchTo(const QString& profileID) { m_library.switchProfile(profileID); }

}  // namespace tolveramin
