/*
 * Checks the list that turns written forms into spoken ones: matching within a line, editing,
 * storage in the user defaults, and the difference between local and remote changes. A test gets
 * its list from make, which builds a new Pronunciation over the same defaults, so a second call
 * stands for a restart. A local change is saved, sets the dirty flag and calls the listener, while
 * a list set in remote mode is only saved.
 */
#include "textfix/pronunciation.h"

#include "core/user_defaults.h"
#include "fakes/fake_clock.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "textfix/text_printing.h"

#include <gtest/gtest.h>

#include <memory>

namespace tolveramin {
namespace {

class PronunciationTest : public ::testing::Test {
protected:
    // Created on first use and then kept for the whole test, so a test can plant stored data
    // before any list reads it.
    UserDefaults& defaults()
    {
        if (!m_defaults)
            m_defaults = std::make_unique<UserDefaults>(m_dir.path() + QStringLiteral("/defaults.json"));
        return *m_defaults;
    }
    // The list made before is destroyed here, so references to it must not be used after another
    // call.
    Pronunciation& make()
    {
        m_pronunciation = std::make_unique<Pronunciation>(defaults(), m_clock);
        return *m_pronunciation;
    }

    QTemporaryDir m_dir;
    FakeClock m_clock;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<Pronunciation> m_pronunciation;
};

TEST_F(PronunciationTest, WrittenFormsMatchAsWholeWordsWithoutRegardToCase)
{
    Pronunciation& p = make();
    EXPECT_EQ(p.apply(QStringLiteral("Тарвен пришёл")), QStringLiteral("Тарвен пришёл"));  // no entries
    p.add(QStringLiteral("Тарвен"), QStringLiteral("Т+арвен"));
    // Both forms are trimmed when added, so "Да ..." becomes "Да пауза" with just the space that
    // was already in the line. A letter or digit touching either end of a written form prevents a
    // match, which is why "Да..." stays.
    p.add(QStringLiteral("..."), QStringLiteral(" пауза "));
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"ТАРВЕН пришёл", "Т+арвен пришёл"},
        {"Где Тарвен,", "Где Т+арвен,"},
        {"«Тарвен»", "«Т+арвен»"},
        {"тарвены", "тарвены"},
        {"Тарвенсон", "Тарвенсон"},
        {"Тарвен2", "Тарвен2"},
        {"Да...", "Да..."},          // a letter directly before the written form
        {"Да ...", "Да пауза"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(p.apply(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
    }
}

TEST_F(PronunciationTest, LongerFormsGoFirstAndTheirOutputMayBeMatchedAgain)
{
    // "Нью-Йорк" is replaced first and brings in "Сити", which its own entry then turns into
    // "С+ити". Were "Нью" to go first, it would break up "Нью-Йорк" and the longer form would no
    // longer be found. The order of adding does not decide this.
    Pronunciation& p = make();
    p.add(QStringLiteral("Нью"), QStringLiteral("Нью+у"));
    p.add(QStringLiteral("Нью-Йорк"), QStringLiteral("Нь+ю-Йорк Сити"));
    p.add(QStringLiteral("Сити"), QStringLiteral("С+ити"));
    EXPECT_EQ(p.apply(QStringLiteral("Нью-Йорк и Нью")), QStringLiteral("Нь+ю-Йорк С+ити и Нью+у"));
}

TEST_F(PronunciationTest, SpokenFormsAreInsertedLiterally)
{
    Pronunciation& p = make();
    // The spoken form holds a dollar sign with a digit and a backslash with an n. Replacement code
    // could read them as a group reference and a line break, but they have to come out as typed.
    p.add(QStringLiteral("доллар"), QStringLiteral("$1 \\n бакс"));
    EXPECT_EQ(p.apply(QStringLiteral("один доллар")), QStringLiteral("один $1 \\n бакс"));
    p.add(QStringLiteral("a.b"), QStringLiteral("эй би"));  // "." is no pattern here
    EXPECT_EQ(p.apply(QStringLiteral("axb a.b")), QStringLiteral("axb эй би"));
}

TEST_F(PronunciationTest, AddTrimsReplacesTheSameWrittenFormAndIsOneChange)
{
    Pronunciation& p = make();
    int listenerCalls = 0;
    p.setOnLocalChange([&] { ++listenerCalls; });
    QSignalSpy changed(&p, &Pronunciation::entriesChanged);

    EXPECT_EQ(p.add(QStringLiteral("  Тарвен\t"), QStringLiteral(" Тарвин ")), Pronunciation::Added::New);
    ASSERT_EQ(p.entries().size(), 1);
    EXPECT_EQ(p.entries()[0].from, QStringLiteral("Тарвен"));
    EXPECT_EQ(p.entries()[0].to, QStringLiteral("Тарвин"));
    p.add(QStringLiteral("Мира"), QStringLiteral("М+ира"));
    // Matches the existing entry without regard to case. The entry takes the new spelling and
    // moves to the front, ahead of "Мира".
    EXPECT_EQ(p.add(QStringLiteral("тарвен"), QStringLiteral("Т+арвен")), Pronunciation::Added::Replaced);
    ASSERT_EQ(p.entries().size(), 2);
    EXPECT_EQ(p.entries()[0].from, QStringLiteral("тарвен"));
    EXPECT_EQ(p.entries()[0].to, QStringLiteral("Т+арвен"));
    // One add was once two changes: two saves and two calls of the account listener.
    EXPECT_EQ(listenerCalls, 3);
    EXPECT_EQ(changed.count(), 3);

    EXPECT_EQ(p.add(QStringLiteral("  "), QStringLiteral("что-то")), Pronunciation::Added::Skipped);
    // A blank spoken form is skipped and leaves the existing entry for "Мира" in place, whereas a
    // blank text in GameDictionary::set deletes the fix.
    EXPECT_EQ(p.add(QStringLiteral("Мира"), QStringLiteral("\t")), Pronunciation::Added::Skipped);
    EXPECT_EQ(listenerCalls, 3);
    EXPECT_EQ(p.entries().size(), 2);
    EXPECT_EQ(defaults().boolValue(Pronunciation::kDirtyKey), true);
}

TEST_F(PronunciationTest, TheListSurvivesARestartInItsStoredForm)
{
    make().add(QStringLiteral("Тарвен"), QStringLiteral("Т+арвен"));
    // The value is read straight after add with no separate save, so the change has to be in the
    // defaults by the time add returns.
    const QByteArray stored = *defaults().dataValue(Pronunciation::kEntriesKey);
    const QJsonArray array = QJsonDocument::fromJson(stored).array();
    ASSERT_EQ(array.size(), 1);
    const QString id = array[0].toObject().value(QStringLiteral("id")).toString();
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(id, id.toUpper());

    Pronunciation& again = make();
    ASSERT_EQ(again.entries().size(), 1);
    EXPECT_EQ(again.entries()[0].to, QStringLiteral("Т+арвен"));
    EXPECT_TRUE(again.problemText().isEmpty());
}

TEST_F(PronunciationTest, RemoteListsAreStoredWithoutMarkingALocalChange)
{
    Pronunciation& p = make();
    int listenerCalls = 0;
    p.setOnLocalChange([&] { ++listenerCalls; });
    p.add(QStringLiteral("Тарвен"), QStringLiteral("Т+арвен"));
    // Fills the cache with the old spoken form; without this call the check after the remote list
    // could not show that the cache is dropped.
    EXPECT_EQ(p.apply(QStringLiteral("Тарвен")), QStringLiteral("Т+арвен"));
    // The add above set the flag, so it is cleared here to show whether the remote list sets it
    // again.
    defaults().setBool(Pronunciation::kDirtyKey, false);

    // The mode applies to whatever is set while it is on, so it has to be switched off again
    // before the next local change.
    p.setApplyingRemote(true);
    p.setEntries({Pronunciation::Entry{QUuid::createUuid(), QStringLiteral("Тарвен"), QStringLiteral("Тарв+ен")}});
    p.setApplyingRemote(false);

    // The one call comes from the add at the start.
    EXPECT_EQ(listenerCalls, 1);
    EXPECT_EQ(defaults().boolValue(Pronunciation::kDirtyKey), false);
    EXPECT_EQ(p.apply(QStringLiteral("Тарвен")), QStringLiteral("Тарв+ен"));  // the cache was dropped
    EXPECT_EQ(make().entries().size(), 1);
}

TEST_F(PronunciationTest, AStoredListThatCannotBeReadIsKeptAsideNotOverwritten)
{
    // Valid JSON, but the entry has no "to", which makes the stored list unreadable.
    const QByteArray broken = R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","from":"Тарвен"}])";
    // Has to happen before make, because the list is read while the object is being built.
    defaults().setData(Pronunciation::kEntriesKey, broken);

    Pronunciation& p = make();
    EXPECT_TRUE(p.entries().isEmpty());
    EXPECT_FALSE(p.problemText().isEmpty());
    // Saves a new list under the same key, which would wipe out the unreadable bytes had they not
    // been copied to another key.
    p.add(QStringLiteral("Мира"), QStringLiteral("М+ира"));

    QByteArray kept;
    for (const QString& key : defaults().keys())
        if (key.startsWith(Pronunciation::kEntriesKey + QStringLiteral(".corrupt-")))
            kept = defaults().dataValue(key).value_or(QByteArray());
    EXPECT_EQ(kept, broken);
}

TEST_F(PronunciationTest, RemoveDeletesOneEntryById)
{
    Pronunciation& p = make();
    p.add(QStringLiteral("Тарвен"), QStringLiteral("Т+арвен"));
    p.add(QStringLiteral("Мира"), QStringLiteral("М+ира"));
    QSignalSpy changed(&p, &Pronunciation::entriesChanged);
    // New entries go to the front, so index 1 is "Тарвен", the first one added.
    p.remove(p.entries()[1].id);
    // No entry has this fresh id, so nothing is removed and no signal is sent: the count below
    // stays at 1.
    p.remove(QUuid::createUuid());
    ASSERT_EQ(p.entries().size(), 1);
    EXPECT_EQ(p.entries()[0].from, QStringLiteral("Мира"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(p.apply(QStringLiteral("Тарвен")), QStringLiteral("Тарвен"));
}

}  // namespace
}  // namespace tolveramin
