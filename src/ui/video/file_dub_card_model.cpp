/*
 * Puts a card in front of the file dubber: it holds the input and output paths, turns the dubber's
 * stage into texts and states, and offers to show, open or save the results. Stage, progress and
 * volume are read from the dubber on demand, and its signals are passed on under this model's
 * names. The answers that no single signal covers, such as whether a recogniser is needed or a dub
 * track exists, are cached by refresh(), which runs at construction, on start and at the dubber's
 * stage changes and finish. The output path follows a proposal made from the input and the dub
 * language until the user picks another.
 */
#include "ui/video/file_dub_card_model.h"

#include "core/diagnostics.h"
#include "features/l10n.h"
#include "platform/desktop_services.h"
#include "speech/voice_settings.h"
#include "video/dub_recorder.h"
#include "video/dub_track_saver.h"
#include "video/file_dubber.h"
#include "video/srt_writer.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace tolveramin {

using namespace Qt::StringLiterals;

FileDubCardModel::FileDubCardModel(Parts parts, QObject* parent) : QObject(parent), m_parts(std::move(parts))
{
    FileDubber* dubber = m_parts.dubber;
    connect(dubber, &FileDubber::stageChanged, this, &FileDubCardModel::stageChanged);
    connect(dubber, &FileDubber::progressChanged, this, &FileDubCardModel::progressChanged);
    connect(dubber, &FileDubber::detailChanged, this, &FileDubCardModel::detailChanged);
    connect(dubber, &FileDubber::originalVolumeChanged, this, &FileDubCardModel::originalVolumeChanged);
    connect(dubber, &FileDubber::warningChanged, this, &FileDubCardModel::warningChanged);
    // A run's end changes its cues (the subtitles to save), and the model may have come since.
    connect(dubber, &FileDubber::finished, this, &FileDubCardModel::refresh);
    connect(dubber, &FileDubber::stageChanged, this, &FileDubCardModel::refresh);
    connect(m_parts.settings, &VoiceSettings::dubLanguageChanged, this, &FileDubCardModel::onLanguageChanged);
    refresh();
}

// The codes go into file names and are not all language codes: Ukrainian is "UA". The return after
// the switch covers a value outside the enumeration.
QString FileDubCardModel::shortCode(DubLanguage language)
{
    switch (language) {
    case DubLanguage::Russian: return u"RU"_s;
    case DubLanguage::Ukrainian: return u"UA"_s;
    case DubLanguage::Spanish: return u"ES"_s;
    case DubLanguage::Portuguese: return u"PT"_s;
    }
    return u"RU"_s;
}

// Puts the output beside the input: "/v/film.mkv" in Russian gives "/v/film — RU.mp4". A mov input
// stays mov in lower case and other types become mp4. The language suffix also keeps the proposal
// from naming the input itself.
QString FileDubCardModel::proposedOutput(const QString& input, DubLanguage language)
{
    if (input.trimmed().isEmpty()) return {};
    const QFileInfo info(input);
    const QString extension = info.suffix().toLower() == u"mov"_s ? u"mov"_s : u"mp4"_s;
    QString base = info.completeBaseName();
    // A name such as ".mkv" has nothing before its last dot, so the whole name serves as the base.
    if (base.isEmpty()) base = info.fileName();
    return info.dir().filePath(base + u" — "_s + shortCode(language) + u'.' + extension);
}

void FileDubCardModel::setInput(const QString& input)
{
    if (input == m_input) return;
    m_input = input;
    const QString proposal = proposedOutput(input, m_parts.settings->dubLanguage());
    // An output equal to the last proposal has not been edited and may be replaced; one chosen by
    // hand stays when the input changes.
    if (m_output.isEmpty() || m_output == m_proposed) m_output = proposal;
    m_proposed = proposal;
    emit pathsChanged();
}

void FileDubCardModel::setOutput(const QString& output)
{
    if (output == m_output) return;
    m_output = output;
    emit pathsChanged();
}

// An untouched "film — RU.mp4" becomes "film — ES.mp4", while an output chosen by hand stays.
// m_proposed moves on in both cases, so later comparisons use the current proposal.
void FileDubCardModel::onLanguageChanged()
{
    const QString proposal = proposedOutput(m_input, m_parts.settings->dubLanguage());
    if (m_output == m_proposed && proposal != m_output) {
        m_output = proposal;
        m_proposed = proposal;
        emit pathsChanged();
    } else {
        m_proposed = proposal;
    }
    emit languageChanged();
}

bool FileDubCardModel::canStart() const { return !m_input.trimmed().isEmpty() && !m_output.trimmed().isEmpty(); }

