/*
 * Supplies a file dubber with its services and reports command-line runs on the terminal. The
 * services are small adapters over the local voice engine, the translator, the settings and the
 * dictionary, which turn engine results into the dubber's own types and pass failures through. A
 * run begun by start() raises flags that the finished handler reads and clears, so runs begun
 * elsewhere end without terminal output.
 */
#include "app/file_dub_link.h"

#include "app/translation_stack.h"
#include "core/diagnostics.h"
#include "core/user_defaults.h"
#include "localtts/local_voice_engine.h"
#include "speech/voice_settings.h"
#include "textfix/game_dictionary.h"
#include "video/file_dubber.h"
#include "video/video_language.h"
#include "video/video_settings.h"
#include "video/video_translator.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace tolveramin {

FileDubLink::FileDubLink(VoiceSettings& settings, VideoSettings& video, LocalVoiceEngine& engine,
                         TranslationStack& translation, const GameDictionary* dictionary)
    : m_settings(settings)
{
    FileDubber::Services s;
    // The callbacks below hold plain pointers, so the engine, the video settings, the translation
    // stack and the dictionary must outlive the dubber.
    LocalVoiceEngine* local = &engine;
    s.waitReady = [local](DubLanguage language, QString quality) { return local->waitReady(language, quality); };
    s.hasRecognizer = [local] { return local->hasWhisper(); };
    s.vad = [local](std::vector<float> samples, QString stream) { return local->vad(std::move(samples), stream); };
    // The parameters are taken by value because they must survive the suspension. The captured
    // pointer belongs to the closure, not to the coroutine's frame, and is used only to make the
    // call, so nothing after the await touches the closure.
    s.listen = [local](std::vector<float> samples, QString language,
                       QString quality) -> QCoro::Task<Result<FileDubber::Hearing>> {
        Result<LocalHearing> heard = co_await local->listen(std::move(samples), language, QStringLiteral("whisper"),
                                                            false, true, quality);
        if (!heard) co_return heard.failure();
        co_return FileDubber::Hearing{heard->text, heard->language, heard->embedding, heard->female};
    };
    s.voices = [local](DubLanguage language) -> Result<QList<RemoteVoice>> {
        Result<QList<LocalVoice>> listed = local->voices(language);
        // A failed listing stays a failure, while an engine with no voices for the language gives
        // a successful empty list.
        if (!listed) return listed.failure();
        QList<RemoteVoice> out;
        for (const LocalVoice& voice : *listed) out.append(RemoteVoice{.id = voice.id, .name = voice.name, .gender = voice.gender});
        return out;
    };
    s.synthesize = [local](QString text, DubLanguage language,
                           std::optional<QString> voice) -> QCoro::Task<Result<FileDubber::Speech>> {
        Result<LocalSpeech> speech = co_await local->synthesize(text, language, voice);
        if (!speech) co_return speech.failure();
        // The samples are moved rather than copied, and their rate travels with them because the
        // samples alone do not say how fast to play them.
        co_return FileDubber::Speech{std::move(speech->samples), speech->rate};
    };
    VideoTranslator* translator = &translation.translator();
    s.translate = [translator](QString text, QString from, DubLanguage to, Gender gender, FileDubber::Context context) {
        return translator->translate(text, from, to, gender, context, std::nullopt);
    };
    s.translateMany = [translator](QStringList texts, QString from, DubLanguage to, QList<Gender> genders,
                                   FileDubber::Context context) {
        return translator->translateMany(std::move(texts), std::move(from), to, std::move(genders), std::move(context));
    };
    // Without a dictionary the callback stays empty; setting it anyway would mean a call through a
    // null pointer.
    if (dictionary)
        s.dictionaryFix = [dictionary](const QString& text, const QString& language) { return dictionary->fix(text, language); };
    const LanguageDetector* detector = &translation.detector();
    s.detectLanguage = [detector](const QString& text) { return VideoLanguage::detect(*detector, text); };
    VideoSettings* videoSettings = &video;
    // Asks the settings at each call, so a source language changed after construction is seen.
    s.sourceLanguage = [videoSettings] { return videoSettings->source(); };
    // The failure carries two texts: a message for the user and a log line with the path escaped.
    s.trash = [](const QString& path) -> Result<void> {
        if (QFile::moveToTrash(path)) return {};
        return Failure{FailureKind::Io, QStringLiteral("Не удалось убрать прежний файл в корзину."),
                       QStringLiteral("file dub: trash refused ") + Diagnostics::escaped(path)};
    };
    s.defaults = &UserDefaults::standard();
    m_dubber = std::make_unique<FileDubber>(std::move(s));

    // The dubber is both sender and context, so the connection ends with it and the handler cannot
    // be called after the dubber is gone.
    QObject::connect(m_dubber.get(), &FileDubber::finished, m_dubber.get(), [this] {
        if (!m_fromCommandLine) return;
        // Cleared before reporting, so a later run that does not come through start() prints
        // nothing.
        m_fromCommandLine = false;
        const FileDubber::Stage& stage = m_dubber->currentStage();
        QString line;
        if (stage.kind == FileDubber::StageKind::Done) {
            line = QStringLiteral("Дубляж готов: ") + stage.value;
            if (!m_dubber->warning().isEmpty()) line += QStringLiteral(" (") + m_dubber->warning() + u')';
        } else if (stage.kind == FileDubber::StageKind::Failed) {
            line = QStringLiteral("Дубляж не удался: ") + stage.value;
        } else {
            line = QStringLiteral("Дубляж отменён.");
        }
        std::fprintf(stderr, "tolveramin: %s\n", line.toLocal8Bit().constData());
        std::fflush(stderr);
        Diagnostics::write(QStringLiteral("file dub: command line run ended: ") + m_dubber->stageName());
        // Worked out before the flag is cleared on the next line. With the flag set, a failed run
        // ends the program with status 1, but a finished or cancelled one leaves it running.
        const bool endProgram = m_endOnFailure && stage.kind == FileDubber::StageKind::Failed;
        m_endOnFailure = false;
        if (!endProgram) return;
        Diagnostics::write(QStringLiteral("file dub: the command line run failed, ending the program"));
        if (m_endProgram) m_endProgram(1);
        else QCoreApplication::exit(1);
    });
}

FileDubLink::~FileDubLink() = default;

void FileDubLink::start(const DubFileRequest& request, Origin origin)
{
    std::fprintf(stderr, "tolveramin: %s\n",
                 (QStringLiteral("Дубляж файла: ") + request.input + QStringLiteral(" → ") + request.output).toLocal8Bit().constData());
    std::fflush(stderr);
    // The run this one replaces has its end first; then the flag is up before the start, since a
    // request the dubber refuses (an output that is the input, say) ends within start().
    m_dubber->cancel();
    m_fromCommandLine = true;
    // Set anew for each run, so a request of any other origin that fails is only reported and the
    // program stays open.
    m_endOnFailure = origin == Origin::OwnArguments;
    m_dubber->start(request.input, request.output, m_settings);
}

}  // namespace tolveramin
