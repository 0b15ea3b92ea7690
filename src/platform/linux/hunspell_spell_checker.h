#pragma once

#include "platform/spell_checker.h"

#include <QHash>
#include <QString>

#include <memory>
#include <mutex>

namespace tolveramin {

// SpellChecker on Hunspell with the Debian dictionaries: "ru" → ru_RU, "uk" → uk_UA,
// "en" → en_US, looked up in `folder` (/usr/share/hunspell). A dictionary is opened on first
// use of its language and kept; one lock per language, because a Hunspell handle is not
// safe to share between threads.
class HunspellSpellChecker final : public SpellChecker {
public:
    explicit HunspellSpellChecker(QString folder = QStringLiteral("/usr/share/hunspell"));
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
    std::mutex m_lock;  // guards m_dictionaries itself, not the handles
    QHash<QString, std::shared_ptr<Dictionary>> m_dictionaries;
};

}  // namespace tolveramin
