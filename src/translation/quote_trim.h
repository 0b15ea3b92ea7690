#pragma once

#include <QString>

namespace tolveramin {

// A chat model's answer made ready for use: white space and line breaks trimmed from both
// ends, then the quote characters «"», ««» and «»» from both ends.
[[nodiscard]] inline QString trimAnswer(const QString& answer)
{
    const QString trimmed = answer.trimmed();
    auto isQuote = [](QChar c) { return c == u'"' || c == u'«' || c == u'»'; };
    qsizetype begin = 0;
    qsizetype end = trimmed.size();
    while (begin < end && isQuote(trimmed[begin])) ++begin;
    while (end > begin && isQuote(trimmed[end - 1])) --end;
    return trimmed.mid(begin, end - begin);
}

}  // namespace tolveramin
