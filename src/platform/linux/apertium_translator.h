#pragma once

#include "platform/on_device_translator.h"

#include <QString>

#include <chrono>

namespace tolveramin {

// OnDeviceTranslator on Apertium, as Debian packages it: each pair is a mode file in the
// modes folder, run as `apertium -u <mode>` with the text on standard input (the program
// and its arguments, never a shell). Installed pairs: rus-ukr, ukr-rus (apertium-rus-ukr),
// eng-spa, spa-eng (apertium-en-es), es-pt, es-pt_BR, pt-es (apertium-es-pt). Every other
// pair is unsupported.
class ApertiumTranslator final : public OnDeviceTranslator {
public:
    explicit ApertiumTranslator(QString program = QStringLiteral("apertium"),
                                QString modesFolder = QStringLiteral("/usr/share/apertium/modes"),
                                std::chrono::milliseconds timeLimit = std::chrono::seconds(15));

    Readiness readiness(const QString& from, const QString& to) const override;
    QString installHint(const QString& from, const QString& to) const override;
    QCoro::Task<Result<QString>> translate(QString text, QString from, QString to) override;

    // The Apertium mode of a pair, or empty when Apertium has none.
    [[nodiscard]] static QString mode(const QString& from, const QString& to);

private:
    QString m_program;
    QString m_modesFolder;
    std::chrono::milliseconds m_timeLimit;
};

}  // namespace tolveramin
