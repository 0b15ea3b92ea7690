// The characters tab over a real character library in a temporary data folder and the real
// voice settings: the cards in the library's order, the choices they write, the voices they
// pick or draw, the other language's row, the tuning popover and the auto-design switches.
#include "ui/characters/characters_panel_model.h"

#include "core/user_defaults.h"
#include "fakes/fake_clock.h"
#include "fakes/temporary_voice_settings.h"
#include "speakers/character_library.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace tolveramin {
namespace {

// The title is the id in upper case, so "ru_f1" is shown in menus as "RU_F1". The trailing empty
// braces leave the remaining fields at their defaults.
RemoteVoice voice(const char* id, Gender gender)
{
    return RemoteVoice{QString::fromUtf8(id), QString::fromUtf8(id).toUpper(), gender, {}, {}, {}, {}};
}

// Wires the panel to a real library and real settings, but replaces listing, voice picking, speech
// and chance with callbacks that record their calls. A test can therefore tell apart what was
// stored and what was merely requested.
class CharactersPanelModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("XDG_DATA_HOME", m_dir.path().toUtf8());  // the log goes there
        CharacterLibrary::Options options;
        options.defaults = &m_voice.defaults;
        options.clock = &m_clock;
        options.dataFolder = m_dir.filePath(u"data"_s);
        m_library = std::make_unique<CharacterLibrary>(options);
        // The starting state for each test: local provider, a voice per character, Russian
        // dubbing. Tests that need another state change these settings before they read a card.
        m_voice.settings.setProvider(VoiceProvider::Local);
        m_voice.settings.setUniqueVoices(true);
        m_voice.settings.setDubLanguage(DubLanguage::Russian);
        // The order counts, because the menu test expects the fitting voices in this order.
        // "custom_me" is the user's own voice, which the random draw must pass over.
        m_voice.settings.setVoices({voice("ru_m1", Gender::Male), voice("ru_m2", Gender::Male),
                                    voice("ru_f1", Gender::Female), voice("custom_me", Gender::Male)});
        CharactersPanelModel::Parts parts;
        parts.library = m_library.get();
        parts.settings = &m_voice.settings;
        // Stands for the engine's own voice list and notes each language it is asked for. The
        // Russian list here lacks ru_m2 on purpose of difference from the one in the settings, so
        // the two sources are distinguishable.
        parts.localVoices = [this](DubLanguage language) -> Result<QList<RemoteVoice>> {
            m_listed << language;
            if (language == DubLanguage::Ukrainian) return QList<RemoteVoice>{voice("uk_m1", Gender::Male), voice("uk_f1", Gender::Female)};
            return QList<RemoteVoice>{voice("ru_m1", Gender::Male), voice("ru_f1", Gender::Female)};
        };
        // Notes the name and picks nothing, so a stored voice changes in these tests through the
        // panel's own setVoice and randomVoice.
        parts.assignVoices = [this](const GameCharacter& c) { m_assigned << c.name; };
        parts.speakTest = [this](const GameCharacter& c) { m_spoken << c.name; };
        // Writes name and language code, for example "Борис/uk", which sets these entries apart
        // from the bare names that speakTest adds to the same list.
        parts.speakTestIn = [this](const GameCharacter& c, DubLanguage l) { m_spoken << c.name + u'/' + languageCode(l); };
        // Replaces chance with the last candidate: a bound of 2 gives index 1. The recorded bound
        // shows how many voices were in the draw.
        parts.random = [this](int bound) {
            m_bounds << bound;
            return bound - 1;
        };
        m_panel = std::make_unique<CharactersPanelModel>(std::move(parts));
    }
    // Reads the cards afresh at each call, so a result taken before a change does not follow it.
    // An index past the end gives an empty map instead of a crash.
    QVariantMap card(int index) const { return m_panel->cards().value(index).toMap(); }
    QString id(int index) const { return card(index).value(u"id"_s).toString(); }
    // Looks in the library rather than at the card, so a test sees what was written and not how it
    // is displayed. The name must belong to a registered character.
    GameCharacter stored(const QString& name) const { return *m_library->character(name); }
    QStringList menuIDs(const QVariantMap& menu) const
    {
        QStringList out;
        for (const QVariant& item : menu.value(u"items"_s).toList()) out << item.toMap().value(u"id"_s).toString();
        return out;
    }
    // Reads what has reached the disk, bypassing the settings object. A file that cannot be opened
    // gives an empty object, so the comparison fails instead of crashing.
    QJsonObject defaultsFile() const
    {
        QFile file(m_voice.dir.filePath(u"defaults.json"_s));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }

    QTemporaryDir m_dir;
    TemporaryVoiceSettings m_voice;
    FakeClock m_clock;
    // Members are destroyed in reverse order: the panel goes before the library it points to, and
    // the library before the defaults, the clock and the folder it was given.
    std::unique_ptr<CharacterLibrary> m_library;
    std::unique_ptr<CharactersPanelModel> m_panel;
    QList<DubLanguage> m_listed;
    QStringList m_assigned, m_spoken;
    QList<int> m_bounds;
};

