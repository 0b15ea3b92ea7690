#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace tolveramin {

// The compiled-in word tables of data/speakers/, each read once on first use and shared
// afterwards (callable from any thread). A table that is missing or malformed is a build
// fault, so it stops the program with a message naming the file.
namespace WordTables {

// A JSON array of strings, in file order ("role_words" reads role_words.json).
[[nodiscard]] const QStringList& list(const char* name);
// A JSON object from string to string, in file order.
[[nodiscard]] const QList<QPair<QString, QString>>& pairs(const char* name);
// A JSON object from string to an array of strings, in file order.
[[nodiscard]] const QList<QPair<QString, QStringList>>& groups(const char* name);

}  // namespace WordTables
}  // namespace tolveramin
