#pragma once

#include <QJsonArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace tolveramin::translation {

// One compiled-in table (":/tolveramin/translation/<name>.json"). A missing or broken table
// is a build fault and stops the program.
[[nodiscard]] QStringList wordList(const QString& name);
[[nodiscard]] QList<QPair<QString, QString>> wordPairs(const QString& name);

}  // namespace tolveramin::translation
