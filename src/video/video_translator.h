#pragma once

#include "core/clock.h"
#include "core/dub_language.h"
#include "core/enum_text.h"
#include "core/gender.h"
#include "core/result.h"
#include "platform/on_device_translator.h"
#include "translation/line_translator.h"
#include "translation/translator_choice.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tolveramin {

class LanguageDetector;
class UkrainianTranslator;
class VoiceSettings;

// What game mode knows about the current game for translating its lines: who speaks, the
// characters' names as the game's subtitles spell them, and the game's own terms with the dub's
// words for them.
struct GameGlossary {
    std::optional<QString> speaker;           // a description of the speaker, when known
    QStringList names;
    QList<QPair<QString, QString>> terms;     // (source, dub)
};

// Turns a piece of foreign text into the dubbing language, for video phrases, the browser's
// translation requests and English game lines. The choice (given, else the video translator
// setting) is resolved against the saved keys:
//  - a cloud model (Gemini or OpenAI) gets one request of at most 600 characters, bounded by
//    8 s, even when the text is already in the dubbing language; any failure is logged and
//    the offline path answers;
//  - offline: text already in the dubbing language comes back as it is; Russian into
//    Ukrainian goes through the Ukrainian translator's memory, the local voice server, then
//    the free web service; other pairs go through the on-device translator (Apertium;
//    English → Portuguese through Spanish), Ukrainian from another language through Russian
//    when there is no direct pair. A pair this machine cannot translate goes to the free web
//    service when the user allows it (webAllowed); else it fails and says how to get one.
// One on-device route ("session") is kept for the pair last used and made again only for
// another pair. Main thread; the steps suspend while a translator works.
class VideoTranslator final : public LineTranslator {
public:
    struct Parts {
        const VoiceSettings* settings = nullptr;      // keys and the local quality; required
        OnDeviceTranslator* onDevice = nullptr;       // none: no on-device pairs
        UkrainianTranslator* ukrainian = nullptr;     // none: no Russian → Ukrainian step
        const LanguageDetector* detector = nullptr;   // none: "auto" stays unknown offline
        std::function<TranslatorChoice()> defaultChoice;  // none: auto
        std::function<bool()> webAllowed;             // none: allowed
        std::function<bool()> localReady;             // the local voice server is ready
        const Clock* clock = nullptr;                 // none: the machine's clock
    };

    // Whether a pair translates on this machine without the internet, as the video panel shows
    // it before video mode starts.
    enum class Readiness {
        Same,           // the video is in the dubbing language: nothing to translate
        Ready,          // the on-device translator has the pair installed
        GameModel,      // Russian into Ukrainian: the game's own Russian-to-Ukrainian route
        ViaRussian,     // into Ukrainian through Russian: the pair into Russian is installed
        NeedsDownload,  // the pair exists for this machine but its package is not installed
        Unsupported,    // no translator on this machine has the pair
        Unknown,        // the translator gave no answer we know
        Auto,           // the video's language is detected per phrase: no pair to judge yet
    };
    static constexpr EnumText<Readiness, 8> kReadinessText{{{
        {Readiness::Same, "same"},
        {Readiness::Ready, "ready"},
        {Readiness::GameModel, "gameModel"},
        {Readiness::ViaRussian, "viaRussian"},
        {Readiness::NeedsDownload, "needsDownload"},
        {Readiness::Unsupported, "unsupported"},
        {Readiness::Unknown, "unknown"},
        {Readiness::Auto, "auto"},
    }}};

    static constexpr double kCloudTimeoutSeconds = 8;
    static constexpr qsizetype kPieceLimit = 600;

    explicit VideoTranslator(Parts parts);

