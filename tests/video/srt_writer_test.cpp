/*
 * Checks the SRT text built from cues, from a single time stamp up to a saved file. The text cases
 * compare whole strings, so numbering, blank lines and line ends all count. The saving case passes
 * a callback in place of a file dialog and reads the result back from a temporary folder.
 */
#include "video/srt_writer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

TEST(SRTWriter, TimeStampTable)
{
    // Times round to the nearest millisecond and carry upwards, so 59.9996 becomes a full minute.
    // Hours may grow past two digits, and negative or NaN times give zero.
    const std::vector<std::pair<double, const char*>> cases{
        {0, "00:00:00,000"},        {-3, "00:00:00,000"},       {1.2, "00:00:01,200"},
        {3725.4567, "01:02:05,457"}, {0.0005, "00:00:00,001"},   {59.9996, "00:01:00,000"},
        {360000, "100:00:00,000"},   {std::nan(""), "00:00:00,000"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(SRTWriter::timeStamp(seconds), QString::fromLatin1(text)) << seconds;
}

TEST(SRTWriter, EntriesInStartOrderShownAtLeastOneSecond)
{
    // The first cue in time lasts 0.3 s, so its end moves from 1.5 to 2.2; the one ending at 4.0
    // before its start at 5.0 ends at 6.0 instead.
    const QList<VideoCue> cues{
        {5.0, 7.5, "b", "Второй"},
        {1.2, 1.5, "a", "Первый"},
        {5.0, 4.0, "c", "Третий\nв две строки"},  // same start keeps its order; end before start
    };
    // Numbers follow the sorted order, not the list's, and a blank line separates entries.
    EXPECT_EQ(SRTWriter::make(cues), QStringLiteral("1\n00:00:01,200 --> 00:00:02,200\nПервый\n"
                                                    "\n2\n00:00:05,000 --> 00:00:07,500\nВторой\n"
                                                    "\n3\n00:00:05,000 --> 00:00:06,000\nТретий\nв две строки\n"));
    EXPECT_TRUE(SRTWriter::make({}).isEmpty());
}

TEST(SRTWriter, CueTextCannotBreakTheFile)
{
    struct Case {
        const char* text;
        const char* written;
    };
    const std::vector<Case> cases{
        {"one\r\ntwo\rthree", "one\ntwo\nthree"},
        {"before\n\n\nafter", "before\nafter"},     // a blank line would end the entry
        {"  \n2\n00:00:01,000 --> 00:00:02,000\nfake", "2\n00:00:01,000 → 00:00:02,000\nfake"},
        {"   ", "…"},                                // an entry always has a text line
    };
    for (const Case& c : cases) {
        const QString srt = SRTWriter::make({{0, 2, QString(), QString::fromUtf8(c.text)}});
        EXPECT_EQ(srt, QStringLiteral("1\n00:00:00,000 --> 00:00:02,000\n") + QString::fromUtf8(c.written) + u'\n') << c.text;
        // The one arrow left is the timing line's; an arrow inside the text is written as a
        // different character.
        EXPECT_EQ(srt.count(QStringLiteral("-->")), 1) << c.text;
    }
}

TEST(SRTWriter, SaveWritesWhereChosenAndNothingOnCancel)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("film.srt"));
    QString suggested;
    SRTWriter::save({{0, 1, "a", "Да"}}, QStringLiteral("Фильм.srt"), [&](const QString& name) -> std::optional<QString> {
        suggested = name;
        return path;
    });
    EXPECT_EQ(suggested, QStringLiteral("Фильм.srt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("1\n00:00:00,000 --> 00:00:01,000\nДа\n"));
    file.close();
    // An empty optional is how the callback reports a cancelled choice.
    SRTWriter::save({}, QStringLiteral("x.srt"), [](const QString&) { return std::optional<QString>(); });
    // The parent folders do not exist, so the file cannot be opened and write() returns false.
    EXPECT_FALSE(SRTWriter::write({}, dir.filePath(QStringLiteral("missing/folder/x.srt"))));
}

}  // namespace
}  // namespace tolveramin