QString FileDubCardModel::languageName() const
{
    switch (m_parts.settings->dubLanguage()) {
    // After «Язык озвучки», in the interface language: the picker's own names («Русский» in
    // every interface) would stand in a Ukrainian row as a Russian word.
    case DubLanguage::Russian: return L10n::tr(u"русский"_s);
    case DubLanguage::Ukrainian: return L10n::tr(u"украинский"_s);
    case DubLanguage::Spanish: return L10n::tr(u"испанский"_s);
    case DubLanguage::Portuguese: return L10n::tr(u"португальский"_s);
    }
    return {};
}

// Kinds other than idle, done and failed count as running, so a stage added to the dubber shows as
// running here without a change, though stepText() would need a line for it.
QString FileDubCardModel::state() const
{
    switch (m_parts.dubber->currentStage().kind) {
    case FileDubber::StageKind::Idle: return u"idle"_s;
    case FileDubber::StageKind::Done: return u"done"_s;
    case FileDubber::StageKind::Failed: return u"failed"_s;
    default: return u"running"_s;
    }
}

bool FileDubCardModel::running() const { return state() == u"running"_s; }

// Gives for example "Шаг 3 / 4 · Перевод и озвучка", and nothing outside the four working stages.
// The number is put in before the name is appended, so a percent sign in a translated name is left
// alone.
QString FileDubCardModel::stepText() const
{
    int step = 0;
    QString name;
    switch (m_parts.dubber->currentStage().kind) {
    case FileDubber::StageKind::Reading: step = 1, name = L10n::tr(u"Чтение звука"_s); break;
    case FileDubber::StageKind::Listening: step = 2, name = L10n::tr(u"Распознавание речи"_s); break;
    case FileDubber::StageKind::Translating: step = 3, name = L10n::tr(u"Перевод и озвучка"_s); break;
    case FileDubber::StageKind::Mixing: step = 4, name = L10n::tr(u"Сборка видео"_s); break;
    default: return {};
    }
    return L10n::tr(u"Шаг"_s) + u" %1 / 4 · "_s.arg(step) + name;
}

double FileDubCardModel::progress() const { return m_parts.dubber->progress(); }

// Rounds down so that 100 % appears at the real end: 0.996 shows "99 %". Progress outside 0 to 1
// is clamped first.
QString FileDubCardModel::percentText() const
{
    return QString::number(int(std::floor(std::clamp(progress(), 0.0, 1.0) * 100))) + u" %"_s;
}

QString FileDubCardModel::detail() const { return m_parts.dubber->detail(); }

double FileDubCardModel::originalVolume() const { return m_parts.dubber->originalVolume(); }

void FileDubCardModel::setOriginalVolume(double volume)
{
    // The card's slider reaches 0.6: more of the original would bury the dub.
    m_parts.dubber->setOriginalVolume(std::clamp(volume, 0.0, kVolumeMax));
}

// Rounds to the nearest, because 0.29 * 100 comes out just below 29 in floating point and cutting
// it off would show 28%.
QString FileDubCardModel::volumeText() const
{
    return QString::number(std::lround(originalVolume() * 100)) + u"%"_s;
}

// The stage's value is a path when done and a message when failed, so the kind must be checked
// before use. The empty result elsewhere tells reveal(), open() and doneText() that there is no
// finished file.
QString FileDubCardModel::donePath() const
{
    const FileDubber::Stage& stage = m_parts.dubber->currentStage();
    return stage.kind == FileDubber::StageKind::Done ? stage.value : QString();
}

QString FileDubCardModel::doneText() const
{
    const QString path = donePath();
    return path.isEmpty() ? QString() : L10n::tr(u"Готово: "_s) + QFileInfo(path).fileName();
}

QString FileDubCardModel::failureText() const
{
    const FileDubber::Stage& stage = m_parts.dubber->currentStage();
    return stage.kind == FileDubber::StageKind::Failed ? stage.value : QString();
}

QString FileDubCardModel::warningText() const { return m_parts.dubber->warning(); }

// Asks the dubber directly. Cues left by a run that has ended can be saved even if that run did
// not reach the done stage.
bool FileDubCardModel::canSaveSubtitles() const
{
    return !m_parts.dubber->isRunning() && !m_parts.dubber->cues().isEmpty();
}

bool FileDubCardModel::canSaveDubTrack() const { return m_hasDubTrack; }

// Named after the finished film, or the chosen output while there is none: "film — RU.mp4" gives
// "film — RU.srt".
QString FileDubCardModel::subtitleName() const
{
    const QString movie = donePath().isEmpty() ? m_output : donePath();
    const QString base = QFileInfo(movie).completeBaseName();
    return (base.isEmpty() ? u"Субтитры"_s : base) + u".srt"_s;
}

