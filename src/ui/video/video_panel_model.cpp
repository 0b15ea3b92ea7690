/*
 * Turns the video settings into the strings, row numbers and maps a QML view binds to, and turns
 * the view's choices back into settings. Getters mostly compute their value afresh from m_parts,
 * and setters only pass the choice on, so a view learns of a change when the settings' signal
 * comes back through the connections made in the constructor. What has no signal, such as the
 * windows, cues and last dub track, is polled by refresh(), which compares it with the values last
 * told. The save methods work on the cues and track as they are at the moment of the call, under
 * names built by exportName().
 */
#include "ui/video/video_panel_model.h"

#include "features/l10n.h"
#include "speech/voice_settings.h"
#include "ui/video/file_dub_card_model.h"
#include "ui/video/video_backdrop_picker_model.h"
#include "reader/streaming_app.h"
#include "video/dub_recorder.h"
#include "video/srt_writer.h"
#include "video/translation_readiness.h"
#include "video/video_language.h"
#include "video/video_settings.h"

#include <QDir>

namespace tolveramin {

using namespace Qt::StringLiterals;

// Both `video` and `settings` are used unchecked, here and in the getters, so they must be set;
// `readiness` and the callbacks are checked before use.
VideoPanelModel::VideoPanelModel(Parts parts, QObject* parent) : QObject(parent), m_parts(std::move(parts))
{
    VideoSettings* video = m_parts.video;
    m_backdrop = new VideoBackdropPickerModel(m_parts.backdropPath, this);
    connect(video, &VideoSettings::methodChanged, this, &VideoPanelModel::methodChanged);
    // One settings signal may feed several of the panel's own, because a NOTIFY signal covers a
    // group of properties: languageChanged stands for both the chosen row and the detected text.
    connect(video, &VideoSettings::methodChanged, this, &VideoPanelModel::languageChanged);
    connect(video, &VideoSettings::sourceChanged, this, &VideoPanelModel::languageChanged);
    connect(video, &VideoSettings::heardChanged, this, &VideoPanelModel::languageChanged);
    connect(video, &VideoSettings::recordDubChanged, this, &VideoPanelModel::recordDubChanged);
    connect(m_parts.settings, &VoiceSettings::dubLanguageChanged, this, &VideoPanelModel::namesChanged);
    // The speech row exists only with the speech method, so a new method changes the readiness
    // list even when no readiness state moved.
    connect(video, &VideoSettings::methodChanged, this, &VideoPanelModel::readinessChanged);
    // The lock and the note share recognizerChanged with the choice itself, so the language and
    // the method, not just the stored recogniser, have to trigger it.
    for (auto changed : {&VideoSettings::recognizerChanged, &VideoSettings::sourceChanged, &VideoSettings::methodChanged})
        connect(video, changed, this, &VideoPanelModel::recognizerChanged);
    if (m_parts.readiness)
        connect(m_parts.readiness, &TranslationReadiness::stateChanged, this, &VideoPanelModel::readinessChanged);
    // Fills the cached cue count, track flag and window list. Nothing outside can be connected
    // yet, so the signals it emits here reach no view.
    refresh();
}

// A "/" in a label would be taken as a folder separator once the name becomes a path.
// "Player/Trailer" in Ukrainian with ".srt" gives "Player-Trailer — UA.srt"; an empty label leaves
// " — UA.srt".
QString VideoPanelModel::exportName(const QString& sourceLabel, DubLanguage language, const QString& extension)
{
    QString label = sourceLabel;
    label.replace(u'/', u'-');
    return label + u" — "_s + FileDubCardModel::shortCode(language) + extension;
}

QString VideoPanelModel::method() const { return m_parts.video->methodText(); }

// Any other text is ignored and leaves the stored method as it was.
void VideoPanelModel::setMethod(const QString& method)
{
    if (method == u"subtitles"_s) m_parts.video->setMethod(VideoMethod::Subtitles);
    else if (method == u"speech"_s) m_parts.video->setMethod(VideoMethod::Speech);
}

QString VideoPanelModel::methodNote() const
{
    if (m_parts.video->method() == VideoMethod::Speech)
        return L10n::tr(u"Для видео без субтитров: приложение слушает звук окна, распознаёт речь, переводит и "
                        u"переозвучивает. Чуть медленнее и ошибается чаще, чем по субтитрам."_s);
    return L10n::tr(u"Приложение читает субтитры в рамке на картинке окна, переводит и озвучивает. Если в видео "
                    u"есть субтитры — выбирайте этот способ: быстрее и точнее."_s);
}

// The titles keep the order of VideoLanguage::all(), because languageIndex() and
// setLanguageIndex() use positions in that same table.
QStringList VideoPanelModel::languageTitles() const
{
    QStringList titles;
    for (const VideoLanguage& row : VideoLanguage::all()) titles << L10n::tr(row.title);
    return titles;
}

// The stored source is first resolved through find(), and the code of the row it returns is what
// gets matched. With no match the first row is shown.
int VideoPanelModel::languageIndex() const
{
    const QList<VideoLanguage>& all = VideoLanguage::all();
    const QString code = VideoLanguage::find(m_parts.video->source()).code;
    for (int i = 0; i < all.size(); ++i)
        if (all[i].code == code) return i;
    return 0;
}

// A picker with nothing selected reports -1; that and any index past the end are dropped before
// the table is read.
void VideoPanelModel::setLanguageIndex(int index)
{
    const QList<VideoLanguage>& all = VideoLanguage::all();
    if (index >= 0 && index < all.size()) m_parts.video->setSource(all[index].code);
}

// An unset language and an empty one are treated alike: only the base text is returned, without
// the separator.
QString VideoPanelModel::detectedText() const
{
    QString text = L10n::tr(u"Определяется сам"_s);
    if (const std::optional<QString>& heard = m_parts.video->heard(); heard && !heard->isEmpty())
        text += u" · "_s + VideoLanguage::name(*heard);
    return text;
}

// Keeps the incoming order. The match by application applies only to sources with a window id; one
// without an id is dropped only if it is itself a streaming client.
QList<CaptureSource> VideoPanelModel::videoWindows(const QList<CaptureSource>& sources)
{
    QList<CaptureSource> kept;
    for (const CaptureSource& s : sources) {
        if (s.isStreamingClient()) continue;
        if (s.windowID && matchStreamingApp(s.bundleID, s.appName)) continue;
        kept.append(s);
    }
    return kept;
}

QObject* VideoPanelModel::backdrop() const { return m_backdrop; }

QVariantList VideoPanelModel::windowChoices() const
{
    QVariantList out;
    const QList<CaptureSource> all = m_parts.sources ? m_parts.sources() : QList<CaptureSource>{};
    for (const CaptureSource& s : videoWindows(all)) out.append(QVariantMap{{u"id"_s, s.id}, {u"label"_s, s.label()}});
    // Keeps the list from ever being empty, so row 0, the fallback of windowIndex(), always
    // exists.
    if (out.isEmpty()) out.append(QVariantMap{{u"id"_s, u"screen"_s}, {u"label"_s, L10n::tr(u"Весь экран"_s)}});
    return out;
}

// Searches a freshly built list rather than m_shownWindows, so the row fits what windowChoices()
// returns now. A chosen window that was filtered out, such as a game client's, gives 0.
int VideoPanelModel::windowIndex() const
{
    const QString chosen = m_parts.selectedSourceID ? m_parts.selectedSourceID() : CaptureSource::kScreenID;
    const QVariantList choices = windowChoices();
    for (qsizetype i = 0; i < choices.size(); ++i)
        if (choices.at(i).toMap().value(u"id"_s).toString() == chosen) return int(i);
    return 0;
}

QString VideoPanelModel::recognizer() const
{
    return m_parts.video->recognizer() == VideoRecognizer::Whisper ? u"whisper"_s : u"system"_s;
}

void VideoPanelModel::setRecognizer(const QString& recognizer)
{
    if (recognizer == u"whisper"_s) m_parts.video->setRecognizer(VideoRecognizer::Whisper);
    else if (recognizer == u"system"_s) m_parts.video->setRecognizer(VideoRecognizer::System);
}

bool VideoPanelModel::recognizerLocked() const { return m_parts.video->onlyLocalHears(); }

// The lock is tested first: the stored choice may still be "system" while the language rules it
// out, and the note has to explain the lock then.
QString VideoPanelModel::recognizerNote() const
{
    if (recognizerLocked()) return L10n::tr(u"Этот язык (и «Определять сам») распознаёт только «Точное»."_s);
    if (m_parts.video->recognizer() == VideoRecognizer::Whisper)
        return L10n::tr(u"«Точное» — модель на компьютере: слышит любой язык и сама его определяет."_s);
    return m_parts.video->recognizerNote();
}

bool VideoPanelModel::recordDub() const { return m_parts.video->recordDub(); }

void VideoPanelModel::setRecordDub(bool on) { m_parts.video->setRecordDub(on); }

QString VideoPanelModel::subtitleName() const
{
    const QString label = m_parts.sourceLabel ? m_parts.sourceLabel() : QString();
    return exportName(label, m_parts.settings->dubLanguage(), u".srt"_s);
}

QString VideoPanelModel::dubTrackName() const
{
    const QString label = m_parts.sourceLabel ? m_parts.sourceLabel() : QString();
    return exportName(label, m_parts.settings->dubLanguage(), u".m4a"_s);
}

// The cues are fetched anew instead of trusting m_cueCount, which is only as fresh as the last
// refresh(). With none, no file is written.
void VideoPanelModel::saveSubtitles(const QUrl& file)
{
    if (!file.isLocalFile() || !m_parts.cues) return;
    const QList<VideoCue> cues = m_parts.cues();
    if (cues.isEmpty()) return;
    const QString path = file.toLocalFile();
    // The save dialog has already been answered, so the path chooser given to the writer ignores
    // the suggested name and returns that path.
    SRTWriter::save(cues, subtitleName(), [path](const QString&) { return std::optional(path); });
}

void VideoPanelModel::saveDubTrack(const QUrl& file)
{
    if (m_parts.recorder) FileDubCardModel::saveDubTrackTo(*m_parts.recorder, dubTrackName(), file, m_parts.trash);
}

QUrl VideoPanelModel::inHome(const QString& name) { return QUrl::fromLocalFile(QDir::home().filePath(name)); }

// Works from its arguments alone, without the settings. The speech row, if wanted, comes first and
// the translation row is always last: with speech false and "needsDownload" the result is a single
// Missing row.
QList<VideoPanelModel::ReadinessRow> VideoPanelModel::readinessRows(bool speech, Recognition recognition,
                                                                    const QString& translation)
{
    QList<ReadinessRow> rows;
    if (speech) {
        switch (recognition) {
        case Recognition::Ready:
            rows.append({u"speech"_s, L10n::tr(u"Распознавание речи готово (без интернета)"_s), Outcome::Ready});
            break;
        case Recognition::NeedsModel:
            rows.append({u"speech"_s,
                         L10n::tr(u"Нужна модель распознавания речи — установите пакет pocketsphinx-en-us."_s),
                         Outcome::Missing});
            break;
        case Recognition::NoEngine:
            rows.append({u"speech"_s,
                         L10n::tr(u"Распознаванию речи нужны голоса на компьютере — сначала установите их"_s),
                         Outcome::Missing});
            break;
        }
    }
    // The keys must equal the raw texts of TranslationReadiness::stateText(), which
    // readinessRows() passes in.
    const struct {
        QString state;
        QString text;
        Outcome outcome;
    } lines[] = {
        {u"same"_s, L10n::tr(u"Перевод не нужен — язык видео совпадает с озвучкой"_s), Outcome::Ready},
        {u"ready"_s, L10n::tr(u"Перевод готов (без интернета)"_s), Outcome::Ready},
        {u"gameModel"_s, L10n::tr(u"Перевод — тот же, что в игре (RU → UA)"_s), Outcome::Ready},
        {u"viaRussian"_s, L10n::tr(u"Перевод через русский + переводчик из игры (RU → UA)"_s), Outcome::Ready},
        {u"needsDownload"_s, L10n::tr(u"Нужно установить языки перевода — пакет Apertium этой пары"_s), Outcome::Missing},
        {u"unsupported"_s, L10n::tr(u"Эта пара языков не переводится"_s), Outcome::Missing},
        {u"auto"_s, L10n::tr(u"Язык каждой фразы определяется сам; перевод — на этом компьютере"_s), Outcome::Ready},
    };
    // Stands unless a line matches, so an empty or unlisted state shows as still checking.
    ReadinessRow translationRow{u"translation"_s, L10n::tr(u"Проверяю перевод…"_s), Outcome::Checking};
    for (const auto& line : lines)
        if (translation == line.state) translationRow = {u"translation"_s, line.text, line.outcome};
    rows.append(translationRow);
    return rows;
}

QVariantList VideoPanelModel::readinessRows() const
{
    // Starts from the worst case. A recogniser that is present settles it without asking about the
    // engine; an installed engine without one means only the model is lacking.
    Recognition recognition = Recognition::NoEngine;
    if (m_parts.hasRecognizer && m_parts.hasRecognizer()) recognition = Recognition::Ready;
    else if (m_parts.engineInstalled && m_parts.engineInstalled()) recognition = Recognition::NeedsModel;
    const QString translation = m_parts.readiness ? m_parts.readiness->stateText() : QString();
    QVariantList out;
    for (const ReadinessRow& row :
         readinessRows(m_parts.video->method() == VideoMethod::Speech, recognition, translation)) {
        const QString outcome = row.outcome == Outcome::Ready     ? u"ready"_s
                                : row.outcome == Outcome::Missing ? u"missing"_s
                                                                  : u"checking"_s;
        out.append(QVariantMap{{u"name"_s, row.name}, {u"text"_s, row.text}, {u"outcome"_s, outcome}});
    }
    return out;
}

// The signal comes first because the engine and recogniser callbacks have no signal of their own,
// so the speech row is read again only this way. The translation is checked again for the pair
// already set; an empty source language means there is none to repeat. A changed state then
// arrives through stateChanged.
void VideoPanelModel::recheck()
{
    emit readinessChanged();
    if (m_parts.readiness && !m_parts.readiness->from().isEmpty())
        m_parts.readiness->check(m_parts.readiness->from(), m_parts.readiness->to());
}

// The order matters: the window list is told before the row, so a picker applies the index to the
// new list. Names are told on each call, as the window's label cannot be compared with an earlier
// one here.
void VideoPanelModel::refresh()
{
    const int count = m_parts.cues ? int(m_parts.cues().size()) : 0;
    const bool track = m_parts.recorder && m_parts.recorder->lastPath().has_value();
    emit namesChanged();
    // The list is told only when it changed: a picker given a list anew starts again at its
    // first row.
    if (QVariantList windows = windowChoices(); windows != m_shownWindows) {
        // Stored before the signal, so a refresh() called from a handler compares with the new
        // list and does not announce it twice.
        m_shownWindows = std::move(windows);
        emit windowsChanged();
    }
    // Told even when the list is the same, since the chosen window can change by itself.
    emit windowIndexChanged();
    // Leaves early when neither value moved, so anything that must run on each refresh belongs
    // above this line. Going from 3 cues to 4 passes on; a second call with 4 stops here.
    if (count == m_cueCount && track == m_hasDubTrack) return;
    // cueCount() and canSaveDubTrack() return these fields, so they must hold the new values
    // before the signal makes views read them.
    m_cueCount = count;
    m_hasDubTrack = track;
    emit availabilityChanged();
}

}  // namespace tolveramin
