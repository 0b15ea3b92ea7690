/*
 * Reads named JSON tables from the compiled-in resources and turns them into Qt lists in table
 * order. Both readers go through table(), which builds the resource path.
 */
#include "translation/translation_tables.h"

#include "textfix/word_table.h"

namespace tolveramin::translation {
namespace {

QJsonArray table(const QString& name)
{
    return textfix::readWordTable(QStringLiteral(":/tolveramin/translation/") + name + QStringLiteral(".json"));
}

}  // namespace

QStringList wordList(const QString& name)
{
    QStringList out;
    for (const QJsonValue& v : table(name)) out.append(v.toString());
    return out;
}

QList<QPair<QString, QString>> wordPairs(const QString& name)
{
    QList<QPair<QString, QString>> out;
    // An entry is an array of two strings; an element that is not a string comes out empty.
    for (const QJsonValue& v : table(name)) {
        const QJsonArray pair = v.toArray();
        out.append({pair.at(0).toString(), pair.at(1).toString()});
    }
    return out;
}

}  // namespace tolveramin::translation
