// The pronunciation dictionary panel over the real dictionaries in a temporary folder: adding
// and removing entries, the fixed lines, and the dictionary file written and read back.
#include "ui/game/pronunciation_panel_model.h"

#include "core/user_defaults.h"
#include "fakes/fake_clock.h"
#include "textfix/game_dictionary.h"
#include "textfix/pronunciation.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace tolveramin {
namespace {

// Drives the panel over a real pronunciation list and a real dictionary of fixed lines, with their
// files in one temporary folder. SetUp builds them from the bottom up, since the dictionary needs
// the pronunciation list, that needs the defaults, and the panel points at both. Tests act on the
// panel and check the objects beneath it, or change those and read the panel. The game's name and
// the text to be heard pass through callbacks to m_game and m_heard.
class PronunciationPanelModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("XDG_DATA_HOME", m_dir.path().toUtf8());  // the log goes there
        m_defaults = std::make_unique<UserDefaults>(m_dir.filePath(u"defaults.json"_s));
        m_pronunciation = std::make_unique<Pronunciation>(*m_defaults, m_clock);
        m_dictionary = std::make_unique<GameDictionary>(m_dir.filePath(u"dictionary"_s), *m_pronunciation, m_clock);
        // The name is read from m_game at each call, so a test can rename the game after the panel
        // is made.
        PronunciationPanelModel::Parts parts{m_pronunciation.get(), m_dictionary.get(), [this] { return m_game; },
                                             [this](const QString& text) { m_heard << text; }};
        m_panel = std::make_unique<PronunciationPanelModel>(parts);
    }
    QStringList shown(const char* key) const
    {
        QStringList out;
        for (const QVariant& e : m_panel->entries()) out << e.toMap().value(QString::fromLatin1(key)).toString();
        return out;
    }
    QUrl file(const QString& name) const { return QUrl::fromLocalFile(m_dir.filePath(name)); }

    QTemporaryDir m_dir;
    FakeClock m_clock;
    QString m_game = u"Основная"_s;
    QStringList m_heard;
    // The order matters on destruction as well: members go in reverse, so the panel is gone before
    // the objects it holds raw pointers to.
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<Pronunciation> m_pronunciation;
    std::unique_ptr<GameDictionary> m_dictionary;
    std::unique_ptr<PronunciationPanelModel> m_panel;
};

TEST_F(PronunciationPanelModelTest, AnEntryNeedsTextOnBothSidesAndReplacesOneOfTheSameForm)
{
    // Spaces and tabs alone do not count as text, while blanks around a word do no harm.
    const struct {
        const char* from;
        const char* to;
        bool can;
    } rows[] = {
        {"Тарвен", "   ", false}, {"", "Т+арвен", false}, {" \t", "a", false},
        {"\tТарвен ", " Т+арвен", true}, {"a", "\n", true},  // a line break is no blank here
    };
    for (const auto& r : rows)
        EXPECT_EQ(PronunciationPanelModel::canAdd(QString::fromUtf8(r.from), QString::fromUtf8(r.to)), r.can) << r.from;

    EXPECT_FALSE(m_panel->add(u"Тарвен"_s, u"  "_s));
    EXPECT_TRUE(m_panel->entries().isEmpty());
    EXPECT_TRUE(m_panel->add(u"Тарвен"_s, u"Т+арвен"_s));
    EXPECT_TRUE(m_panel->add(u"Мира"_s, u"М+ира"_s));
    EXPECT_TRUE(m_panel->add(u"ТАРВЕН"_s, u"Тарв+ен"_s));
    // The forms match regardless of case, so the third add replaces the first entry instead of
    // making a third. The replacement moves to the top: before it the list was Мира, Тарвен, and
    // changing it in place would have left Мира first.
    EXPECT_EQ(shown("from"), (QStringList{u"ТАРВЕН"_s, u"Мира"_s}));
    EXPECT_EQ(shown("to"), (QStringList{u"Тарв+ен"_s, u"М+ира"_s}));
    // What is added is what is spoken.
    EXPECT_EQ(m_pronunciation->apply(u"Где тарвен?"_s), u"Где Тарв+ен?"_s);

    m_panel->listen(shown("to").at(1));
    EXPECT_EQ(m_heard, QStringList{u"М+ира"_s});
    m_panel->add(u"Марго"_s, u"Маргоша"_s);
    // The replacement begins with the word it replaces. Matching inside the new text again would
    // give «Маргошаша», so it must be applied once.
    EXPECT_EQ(m_pronunciation->apply(u"Марго, йди сюди."_s), u"Маргоша, йди сюди."_s);
}

