/*
 * Collects the input for a cloned voice and runs its upload as a coroutine. start() resets the
 * input and opens the sheet, the setters change it, and canCreate() decides from it whether
 * create() may go on. create() settles the key and the hero first, then hands copies to upload(),
 * which reports back through m_working, m_error, changed() and finished(). An upload can outlast
 * this object, so it holds its own share of m_alive, which the destructor sets to false.
 */
#include "ui/voices/voice_clone_sheet_model.h"

#include "cloudtts/voice_cloner.h"
#include "core/diagnostics.h"
#include "features/l10n.h"
#include "speakers/character_library.h"
#include "speech/voice_settings.h"

#include <QFileInfo>

namespace tolveramin {

using namespace Qt::StringLiterals;

VoiceCloneSheetModel::VoiceCloneSheetModel(Parts parts, QObject* parent) : QObject(parent), m_parts(std::move(parts))
{
    // assignChoices() is built from the library at each read, so this signal is what makes a view
    // read it again.
    connect(m_parts.library, &CharacterLibrary::charactersChanged, this, &VoiceCloneSheetModel::changed);
}

VoiceCloneSheetModel::~VoiceCloneSheetModel() { *m_alive = false; }

QString VoiceCloneSheetModel::trimmedName(const QString& name)
{
    // The range [from, to) shrinks from both ends: " Anna\t" goes from 0..6 to 1..5, which gives
    // "Anna". A name of blanks alone ends with from == to and comes out empty, which canCreate()
    // refuses.
    qsizetype from = 0, to = name.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (from < to && blank(name[from])) ++from;
    while (to > from && blank(name[to - 1])) --to;
    return name.mid(from, to - from);
}

void VoiceCloneSheetModel::setName(const QString& name)
{
    // An equal value emits nothing, so a two-way QML binding settles.
    if (name == m_name) return;
    m_name = name;
    emit changed();
}

void VoiceCloneSheetModel::setFemale(bool female)
{
    if (female == m_female) return;
    m_female = female;
    emit changed();
}

void VoiceCloneSheetModel::setConsent(bool consent)
{
    if (consent == m_consent) return;
    m_consent = consent;
    emit changed();
}

void VoiceCloneSheetModel::setAssignIndex(int index)
{
    // Row 0 means no hero, so with three heroes the valid rows are 0 to 3.
    if (index < 0 || index >= assignChoices().size() || index == m_assignIndex) return;
    m_assignIndex = index;
    emit changed();
}

QString VoiceCloneSheetModel::filesLabel() const
{
    if (m_files.isEmpty()) return L10n::tr(u"Файлы не выбраны"_s);
    QStringList names;
    for (const QString& path : m_files) names << QFileInfo(path).fileName();
    return names.join(u", "_s);
}

QStringList VoiceCloneSheetModel::assignChoices() const
{
    QStringList out{L10n::tr(u"Не назначать"_s)};
    for (const GameCharacter& c : m_parts.library->characters()) out << c.name;
    return out;
}

bool VoiceCloneSheetModel::canCreate() const
{
    return !m_working && m_consent && !m_files.isEmpty() && !trimmedName(m_name).isEmpty();
}

void VoiceCloneSheetModel::start()
{
    m_name.clear();
    m_female = false;
    m_files.clear();
    m_consent = false;
    m_assignIndex = 0;
    m_working = false;
    m_error.clear();
    emit changed();
    if (!m_open) {
        m_open = true;
        emit openChanged();
    }
}

void VoiceCloneSheetModel::close()
{
    if (!m_open) return;
    m_open = false;
    emit openChanged();
}

void VoiceCloneSheetModel::setFiles(const QList<QUrl>& urls)
{
    QStringList paths;
    for (const QUrl& url : urls) paths << url.toLocalFile();
    setFilePaths(paths);
}

void VoiceCloneSheetModel::setFilePaths(const QStringList& paths)
{
    m_files = paths.mid(0, kMaxFiles);
    emit changed();
}

void VoiceCloneSheetModel::create()
{
    if (!canCreate()) return;
    const std::optional<QString> key = m_parts.settings->apiKey(VoiceProvider::ElevenLabs);
    if (!key) return;
    std::optional<QUuid> hero;
    const QList<GameCharacter> characters = m_parts.library->characters();
    // Row 2 is characters[1], because row 0 is taken by "no hero". The upper bound is checked
    // again since the library may have shrunk after the choice.
    if (m_assignIndex > 0 && m_assignIndex <= characters.size()) hero = characters[m_assignIndex - 1].id;
    m_working = true;
    m_error.clear();
    emit changed();
    upload(trimmedName(m_name), m_female, m_files, *key, hero);
}

QCoro::Task<void> VoiceCloneSheetModel::upload(QString name, bool female, QStringList files, QString key,
                                               std::optional<QUuid> hero)
{
    // Copied before the first wait: once the object is gone, m_alive can no longer be read, but
    // this share can.
    const std::shared_ptr<bool> alive = m_alive;
    const Result<QString> id = co_await VoiceCloner::create(name, female ? Gender::Female : Gender::Male, files, key);
    if (!*alive) co_return;
    if (!id) {
        Diagnostics::write(u"voice clone failed: "_s + id.failure().logText);
        m_working = false;
        m_error = L10n::tr(id.failure().userText);
        emit changed();
        emit finished(QString());
        co_return;
    }
    Diagnostics::write(u"voice cloned: "_s + Diagnostics::escaped(*id));
    if (hero) m_parts.library->setVoice(*id, u"elevenLabs"_s, *hero, false);
    if (m_parts.loadVoices) co_await m_parts.loadVoices();
    // The reload was a second wait, so the object may have gone during it as well.
    if (!*alive) co_return;
    m_working = false;
    emit changed();
    close();
    emit finished(*id);
}

}  // namespace tolveramin