TEST_F(CharactersPanelModelTest, CardsFollowTheLibraryNewestFirstAndAnEmptyGameCountsZero)
{
    EXPECT_EQ(m_panel->countText(), u"0"_s);
    EXPECT_TRUE(m_panel->cards().isEmpty());
    QSignalSpy changed(m_panel.get(), &CharactersPanelModel::cardsChanged);
    m_library->registerSpeaker(u"Борис"_s, Gender::Male);
    m_library->registerSpeaker(u"Зоя"_s, Gender::Unknown);
    m_library->registerSpeaker(u"Борис"_s, Gender::Male);  // speaks again: keeps its place
    // One signal for each registration, the repeated one included, since it changes the line
    // count. More signals than that are accepted.
    EXPECT_GE(changed.count(), 3);
    EXPECT_EQ(m_panel->countText(), u"2"_s);
    EXPECT_EQ(card(0).value(u"name"_s), u"Зоя"_s);
    EXPECT_EQ(card(1).value(u"name"_s), u"Борис"_s);
    // Зоя was registered once, and each registration counts as one spoken line.
    EXPECT_EQ(card(0).value(u"subtitle"_s), u"пол не ясен · 1 реплик"_s);
    EXPECT_TRUE(card(0).value(u"amber"_s).toBool());
    EXPECT_EQ(card(0).value(u"gender"_s), u"unknown"_s);
}

TEST_F(CharactersPanelModelTest, TheGenderChipsConfirmOrClearAndAGenderChangePicksVoicesAgainWhileShown)
{
    m_library->registerSpeaker(u"Зоя"_s, Gender::Unknown);
    m_panel->setShown(true);
    // The first choice is made while the cards are shown, so it must both store the gender and ask
    // for new voices.
    m_panel->setGender(id(0), u"female"_s);
    EXPECT_EQ(stored(u"Зоя"_s).confirmedGender, Gender::Female);
    EXPECT_EQ(card(0).value(u"subtitle"_s), u"закреплён · 1 реплик"_s);
    EXPECT_FALSE(card(0).value(u"amber"_s).toBool());
    EXPECT_EQ(m_assigned, QStringList{u"Зоя"_s});
    // "unknown" removes the confirmation instead of storing an unknown gender. That is a change
    // too, so voices are picked a second time.
    m_panel->setGender(id(0), u"unknown"_s);
    EXPECT_FALSE(stored(u"Зоя"_s).confirmedGender.has_value());
    EXPECT_EQ(m_assigned.size(), 2);
    // Hidden cards leave the voices to line voicing.
    m_panel->setShown(false);
    m_panel->setGender(id(0), u"male"_s);
    EXPECT_EQ(m_assigned.size(), 2);
}

