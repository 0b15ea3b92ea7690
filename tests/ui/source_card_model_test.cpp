/*
 * Checks the rules that decide what a source list offers and how a streaming client's tile looks.
 * Hand-built maps stand in for the source list, and most rules are static functions called
 * straight on them, so they need neither a window nor a model object. The last test alone builds a
 * model, because whether a client is installed has to be asked of a launcher. The sources are
 * shared constants which no test changes, so the order of the tests does not matter.
 */
#include "ui/main/source_card_model.h"
#include "ui/main/streaming_clients_model.h"

#include "fakes/fake_app_launcher.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

// Builds a source with the keys the model looks up. The window and the bundle are QVariant so that
// a source without one can carry a null value rather than 0 or an empty text.
QVariantMap source(const QString& id, const QVariant& window, const QString& app, const QString& title,
                   const QVariant& bundle, const QString& label)
{
    return {{u"id"_s, id},         {u"windowID"_s, window},  {u"appName"_s, app},
            {u"title"_s, title},   {u"bundleID"_s, bundle},  {u"label"_s, label}};
}

const QVariantMap kScreen = source(u"screen"_s, QVariant(), u"Весь экран"_s, {}, QVariant(), u"Весь экран"_s);
const QVariantMap kSteamLink = source(u"app:steamLink"_s, 71u, u"Steam Link"_s, {},
                                      u"com.valvesoftware.SteamLink"_s, u"Steam Link"_s);
// The plain window: its id is the bare window number as text, where the Steam Link source has the
// "app:" prefix.
const QVariantMap kEmulator = source(u"4242"_s, 4242u, u"RetroArch"_s, u"Final Fantasy VII"_s, u"retroarch"_s,
                                     u"RetroArch — Final Fantasy VII"_s);
// A client recognised by its name only.
const QVariantMap kChiaki = source(u"99"_s, 99u, u"PS Remote Play"_s, u"Stream"_s, QVariant(),
                                   u"PS Remote Play — Stream"_s);

TEST(SourceCardModel, TheAnyWindowMenuListsOnlyPlainWindows)
{
    const QVariantList all{kScreen, kSteamLink, kChiaki, kEmulator};
    // The filter drops the screen, which has no window, and both clients. The PS Remote Play
    // source has a numeric id just like the emulator's, so the id alone cannot tell a client from
    // a plain window.
    const QVariantList windows = SourceCardModel::otherWindows(all);
    // ASSERT, because first() on an empty list below would be undefined.
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows.first().toMap().value(u"id"_s), u"4242"_s);
    EXPECT_EQ(windows.first().toMap().value(u"label"_s), u"RetroArch — Final Fantasy VII"_s);
    EXPECT_TRUE(SourceCardModel::otherWindows({kScreen, kSteamLink}).isEmpty());

    struct Case {
        QVariantMap selected;
        bool plain, wholeScreen;
        QString line;
    };
    const Case cases[] = {
        {kEmulator, true, false, u"RetroArch"_s},
        {kSteamLink, false, false, u"выбрать самому"_s},  // a client's window is not "another window"
        {kScreen, false, true, u"выбрать самому"_s},
    };
    for (const Case& c : cases) {
        // The first two answers are not opposites: for the Steam Link window both are false.
        EXPECT_EQ(SourceCardModel::plainWindowChosen(c.selected), c.plain);
        EXPECT_EQ(SourceCardModel::wholeScreenChosen(c.selected), c.wholeScreen);
        // The line names the program only for a plain window; the other two sources get the same
        // invitation to choose.
        EXPECT_EQ(SourceCardModel::anyWindowLine(c.selected), c.line);
    }
    // "steamLink" and "remotePlay" both find a window although the second source carries no bundle
    // ID. No source in the list belongs to "pxPlay".
    EXPECT_TRUE(SourceCardModel::clientHasWindow(all, u"steamLink"_s));
    EXPECT_TRUE(SourceCardModel::clientHasWindow(all, u"remotePlay"_s));
    EXPECT_FALSE(SourceCardModel::clientHasWindow(all, u"pxPlay"_s));
}

