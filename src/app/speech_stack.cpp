/*
 * Builds the chain that turns text into sound and ties its parts together with pointers,
 * references and small callbacks. The output, dub recorder and loudness store serve the local
 * player; the player, the local service and the remote requests serve the engine; the catalogue
 * and list loader supply the voice lists. Construction runs from the bottom up, because later
 * steps take pointers to objects made earlier. After that connectTo gives the engine somewhere to
 * report, while stop and skipCurrent pass straight to it.
 */
#include "app/speech_stack.h"

#include "cloudtts/cloud_synth.h"
#include "cloudtts/cloud_voices.h"
#include "cloudtts/gemini_speech.h"
#include "core/clock.h"
#include "core/game_loudness.h"
#include "core/user_defaults.h"
#include "journal/credits_meter.h"
#include "localtts/local_stream_player.h"
#include "localtts/local_voice_engine.h"
#include "localtts/voice_loudness.h"
#include "platform/linux/pulse_audio_output.h"
#include "platform/thermal_state.h"
#include "reader/scene_sense.h"
#include "reader/subtitle_reader.h"
#include "speech/key_tester.h"
#include "speech/local_voice_service.h"
#include "speech/remote_tts.h"
#include "speech/speech_engine.h"
#include "speech/usage_meter.h"
#include "speech/voice_catalog.h"
#include "speech/voice_list_loader.h"
#include "speech/voice_settings.h"
#include "textfix/pronunciation.h"
#include "textfix/speech_text.h"
#include "video/dub_recorder.h"

#include <QPointer>

