/*
 * Turns one microphone recording into a new local voice: the consent tick unlocks recording, a
 * long enough recording and a name unlock creation, and run() takes it from the consent check
 * through the import to closing the sheet. The recorder owns the sound file and its length, and
 * the button texts and enabled states are worked out from it on each read. m_busy spans a creation
 * and keeps open() and toggleRecording() from replacing the recording that run() still needs.
 * run() can suspend at its outside calls and checks m_alive after each before it touches the model
 * again.
 */
#include "ui/studio/own_voice_sheet_model.h"

#include "core/diagnostics.h"
#include "features/l10n.h"
#include "speech/voice_settings.h"
#include "ui/studio/own_voice_recorder.h"

#include <QFile>
#include <QUuid>

namespace tolveramin {

using namespace Qt::StringLiterals;

OwnVoiceSheetModel::OwnVoiceSheetModel(Parts parts, QObject* parent) : QObject(parent), m_parts(std::move(parts))
{
    connect(m_parts.recorder, &OwnVoiceRecorder::changed, this, &OwnVoiceSheetModel::changed);
}

// A suspended run() holds its own share of this flag, so it can still read it once the model is
// gone and end there.
OwnVoiceSheetModel::~OwnVoiceSheetModel() { *m_alive = false; }

void OwnVoiceSheetModel::setTitle(const QString& title)
{
    if (title == m_title) return;
    m_title = title;
    emit changed();
}

QString OwnVoiceSheetModel::gender() const { return m_gender == Gender::Female ? u"female"_s : u"male"_s; }

void OwnVoiceSheetModel::setGender(const QString& gender)
{
    const Gender value = gender == u"female"_s ? Gender::Female : Gender::Male;
    if (value == m_gender) return;
    m_gender = value;
    emit changed();
}

void OwnVoiceSheetModel::setConsent(bool consent)
{
    if (consent == m_consent) return;
    m_consent = consent;
    emit changed();
}

QString OwnVoiceSheetModel::consentPhrase()
{
    return u"Я даю согласие на использование моего голоса в программе TOLVERAMIN. Слушай внимательно: мы "
           u"заходим тихо, забираем своё и уходим, пока никто ничего не понял."_s;
}

QString OwnVoiceSheetModel::recordTitle() const
{
    const OwnVoiceRecorder& r = *m_parts.recorder;
    if (r.recording()) return L10n::tr(u"Стоп"_s);
    return L10n::tr(r.seconds() > 0 ? u"Записать заново"_s : u"Записать"_s);
}

QString OwnVoiceSheetModel::recordSymbol() const
{
    return m_parts.recorder->recording() ? u"stop.fill"_s : u"record.circle"_s;
}

QString OwnVoiceSheetModel::elapsed() const
{
    // Composed, then translated whole (the table holds its "%.0f с" form).
    return L10n::tr(QString::number(m_parts.recorder->seconds(), 'f', 0) + u" с"_s);
}

// Exactly 6.0 s is enough. At 0 s both this and tooShort() are false, so a fresh recorder is not
// reported as too short.
bool OwnVoiceSheetModel::recorded() const
{
    return !m_parts.recorder->recording() && m_parts.recorder->seconds() >= kShortestSeconds;
}

bool OwnVoiceSheetModel::tooShort() const
{
    const OwnVoiceRecorder& r = *m_parts.recorder;
    return !r.recording() && r.seconds() > 0 && r.seconds() < kShortestSeconds;
}

bool OwnVoiceSheetModel::createEnabled() const
{
    return !m_busy && m_consent && recorded() && !trimmed(m_title).isEmpty();
}

// Letters and dashes of the identifier are skipped: "3fa85f64-5717-…" gives 3, 8, 5, 6, 4, 5 and
// so "custom_own385645".
QString OwnVoiceSheetModel::newVoiceId()
{
    QString digits;
    for (QChar c : QUuid::createUuid().toString(QUuid::WithoutBraces)) {
        if (c.isDigit()) digits += c;
        if (digits.size() == 6) break;
    }
    // A text form with fewer than six digits is rare; another identifier fills the rest.
    while (digits.size() < 6)
        for (QChar c : QUuid::createUuid().toString(QUuid::WithoutBraces))
            if (c.isDigit() && digits.size() < 6) digits += c;
    return u"custom_own"_s + digits;
}

QString OwnVoiceSheetModel::trimmed(const QString& text)
{
    qsizetype from = 0, to = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (from < to && blank(text[from])) ++from;
    while (to > from && blank(text[to - 1])) --to;
    return text.mid(from, to - from);
}

// Looks for word stems in either order and any letter case, so endings may differ: "согласие …
// голоса" passes, and so does "согласен … голос".
bool OwnVoiceSheetModel::heardConsent(const QString& text)
{
    const QString lower = text.toLower();
    return lower.contains(u"соглас"_s) && lower.contains(u"голос"_s);
}

void OwnVoiceSheetModel::open()
{
    m_shown = true;
    // A sheet opened again while its creation still runs shows that creation.
    if (!m_busy) {
        m_title.clear();
        m_gender = Gender::Male;
        m_consent = false;
        m_error.reset();
        m_parts.recorder->reset();
    }
    emit changed();
}

void OwnVoiceSheetModel::close()
{
    // Comes before the shown check, so a recording ends even when the sheet already counts as
    // closed.
    m_parts.recorder->stop();
    if (!m_shown) return;
    m_shown = false;
    emit changed();
    emit closeRequested();
}

void OwnVoiceSheetModel::toggleRecording()
{
    if (!recordEnabled()) return;
    if (m_parts.recorder->recording()) {
        m_parts.recorder->stop();
        return;
    }
    // A successful start clears an earlier message.
    m_error = m_parts.recorder->start();
    emit changed();
}

void OwnVoiceSheetModel::listen()
{
    if (recorded()) m_parts.recorder->play();
}

void OwnVoiceSheetModel::create()
{
    if (!createEnabled()) return;
    // Set before run(), which executes at once up to its first suspension and may already fail
    // there; set afterwards, it would undo the false from fail() and leave the sheet busy.
    m_busy = true;
    m_error.reset();
    emit changed();
    run(trimmed(m_title), m_gender);
}

// The sheet stays open and the recording stays on disk, so create() can be tried again with the
// same input.
void OwnVoiceSheetModel::fail(const QString& message)
{
    m_error = message;
    m_busy = false;
    emit changed();
}

// Title and gender come by value: they must outlive the caller's temporaries across suspensions,
// and later edits in the sheet must not change the voice being made.
QCoro::Task<void> OwnVoiceSheetModel::run(QString title, Gender gender)
{
    std::shared_ptr<bool> alive = m_alive;
    const QString path = m_parts.recorder->path();
    std::optional<QString> heard;
    if (m_parts.transcribe) heard = co_await m_parts.transcribe(path);
    if (!*alive) co_return;
    if (heard) {
        // Logged before the check, so a refused recording leaves the words it was refused for.
        Diagnostics::write(u"own voice heard: "_s + Diagnostics::escaped(heard->toLower().left(120)));
        if (!heardConsent(*heard)) {
            fail(L10n::tr(u"В записи не слышно согласия. Прочитайте весь текст с начала, включая первую фразу."_s));
            co_return;
        }
    } else {
        Diagnostics::write(u"own voice: the recording could not be recognised, the consent check is skipped"_s);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(L10n::tr(u"Запись не найдена."_s));
        co_return;
    }
    const QByteArray wav = file.readAll();
    file.close();
    const QString id = newVoiceId();
    const QString quality = m_parts.settings->localQuality();
    // The fixed phrase goes in as the reference text, not what was recognised, which may be
    // missing or misheard.
    Result<void> imported = co_await m_parts.importVoice(id, gender, title, consentPhrase(),
                                                         u"own voice, recorded with consent"_s, wav, quality);
    if (!*alive) co_return;
    if (!imported) {
        Diagnostics::write(u"own voice: import failed: "_s + imported.failure().logText);
        fail(L10n::tr(imported.failure().userText));
        co_return;
    }
    Diagnostics::write(u"own voice created %1 %2s"_s.arg(id).arg(m_parts.recorder->seconds(), 0, 'f', 1));
    if (m_parts.settings->provider() == VoiceProvider::Local && m_parts.loadVoices) co_await m_parts.loadVoices();
    if (!*alive) co_return;
    QFile::remove(path);
    // Sent after the voices were reloaded, so a listener that looks the voice up by this id does
    // so after the reload.
    emit created(id);
    m_busy = false;
    close();
    // close() emits nothing if the user closed the sheet during the import, so the end of m_busy
    // is announced here.
    emit changed();
}

}  // namespace tolveramin