// «Начать» on the default source, the whole screen, sent the window into the mini view at once
// without a word: the start is asked first, and only then.
TEST(SourceCardModel, OnlyAStartOnTheWholeScreenWithTheWindowShownIsAskedFirst)
{
    struct Case {
        bool running, shown;
        QVariantMap selected;
        bool asks;
    };
    // The first row is the one that asks. Each later row differs from it in a single input, so
    // each shows that this input alone is enough to skip the question.
    const Case cases[] = {
        {false, true, kScreen, true},
        {true, true, kScreen, false},      // a stop is never asked
        {false, false, kScreen, false},    // the window is already aside (the mini view, the hot key)
        {false, true, kEmulator, false},   // a window is read, the program stays in view
        {false, true, kSteamLink, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SourceCardModel::asksBeforeStart(c.running, c.shown, c.selected), c.asks)
            << c.running << c.shown << c.selected.value(u"label"_s).toString().toStdString();
}

TEST(SourceCardModel, SliderReadOutsCutTowardZero)
{
    struct Case {
        double value;
        const char* shown;
    };
    // 0.29 is the telling row: 0.29 × 100 is 28.999999999999996 in a double, so the cut gives 28
    // and not 29. 0.287 gives 28 where rounding would give 29.
    const Case cases[] = {{0.7, "70%"}, {0.96, "96%"}, {0.287, "28%"}, {0.29, "28%"}, {0, "0%"}, {1, "100%"},
                          {1.2, "120%"}};  // a value set elsewhere is shown as it is
    for (const Case& c : cases) EXPECT_EQ(SourceCardModel::percent(c.value), QString::fromUtf8(c.shown)) << c.value;
}

TEST(StreamingClientsModel, TileStatesFirstMatchingRowWins)
{
    using T = StreamingClientsModel::Tile;
    struct Case {
        bool installed, store, running, window, launching;
        T tile;
    };
    const QString n = u"PXPlay"_s;
    // Several flags can be true at once, so the order decides: launching, then a found window,
    // then running, then installed, then the store. The first row has a window too, yet still says
    // it is opening. Enabled and dimmed are separate: a launching client cannot be clicked but is
    // not dimmed, while one offered on Flathub is dimmed and can be clicked.
    const Case cases[] = {
        {true, false, true, true, true, {n, u"открываю…"_s, u"Открыть PXPlay и выбрать его окно"_s, false, false, u"spinner"_s}},
        {true, false, true, true, false, {n, u"окно найдено"_s, u"Открыть PXPlay и выбрать его окно"_s, true, false, u"check"_s}},
        {true, false, true, false, false, {n, u"показать окно"_s, u"Открыть PXPlay и выбрать его окно"_s, true, false, {}}},
        {true, false, false, false, false, {n, u"открыть"_s, u"Открыть PXPlay и выбрать его окно"_s, true, false, {}}},
        {false, true, false, false, false,
         {n, u"есть на Flathub"_s, u"PXPlay не установлен — открыть страницу на Flathub"_s, true, true, {}}},
        {false, false, false, false, false, {n, u"не установлен"_s, u"PXPlay не установлен"_s, false, true, {}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StreamingClientsModel::tileFor(n, c.installed, c.store, c.running, c.window, c.launching), c.tile)
            << c.installed << c.store << c.running << c.window << c.launching;
}

TEST(StreamingClientsModel, InstalledIsAskedOfTheLauncherByDesktopEntry)
{
    // Declared before the model, which is given its address, so the launcher is destroyed after
    // it.
    FakeAppLauncher launcher;
    StreamingClientsModel model(&launcher);
    // QStringList compares in order, so this fixes the order of the clients as well as their
    // names.
    EXPECT_EQ(model.clients(), (QStringList{u"remotePlay"_s, u"pxPlay"_s, u"steamLink"_s}));
    EXPECT_EQ(model.tile(u"steamLink"_s, false, false).value(u"status"_s), u"есть на Flathub"_s);
    // Unlike Steam Link above, Remote Play has no store page to open here, so its tile is disabled
    // until an entry is found.
    EXPECT_FALSE(model.tile(u"remotePlay"_s, false, false).value(u"enabled"_s).toBool());
    // Chiaki's Flatpak speaks Remote Play.
    launcher.installed.insert(u"re.chiaki.Chiaki"_s, u"/usr/share/applications/re.chiaki.Chiaki.desktop"_s);
    // The same model answers differently once the entry is there: the launcher is asked again, not
    // only at construction.
    const QVariantMap tile = model.tile(u"remotePlay"_s, false, false);
    EXPECT_EQ(tile.value(u"status"_s), u"открыть"_s);
    EXPECT_TRUE(tile.value(u"enabled"_s).toBool());
    EXPECT_FALSE(tile.value(u"dimmed"_s).toBool());
}

}  // namespace
}  // namespace tolveramin
