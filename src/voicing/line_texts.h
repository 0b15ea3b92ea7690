#pragma once

#include "core/dub_language.h"
#include "core/gender.h"
#include "core/result.h"
#include "speech/voice_provider.h"
#include "translation/translator_choice.h"
#include "translation/ukrainian_translator.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace tolveramin {

// The repair and translation services that line delivery turns a line's text with. The program
// hands ProgramLineTexts over the real ones; tests script the answers. Main thread; every
// coroutine resumes on the main thread.
class LineTexts {
public:
    virtual ~LineTexts() = default;

    // Cloud repair of a Russian line, and repair with shortening to `maxChars`.
    virtual QCoro::Task<Result<QString>> cloudFix(QString line, std::optional<QString> speaker, QStringList context,
                                                  TranslatorChoice engine, QString apiKey) = 0;
    virtual QCoro::Task<Result<QString>> cloudFit(QString line, int maxChars, std::optional<QString> speaker,
                                                  QStringList context, TranslatorChoice engine, QString apiKey) = 0;
    // Offline spelling repair ("ru" or "uk"); the line unchanged when nothing was wrong.
    virtual QCoro::Task<QString> offlineFix(QString line, QString language, QSet<QString> protectedNames) = 0;

    struct English {
        QString text;
        bool fromMemory = false;
    };
    virtual QCoro::Task<Result<English>> fromEnglish(QString line, DubLanguage target, Gender gender,
                                                     QSet<QString> names) = 0;
    // A Russian line into Spanish or Portuguese with the game translator's choice as it stands.
    virtual QCoro::Task<Result<QString>> fromRussian(QString line, DubLanguage target, Gender gender,
                                                     TranslatorChoice choice) = 0;
    virtual QCoro::Task<Result<UkrainianTranslator::Answer>> toUkrainian(QString line, std::optional<QString> speaker,
                                                                          Gender gender, QStringList context,
                                                                          TranslatorChoice engine,
                                                                          QHash<VoiceProvider, QString> keys) = 0;
};

}  // namespace tolveramin
