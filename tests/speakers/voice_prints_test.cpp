// Voice prints: the vector functions and the per-profile file.
#include "speakers/voice_prints.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

TEST(VoicePrints, NormalisedVectorsAndTheirCosine)
{
    EXPECT_TRUE(VoicePrints::normalized({}).empty());
    // A zero vector has no length to divide by and comes back as it is, without NaN.
    EXPECT_EQ(VoicePrints::normalized({0, 0, 0}), (std::vector<float>{0, 0, 0}));
    // The length of (3, 4) is 5, hence 0.6 and 0.8.
    const auto unit = VoicePrints::normalized({3, 4});
    EXPECT_FLOAT_EQ(unit[0], 0.6f);
    EXPECT_FLOAT_EQ(unit[1], 0.8f);
    // Vectors of different or zero length compare as 0, so they never look alike.
    EXPECT_EQ(VoicePrints::cosine({1, 2}, {1, 2, 3}), 0);
    EXPECT_EQ(VoicePrints::cosine({}, {}), 0);
    // Both vectors have length 1, so the cosine is the dot product: 0.6 * 0.8 + 0.8 * 0.6 = 0.96.
    EXPECT_FLOAT_EQ(VoicePrints::cosine({0.6f, 0.8f}, {0.8f, 0.6f}), 0.96f);
    const auto v = VoicePrints::normalized({0.3f, -1.7f, 2.2f, 0.01f});
    EXPECT_NEAR(VoicePrints::cosine(v, v), 1.0f, 1e-6);
}

class VoicePrintsFiles : public ::testing::Test {
protected:
    // The file is closed on return, so the bytes are on disk before a store loads them.
    void write(const QString& name, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(m_dir.filePath(name)).absolutePath());
        QFile file(m_dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QTemporaryDir m_dir;
};

TEST_F(VoicePrintsFiles, FollowsTheProfileAndReadsEachFileOncePerChange)
{
    write("voiceprints.json", R"({"Лестер":{"vector":[0.6,0.8],"count":3}})");
    // The entry with an empty vector and a count of 0 is well formed, and it is counted in the
    // size of 2 below.
    write("heroes/1a2b3c4d.voiceprints.json", R"({"Люсия":{"vector":[1,0,0],"count":1},"Джейсон":{"vector":[],"count":0}})");
    VoicePrints store(m_dir.path());
    EXPECT_EQ(store.url("default"), m_dir.filePath("voiceprints.json"));
    EXPECT_EQ(store.url("1a2b3c4d"), m_dir.filePath("heroes/1a2b3c4d.voiceprints.json"));
    // A profile name with path parts gets no path at all.
    EXPECT_TRUE(store.url("../x").isEmpty());

    // Set up before the first load so that it sees each signal. The count of 2 further down stands
    // for the two loads that returned true; the repeated load and the added stranger raise none.
    QSignalSpy changed(&store, &VoicePrints::printsChanged);
    EXPECT_TRUE(store.load("default"));
    ASSERT_EQ(store.prints().size(), 1);
    EXPECT_EQ(store.prints().value("Лестер"), (VoicePrints::Print{{0.6f, 0.8f}, 3}));
    // A second start without a switch reads nothing, even when the file changed meanwhile.
    write("voiceprints.json", R"({})");
    EXPECT_FALSE(store.load("default"));
    EXPECT_EQ(store.prints().size(), 1);
    store.strangers().append({1, {1, 0}, 2, Gender::Male, QString("ru_a")});
    EXPECT_TRUE(store.load("1a2b3c4d"));
    EXPECT_EQ(store.prints().size(), 2);
    EXPECT_EQ(store.strangers().size(), 1);  // unnamed speakers stay
    EXPECT_EQ(changed.count(), 2);
    // Switching back reads the file again and now finds the empty object written earlier.
    EXPECT_TRUE(store.load("default"));
    EXPECT_TRUE(store.prints().isEmpty());
}

TEST_F(VoicePrintsFiles, MalformedOrMissingFilesGiveNoPrints)
{
    const QByteArray cases[] = {
        R"({"Лестер":{"vector":[0.6,0.8]}})",              // no count
        R"({"Лестер":{"count":1}})",                       // no vector
        R"({"Лестер":{"vector":["a"],"count":1}})",
        R"({"Лестер":{"vector":[1],"count":1.5}})",
        R"([1,2])",
        "{",
    };
    for (const QByteArray& bytes : cases) {
        // Each case loses its first byte and is put behind a valid entry, so the second becomes
        // {"Ламар":{…},"Лестер":{"count":1}}. One bad entry must void the whole file, the valid
        // print included.
        write("voiceprints.json", R"({"Ламар":{"vector":[1],"count":1},)" + bytes.mid(1));
        // A new store for each case, since a second load of the same profile reads nothing.
        VoicePrints store(m_dir.path());
        store.load("default");
        EXPECT_TRUE(store.prints().isEmpty()) << bytes.constData();
    }
    VoicePrints none(m_dir.path());
    none.load("cafebabe");
    EXPECT_TRUE(none.prints().isEmpty());
}

}  // namespace
}  // namespace tolveramin