QString FileDubCardModel::dubTrackName() const
{
    return u"Дубляж — "_s + shortCode(m_parts.settings->dubLanguage()) + u".m4a"_s;
}

// The folder where the file dialogs begin: the input's own, or the home folder before one is
// chosen.
QUrl FileDubCardModel::folder() const
{
    const QString from = m_input.trimmed().isEmpty() ? QDir::homePath() : QFileInfo(m_input).absolutePath();
    return QUrl::fromLocalFile(from);
}

QUrl FileDubCardModel::besideInput(const QString& name) const
{
    return QUrl::fromLocalFile(QDir(folder().toLocalFile()).filePath(name));
}

// Addresses that are not local files are ignored, as the dubber works with paths on disk.
void FileDubCardModel::chooseInput(const QUrl& file)
{
    if (file.isLocalFile()) setInput(file.toLocalFile());
}

void FileDubCardModel::chooseOutput(const QUrl& file)
{
    if (file.isLocalFile()) setOutput(file.toLocalFile());
}

void FileDubCardModel::start()
{
    if (!canStart()) return;
    // Clears the message of an earlier show or open, which would otherwise stand beside the new
    // run.
    setActionProblem({});
    m_parts.dubber->start(m_input.trimmed(), m_output.trimmed(), *m_parts.settings);
    refresh();
}

void FileDubCardModel::cancel() { m_parts.dubber->cancel(); }

void FileDubCardModel::reveal()
{
    const QString path = donePath();
    if (path.isEmpty() || !m_parts.desktop) return;
    // The answer may come after the card is gone; the guarded pointer is then null and the answer
    // is dropped.
    QPointer<FileDubCardModel> self(this);
    m_parts.desktop->revealFile(path, [self](Result<void> outcome) {
        if (self && !outcome) self->setActionProblem(outcome.failure().userText);
    });
}

void FileDubCardModel::open()
{
    const QString path = donePath();
    if (path.isEmpty() || !m_parts.openFile) return;
    if (Result<void> opened = m_parts.openFile(path); !opened) {
        Diagnostics::write(opened.failure().logText);
        setActionProblem(opened.failure().userText);
    }
}

void FileDubCardModel::saveSubtitles(const QUrl& file)
{
    if (!file.isLocalFile()) return;
    const QString path = file.toLocalFile();
    // The user has already picked the place in a dialog, so the callback that would ask for one
    // ignores the suggested name and returns that path.
    SRTWriter::save(m_parts.dubber->cues(), subtitleName(), [path](const QString&) { return std::optional(path); });
}

// Without a recorder there is no track to save. The work is in a function that uses no member, so
// it can serve other callers with their own recorder.
void FileDubCardModel::saveDubTrack(const QUrl& file)
{
    if (m_parts.recorder) saveDubTrackTo(*m_parts.recorder, dubTrackName(), file, m_parts.trash);
}

void FileDubCardModel::saveDubTrackTo(const DubRecorder& recorder, const QString& name, const QUrl& file,
                                      const std::function<Result<void>(const QString& path)>& trash)
{
    if (!file.isLocalFile()) return;
    const QString path = file.toLocalFile();
    // Without a trash an existing file is never overwritten: the save fails and is logged.
    auto moveAway = trash ? trash : [](const QString& at) -> Result<void> {
        return Failure{FailureKind::Io, {}, u"no trash for "_s + Diagnostics::escaped(at)};
    };
    DubTrackSaver::save(recorder, name, [path](const QString&) { return std::optional(path); }, moveAway);
}

// Compares three answers with the last ones and emits one signal if any differs, so frequent stage
// changes cause no needless updates. A new dub track shows in canSaveDubTrack() after the next
// call here. m_hadCues serves this comparison, while canSaveSubtitles() asks the dubber itself.
void FileDubCardModel::refresh()
{
    // With no recogniser test supplied, none is reported as needed.
    const bool needs = m_parts.hasRecognizer && !m_parts.hasRecognizer();
    const bool track = m_parts.recorder && m_parts.recorder->lastPath().has_value();
    const bool cues = canSaveSubtitles();
    if (needs == m_needsRecognizer && track == m_hasDubTrack && cues == m_hadCues) return;
    m_needsRecognizer = needs;
    m_hasDubTrack = track;
    m_hadCues = cues;
    emit availabilityChanged();
}

void FileDubCardModel::setActionProblem(const QString& problem)
{
    if (problem == m_actionProblem) return;
    m_actionProblem = problem;
    emit actionProblemChanged();
}

}  // namespace tolveramin