TEST_F(CharactersPanelModelTest, AVoiceChosenByHandIsPinnedAndTheRandomOneDrawsOnlyFittingVoices)
{
    m_library->registerSpeaker(u"Борис"_s, Gender::Male);
    // Confirming the gender first makes the female voice chosen next a misfit, which the menu
    // below depends on.
    m_panel->setGender(id(0), u"male"_s);
    m_panel->setVoice(id(0), u"local.ru"_s, u"ru_f1"_s);
    GameCharacter boris = stored(u"Борис"_s);
    EXPECT_EQ(boris.voice(u"local.ru"_s), u"ru_f1"_s);
    // A choice by hand writes two things: the voice under its slot, and the slot's name in the
    // pinned list.
    EXPECT_EQ(boris.pinnedVoices, QStringList{u"local.ru"_s});
    // The Russian row's menu keeps the hand-picked female voice last, marked.
    const QVariantList rows = card(0).value(u"rows"_s).toList();
    ASSERT_EQ(rows.size(), 2);
    const QVariantMap ruMenu = rows.at(0).toMap().value(u"menu"_s).toMap();
    // The three male voices keep the order of the settings. ru_f1 does not fit but is the current
    // choice, so it is appended rather than dropped.
    EXPECT_EQ(menuIDs(ruMenu), (QStringList{u"ru_m1"_s, u"ru_m2"_s, u"custom_me"_s, u"ru_f1"_s}));
    EXPECT_EQ(ruMenu.value(u"label"_s), u"RU_F1"_s);
    // The sign is added to the menu item alone; the closed menu's label above stays plain "RU_F1".
    EXPECT_EQ(ruMenu.value(u"items"_s).toList().last().toMap().value(u"title"_s), u"RU_F1 ♀"_s);

    // Two male voices fit, the own one never: the last of them is drawn here.
    m_panel->randomVoice(id(0), u"local.ru"_s, u"russian"_s);
    // ru_m1 and ru_m2 are the candidates, so the bound is 2, the callback answers 1 and ru_m2 is
    // stored.
    EXPECT_EQ(m_bounds, QList<int>{2});
    EXPECT_EQ(stored(u"Борис"_s).voice(u"local.ru"_s), u"ru_m2"_s);
    // Only the current voice and an own one left: nothing changes.
    m_voice.settings.setVoices({voice("ru_m2", Gender::Male), voice("custom_me", Gender::Male)});
    m_panel->randomVoice(id(0), u"local.ru"_s, u"russian"_s);
    // With no candidate left the random source is not even asked, so the count of draws stays at
    // one.
    EXPECT_EQ(m_bounds.size(), 1);
    EXPECT_EQ(stored(u"Борис"_s).voice(u"local.ru"_s), u"ru_m2"_s);
}

TEST_F(CharactersPanelModelTest, UkrainianDubbingShowsTheUkrainianRowAndTheRussianOneFromTheEngine)
{
    m_voice.settings.setDubLanguage(DubLanguage::Ukrainian);
    m_voice.settings.setVoices({voice("uk_m1", Gender::Male), voice("uk_f1", Gender::Female)});
    m_library->registerSpeaker(u"Борис"_s, Gender::Male);
    // Registering may already have caused voice lists to be read. Clearing here leaves just the
    // requests made by the card read below.
    m_listed.clear();
    // Kept in a variable so that everything below, including the engine request count, refers to a
    // single read.
    const QVariantMap c = card(0);
    EXPECT_EQ(c.value(u"otherCode"_s), u"RU"_s);
    // The shared voice menu and the rows exclude each other: this one is null here, and the rows
    // are empty when voices per character are off.
    EXPECT_TRUE(c.value(u"bottom"_s).isNull());
    const QVariantList rows = c.value(u"rows"_s).toList();
    ASSERT_EQ(rows.size(), 2);
    // The Russian row stays first even when Ukrainian is dubbed; the "current" flag tells which
    // language is in use, not the position.
    const QVariantMap ru = rows.at(0).toMap(), uk = rows.at(1).toMap();
    EXPECT_EQ(ru.value(u"code"_s), u"RU"_s);
    EXPECT_FALSE(ru.value(u"current"_s).toBool());
    EXPECT_EQ(ru.value(u"menu"_s).toMap().value(u"slot"_s), u"local.ru"_s);
    EXPECT_EQ(uk.value(u"code"_s), u"UA"_s);
    EXPECT_TRUE(uk.value(u"current"_s).toBool());
    EXPECT_EQ(uk.value(u"menu"_s).toMap().value(u"slot"_s), u"local.uk"_s);
    // The Russian voices come from the engine, the Ukrainian ones from the settings.
    EXPECT_EQ(m_listed, QList<DubLanguage>{DubLanguage::Russian});
    // The panel takes the language by its name, "ukrainian", and hands it to the callback as a
    // DubLanguage, which the recorder turns into "uk".
    m_panel->listenIn(c.value(u"id"_s).toString(), u"ukrainian"_s);
    EXPECT_EQ(m_spoken, QStringList{u"Борис/uk"_s});
}

