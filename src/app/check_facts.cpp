/*
 * Copies the current settings and engine state into one plain value, so the self-check can work
 * without holding on to the live objects. The two helpers translate the program's enums into the
 * check's own, and the translator is recorded both as chosen and as resolved.
 */
#include "app/check_facts.h"

#include "localtts/local_voice_engine.h"
#include "speech/voice_settings.h"
#include "translation/translator_choice.h"
#include "video/video_settings.h"

namespace tolveramin {

namespace {

CheckTranslator checkTranslator(TranslatorChoice choice)
{
    switch (choice) {
    case TranslatorChoice::Auto: return CheckTranslator::Auto;
    case TranslatorChoice::Offline: return CheckTranslator::Offline;
    case TranslatorChoice::Gemini: return CheckTranslator::Gemini;
    // Leaves the switch for the shared return, so the function returns a value on every path. With
    // no default label, the compiler can warn when a new choice is not handled here.
    case TranslatorChoice::OpenAI: break;
    }
    return CheckTranslator::OpenAI;
}

CheckEngineState checkEngineState(LocalEngineStatus::Kind kind)
{
    switch (kind) {
    case LocalEngineStatus::Kind::NotInstalled: return CheckEngineState::NotInstalled;
    case LocalEngineStatus::Kind::Stopped: return CheckEngineState::Stopped;
    case LocalEngineStatus::Kind::Starting: return CheckEngineState::Starting;
    case LocalEngineStatus::Kind::Ready: return CheckEngineState::Ready;
    // Shares the final return with any value outside the list, so an unknown state is reported as
    // failed.
    case LocalEngineStatus::Kind::Failed: break;
    }
    return CheckEngineState::Failed;
}

}  // namespace

CheckFacts gatherCheckFacts(const VoiceSettings& settings, const VideoSettings& video, const LocalVoiceEngine& engine)
{
    CheckFacts f;
    f.subtitleTop = settings.subtitleTop();
    f.subtitleBottom = settings.subtitleBottom();
    f.subtitleWidth = settings.subtitleWidth();
    f.subtitleCenter = settings.subtitleCenter();
    f.dubLanguage = settings.dubLanguage();

    // Read once, so that the local flag, the title and the saved-key check all describe the same
    // provider.
    const VoiceProvider provider = settings.provider();
    f.localProvider = provider == VoiceProvider::Local;
    f.providerTitle = title(provider);
    f.providerKeySaved = settings.savedKeys().contains(provider);
    f.engineInstalled = engine.isInstalled();
    f.hasRussian = engine.hasRussian();
    f.hasUkrainian = engine.hasUkrainian();
    f.hasZonos = engine.hasZonos();
    f.engine = checkEngineState(engine.status().kind);
    f.engineFailure = engine.status().message;
    f.engineTranslatorReady = engine.health().mt;

    // Video mode uses the video translator setting; any other mode uses the game one.
    const TranslatorChoice choice = video.mode() == AppMode::Video ? video.translator() : video.gameTranslator();
    f.translatorChoice = checkTranslator(choice);
    f.translatorInEffect = checkTranslator(resolved(choice, settings));
    f.duckOriginal = settings.duckOriginal();
    return f;
}

}  // namespace tolveramin
