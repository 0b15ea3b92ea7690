#pragma once

#include "translation/line_translator.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QHash>
#include <QList>
#include <QString>
#include <QTimer>

namespace tolveramin {

// A line translator with scripted answers: each line maps to a text or a failure (by
// default "[<target code>] <line>"). While held, every request waits until release(), so a
// test can start several callers on one line before it is answered. Main thread.
class FakeLineTranslator final : public LineTranslator {
public:
    struct Asked {
        QString text;
        QString from;
        DubLanguage target;
        TranslatorChoice choice;
    };

    FakeLineTranslator() { m_gate.setSingleShot(true); }

    void answer(const QString& line, Result<QString> result) { m_answers.insert(line, std::move(result)); }
    void hold() { m_held = true; }
    // Lets every waiting request finish (on the next turn of the event loop).
    void release()
    {
        m_held = false;
        m_gate.start(0);
    }

    [[nodiscard]] const QList<Asked>& asked() const { return m_asked; }

    QCoro::Task<Result<QString>> translate(QString text, QString from, DubLanguage target,
                                           TranslatorChoice choice) override
    {
        m_asked.append({text, from, target, choice});
        if (m_held) co_await qCoro(&m_gate, &QTimer::timeout);
        const auto it = m_answers.constFind(text);
        if (it != m_answers.constEnd()) co_return *it;
        co_return QStringLiteral("[%1] %2").arg(languageCode(target), text);
    }

private:
    QHash<QString, Result<QString>> m_answers;
    QList<Asked> m_asked;
    bool m_held = false;
    QTimer m_gate;
};

}  // namespace tolveramin
