/*
 * Loads what is fixed when the program is built, JSON word tables and regular expressions, and
 * ends the program through qFatal() when one is unusable, so callers have no error to check.
 */
#include "textfix/word_table.h"

#include <QFile>
#include <QJsonDocument>
#include <QtGlobal>

namespace tolveramin::textfix {

QJsonArray readWordTable(const QString& resourcePath)
{
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("word table %s is missing from the program", qPrintable(resourcePath));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // Well-formed JSON is not enough: an object at the root is refused too.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        qFatal("word table %s is not a JSON array", qPrintable(resourcePath));
    return document.array();
}

text::Regex fixedPattern(const QString& pattern, unsigned options)
{
    text::Regex regex(pattern, options);
    if (!regex.isValid())
        qFatal("fixed pattern %s does not compile: %s", qPrintable(pattern),
               qPrintable(regex.errorText()));
    return regex;
}

}  // namespace tolveramin::textfix
