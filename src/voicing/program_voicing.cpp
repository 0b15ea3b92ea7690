/*
 * Builds the chain of objects that voices subtitle lines and forwards the reader's calls to it.
 * Construction only stores the parts; attach does the building once a reader exists, making the
 * adapters first, then the services that point at them, and the line voicer last. Until then the
 * forwarding calls find no voicer and do nothing. The adapters hold bare pointers and references
 * to the supplied parts, so those parts must outlive this object.
 */
#include "voicing/program_voicing.h"

#include "core/data_folder.h"
#include "core/file_notices.h"
#include "localtts/local_voice_engine.h"
#include "platform/spell_checker.h"
#include "reader/reading_settings.h"
#include "speakers/character_library.h"
#include "speech/voice_settings.h"
#include "textfix/game_dictionary.h"
#include "voicing/engine_voicing_speech.h"
#include "voicing/line_voicer.h"
#include "voicing/local_hero_voice_engine.h"
#include "voicing/program_line_texts.h"
#include "voicing/reader_voicing_hub.h"

namespace tolveramin {

ProgramVoicing::ProgramVoicing(Parts parts, QObject* parent) : QObject(parent), m_parts(std::move(parts)) {}

// Defined here, where the types the header only forward-declares are complete, as unique_ptr needs
// to delete them. Members are destroyed in reverse order of declaration, so the voicer goes before
// the adapters its services point at; keep it declared last.
ProgramVoicing::~ProgramVoicing() = default;

void ProgramVoicing::attach(SubtitleReader& reader)
{
    // A second call changes nothing, even with another reader: rebuilding would replace adapters
    // the present voicer still points at.
    if (m_voicer) return;
    m_hub = std::make_unique<ReaderVoicingHub>(reader);
    // Without a speaking engine m_speech stays null, and that null is handed on in the services
    // below.
    if (m_parts.speech)
        m_speech = std::make_unique<EngineVoicingSpeech>(*m_parts.speech, *m_parts.settings, *m_parts.defaults);
    ProgramLineTexts::Parts texts;
    // A bare pointer is enough here, because m_parts keeps its shared ownership of the checker for
    // as long as this object lives.
    texts.spelling = m_parts.spelling.get();
    texts.settings = m_parts.settings;
    texts.english = m_parts.english;
    texts.translator = m_parts.translator;
    texts.ukrainian = m_parts.ukrainian;
    texts.localReady = m_parts.localReady;
    texts.webAllowed = m_parts.webAllowed;
    m_texts = std::make_unique<ProgramLineTexts>(texts);
    if (m_parts.pronunciation) {
        m_dictionary = std::make_unique<GameDictionary>(DataFolder::file(QStringLiteral("dictionary")),
                                                        *m_parts.pronunciation, Clock::system());
        m_dictionary->load(m_parts.library->profileID());
        // The first load ran before the signal below was connected, so its problem text has to be
        // posted by hand.
        FileNotices::shared().post(m_dictionary->problemText());
        connect(m_dictionary.get(), &GameDictionary::problemTextChanged, this,
                [dictionary = m_dictionary.get()] { FileNotices::shared().post(dictionary->problemText()); });
        // The dictionary is the context object, so the connection ends with it and the captured
        // pointer is not used after its deletion. A profile change then loads the fixes of the new
        // profile.
        connect(m_parts.library, &CharacterLibrary::profileIDChanged, m_dictionary.get(),
                [dictionary = m_dictionary.get(), library = m_parts.library] { dictionary->load(library->profileID()); });
    }
    if (m_parts.localEngine) {
        m_heroEngine = std::make_unique<LocalHeroVoiceEngine>(*m_parts.localEngine);
        // On a first run the server writes its voice lists when it first starts, after the
        // settings looked for them: without them no character gets a voice of its own.
        connect(m_parts.localEngine, &LocalVoiceEngine::statusChanged, this, [this] {
            VoiceSettings& settings = *m_parts.settings;
            // The status can change many times, so the reload is asked for only when the server is
            // ready, the local provider is chosen, the list is still empty and no load is under
            // way.
            if (m_parts.localEngine->statusKind() == LocalVoiceEngine::StatusKind::Ready
                && settings.provider() == VoiceProvider::Local && settings.voices().isEmpty() && !settings.isLoadingVoices())
                settings.scheduleVoiceReload();
        });
    }

    VoicingServices services;
    services.hub = m_hub.get();
    services.settings = m_parts.settings;
    services.library = m_parts.library;
    services.speech = m_speech.get();
    services.texts = m_texts.get();
    services.dictionary = m_dictionary.get();
    services.heroEngine = m_heroEngine.get();
    services.pitch = m_parts.pitch;
    services.journal = m_parts.journal;
    if (const ReadingSettings* reading = m_parts.reading) {
        // The mode is asked for at each call rather than stored, so a change made while reading
        // takes effect without attaching again.
        services.videoMode = [reading] { return reading->videoMode(); };
        services.gameSubtitles = [reading] { return reading->gameSubtitles(); };
    }
    services.gameTranslator = m_parts.gameTranslator;
    services.tint = m_parts.tint;
    services.presetHeroVoice = m_parts.presetHeroVoice;
    // Video voicing is given the services before they are moved into the line voicer below; after
    // that move this local variable must not be used.
    if (m_parts.video.video) m_video = std::make_unique<VideoPhraseVoicing>(services, m_parts.video);
    m_voicer = std::make_unique<LineVoicer>(std::move(services));
    // Passes null when there are no video settings, and the voicer then drops video phrases.
    m_voicer->setVideoVoicing(m_video.get());
}

void ProgramVoicing::speakLine(const QString& line, SteadyTime deadline, SteadyTime shownAt, bool stacked)
{
    if (m_voicer) m_voicer->speakLine(line, deadline, shownAt, stacked);
}

void ProgramVoicing::videoPhrase(const VideoPhrase& phrase)
{
    if (m_voicer) m_voicer->videoPhrase(phrase);
}

void ProgramVoicing::forgetSpokenLine()
{
    if (m_voicer) m_voicer->forgetSpokenLine();
}

void ProgramVoicing::startReading()
{
    if (m_voicer) m_voicer->startReading();
}

void ProgramVoicing::stop()
{
    if (m_voicer) m_voicer->stop();
}

void ProgramVoicing::runPendingDesigns()
{
    if (m_voicer) m_voicer->runPendingDesigns();
}

void ProgramVoicing::replay(const QString& text, Gender gender, const std::optional<QString>& speaker)
{
    if (m_voicer) m_voicer->replay(text, gender, speaker);
}

void ProgramVoicing::applyFix(const SubtitleLine& line, const QString& text)
{
    if (m_voicer) m_voicer->applyFix(line, text);
}

}  // namespace tolveramin