TEST_F(CharactersPanelModelTest, WithoutVoicesPerCharacterTheSharedVoiceMenuIsDisabledButTheSamplePlays)
{
    m_voice.settings.setUniqueVoices(false);
    m_library->registerSpeaker(u"Борис"_s, Gender::Male);
    const QVariantMap c = card(0);
    EXPECT_TRUE(c.value(u"rows"_s).toList().isEmpty());
    const QVariantMap bottom = c.value(u"bottom"_s).toMap();
    EXPECT_EQ(bottom.value(u"label"_s), u"общий голос"_s);
    EXPECT_FALSE(bottom.value(u"enabled"_s).toBool());
    EXPECT_EQ(c.value(u"bottomTooltip"_s), u"Включи «Свой голос у каждого персонажа» во вкладке «Голоса»"_s);
    m_panel->listen(c.value(u"id"_s).toString());
    // The entry has no language suffix, so the plain sample was played and not the one for a given
    // language.
    EXPECT_EQ(m_spoken, QStringList{u"Борис"_s});
}

TEST_F(CharactersPanelModelTest, TheAutoDesignSwitchesStoreTheirSettingsAndTheExplanationFollows)
{
    // The values on a fresh defaults file: automatic design is off, creating voices for heroes is
    // on.
    EXPECT_FALSE(m_panel->autoDesignVoices());
    EXPECT_TRUE(m_panel->heroVoiceCreate());
    EXPECT_TRUE(m_panel->sourceExplanation().startsWith(u"Русский: новый голос"_s));
    QSignalSpy changed(m_panel.get(), &CharactersPanelModel::settingsChanged);
    m_panel->setAutoDesignVoices(true);
    m_panel->setHeroVoiceCreate(false);
    EXPECT_EQ(changed.count(), 2);
    // Read straight after the setters, so both must have written the file without waiting for a
    // later save.
    EXPECT_EQ(defaultsFile().value(u"autoDesignVoices"_s), true);
    EXPECT_EQ(defaultsFile().value(u"heroVoiceCreate"_s), false);
    // With hero voices switched off, the separate sentence about a new Russian voice disappears
    // and both languages share one text.
    EXPECT_EQ(m_panel->sourceExplanation(), u"Русский и UA: ближайший по высоте голос из библиотеки — сразу, без паузы."_s);
}

