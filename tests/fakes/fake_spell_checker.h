#pragma once

#include "platform/spell_checker.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <mutex>

namespace tolveramin {

// A spell checker with a scripted vocabulary: a word is misspelled only when a test says so,
// and its correction is whatever the test gave. Records every word it was asked about.
class FakeSpellChecker final : public SpellChecker {
public:
    // "ru" → ("сжазал" → "сказал"); a misspelled word without a correction maps to an empty text.
    void misspell(const QString& language, const QString& word, const QString& correction = {})
    {
        std::lock_guard guard(m_lock);
        m_misspelled[language].insert(word, correction);
    }

    // The corrections the checker offers besides the best one, in its order.
    void alsoSuggest(const QString& language, const QString& word, const QStringList& others)
    {
        std::lock_guard guard(m_lock);
        m_others[language].insert(word, others);
    }

    bool isCorrect(const QString& word, const QString& language) override
    {
        std::lock_guard guard(m_lock);
        m_checked.append(language + u':' + word);
        return !m_misspelled.value(language).contains(word);
    }
    std::optional<QString> correction(const QString& word, const QString& language) override
    {
        std::lock_guard guard(m_lock);
        const QString c = m_misspelled.value(language).value(word);
        if (c.isEmpty()) return std::nullopt;
        return c;
    }

    QStringList suggestions(const QString& word, const QString& language) override
    {
        std::lock_guard guard(m_lock);
        const QString c = m_misspelled.value(language).value(word);
        if (c.isEmpty()) return {};
        return QStringList{c} + m_others.value(language).value(word);
    }

    [[nodiscard]] QStringList checked() const
    {
        std::lock_guard guard(m_lock);
        return m_checked;
    }

private:
    mutable std::mutex m_lock;
    QHash<QString, QHash<QString, QString>> m_misspelled;
    QHash<QString, QHash<QString, QStringList>> m_others;
    QStringList m_checked;
};

}  // namespace tolveramin
