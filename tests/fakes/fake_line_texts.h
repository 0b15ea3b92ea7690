#pragma once

#include "voicing/line_texts.h"

#include <QCoroSignal>
#include <QTimer>
#include <QStringList>

#include <functional>

namespace tolveramin {

// Repair and translation with scripted answers. Every call is recorded as one text
// ("fix <line>", "fit <max> <line>", "offline <lang> <line>", "en <code> <line>",
// "ru> <code> <line>", "uk <line>"); unscripted calls repair nothing and translate to
// "[<code>] <line>". While held, every call waits for release(), so a test can stop reading or
// read more lines while a delivery waits. `onCall` runs as each call starts.
class FakeLineTexts final : public LineTexts {
public:
    FakeLineTexts() { m_gate.setSingleShot(true); }

    QStringList calls;
    std::function<Result<QString>(const QString& line)> cloud;       // none: the line unchanged
    std::function<QString(const QString& line, const QString& language)> offline;  // none: unchanged
    std::function<Result<English>(const QString& line)> english;     // none: "[code] line"
    std::function<Result<QString>(const QString& line)> latin;       // none: "[code] line"
    std::function<Result<UkrainianTranslator::Answer>(const QString& line)> ukrainian;  // none: ("[uk] line", "локально")
    std::function<void()> onCall;
    QHash<VoiceProvider, QString> lastKeys;
    TranslatorChoice lastChoice = TranslatorChoice::Auto;

    void hold() { m_held = true; }
    // Lets every waiting call finish (on the next turn of the event loop).
    void release()
    {
        m_held = false;
        m_gate.start(0);
    }

    QCoro::Task<Result<QString>> cloudFix(QString line, std::optional<QString>, QStringList, TranslatorChoice engine,
                                          QString) override
    {
        lastChoice = engine;
        co_await gate(QStringLiteral("fix ") + line);
        co_return cloud ? cloud(line) : Result<QString>(line);
    }
    QCoro::Task<Result<QString>> cloudFit(QString line, int maxChars, std::optional<QString>, QStringList,
                                          TranslatorChoice engine, QString) override
    {
        lastChoice = engine;
        co_await gate(QStringLiteral("fit %1 ").arg(maxChars) + line);
        co_return cloud ? cloud(line) : Result<QString>(line);
    }
    QCoro::Task<QString> offlineFix(QString line, QString language, QSet<QString>) override
    {
        co_await gate(QStringLiteral("offline ") + language + u' ' + line);
        co_return offline ? offline(line, language) : line;
    }
    QCoro::Task<Result<English>> fromEnglish(QString line, DubLanguage target, Gender, QSet<QString>) override
    {
        co_await gate(QStringLiteral("en ") + languageCode(target) + u' ' + line);
        if (english) co_return english(line);
        co_return English{u'[' + languageCode(target) + QStringLiteral("] ") + line, false};
    }
    QCoro::Task<Result<QString>> fromRussian(QString line, DubLanguage target, Gender, TranslatorChoice choice) override
    {
        lastChoice = choice;
        co_await gate(QStringLiteral("ru> ") + languageCode(target) + u' ' + line);
        if (latin) co_return latin(line);
        co_return u'[' + languageCode(target) + QStringLiteral("] ") + line;
    }
    QCoro::Task<Result<UkrainianTranslator::Answer>> toUkrainian(QString line, std::optional<QString>, Gender,
                                                                  QStringList, TranslatorChoice engine,
                                                                  QHash<VoiceProvider, QString> keys) override
    {
        lastChoice = engine;
        lastKeys = keys;
        co_await gate(QStringLiteral("uk ") + line);
        if (ukrainian) co_return ukrainian(line);
        co_return UkrainianTranslator::Answer{QStringLiteral("[uk] ") + line, QStringLiteral("локально")};
    }

private:
    QCoro::Task<void> gate(const QString& call)
    {
        calls << call;
        if (onCall) onCall();
        if (m_held) co_await qCoro(&m_gate, &QTimer::timeout);
    }

    bool m_held = false;
    QTimer m_gate;
};

}  // namespace tolveramin
