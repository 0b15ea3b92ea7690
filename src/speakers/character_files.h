#pragma once

#include "core/result.h"
#include "speakers/game_character.h"

#include <QSet>
#include <QString>

namespace tolveramin {

class Clock;

// The character files of the game profiles: "characters.json" in the data folder for the
// default profile, "heroes/<id>.json" for every other one.
//
// Files are written atomically (a temporary file renamed over the old one). A file that
// exists but cannot be read is moved aside as "<name>.corrupt-<time>" and the read fails
// with a Failure naming the new place, so the next write starts a fresh file and the damaged
// one is kept for the user. When the move itself fails, writes to that profile are refused
// from then on: the damaged file is never overwritten.
//
// Main thread; every call does its file work at once.
class CharacterFiles {
public:
    CharacterFiles(QString dataFolder, Clock& clock);

    [[nodiscard]] const QString& dataFolder() const { return m_dataFolder; }
    // Empty for an id that cannot name a file.
    [[nodiscard]] QString path(const QString& profileID) const;
    [[nodiscard]] bool exists(const QString& profileID) const;

    // A missing file is an empty list.
    [[nodiscard]] Result<QList<GameCharacter>> read(const QString& profileID);
    [[nodiscard]] Result<void> write(const QString& profileID, const QList<GameCharacter>& characters);
    // Moves the profile's file to the user's Trash.
    [[nodiscard]] Result<void> moveToTrash(const QString& profileID);

private:
    [[nodiscard]] Failure failure(FailureKind kind, const QString& userText, const QString& logText) const;

    QString m_dataFolder;
    Clock& m_clock;
    QSet<QString> m_refused;  // profiles whose damaged file could not be moved aside
};

}  // namespace tolveramin
