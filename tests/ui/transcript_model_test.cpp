/*
 * Checks how a subtitle line and its dubbed text become a transcript row. The row's kind is chosen
 * first, from the two texts or from an explicit flag, and it decides the labels and whether single
 * words are marked as changed. Small helpers build the input maps and read the marked words back.
 * Badge, replay icon, time and latency are checked apart from that.
 */
#include "ui/main/transcript_model.h"

#include <QColor>
#include <QDateTime>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;
using Kind = TranscriptModel::RowKind;

// The id and the date are the same for every line. Speaker and engine are null unless given, which
// is how the fallback labels and badges are reached.
QVariantMap line(const QString& source, const QString& translated, const QVariant& speaker = {},
                 const QString& gender = u"unknown"_s, const QVariant& engine = {})
{
    return {{u"id"_s, u"1"_s},          {u"speaker"_s, speaker},
            {u"gender"_s, gender},      {u"source"_s, source},
            {u"translated"_s, translated}, {u"date"_s, QDateTime(QDate(2024, 5, 1), QTime(14, 5), Qt::LocalTime)},
            {u"engine"_s, engine}};
}

// Works on its own copy and adds the flag that says the text is a translation; without it the kind
// is judged by how alike the two texts are.
QVariantMap translated(QVariantMap line)
{
    line.insert(u"translation"_s, true);
    return line;
}

// The words of one side of a row that are marked changed.
QStringList changedWords(const QVariantMap& row, const QString& side)
{
    QStringList out;
    for (const QVariant& w : row.value(side).toList())
        if (w.toMap().value(u"changed"_s).toBool()) out << w.toMap().value(u"text"_s).toString();
    return out;
}

TEST(TranscriptModel, RowKindsAndTheirLabels)
{
    struct Case {
        const char* what;
        QVariantMap line;
        Kind kind;
        QString left, right;
    };
    // The loop below checks every row, and later checks pick rows by index (2 is the repaired
    // line, 0 and 3 are translations), so a new row belongs at the end. The repaired line differs
    // by one letter in 14, far closer than the half needed to count as a correction.
    const Case cases[] = {
        {"a translation", line(u"Where is the car?"_s, u"Где машина?"_s, u"Lucia"_s, u"female"_s, u"Gemini"_s),
         Kind::Translation, u"Оригинал"_s, u"Gemini"_s},
        {"a translation without an engine", line(u"Hello there"_s, u"Привет"_s), Kind::Translation, u"Оригинал"_s,
         u"Перевод"_s},
        {"a repaired line", line(u"Я пришол домой"_s, u"Я пришёл домой"_s, u"Jason"_s, u"male"_s),
         Kind::Corrected, u"Субтитры игры"_s, u"Перевод · исправлено"_s},
        // A Russian line dubbed into Ukrainian looked like a fix of the subtitle (red strike-through
        // under «исправлено»): the two languages share most words, but a translation is not a fix.
        {"a translation into a close language", translated(line(u"Ты опять опоздал на совещание."_s,
                                                               u"Ти знову запізнився на нараду."_s, {}, u"male"_s,
                                                               u"локально"_s)),
         Kind::Translation, u"Оригинал"_s, u"локально"_s},
        // Canonically equivalent texts count as equal: й written as и + breve.
        {"the same text", line(u"Мой дом"_s, u"Мои\u0306 дом"_s), Kind::Same, u"Оригинал"_s, u"Перевод"_s},
    };
    TranscriptModel model;
    for (const Case& c : cases) {
        const QVariantMap row = model.row(c.line, false);
        EXPECT_EQ(row.value(u"kind"_s).toInt(), int(c.kind)) << c.what;
        // Equal texts are checked for their kind only; the labels in that row of the table are not
        // compared.
        if (c.kind == Kind::Same) continue;
        EXPECT_EQ(row.value(u"leftLabel"_s).toString(), c.left) << c.what;
        EXPECT_EQ(row.value(u"rightLabel"_s).toString(), c.right) << c.what;
    }
    // Only a repaired line is marked word by word: «пришол» → «пришёл».
    EXPECT_EQ(changedWords(model.row(cases[2].line, true), u"before"_s), QStringList{u"пришол"_s});
    // The unchanged words around it must not appear, so the comparison is word by word and not of
    // the whole line.
    EXPECT_EQ(changedWords(model.row(cases[2].line, true), u"after"_s), QStringList{u"пришёл"_s});
    // Nothing is marked on either side of a translation, including the flagged one whose texts
    // share words.
    for (int i : {0, 3})
        for (const QString side : {u"before"_s, u"after"_s})
            EXPECT_TRUE(changedWords(model.row(cases[i].line, true), side).isEmpty()) << cases[i].what;
    // Data text stays as written, word by word, never taken as markup.
    const QVariantList words = model.row(line(u"<b>x</b> &amp;"_s, u"y"_s), false).value(u"before"_s).toList();
    // The text is split at the space alone, so the tag stays inside one word. ASSERT guards the
    // two lookups by index below.
    ASSERT_EQ(words.size(), 2);
    EXPECT_EQ(words.at(0).toMap().value(u"text"_s), u"<b>x</b>"_s);
    EXPECT_EQ(words.at(1).toMap().value(u"text"_s), u"&amp;"_s);
}

