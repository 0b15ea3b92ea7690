#pragma once

#include "core/dub_language.h"
#include "core/gender.h"
#include "core/result.h"
#include "translation/translator_choice.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace tolveramin {

class Clock;
class LineTranslator;
class SpellChecker;
class UserDefaults;

// Turns English game subtitles into the dubbing language through the line translator, with
// three additions:
//  - a cache of translated lines kept across runs (user-defaults key "enLineCache", at most
//    600 lines, the oldest stored line goes first), so a repeated line comes back at once;
//  - one request per line in flight, however many callers wait for it (line assembly
//    prefetches a line while it is still on screen, delivery then joins that request);
//  - for Russian and Ukrainian: names of known characters that are English words (Hope,
//    Hunter) are written in Cyrillic before translation, and every waiter puts the cached
//    text into its own speaker's gender (fixGender), so one cached line serves both.
//
// A stored cache that cannot be read is kept aside ("enLineCache.corrupt-<time>") and the
// cache starts empty; a failed write is logged and the lines stay in memory.
//
// Main thread only: every call, and the translation tasks, which suspend while the
// translator works.
class GameEnglish : public QObject {
    Q_OBJECT
public:
    struct Translation {
        QString text;
        bool fromMemory = false;  // answered from the cache at the time of the call
    };

    static inline const QString kCacheKey = QStringLiteral("enLineCache");
    static constexpr qsizetype kLimit = 600;

    // `gameTranslator`: the translator choice for game subtitles, read when each request starts.
    GameEnglish(UserDefaults& defaults, LineTranslator& translator, SpellChecker& spelling,
                std::function<TranslatorChoice()> gameTranslator, const Clock& clock,
                QObject* parent = nullptr);
    ~GameEnglish() override;

    // Starts translating a line unless it is cached, already on its way, or at most one
    // character long. Returns at once; a failure is dropped.
    void prefetch(const QString& line, DubLanguage target, const QSet<QString>& names);
    // The line in the target language, after the gender repair. A translator failure reaches
    // every waiter of that line; nothing is kept of it, so the next call tries again.
    QCoro::Task<Result<Translation>> translate(QString line, DubLanguage target, Gender gender,
                                               QSet<QString> names);

    // "ru|hello there's": the target's two-letter code and the line lower-cased, "’" as "'",
    // white space runs as one blank, trimmed.
    [[nodiscard]] static QString cacheKey(const QString& line, DubLanguage target);
    // Every whole-word occurrence of a known name of at least 3 ASCII characters whose first
    // word is an English word, written in Cyrillic letters.
    [[nodiscard]] QString protectNames(const QString& line, const QSet<QString>& names);
    [[nodiscard]] static QString transliterate(const QString& name);
    [[nodiscard]] static QString fixGender(const QString& line, Gender gender, DubLanguage language);
    // The ordered Latin → Cyrillic rules (the first whose Latin text matches wins).
    [[nodiscard]] static const QList<QPair<QString, QString>>& transliterationRules();

    [[nodiscard]] qsizetype cacheSize() const { return m_cache.size(); }
    [[nodiscard]] bool isCached(const QString& line, DubLanguage target) const;
    [[nodiscard]] bool isInFlight(const QString& line, DubLanguage target) const;

private:
    class Pending;
    std::shared_ptr<Pending> start(const QString& line, const QString& key, DubLanguage target,
                                   const QSet<QString>& names);
    QCoro::Task<void> run(std::shared_ptr<Pending> pending, QString line, QString key, DubLanguage target);
    void remember(const QString& key, const QString& line);
    void load();
    bool isEnglishWord(const QString& lowerWord);

    UserDefaults& m_defaults;
    LineTranslator& m_translator;
    SpellChecker& m_spelling;
    std::function<TranslatorChoice()> m_gameTranslator;
    const Clock& m_clock;
    QHash<QString, QString> m_cache;
    QStringList m_order;  // cache keys, oldest first
    QHash<QString, std::shared_ptr<Pending>> m_inflight;
    QHash<QString, bool> m_wordCache;
};

}  // namespace tolveramin
