#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tolveramin {

// The system spell checker, as text repair and name protection need it: check one word and
// ask for its one best correction. Languages are two-letter codes ("ru", "uk", "en", "es"…);
// a language without a dictionary checks every word as correct and corrects nothing.
//
// Callable from any thread; implementations serialise their own use of the dictionaries.
class SpellChecker {
public:
    virtual ~SpellChecker() = default;
    // True when the word is spelled correctly (or the language has no dictionary).
    [[nodiscard]] virtual bool isCorrect(const QString& word, const QString& language) = 0;
    // The best correction of a misspelled word, or none.
    [[nodiscard]] virtual std::optional<QString> correction(const QString& word,
                                                            const QString& language) = 0;
    // Every correction the checker offers, best first (the best alone when it ranks no others).
    [[nodiscard]] virtual QStringList suggestions(const QString& word, const QString& language)
    {
        const std::optional<QString> best = correction(word, language);
        return best ? QStringList{*best} : QStringList{};
    }
};

}  // namespace tolveramin
