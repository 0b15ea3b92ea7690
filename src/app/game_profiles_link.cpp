/*
 * Adapts the character library to the reader's profile interface: each query and the switch go
 * straight to the library, so no copy of the current profile is kept here that could go stale.
 */
#include "app/game_profiles_link.h"

#include "core/diagnostics.h"
#include "speakers/character_library.h"

#include <algorithm>

namespace tolveramin {

QString GameProfilesLink::currentProfileID() const { return m_library.profileID(); }

bool GameProfilesLink::hasProfile(const QString& profileID) const
{
    const auto& profiles = m_library.profiles();
    // Ids must match exactly; an empty list gives false.
    return std::any_of(profiles.begin(), profiles.end(),
                       [&](const auto& profile) { return profile.id == profileID; });
}

void GameProfilesLink::switchTo(const QString& profileID) { m_library.switchProfile(profileID); }

QString profileChangeLogLine(const QString& profileName, bool settingsRestored)
{
    // A name that escaping leaves as it is, such as Foo, with settings kept gives: game profile →
    // Foo (settings kept).
    return QStringLiteral("game profile → ") + Diagnostics::escaped(profileName) + QStringLiteral(" (settings ")
           + (settingsRestored ? QStringLiteral("restored") : QStringLiteral("kept")) + QLatin1Char(')');
}

}  // namespace tolveramin
