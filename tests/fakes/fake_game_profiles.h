/*
 * switchTo() logs the id and then makes it current without looking it up in `profiles`, so unknown
 * ids are accepted and repeated switches stay in the log in order.
 */
#pragma once

#include "reader/game_profiles.h"

#include <QStringList>

namespace tolveramin {

// Game profiles in memory that record every switch.
class FakeGameProfiles final : public GameProfiles {
public:
    QString current = QStringLiteral("default");
    QStringList profiles{QStringLiteral("default")};
    QStringList switches;

    QString currentProfileID() const override { return current; }
    bool hasProfile(const QString& id) const override { return profiles.contains(id); }
    void switchTo(const QString& id) override
    {
        switches << id;
        current = id;
    }
};

}  // namespace tolveramin
