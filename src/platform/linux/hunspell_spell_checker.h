#pragma once

#include "platform/spell_checker.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

namespace tolveramin {

// SpellChecker on Hunspell with the Debian dictionaries: "ru" → ru_RU, "uk" → uk_UA,
// "en" → en_US, "es" → es_ES, "pt" → pt_BR, looked up in `folder` (/usr/share/hunspell). Only
// the given `languages` are opened; any other checks every word as correct. A dictionary is
// opened on first use of its language and kept; one lock per language, because a Hunspell
// handle is not safe to share between threads.
class HunspellSpellChecker final : public SpellChecker {
public:
    // What text repair and name protection check: Russian, Ukrainian and English.
    [[nodiscard]] static QStringList repairLanguages();
    // Those and Spanish and Portuguese: the words text recognition tells from misreadings.
    [[nodiscard]] static QStringList recognitionLanguages();

    explicit HunspellSpellChecker(QString folder = QStringLiteral("/usr/share/hunspell"),
                                  QStringList languages = repairLanguages());
    ~HunspellSpellChecker() override;

    bool isCorrect(const QString& word, const QString& language) override;
    std::optional<QString> correction(const QString& word, const QString& language) override;
    QStringList suggestions(const QString& word, const QString& language) override;

    // Whether the language's dictionary could be opened.
    [[nodiscard]] bool hasDictionary(const QString& language);

private:
    struct Dictionary;
    Dictionary* dictionary(const QString& language);

    const QString m_folder;
    const QStringList m_languages;
    std::mutex m_lock;  // guards m_dictionaries itself, not the handles
    QHash<QString, std::shared_ptr<Dictionary>> m_dictionaries;
};

}  // namespace tolveramin
