#pragma once

#include "platform/on_device_translator.h"

#include <QString>


namespace tolveramin {

// OnDeviceTranslator on Apertium, as Debian packages it: each pair is a mode file in the
// modes folder whose programs run as a pipeline without a shell, with the text on standard
// input, through the same runner as our voice server's (it works around Debian 12's tagger,
// which gives nothing for many Russian lines, and keeps the line's closing punctuation).
// Installed pairs: rus-ukr, ukr-rus (apertium-rus-ukr), eng-spa, spa-eng (apertium-en-es),
// es-pt_BR, pt-es (apertium-es-pt). Every other pair is unsupported. A run is done on a pool
// thread and bounded by 15 s.
class ApertiumTranslator final : public OnDeviceTranslator {
public:
    explicit ApertiumTranslator(QString modesFolder = QStringLiteral("/usr/share/apertium/modes"));

    Readiness readiness(const QString& from, const QString& to) const override;
    QString installHint(const QString& from, const QString& to) const override;
    QCoro::Task<Result<QString>> translate(QString text, QString from, QString to) override;
    // One run of the pair's programs for all the texts (see voiced::ApertiumTranslator).
    QCoro::Task<QList<Result<QString>>> translateMany(QStringList texts, QString from, QString to) override;

    // The Apertium mode of a pair, or empty when Apertium has none.
    [[nodiscard]] static QString mode(const QString& from, const QString& to);

private:
    QString m_modesFolder;
};

}  // namespace tolveramin
