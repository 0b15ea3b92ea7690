/*
 * Turns the bar's actions into calls on the character library and reports file work and a failed
 * creation as one message line. The profile properties are read from the library each time, and
 * its change signals are passed on as profilesChanged. An import has two steps: importFrom decodes
 * the file and holds its bytes with a summary, then confirmImport gives those bytes to the library
 * in a coroutine, or cancelImport drops them. The busy flag blocks another import until that
 * coroutine is done.
 */
#include "ui/characters/hero_profile_bar_model.h"

#include "core/diagnostics.h"
#include "features/l10n.h"
#include "speakers/character_exchange.h"
#include "speakers/character_library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace tolveramin {

HeroProfileBarModel::HeroProfileBarModel(Parts parts, QObject* parent) : QObject(parent), m_parts(std::move(parts))
{
    // The current mark, the name and canDelete depend on which profile is active as well as on the
    // list, so either signal has to make the bindings read again.
    for (auto changed : {&CharacterLibrary::profilesChanged, &CharacterLibrary::profileIDChanged})
        connect(m_parts.library, changed, this, &HeroProfileBarModel::profilesChanged);
}

QVariantList HeroProfileBarModel::profiles() const
{
    const CharacterLibrary& library = *m_parts.library;
    QVariantList out;
    for (const GameProfile& p : library.profiles())
        out << QVariantMap{{u"id"_s, p.id},
                           {u"name"_s, p.displayName([](const QString& t) { return L10n::tr(t); })},
                           {u"current"_s, p.id == library.profileID()}};
    return out;
}

QString HeroProfileBarModel::profileName() const { return m_parts.library->profileName(); }

// deleteCurrent asks this again, so a call made while the default profile is current does nothing.
bool HeroProfileBarModel::canDelete() const { return m_parts.library->profileID() != GameProfile::kDefaultID; }

QString HeroProfileBarModel::deleteQuestion() const
{
    return L10n::tr(u"Удалить игру"_s) + u" «"_s + profileName() + u"»?"_s;
}

void HeroProfileBarModel::switchTo(const QString& id) { m_parts.library->switchProfile(id); }

void HeroProfileBarModel::createGame(const QString& answer)
{
    const QString name = answer.trimmed();
    if (name.isEmpty()) return;
    // Only a failure sets a message; after a success the previous line stays.
    if (Result<QString> made = m_parts.library->createProfile(name, {}); !made)
        setMessage(L10n::tr(u"Не удалось сохранить"_s) + u": "_s + L10n::tr(made.failure().userText));
}

void HeroProfileBarModel::rename(const QString& answer)
{
    const QString name = answer.trimmed();
    if (!name.isEmpty()) m_parts.library->renameProfile(name);
}

void HeroProfileBarModel::deleteCurrent()
{
    if (canDelete()) m_parts.library->deleteProfile(m_parts.library->profileID());
}

QString HeroProfileBarModel::suggestedFileName() const
{
    // The prefix stays Russian: the files of every installation are named alike.
    QString game = profileName();
    // A game's name may hold a slash; the proposal stays one file name.
    game.replace(u'/', u'-');
    // A game named "A/B" gives "Герои — A-B.tolveramin.json".
    return u"Герои — "_s + game + u".tolveramin.json"_s;
}

QUrl HeroProfileBarModel::suggestedFile() const
{
    const QString home = m_parts.homeFolder ? m_parts.homeFolder() : QDir::homePath();
    return QUrl::fromLocalFile(QDir(home).filePath(suggestedFileName()));
}

void HeroProfileBarModel::exportTo(const QUrl& file)
{
    if (file.isEmpty() || !m_parts.voices) return;
    const QString path = file.toLocalFile();
    const QByteArray bytes = m_parts.library->exportData(m_parts.voices->base());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves an existing file as it was.
    QSaveFile out(path);
    // The chain stops at the first step that fails, and a short write counts as a failure.
    const bool written = out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
    if (!written) {
        Diagnostics::write(u"hero export: cannot write "_s + Diagnostics::escaped(path) + u": "_s + out.errorString());
        setMessage(L10n::tr(u"Не удалось сохранить"_s) + u": "_s
                   + L10n::tr(u"файл не записан — проверьте папку и место на диске"_s));
        return;
    }
    setMessage(L10n::tr(u"Сохранено"_s) + u": "_s + QFileInfo(path).fileName());
}

