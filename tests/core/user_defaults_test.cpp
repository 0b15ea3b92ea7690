/*
 * Exercises the UserDefaults store against a real JSON file in a temporary folder. Tests write
 * through one instance and often open a second on the same path, so that what reached the disk is
 * checked and not just what is in memory. They also cover type mismatches, change signals, a
 * corrupt file and a failed write.
 */
#include "core/user_defaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Changes the environment of the whole test process and is not undone afterwards; each
        // test's SetUp points it at its own temporary folder.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/data")));
    }
    // SetUp does not create the config folder, so the first successful write has to create it.
    QString path() const { return m_dir.path() + QStringLiteral("/config/TOLVERAMIN/defaults.json"); }
    QTemporaryDir m_dir;
};

TEST_F(UserDefaultsTest, EveryTypeSurvivesAReload)
{
    {
        UserDefaults d(path());
        EXPECT_TRUE(d.setBool(QStringLiteral("autoStart"), true));
        EXPECT_TRUE(d.setInt(QStringLiteral("count"), 42));
        EXPECT_TRUE(d.setDouble(QStringLiteral("rate"), 1.25));
        EXPECT_TRUE(d.setString(QStringLiteral("uiLanguage"), QStringLiteral("uk")));
        // The explicit length keeps the leading NUL from ending the data, and the split literal
        // stops "ab" from being read as more hex digits of \xff.
        EXPECT_TRUE(d.setData(QStringLiteral("blob"), QByteArray("\x00\xff" "ab", 4)));
        EXPECT_TRUE(d.setArray(QStringLiteral("heroProfiles"), QJsonArray{1, QStringLiteral("x")}));
        EXPECT_TRUE(d.setDictionary(QStringLiteral("voiceIDs"), QJsonObject{{QStringLiteral("local"), QStringLiteral("v")}}));
    }
    UserDefaults d(path());  // a new store reads the file written by the first
    // The getters return optionals, so comparing with the expected value also fails when the key
    // is absent.
    EXPECT_EQ(d.boolValue(QStringLiteral("autoStart")), true);
    EXPECT_EQ(d.intValue(QStringLiteral("count")), 42);
    // A stored whole number can also be read as a double; the reverse fails for a fraction such as
    // 0.5.
    EXPECT_EQ(d.doubleValue(QStringLiteral("count")), 42.0);
    EXPECT_EQ(d.doubleValue(QStringLiteral("rate")), 1.25);
    EXPECT_EQ(d.stringValue(QStringLiteral("uiLanguage")), QStringLiteral("uk"));
    EXPECT_EQ(d.dataValue(QStringLiteral("blob")), QByteArray("\x00\xff" "ab", 4));
    EXPECT_EQ(d.arrayValue(QStringLiteral("heroProfiles"))->size(), 2);
    EXPECT_EQ(d.dictionaryValue(QStringLiteral("voiceIDs"))->value(QStringLiteral("local")).toString(),
              QStringLiteral("v"));
}

TEST_F(UserDefaultsTest, AValueOfAnotherTypeReadsAsAbsent)
{
    UserDefaults d(path());
    d.setString(QStringLiteral("rate"), QStringLiteral("fast"));
    d.setDouble(QStringLiteral("half"), 0.5);
    d.setData(QStringLiteral("blob"), QByteArray("x"));
    EXPECT_FALSE(d.doubleValue(QStringLiteral("rate")));
    EXPECT_FALSE(d.boolValue(QStringLiteral("rate")));
    EXPECT_FALSE(d.intValue(QStringLiteral("half")));   // a fraction is no whole number
    EXPECT_FALSE(d.stringValue(QStringLiteral("half")));
    EXPECT_FALSE(d.dictionaryValue(QStringLiteral("blob")));  // byte data is no dictionary
    EXPECT_FALSE(d.stringValue(QStringLiteral("missing")));
    // The typed getters report a mismatch as absent, yet the key is still there; contains ignores
    // the type.
    EXPECT_TRUE(d.contains(QStringLiteral("rate")));
}

TEST_F(UserDefaultsTest, ChangesAreSignalledOnlyWhenTheValueChanges)
{
    UserDefaults d(path());
    QSignalSpy spy(&d, &UserDefaults::changed);
    d.setInt(QStringLiteral("n"), 1);
    d.setInt(QStringLiteral("n"), 1);
    d.setInt(QStringLiteral("n"), 2);
    d.remove(QStringLiteral("n"));
    d.remove(QStringLiteral("n"));
    // Three signals from five calls: set to 1, set to 2, and the first remove. Repeating the value
    // 1 and removing a missing key emit nothing.
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("n"));
    // Opened while d is still alive, so the removal must already be in the file and not wait for
    // d's destructor.
    EXPECT_FALSE(UserDefaults(path()).contains(QStringLiteral("n")));
}

TEST_F(UserDefaultsTest, AnUnreadableFileIsMovedAsideNotOverwritten)
{
    QDir().mkpath(QFileInfo(path()).absolutePath());
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{ not json");
    f.close();
    UserDefaults d(path());
    EXPECT_FALSE(d.contains(QStringLiteral("x")));
    // The folder is listed only after this write, which must create a new defaults.json and leave
    // the damaged bytes in the file set aside.
    d.setBool(QStringLiteral("x"), true);
    const QStringList aside = QDir(QFileInfo(path()).absolutePath())
                                  .entryList({QStringLiteral("defaults.json.corrupt-*")});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(QFileInfo(path()).absolutePath() + QLatin1Char('/') + aside.first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("{ not json"));
    EXPECT_EQ(UserDefaults(path()).boolValue(QStringLiteral("x")), true);
}

TEST_F(UserDefaultsTest, NonFiniteDoublesAreRefused)
{
    UserDefaults d(path());
    // JSON has no representation for NaN, so the setter returns false and the key is not created
    // even in memory.
    EXPECT_FALSE(d.setDouble(QStringLiteral("x"), std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(d.contains(QStringLiteral("x")));
}

TEST_F(UserDefaultsTest, AFailedWriteKeepsTheValueForThisRunAndSaysSo)
{
    // The folder of the file is taken by a plain file, so nothing can be written.
    const QString blocked = m_dir.path() + QStringLiteral("/blocked");
    QFile b(blocked);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.close();
    UserDefaults d(blocked + QStringLiteral("/defaults.json"));
    // False here means only that saving failed; unlike a refused NaN, the value is kept and can be
    // read from this instance.
    EXPECT_FALSE(d.setInt(QStringLiteral("n"), 5));
    EXPECT_EQ(d.intValue(QStringLiteral("n")), 5);
}

}  // namespace
}  // namespace tolveramin
