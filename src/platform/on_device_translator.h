#pragma once

#include "core/result.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

namespace tolveramin {

// Translation on this machine, without any service, for the language pairs it has.
// Languages are the system codes of the dubbing languages ("ru", "uk", "es", "pt-BR";
// "pt" counts as "pt-BR") and "en".
class OnDeviceTranslator {
public:
    enum class Readiness {
        Ready,         // translates now
        NotInstalled,  // the pair exists but its package is not installed
        Unsupported,   // no translator for this pair at all
    };

    virtual ~OnDeviceTranslator() = default;

    [[nodiscard]] virtual Readiness readiness(const QString& from, const QString& to) const = 0;
    // What the user can do to make the pair ready (a package to install), or empty.
    [[nodiscard]] virtual QString installHint(const QString& from, const QString& to) const = 0;

    // The translated text. Fails with Unsupported for a pair that is not ready (the userText
    // says whether it is missing or not installed), and with the translator's own cause
    // otherwise. Runs on the calling thread and suspends while the translator works.
    virtual QCoro::Task<Result<QString>> translate(QString text, QString from, QString to) = 0;
    // Several texts of one pair, each answered as translate() answers it alone, in the given
    // order. A translator that can do them in one go does; by default they go one by one.
    virtual QCoro::Task<QList<Result<QString>>> translateMany(QStringList texts, QString from, QString to)
    {
        QList<Result<QString>> out;
        for (const QString& text : texts) out.append(co_await translate(text, from, to));
        co_return out;
    }
};

}  // namespace tolveramin
