/*
 * Checks how a UILocale takes its language from a UserDefaults store, writes a new choice back and
 * switches the process-wide L10n translations along with it. Most tests open a UserDefaults on a
 * file in the fixture's temporary folder and build a UILocale over it; some open the same path a
 * second time to see what was saved. The last test uses the shared instance and the standard store
 * instead. The L10n flag and cache outlive each test, so the fixture switches back to Russian
 * afterwards.
 */
#include "features/ui_locale.h"

#include "core/user_defaults.h"
#include "features/l10n.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

// UserDefaults::standard() reads XDG_CONFIG_HOME when it is first used: point it at a
// private folder before any test runs.
QTemporaryDir& configHome()
{
    // Built on the first call, so the initializer of kPrivateConfig can already use it during
    // static initialization.
    static QTemporaryDir dir;
    return dir;
}
const bool kPrivateConfig = [] {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome().path()));
    return true;
}();

class UILocaleTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs with an unusable
    // path.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    void TearDown() override { L10n::setUkrainian(false); }
    QString path() const { return m_dir.path() + u"/defaults.json"_s; }

    // GoogleTest makes a new fixture object for each test, so no test sees a store left by
    // another.
    QTemporaryDir m_dir;
};

TEST_F(UILocaleTest, StartsInUkrainianOnlyWhenUkIsStored)
{
    struct Stored {
        QJsonValue value;  // undefined: no value at all
        UILocale::Language expected;
    };
    const Stored cases[] = {
        {QJsonValue(QJsonValue::Undefined), UILocale::Russian},
        {u"ru"_s, UILocale::Russian},
        {u"en"_s, UILocale::Russian},
        {u"UK"_s, UILocale::Russian},
        {u""_s, UILocale::Russian},
        {1, UILocale::Russian},  // a value of another type reads as absent
        {u"uk"_s, UILocale::Ukrainian},
    };
    for (const Stored& c : cases) {
        SCOPED_TRACE(c.value.toVariant().toString().toStdString());
        // All cases share one path; removing the file keeps a value stored by the previous case
        // out of this one.
        QFile::remove(path());
        UserDefaults defaults(path());
        if (!c.value.isUndefined()) defaults.setValue(UILocale::kSettingsKey, c.value);
        // Taken before the UILocale exists, so the comparisons below would show a write made by
        // its constructor.
        const QJsonValue before = defaults.value(UILocale::kSettingsKey);

        UILocale locale(defaults);
        EXPECT_EQ(locale.language(), c.expected);
        EXPECT_EQ(L10n::tr(u"Голоса"_s),
                  c.expected == UILocale::Ukrainian ? u"Голоси"_s : u"Голоса"_s);
        // Nothing is written back at start.
        EXPECT_EQ(defaults.value(UILocale::kSettingsKey), before);
        EXPECT_EQ(UserDefaults(path()).value(UILocale::kSettingsKey), before);
    }
}

TEST_F(UILocaleTest, SwitchingThereAndBackStoresEmptiesAndSignalsEachTime)
{
    UserDefaults defaults(path());
    UILocale locale(defaults);
    ASSERT_EQ(locale.language(), UILocale::Russian);
    QSignalSpy announced(&locale, &UILocale::uiLanguageChanged);
    QSignalSpy changed(&locale, &UILocale::languageChanged);
    QStringList stored;
    // The value is read while the signal is being handled, so the list records what the store held
    // at each change, in order: "uk", then "ru".
    QObject::connect(&defaults, &UserDefaults::changed, [&](const QString& key) {
        if (key == UILocale::kSettingsKey) stored << *defaults.stringValue(key);
    });

    locale.setLanguage(UILocale::Ukrainian);
    EXPECT_EQ(UserDefaults(path()).stringValue(UILocale::kSettingsKey), u"uk"_s);
    EXPECT_EQ(L10n::tr(u"Голоса"_s), u"Голоси"_s);
    EXPECT_EQ(L10n::cacheSizeForTesting(), 1);

    locale.setLanguage(UILocale::Russian);
    EXPECT_EQ(UserDefaults(path()).stringValue(UILocale::kSettingsKey), u"ru"_s);
    // Checked before the next tr(), so the zero comes from the switch itself.
    EXPECT_EQ(L10n::cacheSizeForTesting(), 0);
    EXPECT_EQ(L10n::tr(u"Голоса"_s), u"Голоса"_s);

    EXPECT_EQ(stored, (QStringList{u"uk"_s, u"ru"_s}));
    EXPECT_EQ(announced.count(), 2);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(UILocaleTest, AssigningTheCurrentLanguageStillRunsTheChangeSteps)
{
    UserDefaults defaults(path());
    UILocale locale(defaults);
    locale.setLanguage(UILocale::Ukrainian);
    (void)L10n::tr(u"Голоса"_s);
    // One entry must be present, or the zero expected after the repeated assignment would prove
    // nothing.
    ASSERT_EQ(L10n::cacheSizeForTesting(), 1);
    // Both spies start after the first switch and count only the repeated one.
    QSignalSpy announced(&locale, &UILocale::uiLanguageChanged);
    QSignalSpy changed(&locale, &UILocale::languageChanged);

    locale.setLanguage(UILocale::Ukrainian);
    EXPECT_EQ(L10n::cacheSizeForTesting(), 0);
    EXPECT_EQ(announced.count(), 1);
    // The property itself did not change: bindings have nothing to redo.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(defaults.stringValue(UILocale::kSettingsKey), u"uk"_s);
}

TEST_F(UILocaleTest, RawValuesAreRuAndUk)
{
    EXPECT_EQ(UILocale::rawValue(UILocale::Russian), u"ru"_s);
    EXPECT_EQ(UILocale::rawValue(UILocale::Ukrainian), u"uk"_s);
    EXPECT_EQ(UILocale::languageFromRawValue(u"uk"_s), UILocale::Ukrainian);
    // An unknown code gives no language here, while a UILocale built over an unknown stored value
    // starts in Russian.
    EXPECT_EQ(UILocale::languageFromRawValue(u"ua"_s), std::nullopt);
    UserDefaults defaults(path());
    EXPECT_EQ(UILocale(defaults).property("languages").toList(),
              (QVariantList{int(UILocale::Russian), int(UILocale::Ukrainian)}));
}

TEST_F(UILocaleTest, TheSharedInstanceKeepsItsChoiceInTheProgramsStore)
{
    ASSERT_TRUE(kPrivateConfig);
    UILocale& shared = UILocale::shared();
    EXPECT_EQ(&shared, &UILocale::shared());
    shared.setLanguage(UILocale::Ukrainian);
    // The key is spelled out, so a changed kSettingsKey, which would lose users' saved choice,
    // fails here.
    EXPECT_EQ(UserDefaults::standard().stringValue(u"uiLanguage"_s), u"uk"_s);
    EXPECT_TRUE(UserDefaults::standard().filePath().startsWith(configHome().path()));
    // The shared instance outlives this test, and TearDown resets only the L10n flag, not the
    // language held here.
    shared.setLanguage(UILocale::Russian);
}

}  // namespace
}  // namespace tolveramin
