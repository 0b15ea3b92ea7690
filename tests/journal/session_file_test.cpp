// The stored form of a session, byte for byte, and which stored files are taken back.
#include "journal/session_file.h"
#include "journal_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

// Compares the encoder with a stored golden file and uses the same file as the base for decoding
// tests. golden() reads it afresh at each call, and goldenSession() is the in-memory counterpart,
// so the two must change together. Damaged variants are made by replacing one piece of the golden
// bytes, which ties the cases to their exact spelling.
QByteArray golden()
{
    QFile file(QStringLiteral(TOLVERAMIN_SOURCE_DIR "/tests/journal/golden/session.json"));
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

TEST(SessionFile, EncodesTheGoldenFileByteForByte)
{
    // Key order, upper-case ids, left-out keys, UTF-8 instead of escapes, compact form.
    EXPECT_EQ(SessionFile::encode(testing::goldenSession()), golden());
}

TEST(SessionFile, DecodesWhatItEncodes)
{
    const std::optional<JournalSession> back = SessionFile::decode(golden());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, testing::goldenSession());

    // An unset optional leaves its key out entirely instead of writing null, and decoding has to
    // bring back the same unset fields. The cases below show that a null end is refused.
    JournalSession open = testing::goldenSession();
    open.ended.reset();
    open.lines.first().speaker.reset();
    open.lines.last().elevenModel.reset();
    const QByteArray bytes = SessionFile::encode(open);
    EXPECT_FALSE(bytes.contains("\"ended\""));
    EXPECT_FALSE(bytes.contains("\"speaker\""));
    EXPECT_FALSE(bytes.contains("\"elevenModel\""));
    EXPECT_EQ(SessionFile::decode(bytes), open);
}

TEST(SessionFile, NamesTheFileWithTheUpperCaseId)
{
    EXPECT_EQ(SessionFile::fileName(testing::goldenSession().id), QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301.json"));
}

// Each case changes the golden file in one place.
struct BadFileCase {
    // Printed on failure to tell which case broke.
    const char* what;
    const char* from;
    const char* to;
    bool accepted;
};

TEST(SessionFile, AcceptsOnlyCompleteWellTypedFiles)
{
    // Extra keys are tolerated, but a missing required key, a wrong type or an unknown enum name
    // rejects the whole file. One bad line is enough: it is not skipped to save the rest.
    const BadFileCase cases[] = {
        {"lower-case ids", "3F2504E0-4F89-11D3-9A0C-0305E82C3301", "3f2504e0-4f89-11d3-9a0c-0305e82c3301", true},
        {"a time without fraction", "820404000.25", "820404000", true},
        {"an unknown key", "\"sourceLabel\"", "\"extra\":[1],\"sourceLabel\"", true},
        {"no id", "\"id\":\"3F2504E0-4F89-11D3-9A0C-0305E82C3301\",", "", false},
        {"an id in braces", "\"3F2504E0-4F89-11D3-9A0C-0305E82C3301\"", "\"{3F2504E0-4F89-11D3-9A0C-0305E82C3301}\"", false},
        {"a line id that is no UUID", "6BA7B810-9DAD-11D1-80B4-00C04FD430C8", "not-a-uuid", false},
        {"a time as text", "820404000.25", "\"820404000.25\"", false},
        {"ended as null", "820405530.0", "null", false},
        {"no lines", ",\"lines\":[", ",\"lynes\":[", false},
        {"an unknown gender", "\"female\"", "\"other\"", false},
        {"an unknown language", "\"russian\"", "\"german\"", false},
        {"an unknown provider", "\"local\"", "\"apple\"", false},
        {"a speaker that is a number", "\"Марго\"", "7", false},
        {"a line that is no object", "[{\"id\":\"6BA7B810", "[3,{\"id\":\"6BA7B810", false},
        {"invalid JSON", "]}", "]", false},
    };
    for (const BadFileCase& c : cases) {
        QByteArray bytes = golden();
        // Without this check, a text no longer present in the golden file would give an index of
        // -1 and the case would not test its change.
        ASSERT_TRUE(bytes.contains(c.from)) << c.what;
        // Replaces the first occurrence only. The length is in bytes, as the index is: "Марго" in
        // UTF-8 takes 10 bytes for 5 letters.
        bytes.replace(bytes.indexOf(c.from), qsizetype(qstrlen(c.from)), c.to);
        EXPECT_EQ(SessionFile::decode(bytes).has_value(), c.accepted) << c.what;
    }
    EXPECT_FALSE(SessionFile::decode(QByteArray()).has_value());
}

}  // namespace
}  // namespace tolveramin
