#pragma once

#include "core/text.h"
#include "reader/speaker_labels.h"

namespace tolveramin {

// Speaker labels of the plain form "Name: text" (one to three capitalised words, at the start
// or after white space, as the real parser finds them) and stacks of them after a sentence end. A label in capitals is given in title case («ЛЕКС» → «Лекс»),
// as the real parser normalises it. No role or dash labels.
class FakeSpeakerLabels final : public SpeakerLabels {
public:
    SpeakerSplit split(const QString& line) const override
    {
        static const text::Regex label(QStringLiteral(
            "(?:^|\\s)([A-ZА-ЯЁІЇЄҐ][\\p{L}'.\\-]{1,20}(?:\\s[A-ZА-ЯЁІЇЄҐ][\\p{L}'.\\-]{1,20}){0,2})"
            "\\s?:\\s+(\\S.*)$"),
                                      text::Regex::DotAll);
        const auto match = label.firstMatch(line);
        if (!match) return {std::nullopt, line};
        QString name = match->groups.at(1);
        if (name == text::upper(name)) {
            QStringList words = text::lower(name).split(u' ');
            for (QString& w : words) w = text::upper(w.left(1)) + w.mid(1);
            name = words.join(u' ');
        }
        return {name, match->groups.at(2)};
    }

    QStringList lines(const QString& text) const override
    {
        static const text::Regex stack(QStringLiteral(
            "(?<=[.!?…»\"”])\\s+(?=[A-ZА-ЯЁІЇЄҐ][\\p{L}'.\\-]{1,20}"
            "(?:\\s[\\p{L}'.\\-]{1,20}){0,2}\\s?:\\s)"));
        QStringList out;
        qsizetype from = 0;
        for (const auto& m : stack.allMatches(text)) {
            out << text.mid(from, m.start - from);
            from = m.end;
        }
        out << text.mid(from);
        QStringList kept;
        for (const QString& piece : out)
            if (piece.trimmed().size() > 1) kept << piece.trimmed();
        return kept.isEmpty() ? QStringList{text} : kept;
    }
};

}  // namespace tolveramin