TEST_F(CharactersPanelModelTest, TheTuningWritesTheNormalFormAndPicksVoicesAgainByName)
{
    m_library->registerSpeaker(u"Джейсон"_s, Gender::Male);
    // The id is kept because the tuning calls address the character by it, with the name as a
    // second key for records that are gone.
    const QString jason = id(0);
    QVariantMap t = m_panel->tuning(jason);
    // "auto" and "neutral" are display values for fields that hold nothing, as the reads after the
    // second pair of setters show.
    EXPECT_EQ(t.value(u"age"_s), u"auto"_s);
    EXPECT_EQ(t.value(u"temperament"_s), u"neutral"_s);
    EXPECT_EQ(t.value(u"volume"_s).toDouble(), 1.0);
    EXPECT_FALSE(t.value(u"preset"_s).toString().isEmpty());  // a preset hero has a ready description
    EXPECT_TRUE(t.value(u"merge"_s).toList().isEmpty());

    m_panel->setAge(jason, u"Джейсон"_s, u"old"_s);
    m_panel->setTemperament(jason, u"Джейсон"_s, u"rough"_s);
    // Age and temperament each ask for new voices, although this test does not call setShown.
    EXPECT_EQ(m_assigned, (QStringList{u"Джейсон"_s, u"Джейсон"_s}));
    EXPECT_EQ(card(0).value(u"summary"_s), u"Пожилой · грубый"_s);
    m_panel->setAge(jason, u"Джейсон"_s, u"auto"_s);
    m_panel->setTemperament(jason, u"Джейсон"_s, u"neutral"_s);
    EXPECT_FALSE(stored(u"Джейсон"_s).age.has_value());
    EXPECT_FALSE(stored(u"Джейсон"_s).temperament.has_value());
    EXPECT_EQ(m_panel->tuning(jason).value(u"temperament"_s), u"neutral"_s);

    m_panel->setVolume(jason, 1.0);  // within 0.01 of 1: none
    EXPECT_FALSE(stored(u"Джейсон"_s).volume.has_value());
    m_panel->setVolume(jason, 0.85);
    m_panel->setSpeed(jason, 1.2);
    // A manner made of spaces alone counts as no manner.
    m_panel->setManner(jason, u"   "_s);
    EXPECT_FALSE(stored(u"Джейсон"_s).manner.has_value());
    // One character over the limit: 301 go in and 300 are stored.
    m_panel->setManner(jason, QString(301, u'а'));
    EXPECT_EQ(stored(u"Джейсон"_s).manner->size(), 300);
    EXPECT_TRUE(card(0).value(u"tuned"_s).toBool());
    // The text describes age and temperament, both cleared by now, so it is empty. hasSummary is
    // still true because volume, speed and manner are set.
    EXPECT_EQ(card(0).value(u"summary"_s), QString());
    EXPECT_TRUE(card(0).value(u"hasSummary"_s).toBool());

    m_panel->reset(jason, u"Джейсон"_s);
    const GameCharacter after = stored(u"Джейсон"_s);
    EXPECT_FALSE(after.volume || after.speed || after.manner || after.age || after.temperament);
    EXPECT_FALSE(card(0).value(u"hasSummary"_s).toBool());
    // Two changes, two returns to the default and one reset make five. Volume, speed and manner
    // asked for no voices.
    EXPECT_EQ(m_assigned.size(), 5);
}

TEST_F(CharactersPanelModelTest, AMergedSpellingListensAsTheCharacterItWasFoldedInto)
{
    m_library->registerSpeaker(u"Мария"_s, Gender::Female);
    m_library->registerSpeaker(u"Мариа"_s, Gender::Female);
    // Newest comes first, so the spelling registered second is at index 0.
    const QString misread = id(0), maria = id(1);
    const QVariantList candidates = m_panel->tuning(misread).value(u"merge"_s).toList();
    ASSERT_EQ(candidates.size(), 1);
    EXPECT_EQ(candidates.at(0).toMap().value(u"name"_s), u"Мария"_s);
    // The first id is folded into the second: the first record disappears and its name becomes an
    // alias of the other.
    m_panel->merge(misread, maria);
    EXPECT_EQ(m_panel->cards().size(), 1);
    EXPECT_TRUE(m_panel->tuning(misread).isEmpty());
    EXPECT_EQ(m_panel->tuning(maria).value(u"aliases"_s), u"Также пишется: Мариа"_s);
    // The popover of the gone record finds the character by its old name.
    m_panel->setAge(misread, u"Мариа"_s, u"young"_s);
    // The age setter does not pass through the alias: Мария stays without an age, while listening
    // by the same old name does reach her.
    EXPECT_FALSE(stored(u"Мария"_s).age.has_value());
    m_panel->listenTuned(misread, u"Мариа"_s);
    EXPECT_EQ(m_spoken, QStringList{u"Мария"_s});
    m_panel->remove(maria);
    EXPECT_TRUE(m_panel->cards().isEmpty());
}

}  // namespace
}  // namespace tolveramin
