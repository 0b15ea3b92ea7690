/*
 * Keeps the hub's published values and wires its services together. The constructor sets the first
 * status, schedules a requested file dub, creates the capture objects and then m_reading, and
 * connects the ducker. Setters store a value before emitting its signal, so slots read the new
 * state. The speaking engine reports through onLatency and onSpeakingChanged, which update the
 * latency average, the ducking and the pipeline stage. The accessors at the end turn optionals and
 * history rows into QVariants for QML.
 */
#include "reader/subtitle_reader.h"

#include "reader/reading_settings.h"

#include "core/diagnostics.h"
#include "core/user_defaults.h"
#include "reader/game_audio_ducker.h"
#include "reader/live_preview.h"
#include "reader/scene_sense.h"
#include "reader/subtitle_stream.h"
#include "reader/subtitle_reader_reading.h"

#include <QDir>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <numeric>

namespace tolveramin {

namespace {

const QString kGameStatus = QStringLiteral("Выбери окно игры и нажми «Начать».");
const QString kVideoStatus = QStringLiteral("Выберите окно с видео и нажмите «Начать».");

// Sample transcript for looking at the views. The last line has neither speaker nor engine, so the
// absent values are shown too.
QList<SubtitleLine> previewHistory()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    auto line = [&](std::optional<QString> speaker, Gender gender, QString source,
                    QString translated, std::optional<QString> engine) {
        SubtitleLine l;
        l.speaker = std::move(speaker);
        l.gender = gender;
        l.source = std::move(source);
        l.translated = std::move(translated);
        l.date = now;
        l.byVoice = false;
        l.engine = std::move(engine);
        return l;
    };
    return {
        line(QStringLiteral("Люсия"), Gender::Female, QStringLiteral("Пошли, нам нужно уходить отсюда."),
             QStringLiteral("Ходімо, нам треба йти звідси."), QStringLiteral("Gemini")),
        line(QStringLiteral("Джейсон"), Gender::Male,
             QStringLiteral("Я не знаю, что за чертовшина тут пройсходит"),
             QStringLiteral("Я не знаю, что за чертовщина тут происходит"), QStringLiteral("Gemini")),
        line(std::nullopt, Gender::Male, QStringLiteral("Эй, отойди от машины!"),
             QStringLiteral("Эй, отойди от машины!"), std::nullopt),
    };
}

// An empty optional becomes an invalid QVariant, so a present 0 or empty string stays distinct
// from no value.
template <typename T>
QVariant optionalValue(const std::optional<T>& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

}  // namespace

CommandLine parseCommandLine(const QStringList& arguments, const QString& workingDirectory)
{
    CommandLine result;
    // The search starts at 1 to pass over the program's own name.
    const qsizetype at = arguments.indexOf(QStringLiteral("--dub-file"), 1);
    if (at < 0) return result;
    // Counts the entries after the flag: with three arguments and the flag at 1, 3 - 1 - 1 = 1,
    // which is an error; a fourth argument makes it 2.
    if (arguments.size() - at - 1 < 2) {
        result.error = QStringLiteral(
            "После --dub-file нужны два пути: исходный видеофайл и файл, куда записать дубляж.");
        return result;
    }
    const QDir base(workingDirectory);
    // Relative paths are resolved against workingDirectory, absolute ones keep their place:
    // "../in.mkv" from /data/films becomes /data/in.mkv. Whether the files exist is not checked
    // here.
    result.dubFile = DubFileRequest{QDir::cleanPath(base.absoluteFilePath(arguments.at(at + 1))),
                                    QDir::cleanPath(base.absoluteFilePath(arguments.at(at + 2)))};
    return result;
}

// The references and the raw service pointers are kept without ownership, so what they point to
// must outlive the hub.
SubtitleReader::SubtitleReader(UserDefaults& defaults, Clock& clock, QStringList arguments,
                               ReaderServices services, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_clock(clock), m_services(std::move(services))
{
    // The mode is read once, here: the first status speaks to the mode the program starts in.
    const bool videoMode = m_services.reading.settings && m_services.reading.settings->videoMode();
    // Assigned directly, not through setStatus: the initial text is neither logged nor announced.
    m_status = videoMode ? kVideoStatus : kGameStatus;
    // Being set is enough; the variable's value is not looked at.
    if (qEnvironmentVariableIsSet("TOLVERAMIN_HISTORY_PREVIEW")) m_history = previewHistory();

    const CommandLine command = parseCommandLine(arguments, QDir::currentPath());
    if (!command.error.isEmpty()) {
        std::fprintf(stderr, "tolveramin: %s\n", command.error.toLocal8Bit().constData());
        Diagnostics::write(QStringLiteral("command line: --dub-file needs an input and an output path"));
    }
    // Stays empty after a command-line error, so nothing is scheduled then.
    m_dubFile = command.dubFile;
    if (m_dubFile) scheduleFileDub(*m_dubFile);

    if (m_services.capture) {
        m_live = new LivePreview(*m_services.capture, m_clock, SceneSense::shared(), this);
        connect(m_live, &LivePreview::stalledChanged, this, &SubtitleReader::publishCaptureStalled);
        m_subtitleStream = std::make_unique<SubtitleStream>(*m_services.capture, m_clock);
    }
    // Connected even without a capture backend; captureStalled() copes with a null m_live.
    connect(this, &SubtitleReader::streamStalledChanged, this, &SubtitleReader::publishCaptureStalled);
    // Made after the capture objects, so its constructor already finds m_live and m_subtitleStream
    // in place.
    m_reading = std::make_unique<Reading>(*this);
    if (m_services.ducker) {
        connect(m_services.ducker, &GameAudioDucker::activeChanged, this, [this](bool active) {
            if (m_duckingActive == active) return;
            m_duckingActive = active;
            emit duckingActiveChanged();
        });
        connect(m_services.ducker, &GameAudioDucker::lowerRefused, this,
                [this](const Failure& failure) { setStatus(duckingFailedStatus(failure, false)); });
    }
}

// Defined here because unique_ptr needs the complete types of Reading and SubtitleStream to delete
// them. Members go in reverse order of declaration, m_reading before m_subtitleStream; m_live goes
// last, deleted by QObject as a child.
SubtitleReader::~SubtitleReader() = default;

bool SubtitleReader::captureStalled() const { return m_streamStalled || (m_live && m_live->stalled()); }

// Merges two stall sources into one signal. If the live preview stalls while the stream is already
// stalled, the result stays true and nothing is emitted; it turns false once both have recovered.
// m_publishedCaptureStalled holds the last announced result, while captureStalled() computes the
// current one.
void SubtitleReader::publishCaptureStalled()
{
    const bool stalled = captureStalled();
    if (stalled == m_publishedCaptureStalled) return;
    m_publishedCaptureStalled = stalled;
    emit captureStalledChanged();
}

void SubtitleReader::scheduleFileDub(const DubFileRequest& request)
{
    QPointer<SubtitleReader> self(this);
    // The timer fires from the event loop, long after this call has returned, so the request is
    // captured by copy. Seconds become milliseconds: 2.0 gives 2000. Passing this as context drops
    // the timer if the hub is destroyed first.
    QTimer::singleShot(int(m_services.fileDubDelaySeconds * 1000), this, [self, request] {
        if (!self) return;
        // Looked up when the timer fires; without a handler the terminal, the log and the status
        // all say so.
        if (self->m_services.startFileDub) {
            self->m_services.startFileDub(request);
            return;
        }
        const QString message = QStringLiteral("Дубляж файла в этой версии программы ещё недоступен.");
        std::fprintf(stderr, "tolveramin: %s\n", message.toLocal8Bit().constData());
        Diagnostics::write(QStringLiteral("file dub: not available in this build"));
        self->setStatus(message);
    });
}

void SubtitleReader::setStatus(const QString& status)
{
    // A repeated text adds no log line and no signal.
    if (m_status == status) return;
    m_status = status;
    Diagnostics::write(QStringLiteral("status: ") + Diagnostics::escaped(status));
    emit statusChanged();
}

void SubtitleReader::setPipeline(Pipeline pipeline)
{
    if (m_pipeline == pipeline) return;
    m_pipeline = pipeline;
    emit pipelineChanged();
}

void SubtitleReader::setSpeakerTint(std::optional<quint32> tint)
{
    // No tint and a tint of 0 compare unequal, so going from one to the other is announced.
    if (m_speakerTint == tint) return;
    m_speakerTint = tint;
    emit speakerTintChanged();
}

// The newest line goes to the front, so trimming from the back drops the oldest: the 51st line
// pushes out the first.
void SubtitleReader::addToHistory(SubtitleLine line)
{
    m_history.prepend(std::move(line));
    while (m_history.size() > kHistoryLimit) m_history.removeLast();
    emit historyChanged();
}

// Each value is compared and announced by itself, in this order. A slot on translatedTextChanged
// therefore still reads the previous speaker and gender.
void SubtitleReader::showVoicedLine(const QString& spoken, const std::optional<QString>& speaker, Gender gender)
{
    if (m_translatedText != spoken) {
        m_translatedText = spoken;
        emit translatedTextChanged();
    }
    if (m_currentSpeaker != speaker) {
        m_currentSpeaker = speaker;
        emit currentSpeakerChanged();
    }
    if (m_currentGender != gender) {
        m_currentGender = gender;
        emit currentGenderChanged();
    }
}

void SubtitleReader::showSourceText(const QString& text)
{
    if (m_sourceText == text) return;
    m_sourceText = text;
    emit sourceTextChanged();
}

void SubtitleReader::setLastTranslationEngine(const QString& engine)
{
    // An empty optional differs from any string, so the first engine is announced whatever its
    // name.
    if (m_lastTranslationEngine == engine) return;
    m_lastTranslationEngine = engine;
    emit lastTranslationEngineChanged();
}

bool SubtitleReader::replaceHistoryLine(const QUuid& id, SubtitleLine line)
{
    for (SubtitleLine& entry : m_history) {
        if (entry.id != id) continue;
        // The whole entry is overwritten, its id included, so the new line must carry the old id
        // if it is to be found again. A line already pushed out by the history limit is not found,
        // and the result is false.
        entry = std::move(line);
        emit historyChanged();
        return true;
    }
    return false;
}

QList<NameInk> SubtitleReader::nameInks() const { return m_reading->nameInks(); }

// The assembler belongs to m_reading, so the returned reference is valid no longer than the hub.
const LineAssembler& SubtitleReader::lineAssembler() const { return m_reading->assembler(); }

void SubtitleReader::onSpeechError(const QString& message)
{
    setStatus(message);
}

void SubtitleReader::onLatency(double seconds)
{
    // 0 is accepted and exactly 30 is not; a rejected value leaves both the window and the
    // published mean alone.
    if (!(seconds >= 0.0 && seconds < kLatencyLimitSeconds)) return;  // NaN fails both
    m_latencies.push_back(seconds);
    while (m_latencies.size() > kLatencyWindow) m_latencies.pop_front();
    // Mean of up to eight newest values: after eight times 1.0, a 3.0 pushes one out and gives (7
    // + 3) / 8 = 1.25. The value just pushed keeps the divisor above zero, and the 0.0 start makes
    // the sum a double.
    const double mean =
        std::accumulate(m_latencies.begin(), m_latencies.end(), 0.0) / double(m_latencies.size());
    m_latency = mean;
    emit latencyChanged();
    Diagnostics::write(QString::asprintf("latency subtitle→voice %.2fs (avg %.2fs)", seconds, mean));
}

void SubtitleReader::onSpeakingChanged(bool speaking)
{
    if (m_isSpeaking != speaking) {
        m_isSpeaking = speaking;
        emit isSpeakingChanged();
    }
    // Runs on every report, repeated ones included, unlike the signal above.
    if (m_services.ducker) m_services.ducker->updateDucking(speaking);
    if (speaking) {
        setPipeline(Pipeline::Speaking);
    } else {
        // If reading was stopped while a line was being spoken, the end of speech leads to Idle,
        // not back to Watching.
        setPipeline(m_isRunning ? Pipeline::Watching : Pipeline::Idle);
        // The view fades the tint out when it becomes null.
        setSpeakerTint(std::nullopt);
    }
}

QVariant SubtitleReader::currentSpeakerValue() const { return optionalValue(m_currentSpeaker); }
QString SubtitleReader::currentGenderText() const { return kGenderText.rawValue(m_currentGender); }
QVariant SubtitleReader::detectedPitchValue() const { return optionalValue(m_detectedPitch); }
QVariant SubtitleReader::latencyValue() const { return optionalValue(m_latency); }
QVariant SubtitleReader::speakerTintValue() const { return optionalValue(m_speakerTint); }
QVariant SubtitleReader::lastTranslationEngineValue() const { return optionalValue(m_lastTranslationEngine); }
QVariant SubtitleReader::autoPausedValue() const { return optionalValue(m_autoPaused); }
QVariant SubtitleReader::zoneSearchValue() const { return optionalValue(m_zoneSearch); }
QVariant SubtitleReader::zoneSearchResultValue() const { return optionalValue(m_zoneSearchResult); }

// Builds a fresh copy on each read, newest line first, so changes made to a row in QML do not
// reach m_history. Rows are looked up by these string keys, and the compiler does not catch a
// renamed one.
QVariantList SubtitleReader::historyValue() const
{
    QVariantList rows;
    rows.reserve(m_history.size());
    for (const SubtitleLine& line : m_history) {
        rows.push_back(QVariantMap{
            {QStringLiteral("id"), line.id.toString(QUuid::WithoutBraces)},
            {QStringLiteral("speaker"), optionalValue(line.speaker)},
            {QStringLiteral("gender"), kGenderText.rawValue(line.gender)},
            {QStringLiteral("source"), line.source},
            {QStringLiteral("translated"), line.translated},
            {QStringLiteral("date"), line.date},
            {QStringLiteral("byVoice"), line.byVoice},
            {QStringLiteral("engine"), optionalValue(line.engine)},
            {QStringLiteral("translation"), line.isTranslation},
        });
    }
    return rows;
}

}  // namespace tolveramin
