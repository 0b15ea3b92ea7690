/*
 * Maps a profile id to its character file and reads, writes or trashes that file. Nothing is
 * cached: read() hands out the decoded list and write() replaces the whole file with the list it
 * is given. The two share m_refused, the profiles whose file could be neither read nor put aside;
 * write() refuses those, so characters still on disk are not replaced by an empty list. A profile
 * should therefore be read before it is first written.
 */
#include "speakers/character_files.h"

#include "core/atomic_file.h"
#include "core/clock.h"
#include "core/data_folder.h"
#include "core/diagnostics.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tolveramin {

CharacterFiles::CharacterFiles(QString dataFolder, Clock& clock) : m_dataFolder(std::move(dataFolder)), m_clock(clock)
{
    // The folder of the non-default profiles; a failure shows later as a failed write.
    QDir().mkpath(m_dataFolder + QStringLiteral("/heroes"));
}

// The default profile is matched first and lives outside "heroes"; an id "abc" gives
// "heroes/abc.json". Callers must test for the empty string before they use the path.
QString CharacterFiles::path(const QString& profileID) const
{
    if (profileID == QLatin1String("default")) return m_dataFolder + QStringLiteral("/characters.json");
    if (!DataFolder::isSafeName(profileID)) return QString();
    return m_dataFolder + QStringLiteral("/heroes/") + profileID + QStringLiteral(".json");
}

bool CharacterFiles::exists(const QString& profileID) const
{
    const QString file = path(profileID);
    return !file.isEmpty() && QFileInfo::exists(file);
}

// Writes the log line and builds the Failure in one step, so callers that get it need not log it
// again.
Failure CharacterFiles::failure(FailureKind kind, const QString& userText, const QString& logText) const
{
    Diagnostics::write(logText);
    return Failure{kind, userText, logText};
}

// Three bad cases end differently: a file that cannot be opened stays in place and is refused for
// writing, a damaged one is moved aside, and a damaged one that cannot be moved is refused as
// well.
Result<QList<GameCharacter>> CharacterFiles::read(const QString& profileID)
{
    const QString file = path(profileID);
    if (file.isEmpty())
        return failure(FailureKind::InvalidInput, QStringLiteral("Неверный профиль игры."),
                       QStringLiteral("heroes: refused profile id %1").arg(Diagnostics::escaped(profileID)));
    QFile in(file);
    if (!in.exists()) return QList<GameCharacter>{};
    if (!in.open(QIODevice::ReadOnly)) {
        // The characters are still in there: a write would replace them with an empty list.
        m_refused.insert(profileID);
        return failure(FailureKind::Io, QStringLiteral("Не удалось прочитать файл героев; изменения этой игры не сохраняются."),
                       QStringLiteral("heroes: cannot open %1: %2; not writing it").arg(file, in.errorString()));
    }
    // Opening was only a probe that tells a file without access from a damaged one; the content is
    // read by readCapped().
    in.close();
    // No bytes are handled like damaged content, so an oversized file is also moved aside.
    const std::optional<QByteArray> bytes = AtomicFile::readCapped(file);
    auto characters = bytes ? decodeCharacterFile(*bytes)
                            : Result<QList<GameCharacter>>(Failure{FailureKind::InvalidInput, QString(),
                                                                   QStringLiteral("larger than 8 MB")});
    if (characters) {
        // A good read shows that the file is usable again and lifts an earlier refusal.
        m_refused.remove(profileID);
        return characters;
    }

    // The time for the new file name comes from the injected clock, in whole seconds and in UTC.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::seconds>(m_clock.wallNow().time_since_epoch()).count(), Qt::UTC);
    const std::optional<QString> movedTo = AtomicFile::moveAside(file, now);
    const QString aside = movedTo.value_or(QString());
    if (!movedTo) {
        m_refused.insert(profileID);
        return failure(FailureKind::Io,
                       QStringLiteral("Файл героев повреждён и не может быть отложен; изменения этой игры не сохраняются."),
                       QStringLiteral("heroes: %1 unreadable (%2) and could not be moved aside; not writing it")
                           .arg(file, characters.failure().logText));
    }
    // Still a failure although the move worked, because the user has to learn the name under which
    // the old file was kept.
    return failure(FailureKind::InvalidInput,
                   QStringLiteral("Файл героев повреждён; он сохранён как «%1», список начат заново.")
                       .arg(QFileInfo(aside).fileName()),
                   QStringLiteral("heroes: %1 unreadable (%2), moved to %3").arg(file, characters.failure().logText, aside));
}

Result<void> CharacterFiles::write(const QString& profileID, const QList<GameCharacter>& characters)
{
    const QString file = path(profileID);
    if (file.isEmpty())
        return failure(FailureKind::InvalidInput, QStringLiteral("Неверный профиль игры."),
                       QStringLiteral("heroes: refused profile id %1").arg(Diagnostics::escaped(profileID)));
    // Must stand before the write, which would otherwise replace the file that read() left in
    // place.
    if (m_refused.contains(profileID))
        return failure(FailureKind::Io, QStringLiteral("Файл героев повреждён; изменения этой игры не сохраняются."),
                       QStringLiteral("heroes: not overwriting the damaged %1").arg(file));
    const Result<void> written = AtomicFile::write(file, encodeCharacterFile(characters));
    // A failed write does not add the profile to m_refused, so the next change tries again.
    if (!written)
        return failure(FailureKind::Io, QStringLiteral("Не удалось сохранить героев игры: изменения действуют до выхода из программы."),
                       QStringLiteral("heroes: ") + written.failure().logText);
    return {};
}

Result<void> CharacterFiles::moveToTrash(const QString& profileID)
{
    const QString file = path(profileID);
    // An ordinary outcome for a profile that was never saved: it is returned without a log entry
    // and without a text for the user.
    if (file.isEmpty() || !QFileInfo::exists(file))
        return Failure{FailureKind::NotFound, {}, QStringLiteral("heroes: no file for profile %1").arg(Diagnostics::escaped(profileID))};
    if (!QFile::moveToTrash(file))
        return failure(FailureKind::Io, QStringLiteral("Не удалось переместить файл героев в корзину."),
                       QStringLiteral("heroes: cannot move %1 to the Trash").arg(file));
    // The protected file has left this path, so a new one may be written.
    m_refused.remove(profileID);
    return {};
}

}  // namespace tolveramin