    // `from`: the source language code, "auto" when unknown; `context`: earlier (source, dub)
    // pairs, oldest first. Fails with the offline path's failure.
    // With a glossary, a cloud engine gets the game-line prompt (gameLine) instead of the video
    // one; offline the glossary is not used.
    QCoro::Task<Result<QString>> translate(QString text, QString from, DubLanguage to, Gender gender,
                                           QList<QPair<QString, QString>> context,
                                           std::optional<TranslatorChoice> choice,
                                           std::optional<GameGlossary> glossary = std::nullopt);
    // One game line through the cloud engine with the game's glossary: the reply trimmed of
    // white space and quotes; fails when the request fails.
    static QCoro::Task<Result<QString>> gameLine(QString text, QString language, Gender gender,
                                                 QList<QPair<QString, QString>> context, TranslatorChoice engine,
                                                 QString apiKey, GameGlossary glossary);
    [[nodiscard]] static QString gameSystemPrompt(const QString& language, Gender gender, const GameGlossary& glossary);
    [[nodiscard]] static QString gameUserPrompt(const QString& text, const QList<QPair<QString, QString>>& context);
    QCoro::Task<Result<QString>> translate(QString text, QString from, DubLanguage target,
                                           TranslatorChoice choice) override;
    // Pieces of one language, each with its speaker's gender, answered as translate() would
    // answer them one after another: `context` holds the pairs before the first piece and takes
    // every piece that gets a text, the oldest dropped beyond four. A cloud model, Russian into
    // Ukrainian and an unknown language go piece by piece; a plain on-device route takes all
    // pieces in one run of each hop, and a piece it cannot do goes the single way. Fails with
    // the first piece's failure.
    QCoro::Task<Result<QStringList>> translateMany(QStringList texts, QString from, DubLanguage to,
                                                   QList<Gender> genders, QList<QPair<QString, QString>> context);
    // Any text into English, for voice design; the trimmed text when it cannot be translated.
    QCoro::Task<QString> toEnglish(QString text);

    // The cloud request's texts.
    [[nodiscard]] static QString systemPrompt(DubLanguage to, Gender gender);
    [[nodiscard]] static QString userPrompt(const QString& text, const QString& from,
                                            const QList<QPair<QString, QString>>& context);
    // "Russian", "Ukrainian", "Spanish", "Brazilian Portuguese".
    [[nodiscard]] static QString languageName(DubLanguage language);
    // The on-device code of a dubbing language: "ru", "uk", "es", "pt-BR".
    [[nodiscard]] static QString systemCode(DubLanguage language);

    // Whether the on-device translator (directly or through Spanish) has the pair; not
    // installed when a missing package would make it ready.
    [[nodiscard]] OnDeviceTranslator::Readiness onDeviceReadiness(const QString& from, const QString& to) const;

    // The readiness of a pair from a video language code ("auto" included) into a dubbing
    // language's on-device code ("ru", "uk", "es", "pt-BR"). "auto", the same language and
    // Russian into Ukrainian are answered without asking the on-device translator; every other
    // answer asks it afresh, on a pool thread (it looks at installed files), and resumes on the
    // calling thread. The translator must outlive the task. Never fails.
    QCoro::Task<Readiness> readiness(QString from, QString to) const;
    // The same decision, with the on-device status given: pure, any thread.
    [[nodiscard]] static Readiness decide(const QString& from, const QString& to,
                                          const std::function<OnDeviceTranslator::Readiness(QString, QString)>& status);

    // The pair of the kept route ("en>es") and how many routes were made so far.
    [[nodiscard]] const QString& pair() const { return m_pair; }
    [[nodiscard]] int sessionsMade() const { return m_sessionsMade; }

private:
    QCoro::Task<Result<QString>> offline(QString text, QString from, DubLanguage to, Gender gender);
    QCoro::Task<Result<QString>> russianToUkrainian(QString text, Gender gender);
    QCoro::Task<Result<QString>> onDevice(QString text, QString from, QString to);
    QCoro::Task<Result<QString>> webOrFailure(QString text, QString from, QString to, Failure why, bool noPair);
    [[nodiscard]] QList<QPair<QString, QString>> route(const QString& from, const QString& to) const;
    [[nodiscard]] bool webAllowed() const { return !m_parts.webAllowed || m_parts.webAllowed(); }
    [[nodiscard]] const Clock& clock() const { return m_parts.clock ? *m_parts.clock : Clock::system(); }

    Parts m_parts;
    QList<QPair<QString, QString>> m_session;  // the hops of the kept route
    QString m_pair;
    int m_sessionsMade = 0;
};

}  // namespace tolveramin