void HeroProfileBarModel::importFrom(const QUrl& file)
{
    // While a confirmed import runs, no new file can become pending.
    if (file.isEmpty() || m_busy) return;
    QFile in(file.toLocalFile());
    // Larger than any file of characters with their recordings: not read at all.
    if (!in.open(QIODevice::ReadOnly) || in.size() > 256 * 1024 * 1024) return;
    const QByteArray bytes = in.readAll();
    // Decoding here serves the check and the summary only; the raw bytes are what confirmImport
    // passes on.
    const Result<ExportFile> decoded = decodeExportFile(bytes);
    if (!decoded) {
        Diagnostics::write(decoded.failure().logText);
        setMessage(L10n::tr(u"Это не файл героев TOLVERAMIN"_s) + u": "_s + L10n::tr(decoded.failure().userText));
        return;
    }
    // These bytes double as the pending flag: importPending is true while they are not empty.
    m_pending = bytes;
    m_pendingSummary = L10n::tr(u"Игра"_s) + u" «"_s + decoded->game + u"»: "_s + L10n::tr(u"героев"_s) + u' '
                     + QString::number(decoded->characters.size()) + u", "_s + L10n::tr(u"своих голосов"_s) + u' '
                     + QString::number(decoded->voices.size());
    // A second file chosen before the first is confirmed replaces it, so the earlier voices must
    // go.
    m_pendingVoices.clear();
    for (const ExportVoice& voice : decoded->voices)
        m_pendingVoices << voice.title + u" ("_s + voice.id + u')';
    // The three pending properties share this signal, so it comes after all of them are set.
    emit importPendingChanged();
}

void HeroProfileBarModel::cancelImport()
{
    if (m_pending.isEmpty()) return;
    m_pending.clear();
    m_pendingSummary.clear();
    m_pendingVoices.clear();
    emit importPendingChanged();
}

void HeroProfileBarModel::confirmImport()
{
    if (m_pending.isEmpty() || m_busy || !m_parts.voices) return;
    // Taken before cancelImport, which clears the member.
    QByteArray bytes = m_pending;
    cancelImport();
    // Set before the coroutine starts, because its body runs at once up to the first suspension.
    setBusy(true);
    setMessage(L10n::tr(u"Импортирую…"_s));
    Diagnostics::write(u"hero import: confirmed"_s);
    // The lambda captures nothing: parameters are moved into the coroutine's frame, while captures
    // would die with the temporary lambda at the end of this statement. The returned task is
    // dropped, and QCoro still lets the coroutine run to its end.
    [](QPointer<HeroProfileBarModel> self, QByteArray bytes) -> QCoro::Task<void> {
        CharacterLibrary* library = self->m_parts.library;
        const Result<CharacterLibrary::ImportResult> result =
            co_await library->importData(std::move(bytes), *self->m_parts.voices);
        // The bar may have been destroyed during the wait; the QPointer is then null and no member
        // may be touched.
        if (!self) co_return;
        // Cleared before the outcome is examined, so a failed import also frees the bar for
        // another try.
        self->setBusy(false);
        Diagnostics::write(result ? u"hero import: added "_s + Diagnostics::escaped(result->game)
                                  : u"hero import: failed "_s + result.failure().logText);
        if (!result) {
            // The file was checked before: what fails now is writing the new game.
            self->setMessage(L10n::tr(u"Не удалось сохранить"_s) + u": "_s + L10n::tr(result.failure().userText));
            co_return;
        }
        QString message = L10n::tr(u"Добавлена игра"_s) + u" «"_s + result->game + u"»: "_s + L10n::tr(u"героев"_s)
                        + u' ' + QString::number(result->heroes) + u", "_s + L10n::tr(u"своих голосов"_s) + u' '
                        + QString::number(result->voices);
        // Voices the engine did not take are said, with why, not only counted as missing.
        if (result->failedVoices > 0)
            message += u". "_s + L10n::tr(u"Не добавлено своих голосов"_s) + u' ' + QString::number(result->failedVoices)
                     + u": "_s + L10n::tr(result->problem);
        self->setMessage(message);
    }(QPointer(this), std::move(bytes));
}

void HeroProfileBarModel::setMessage(const QString& message)
{
    // The same text again emits nothing: exporting twice in a row to one file name signals the
    // success line once.
    if (m_message == message) return;
    m_message = message;
    emit messageChanged();
}

void HeroProfileBarModel::setBusy(bool busy)
{
    if (m_busy == busy) return;
    m_busy = busy;
    emit busyChanged();
}

}  // namespace tolveramin
