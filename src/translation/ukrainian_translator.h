#pragma once

#include "core/clock.h"
#include "core/gender.h"
#include "core/http_client.h"
#include "core/result.h"
#include "speech/voice_provider.h"
#include "translation/translator_choice.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <mutex>
#include <optional>

namespace tolveramin {

class LocalTranslation;
class VoiceSettings;

// Translates a Russian subtitle line into Ukrainian with four engines, in this order: the
// memory of earlier lines ("кэш", per gender), the cloud chat model of a resolved Gemini or
// OpenAI choice when its key is given ("Gemini"/"OpenAI"), the local voice server
// ("локально"), and the free MyMemory web service ("MyMemory"). The local server comes before
// the web service when it is ready, when the voice provider is the local engine, or when the
// choice is offline; otherwise the web service is asked alone. Failures of the earlier
// engines are dropped; the web service's failure (with its real cause) is the result.
// A local translation that left words in Russian (the local translator names them) goes to the
// web service when that is allowed, and is kept when the web fails or is not allowed (the log
// says how many words stayed Russian); such a half translation is not remembered, but a failed
// web translation of its line is, so the web is not asked for it twice.
//
// The settings it needs arrive as a Snapshot the caller takes on the main thread, so a
// translation never reads the live settings while it waits. The memory is shared by all
// calls and guarded by one lock held only for a lookup or a store; a call runs on the thread
// that awaits it and uses that thread's HttpClient. The local translation, when given, must
// be used on the thread where it lives (the main thread for the program).
class UkrainianTranslator {
public:
    struct Answer {
        QString text;
        QString engine;  // "кэш", "Gemini", "OpenAI", "локально", "MyMemory"
    };
    struct Snapshot {
        VoiceProvider provider = VoiceProvider::Local;
        QString localQuality;
        bool localReady = false;  // the local voice server is ready
        bool webAllowed = true;   // the free web service may be asked
    };

    // The memory is emptied when it holds more than this many lines and another is stored.
    static constexpr qsizetype kCacheLimit = 500;
    // Time-outs of the cloud model and of one web request.
    static constexpr double kCloudTimeoutSeconds = 8;
    static constexpr std::chrono::seconds kWebTimeout{10};
    // MyMemory takes at most this many characters per request; longer lines go in pieces.
    static constexpr qsizetype kWebLimit = 450;

    // Main thread.
    [[nodiscard]] static Snapshot snapshot(const VoiceSettings& settings, bool localReady);

    // `local` may be null (no local voice server).
    explicit UkrainianTranslator(LocalTranslation* local, const Clock& clock = Clock::system());

    QCoro::Task<Result<Answer>> translate(QString line, std::optional<QString> speaker, Gender gender,
                                          QStringList context, TranslatorChoice engine,
                                          QHash<VoiceProvider, QString> keys, Snapshot settings);

    // The web service alone. The HTTP status and the reply's own status are checked; a quota
    // or warning text is a failure, never a translation.
    QCoro::Task<Result<QString>> myMemory(QString line);
    // The same for another pair of the service's language codes ("en|ru").
    QCoro::Task<Result<QString>> myMemory(QString line, QString langpair);
    // Pieces of at most kWebLimit characters, cut after sentence ends (else at a blank).
    [[nodiscard]] static QStringList webPieces(const QString& line);
    [[nodiscard]] static HttpRequest myMemoryRequest(const QString& piece,
                                                     const QString& langpair = QStringLiteral("ru|uk"));
    // What a line gets when the local server could not translate it and the web service is
    // switched off.
    [[nodiscard]] static Failure webSwitchedOff(const QString& pair);

    // The cloud request's texts.
    [[nodiscard]] static QString systemText();
    [[nodiscard]] static QString prompt(const QString& line, const std::optional<QString>& speaker, Gender gender,
                                        const QStringList& context);

    [[nodiscard]] qsizetype cacheSize() const;
    [[nodiscard]] static QString cacheKey(const QString& line, Gender gender);

private:
    QCoro::Task<Result<QString>> aiTranslate(QString line, std::optional<QString> speaker, Gender gender,
                                             QStringList context, TranslatorChoice engine, QString apiKey);
    std::optional<QString> lookup(const QString& key) const;
    void store(const QString& key, const QString& line);
    [[nodiscard]] bool webFailedBefore(const QString& line) const;
    void rememberWebFailure(const QString& line);

    LocalTranslation* m_local;
    const Clock& m_clock;
    mutable std::mutex m_cacheLock;
    QHash<QString, QString> m_cache;
    QSet<QString> m_webFailed;  // lines whose web translation failed: not asked again (same lock)
};

}  // namespace tolveramin
