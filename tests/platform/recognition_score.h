#pragma once

// How far a recognised zone is from what was drawn: the character error rate, the lines lost
// and the speaker's name lost. Shared by the recognition tests and tolveramin-ocr-probe.

#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace tolveramin::testing {

// Edits (insertions, deletions, substitutions of code points) that turn `from` into `to`.
inline int editDistance(const QString& from, const QString& to)
{
    const QList<uint> a = from.toUcs4();
    const QList<uint> b = to.toUcs4();
    std::vector<int> row(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j) row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

// Edits of the best place of `needle` anywhere inside `haystack` (the rest of it is free).
inline int editsWithin(const QString& needle, const QString& haystack)
{
    const QList<uint> a = needle.toUcs4();
    const QList<uint> b = haystack.toUcs4();
    std::vector<int> row(b.size() + 1, 0);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return *std::min_element(row.begin(), row.end());
}

struct ZoneScore {
    int characters = 0;  // of the drawn text
    int edits = 0;       // between the drawn and the read text
    int lines = 0;
    int linesLost = 0;   // drawn lines of which less than half can be found in what was read
    bool nameLost = false;

    [[nodiscard]] double errorRate() const { return characters ? double(edits) / characters : 0.0; }
};

// `drawn` are the lines as drawn; `read` the zone's text as the reader returns it.
inline ZoneScore scoreZone(const QStringList& drawn, const QString& read, const QString& name = {})
{
    ZoneScore score;
    const QString whole = drawn.join(QLatin1Char(' '));
    score.characters = int(whole.toUcs4().size());
    score.edits = editDistance(whole, read);
    score.lines = int(drawn.size());
    for (const QString& line : drawn) {
        if (2 * editsWithin(line, read) > line.toUcs4().size()) ++score.linesLost;
    }
    if (!name.isEmpty()) score.nameLost = !read.startsWith(name + QLatin1Char(':'));
    return score;
}

}  // namespace tolveramin::testing
