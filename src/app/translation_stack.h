#pragma once

#include "translation/local_translation.h"

#include <memory>

namespace tolveramin {

class ApertiumTranslator;
class OnDeviceTranslator;
class Cld2LanguageDetector;
class GameEnglish;
class HunspellSpellChecker;
class LanguageDetector;
class LocalVoiceEngine;
class TranslationReadiness;
class UkrainianTranslator;
class VideoSettings;
class VideoTranslator;
class VoiceSettings;

// The translators of the program, made once and connected: the on-device translator (Apertium),
// the language detector (CLD2), the Russian-to-Ukrainian translator over the local voice
// server, the video translator (cloud models, on-device pairs, the web service as the video
// settings allow) and the English game-line translator on top of it. Main thread.
class TranslationStack {
public:
    TranslationStack(VoiceSettings& settings, VideoSettings& video, LocalVoiceEngine& localEngine);
    ~TranslationStack();

    [[nodiscard]] GameEnglish& english() const { return *m_english; }
    [[nodiscard]] VideoTranslator& translator() const { return *m_translator; }
    [[nodiscard]] UkrainianTranslator& ukrainian() const { return *m_ukrainian; }
    [[nodiscard]] const LanguageDetector& detector() const;
    // The readiness of the video's pair, following the video and dubbing languages.
    [[nodiscard]] TranslationReadiness& readiness() const { return *m_readiness; }
    [[nodiscard]] bool localReady() const;
    // This computer's own translator (Apertium), which the game subtitles picker asks about pairs.
    [[nodiscard]] const OnDeviceTranslator& onDevice() const;

private:
    // The local voice server's "/translate" as the Ukrainian translator asks for it.
    class LocalServerTranslation final : public LocalTranslation {
    public:
        explicit LocalServerTranslation(LocalVoiceEngine& engine) : m_engine(engine) {}
        QCoro::Task<Result<QString>> translate(QString russian, QString quality) override;
        QCoro::Task<Result<Marked>> translateMarked(QString russian, QString quality) override;

    private:
        LocalVoiceEngine& m_engine;
    };

    LocalVoiceEngine& m_localEngine;
    std::unique_ptr<ApertiumTranslator> m_apertium;
    std::unique_ptr<Cld2LanguageDetector> m_detector;
    std::unique_ptr<HunspellSpellChecker> m_spelling;
    std::unique_ptr<LocalServerTranslation> m_local;
    std::unique_ptr<UkrainianTranslator> m_ukrainian;
    std::unique_ptr<VideoTranslator> m_translator;
    std::unique_ptr<GameEnglish> m_english;
    std::unique_ptr<TranslationReadiness> m_readiness;
};

}  // namespace tolveramin