TEST_F(PronunciationPanelModelTest, RemovingTakesOnlyThatEntryOrLine)
{
    const QUuid first = QUuid::createUuid(), second = QUuid::createUuid();
    // Both entries read the same on both sides, so the id alone tells which one to take away.
    m_pronunciation->setEntries({{first, u"Лос"_s, u"Л+ос"_s}, {second, u"Лос"_s, u"Л+ос"_s}});
    m_panel->removeEntry(second.toString(QUuid::WithoutBraces));
    ASSERT_EQ(m_pronunciation->entries().size(), 1);
    EXPECT_EQ(m_pronunciation->entries().first().id, first);

    EXPECT_EQ(m_panel->fixesTitle(), u"Исправленные реплики (0)"_s);
    m_dictionary->set(u"Привет!"_s, u"ru"_s, u"Здорово."_s);
    m_dictionary->set(u"Пока"_s, u"uk"_s, u"Бувай"_s);
    EXPECT_EQ(m_panel->fixesTitle(), u"Исправленные реплики (2)"_s);
    // Fixed lines are listed newest first, so this is the Ukrainian one, with its language code in
    // capitals for display. Its id goes back to removeFix() just as the panel gave it.
    const QVariantMap newest = m_panel->fixes().first().toMap();
    EXPECT_EQ(newest.value(u"language"_s), u"UK"_s);
    m_panel->removeFix(newest.value(u"id"_s).toString());
    ASSERT_EQ(m_dictionary->fixes().size(), 1);
    EXPECT_EQ(m_dictionary->fixes().first().source, u"Привет!"_s);
}

TEST_F(PronunciationPanelModelTest, TheDictionaryFileGoesOutAndComesBackWithWhatBecameOfIt)
{
    EXPECT_EQ(m_panel->suggestedFileName(), u"Словарь — Основная.tolveramin.json"_s);
    m_game = u"AC/DC"_s;
    EXPECT_EQ(m_panel->suggestedFileName(), u"Словарь — AC-DC.tolveramin.json"_s);  // never a path

    m_panel->add(u"Геральт"_s, u"Г+еральт"_s);
    m_panel->add(u"Цири"_s, u"Ц+ири"_s);
    m_dictionary->set(u"Зараза!"_s, u"ru"_s, u"Зараза."_s);
    m_panel->exportTo(file(u"pack.tolveramin.json"_s));
    EXPECT_EQ(m_panel->message(), u"Сохранено: pack.tolveramin.json"_s);

    // A cancelled dialog or an unreadable file leaves the line as it was.
    m_panel->exportTo(QUrl());
    m_panel->importFrom(QUrl());
    m_panel->importFrom(file(u"missing.json"_s));
    EXPECT_EQ(m_panel->message(), u"Сохранено: pack.tolveramin.json"_s);

    // A file of another program is refused and changes nothing.
    QFile other(m_dir.filePath(u"other.json"_s));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    // Well-formed JSON that calls itself a dictionary, so the refusal cannot come from a parse
    // error.
    other.write(R"({"app":"Other","kind":"dictionary","version":1,"game":"x","pronunciation":[],"fixes":[]})");
    // Closing flushes the text to disk before the panel reads the file.
    other.close();
    m_panel->importFrom(file(u"other.json"_s));
    EXPECT_EQ(m_panel->message(), u"Это не файл словаря TOLVERAMIN"_s);
    EXPECT_EQ(m_pronunciation->entries().size(), 2);

    // Back into a dictionary that has one of the words already and an entry of its own.
    m_pronunciation->setEntries({});
    // Differs from the file's «Цири» in case and in stress, so the import has to recognise the
    // word and replace its entry.
    m_panel->add(u"цири"_s, u"Ци+ри"_s);
    m_panel->add(u"Лютик"_s, u"Л+ютик"_s);
    // Switches to another game's dictionary, where the exported line does not exist yet and counts
    // as new.
    m_dictionary->load(u"other"_s);
    m_panel->importFrom(file(u"pack.tolveramin.json"_s));
    // The file holds two words and one line. «Геральт» and the line are new, which makes 2, and
    // «Цири» replaces «цири», which makes 1; together they account for the three items with none
    // skipped.
    EXPECT_EQ(m_panel->message(), u"Добавлено из «AC/DC»: слов 2, реплик 1. Новых: 2, заменено: 1, пропущено: 0."_s);
    // Imported words go above the panel's own entry and keep the order they had on export, and the
    // replaced one takes the file's spelling.
    EXPECT_EQ(shown("from"), (QStringList{u"Цири"_s, u"Геральт"_s, u"Лютик"_s}));
    // The line was stored as «Зараза!» and is found without its capital and its exclamation mark.
    EXPECT_EQ(m_dictionary->fix(u"зараза"_s, u"ru"_s), u"Зараза."_s);

    // A file that cannot be written (its folder is a file) says so and names it.
    QFile blocker(m_dir.filePath(u"blocked"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    m_panel->exportTo(QUrl::fromLocalFile(m_dir.filePath(u"blocked/pack.json"_s)));
    EXPECT_EQ(m_panel->message(), u"Не удалось сохранить: pack.json"_s);
}

}  // namespace
}  // namespace tolveramin