TEST(TranscriptModel, ExactlyHalfSimilarIsACorrection)
{
    // "abcd" and "abxy": 2 edits over 4 characters.
    EXPECT_EQ(TranscriptModel::rowKind(u"abcd"_s, u"abxy"_s), Kind::Corrected);
    // Three edits over four characters leave a quarter alike, under the half that still counts as
    // a correction.
    EXPECT_EQ(TranscriptModel::rowKind(u"abcd"_s, u"axyz"_s), Kind::Translation);
}

TEST(TranscriptModel, BadgeReplayAndTime)
{
    // Without a name the gender picks the badge, and an unknown one falls back to a neutral word.
    // A name, as in the last of these checks, wins over the gender.
    EXPECT_EQ(TranscriptModel::badge(QVariant(), u"female"_s), u"Она"_s);
    EXPECT_EQ(TranscriptModel::badge(QVariant(), u"male"_s), u"Он"_s);
    EXPECT_EQ(TranscriptModel::badge(QVariant(), u"unknown"_s), u"Голос"_s);
    EXPECT_EQ(TranscriptModel::badge(u"Тревор"_s, u"male"_s), u"Тревор"_s);
    TranscriptModel model;
    // The second argument of row() only swaps the icon here; the line is the same in both calls.
    EXPECT_EQ(model.row(line(u"a"_s, u"a"_s), true).value(u"replayIcon"_s), u"arrow.counterclockwise"_s);
    EXPECT_EQ(model.row(line(u"a"_s, u"a"_s), false).value(u"replayIcon"_s), u"play.fill"_s);
    // Only the minutes of 14:05 are looked for, so the check holds for a 12-hour clock as well as
    // a 24-hour one.
    EXPECT_TRUE(model.row(line(u"a"_s, u"a"_s), false).value(u"time"_s).toString().contains(u"05"_s));
    // With no speaker, the badge of a male voice still gets a colour of its own.
    EXPECT_EQ(model.row(line(u"a"_s, u"b"_s, QVariant(), u"male"_s), false).value(u"badgeColor"_s).value<QColor>(),
              QColor(142, 200, 255));
}

TEST(TranscriptModel, LatencyColoursChangeAtOneAndAHalfAndThreeSeconds)
{
    struct Case {
        double seconds;
        QColor colour;
    };
    const QColor green(127, 227, 176), yellow(255, 210, 74), red(255, 138, 138);
    // Each limit belongs to the slower colour: 1.49 is green and 1.5 yellow, 2.99 is yellow and
    // 3.0 red.
    const Case cases[] = {{0.4, green}, {1.49, green}, {1.5, yellow}, {2.99, yellow}, {3.0, red}, {12, red}};
    for (const Case& c : cases) EXPECT_EQ(TranscriptModel::latencyColor(c.seconds), c.colour) << c.seconds;
    // One decimal is kept even for a whole number, so 3 reads 3.0.
    EXPECT_EQ(TranscriptModel::latencyText(1.24), u"задержка 1.2 с"_s);
    EXPECT_EQ(TranscriptModel::latencyText(3), u"задержка 3.0 с"_s);
    TranscriptModel model;
    // Null means nothing was measured, so the latency is hidden rather than shown as zero.
    EXPECT_FALSE(model.latency(QVariant()).value(u"shown"_s).toBool());
    EXPECT_TRUE(model.latency(2.0).value(u"shown"_s).toBool());
}

}  // namespace
}  // namespace tolveramin
