// The voices panel's rules as tables: the service tiles and their toggle, the order and marks
// of the voice pickers, the listing of the passers-by.
#include "ui/voices/voices_panel_rules.h"

#include "core/clock.h"
#include "features/ui_locale.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;
using namespace VoicesPanelRules;
using P = VoiceProvider;

TEST(VoicesPanelRules, TheGridShowsItsTilesByPartProviderKeysAndToggle)
{
    struct Case {
        Part part;
        P current;
        QSet<P> saved;
        bool all;
        QList<P> tiles;
    };
    const Case cases[] = {
        {Part::All, P::Local, {}, false, {P::Local, P::Gemini}},
        {Part::All, P::Local, {P::Azure}, true, {P::Local, P::ElevenLabs, P::OpenAI, P::Azure, P::Gemini}},
        {Part::All, P::OpenAI, {}, false, {P::Local, P::OpenAI, P::Gemini}},
        // Collapsed, a saved key alone shows no tile in the tab.
        {Part::All, P::Local, {P::MiniMax, P::ElevenLabs}, false, {P::Local, P::Gemini}},
        {Part::All, P::Cartesia, {}, true, {P::Local, P::ElevenLabs, P::OpenAI, P::Gemini, P::Cartesia}},
        {Part::Voices, P::Azure, {}, false, {P::Local, P::Azure, P::Gemini}},
        {Part::Service, P::Gemini, {}, false, {P::ElevenLabs, P::Gemini, P::OpenAI}},
        {Part::Service, P::Gemini, {}, true, {P::ElevenLabs, P::Gemini, P::OpenAI, P::Cartesia, P::MiniMax, P::Azure}},
        {Part::Service, P::Gemini, {P::MiniMax}, false, {P::ElevenLabs, P::Gemini, P::OpenAI, P::MiniMax}},
        // The embedded panel never offers the local engine, even while it is chosen.
        {Part::Service, P::Local, {}, true, {P::ElevenLabs, P::Gemini, P::OpenAI, P::Cartesia, P::MiniMax, P::Azure}},
        {Part::Service, P::Azure, {}, false, {P::ElevenLabs, P::Gemini, P::OpenAI, P::Azure}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shownProviders(c.part, c.current, c.saved, c.all), c.tiles)
            << int(c.part) << " " << rawValue(c.current).toStdString() << " all=" << c.all;

    EXPECT_EQ(moreLabel(Part::All, false), u"Ещё сервисы: ElevenLabs, OpenAI"_s);
    EXPECT_EQ(moreLabel(Part::Service, false), u"Ещё сервисы: Cartesia, MiniMax, Azure"_s);
    EXPECT_EQ(moreLabel(Part::Service, true), u"Меньше сервисов"_s);
    UILocale::shared().setLanguage(UILocale::Ukrainian);
    EXPECT_EQ(moreLabel(Part::All, false), u"Ще сервіси: ElevenLabs, OpenAI"_s);
    UILocale::shared().setLanguage(UILocale::Russian);
}

const RemoteVoice kAnna{u"anna"_s, u"Anna"_s, Gender::Female};
const RemoteVoice kBoris{u"boris"_s, u"Boris"_s, Gender::Male};
const RemoteVoice kVera{u"vera"_s, u"Vera"_s, Gender::Female};
const RemoteVoice kSam{u"sam"_s, u"Sam"_s, Gender::Unknown};

TEST(VoicesPanelRules, ASlotListsItsGenderThenItsChosenVoiceMarkedWithTheOtherSign)
{
    struct Case {
        QList<RemoteVoice> voices;
        Gender gender;
        std::optional<QString> chosen;
        QList<PickerItem> items;
        int selected;
    };
    const Case cases[] = {
        // No voices: only "—"; the slot keeps its id, which shows nowhere.
        {{}, Gender::Male, u"boris"_s, {{QString(), u"—"_s}}, -1},
        // Nothing chosen: "—" first, the matches in the list's order (unknown counts as a match).
        {{kBoris, kAnna, kSam, kVera}, Gender::Female, std::nullopt,
         {{QString(), u"—"_s}, {u"anna"_s, u"Anna"_s}, {u"sam"_s, u"Sam"_s}, {u"vera"_s, u"Vera"_s}}, 0},
        // No voice of the gender and none of unknown: the whole list, the others marked.
        {{kAnna, kVera}, Gender::Male, u"vera"_s, {{u"anna"_s, u"Anna ♀"_s}, {u"vera"_s, u"Vera ♀"_s}}, 1},
        // A chosen voice of the other gender stays, last, with its sign.
        {{kAnna, kBoris, kVera}, Gender::Male, u"anna"_s, {{u"boris"_s, u"Boris"_s}, {u"anna"_s, u"Anna ♀"_s}}, 1},
        // A chosen id that is not in the list: no "—", no selection, the plain matches.
        {{kAnna, kBoris}, Gender::Female, u"gone"_s, {{u"anna"_s, u"Anna"_s}}, -1},
    };
    for (const Case& c : cases) {
        const QList<PickerItem> items = slotItems(c.voices, c.gender, c.chosen, P::OpenAI);
        EXPECT_EQ(items, c.items) << c.voices.size() << " " << c.chosen.value_or(u"-"_s).toStdString();
        EXPECT_EQ(indexOf(items, c.chosen.value_or(QString())), c.selected);
    }
}

TEST(VoicesPanelRules, CloudNamesShowAsWrittenAndLocalTitlesAsTheInterfaceSaysThem)
{
    // A cloud voice whose name happens to be a Russian word of the interface keeps it.
    UILocale::shared().setLanguage(UILocale::Ukrainian);
    const RemoteVoice voice{u"id"_s, u"Локальная"_s, Gender::Male};
    EXPECT_EQ(voiceName(voice, P::ElevenLabs), u"Локальная"_s);
    EXPECT_EQ(voiceName(voice, P::Local), u"Локальна"_s);
    EXPECT_EQ(slotItems({voice}, Gender::Female, std::nullopt, P::OpenAI).value(1).text, u"Локальная ♂"_s);
    UILocale::shared().setLanguage(UILocale::Russian);
}

TEST(VoicesPanelRules, PassersByAreListedMostRecentFirstKeepingTiesAndTheirOwnVoice)
{
    const SteadyTime t0{};
    auto crowd = [&](QString role, int seconds, Gender gender, QString voice, int lines) {
        CrowdVoice v;
        v.id = QUuid::createUuid();
        v.role = std::move(role);
        v.lastUsed = t0 + std::chrono::seconds(seconds);
        v.gender = gender;
        v.voiceID = std::move(voice);
        v.lines = lines;
        return v;
    };
    const QList<CrowdVoice> list{crowd(u"стражник"_s, 5, Gender::Male, u"boris"_s, 3),
                                 crowd(u"торговка"_s, 9, Gender::Female, u"anna"_s, 1),
                                 crowd(u"ёж"_s, 5, Gender::Unknown, u"gone"_s, 2)};
    const QList<CrowdVoice> sorted = crowdByRecent(list);
    ASSERT_EQ(sorted.size(), 3);
    EXPECT_EQ(sorted[0].role, u"торговка"_s);
    EXPECT_EQ(sorted[1].role, u"стражник"_s);  // equal times keep the crowd's order
    EXPECT_EQ(sorted[2].role, u"ёж"_s);
    EXPECT_EQ(crowdTitle(u"стражник Ворот"_s), u"Стражник Ворот"_s);
    EXPECT_EQ(crowdDetail(list[0]), u"♂ · реплик: 3"_s);
    EXPECT_EQ(crowdDetail(list[2]), u"? · реплик: 2"_s);

    const QList<RemoteVoice> voices{kAnna, kBoris, kSam};
    EXPECT_EQ(crowdItems(voices, Gender::Male, u"anna"_s, P::OpenAI),
              (QList<PickerItem>{{u"anna"_s, u"Anna"_s}, {u"boris"_s, u"Boris"_s}, {u"sam"_s, u"Sam"_s}}));
    // A voice that is not in the list: no item for it and no selection.
    const QList<PickerItem> unknown = crowdItems(voices, Gender::Unknown, u"gone"_s, P::OpenAI);
    EXPECT_EQ(unknown, (QList<PickerItem>{{u"sam"_s, u"Sam"_s}}));
    EXPECT_EQ(indexOf(unknown, u"gone"_s), -1);
}

}  // namespace
}  // namespace tolveramin