namespace tolveramin {

namespace {

ScenePlace placeOf(SceneSense::Place place)
{
    // The switch has no default, so a compiler that checks enum switches can point out a new place
    // left unmapped. Unknown, or a value outside the enum, falls through to the return below.
    switch (place) {
    case SceneSense::Place::Indoor: return ScenePlace::Indoor;
    case SceneSense::Place::Outdoor: return ScenePlace::Outdoor;
    case SceneSense::Place::Car: return ScenePlace::Car;
    case SceneSense::Place::Unknown: break;
    }
    return ScenePlace::Unknown;
}

}  // namespace

SpeechStack::SpeechStack(VoiceSettings& settings, ThermalState* thermal)
{
    m_pronunciation = std::make_unique<Pronunciation>(UserDefaults::standard(), Clock::system());
    m_output = std::make_unique<PulseAudioOutput>();
    m_loudness = std::make_unique<VoiceLoudness>(UserDefaults::standard());

    m_dubRecorder = std::make_unique<DubRecorder>();
    // The options carry plain pointers to the output, the recorder and the loudness store, which
    // stay owned by this stack and are made first for that reason.
    LocalStreamPlayer::Options player;
    player.output = m_output.get();
    player.tap = m_dubRecorder.get();
    player.loudness = m_loudness.get();
    player.gameLevel = []() -> std::optional<GameLevel> {
        // Level and update time are read together at each call, so the player can tell how old the
        // level is.
        const GameLoudness& loudness = GameLoudness::shared();
        return GameLevel{loudness.db(), loudness.updated()};
    };
    player.place = [] { return placeOf(SceneSense::shared().place()); };
    m_player = std::make_unique<LocalStreamPlayer>(player);

    m_local = std::make_unique<LocalVoiceEngineService>(LocalVoiceEngine::shared());
    // Gemini's token counts and OpenAI's characters are priced by the credits meter, which
    // takes them from any thread and adds them on the main one.
    m_gemini = std::make_unique<GeminiSpeech>([](qint64 input, qint64 output) {
        CreditsMeter::shared().recordGeminiSpeech(input, output);
    });
    // Speech and voice lists are given the same GeminiSpeech object, so the token callback above
    // is set up in one place.
    m_cloudSynth = std::make_unique<CloudSynth>(*m_gemini);
    m_cloudVoices = std::make_unique<CloudVoices>(*m_gemini);
    // The callback holds the raw pointer of the synthesiser, which is declared before m_remote and
    // so is destroyed after it.
    m_remote = std::make_unique<RemoteTTS>([synth = m_cloudSynth.get()](SpeechJob job, QString key, QString voice) {
        return synth->synthesize(std::move(job), std::move(key), std::move(voice));
    });
    m_usage = std::make_unique<UsageMeter>(UserDefaults::standard(), Clock::system(), [](int characters) {
        CreditsMeter::shared().recordOpenAISpeech(characters);
    });

    SpeechEngine::Options engine;
    engine.local = m_local.get();
    engine.player = m_player.get();
    engine.remote = m_remote.get();
    engine.countUsage = [usage = m_usage.get()](VoiceProvider provider, int characters, const QString& model) {
        usage->add(provider, characters, model);
    };
    // Stress marks come last, so the "+" of the user's own replacements become accents too.
    engine.shapeText = [pronunciation = m_pronunciation.get()](const QString& text) {
        // The calls run from the inside out: punctuation, then capitals, then the user's
        // replacements. A replacement therefore has to match text that the first two steps have
        // already changed, not the line as it was read.
        return SpeechText::stressMarks(
            pronunciation->apply(SpeechText::calmCaps(SpeechText::punctuation(text))));
    };
    engine.styleVoices = [] { return UserDefaults::standard().boolValue(QStringLiteral("styleVoices")); };
    // The settings are captured by reference and asked at each call, so they must outlive the
    // engine.
    engine.ruEngine = [&settings] { return settings.ruEngine(); };
    // Without a thermal source the callback stays unset.
    if (thermal) engine.runsHot = [thermal] { return thermal->runsHot(); };
    m_engine = std::make_unique<SpeechEngine>(engine);

    VoiceCatalog::Sources sources;
    sources.local = [](DubLanguage language) -> Result<QList<RemoteVoice>> {
        Result<QList<LocalVoice>> voices = LocalVoiceEngine::shared().voices(language);
        // A failed listing is passed on as a failure and not turned into an empty list, so the two
        // cases stay distinct.
        if (!voices) return voices.failure();
        return VoiceCatalog::fromLocal(*voices);
    };
    sources.cloud = [voices = m_cloudVoices.get()](VoiceProvider provider, QString key, DubLanguage language,
                                                   QString region) {
        return voices->voices(provider, std::move(key), language, std::move(region));
    };
    m_catalog = std::make_unique<VoiceCatalog>(sources);
    m_voiceLists = std::make_unique<VoiceListLoader>(settings, *m_catalog);
    settings.setVoiceListReload(m_voiceLists.get());
    m_keyTester = std::make_unique<KeyTester>(settings, *m_voiceLists, *m_remote, *m_usage, *m_player);
}

SpeechStack::~SpeechStack()
{
    // Speaking stops while the player, the cloud requests and the usage meter still exist. The
    // members then go in reverse order of declaration, so the engine is destroyed before the
    // objects its options point to.
    if (m_engine) m_engine->stop();
    m_keyTester.reset();
}

void SpeechStack::connectTo(SubtitleReader& reader)
{
    // The callbacks stay in the engine and may outlast the reader. The QPointer turns null when
    // the reader is destroyed, and a late report is then dropped.
    QPointer<SubtitleReader> hub(&reader);
    m_engine->onError = [hub](const QString& message) {
        if (hub) hub->onSpeechError(message);
    };
    m_engine->onSpeakingChanged = [hub](bool speaking) {
        if (hub) hub->onSpeakingChanged(speaking);
    };
    m_engine->onLatency = [hub](double seconds) {
        if (hub) hub->onLatency(seconds);
    };
}

void SpeechStack::stop() { m_engine->stop(); }

void SpeechStack::skipCurrent() { m_engine->skipCurrent(); }

}  // namespace tolveramin
