#pragma once

#include "voicing/line_texts.h"

#include <functional>

namespace tolveramin {

class GameEnglish;
class LineTranslator;
class SpellChecker;
class VoiceSettings;

// The program's repair and translation services behind LineTexts: the cloud subtitle fixer,
// the offline spelling repair (run on a pool thread: a suggestion costs tens of milliseconds),
// the English game-line translator, the line translator for Spanish and Portuguese and the
// Russian-to-Ukrainian translator. A missing translator gives a failure. Main thread.
class ProgramLineTexts final : public LineTexts {
public:
    struct Parts {
        SpellChecker* spelling = nullptr;
        GameEnglish* english = nullptr;
        LineTranslator* translator = nullptr;
        UkrainianTranslator* ukrainian = nullptr;
        const VoiceSettings* settings = nullptr;
        std::function<bool()> localReady;  // the local voice server is ready
        std::function<bool()> webAllowed;  // the free web service may be asked (none: yes)
    };
    explicit ProgramLineTexts(Parts parts) : m_parts(std::move(parts)) {}

    QCoro::Task<Result<QString>> cloudFix(QString line, std::optional<QString> speaker, QStringList context,
                                          TranslatorChoice engine, QString apiKey) override;
    QCoro::Task<Result<QString>> cloudFit(QString line, int maxChars, std::optional<QString> speaker,
                                          QStringList context, TranslatorChoice engine, QString apiKey) override;
    QCoro::Task<QString> offlineFix(QString line, QString language, QSet<QString> protectedNames) override;
    QCoro::Task<Result<English>> fromEnglish(QString line, DubLanguage target, Gender gender,
                                             QSet<QString> names) override;
    QCoro::Task<Result<QString>> fromRussian(QString line, DubLanguage target, Gender gender,
                                             TranslatorChoice choice) override;
    QCoro::Task<Result<UkrainianTranslator::Answer>> toUkrainian(QString line, std::optional<QString> speaker,
                                                                  Gender gender, QStringList context,
                                                                  TranslatorChoice engine,
                                                                  QHash<VoiceProvider, QString> keys) override;

private:
    Parts m_parts;
};

}  // namespace tolveramin
