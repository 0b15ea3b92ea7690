/*
 * Makes the program's translators once and wires them together in dependency order. The
 * constructor builds the Apertium, detector and spelling parts first, sets the Ukrainian
 * translator over a thin adapter to the local voice server, then lends plain pointers to the video
 * translator, on which the game-line translator and the readiness rest. Settings reach the video
 * translator through callbacks, so a changed choice counts without a rebuild.
 */
#include "app/translation_stack.h"

#include "core/clock.h"
#include "core/user_defaults.h"
#include "localtts/local_voice_engine.h"
#include "platform/linux/apertium_translator.h"
#include "platform/linux/cld2_language_detector.h"
#include "platform/linux/hunspell_spell_checker.h"
#include "translation/game_english.h"
#include "translation/ukrainian_translator.h"
#include "video/translation_readiness.h"
#include "video/video_settings.h"
#include "video/video_translator.h"

namespace tolveramin {

QCoro::Task<Result<QString>> TranslationStack::LocalServerTranslation::translate(QString russian, QString quality)
{
    co_return co_await m_engine.translate(std::move(russian), std::move(quality));
}

QCoro::Task<Result<LocalTranslation::Marked>> TranslationStack::LocalServerTranslation::translateMarked(QString russian,
                                                                                                        QString quality)
{
    // The engine answers in its own type, so a success is rebuilt as Marked; a failure passes on
    // unchanged.
    Result<LocalVoiceEngine::Translated> answer = co_await m_engine.translateMarked(std::move(russian), std::move(quality));
    if (!answer) co_return answer.failure();
    co_return Marked{answer->text, answer->unknown};
}

TranslationStack::TranslationStack(VoiceSettings& settings, VideoSettings& video, LocalVoiceEngine& localEngine)
    : m_localEngine(localEngine)
{
    m_apertium = std::make_unique<ApertiumTranslator>();
    m_detector = std::make_unique<Cld2LanguageDetector>();
    m_spelling = std::make_unique<HunspellSpellChecker>();
    m_local = std::make_unique<LocalServerTranslation>(localEngine);
    m_ukrainian = std::make_unique<UkrainianTranslator>(m_local.get());

    VideoTranslator::Parts parts;
    parts.settings = &settings;
    parts.onDevice = m_apertium.get();
    parts.ukrainian = m_ukrainian.get();
    parts.detector = m_detector.get();
    // These callbacks hold `video` by reference, so the settings must outlive this stack.
    parts.defaultChoice = [&video] { return video.translator(); };
    parts.webAllowed = [&video] { return video.webTranslation(); };
    parts.localReady = [this] { return localReady(); };
    m_translator = std::make_unique<VideoTranslator>(std::move(parts));
    m_english = std::make_unique<GameEnglish>(UserDefaults::standard(), *m_translator, *m_spelling,
                                              [&video] { return video.gameTranslator(); }, Clock::system());
    m_readiness = std::make_unique<TranslationReadiness>(*m_translator);
    m_readiness->follow(video, settings);
}

// Defined here because deleting the unique_ptr members needs their full types, which the header
// only forward-declares. Members go in reverse order: readiness and the game translator before the
// video translator they use.
TranslationStack::~TranslationStack() = default;

bool TranslationStack::localReady() const
{
    // Asked afresh on each call; every state other than Ready counts as not ready.
    return m_localEngine.statusKind() == LocalVoiceEngine::StatusKind::Ready;
}

const LanguageDetector& TranslationStack::detector() const { return *m_detector; }

const OnDeviceTranslator& TranslationStack::onDevice() const { return *m_apertium; }

}  // namespace tolveramin
