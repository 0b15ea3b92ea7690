/*
 * Checks how a list of windows becomes the list of capture sources and which of them is then
 * selected. CaptureSources::build() filters the windows, folds those of one streaming client into
 * a single entry and sorts the result; choose() picks from such a list, given the current choice
 * and the remembered one. The label and client matching rules are tested by themselves. All input
 * is made in memory, so no display is needed.
 */
#include "reader/capture_sources.h"

#include "reader/streaming_app.h"

#include <QLocale>

#include "support/qt_print.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

// The flags onScreen, normal and own keep their defaults, under which a window is listed; a test
// that needs another value sets it afterwards by index.
CaptureWindow window(quint32 id, QString app, QString title, std::optional<QString> bundle = std::nullopt,
                     QSize size = QSize(1280, 720))
{
    CaptureWindow w;
    w.windowID = id;
    w.appName = std::move(app);
    w.title = std::move(title);
    w.bundleID = std::move(bundle);
    w.frame = QRect(QPoint(0, 0), size);
    return w;
}

// Keeps the order of the sources, so comparing ids checks the sorting as well as the selection.
QStringList ids(const QList<CaptureSource>& sources)
{
    QStringList out;
    for (const CaptureSource& s : sources) out << s.id;
    return out;
}

TEST(CaptureSource, LabelNamesTheApplicationAndAtMost32CharactersOfTheTitle)
{
    const QString long40 = QStringLiteral("Ведьмак 3: Дикая Охота — Кровь и вино!!!");  // 40 characters
    // Each of these characters is one UTF-16 unit, so left(32) below cuts where a count of visible
    // characters does.
    ASSERT_EQ(long40.size(), 40);
    struct Case {
        CaptureSource source;
        QString label;
    } cases[] = {
        {CaptureSource::wholeScreen(), QStringLiteral("Весь экран")},
        {{QStringLiteral("7"), 7, QStringLiteral("Witcher3"), long40, std::nullopt},
         QStringLiteral("Witcher3 — ") + long40.left(32)},
        {{QStringLiteral("8"), 8, QStringLiteral("Game"), QString(), std::nullopt}, QStringLiteral("Game")},
        // A client's label is its title, whatever its window says.
        {{QStringLiteral("app:steamLink"), 9, QStringLiteral("Steam Link"), QStringLiteral("x"), std::nullopt},
         QStringLiteral("Steam Link")},
        // Characters are what the user sees: a flag is one of them, not four code units.
        {{QStringLiteral("10"), 10, QStringLiteral("A"), QString(31, u'x') + QStringLiteral("🇺🇦tail"), std::nullopt},
         QStringLiteral("A — ") + QString(31, u'x') + QStringLiteral("🇺🇦")},
    };
    // In the flag case 31 x's and the flag make 32 characters but 35 UTF-16 units. A cut at 32
    // units would split the flag; the right cut keeps it whole and drops only "tail".
    for (const Case& c : cases) EXPECT_EQ(c.source.label(), c.label) << c.source.id.toStdString();
}

TEST(StreamingApp, MatchesByIdIgnoringCaseThenByWordsOfTheName)
{
    using S = StreamingApp;
    // Where the id is to decide, the name is empty or says nothing, except for chiaki, which
    // shares the Remote Play entry. A name matches when the phrase is just a part of it, as in
    // "RemotePlayer" or "PXPlay beta".
    struct Case {
        std::optional<QString> bundle;
        QString name;
        std::optional<S> app;
    } cases[] = {
        {QStringLiteral("COM.VALVESOFTWARE.STEAMLINK"), QStringLiteral("whatever"), S::SteamLink},
        {QStringLiteral("com.playstation.RemotePlay"), QString(), S::RemotePlay},
        {QStringLiteral("com.grill.psplay.PXPlay"), QString(), S::PxPlay},
        {QStringLiteral("re.chiaki.Chiaki"), QStringLiteral("chiaki"), S::RemotePlay},
        {std::nullopt, QStringLiteral("My STEAM Link"), S::SteamLink},
        {std::nullopt, QStringLiteral("steamlink"), S::SteamLink},
        {std::nullopt, QStringLiteral("Steam  Link"), std::nullopt},  // two blanks are no match
        {std::nullopt, QStringLiteral("PS Remote Play"), S::RemotePlay},
        {std::nullopt, QStringLiteral("RemotePlayer"), S::RemotePlay},
        {std::nullopt, QStringLiteral("PXPlay beta"), S::PxPlay},
        // An id of another application does not stop the name from matching.
        {QStringLiteral("org.example.Wrapper"), QStringLiteral("steam link launcher"), S::SteamLink},
        {QStringLiteral("Witcher3"), QStringLiteral("Witcher3"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchStreamingApp(c.bundle, c.name), c.app) << c.name.toStdString();
    // Raw values are case-sensitive, unlike bundle ids. The same spelling follows "app:" in the
    // ids of client sources.
    EXPECT_EQ(streamingAppFromRawValue(QStringLiteral("steamLink")), S::SteamLink);
    EXPECT_EQ(streamingAppFromRawValue(QStringLiteral("SteamLink")), std::nullopt);
    EXPECT_EQ(streamingAppInfo(S::PxPlay).title, QStringLiteral("PXPlay"));
}

TEST(CaptureSources, LeavesOutSmallOddAndOwnWindowsAndKeepsOneEntryPerClient)
{
    // Windows 1 and 2 each miss one limit by a single pixel, 319 of 320 wide and 199 of 200 high,
    // while window 3 meets both exactly and stays: the limits are inclusive and both must hold.
    CaptureContent content;
    content.windows = {
        window(1, QStringLiteral("Tiny"), QStringLiteral("narrow"), std::nullopt, QSize(319, 720)),
        window(2, QStringLiteral("Tiny"), QStringLiteral("low"), std::nullopt, QSize(1280, 199)),
        window(3, QStringLiteral("Edge"), QStringLiteral("just big enough"), std::nullopt, QSize(320, 200)),
        window(4, QStringLiteral("PS Remote Play"), QStringLiteral("first"), QStringLiteral("com.playstation.remoteplay")),
        window(5, QStringLiteral("PS Remote Play"), QStringLiteral("second"), QStringLiteral("com.playstation.RemotePlay")),
        window(6, QString(), QStringLiteral("no application")),
        window(7, QStringLiteral("Dock"), QStringLiteral("panel")),
        window(8, QStringLiteral("tolveramin"), QStringLiteral("TOLVERAMIN")),
    };
    // Indexes are one less than the window ids: these are window 7, the panel, and window 8, the
    // program's own.
    content.windows[6].normal = false;
    content.windows[7].own = true;
    const QList<CaptureSource> sources = CaptureSources::build(content);
    EXPECT_EQ(ids(sources), (QStringList{QStringLiteral("screen"), QStringLiteral("app:remotePlay"),
                                          QStringLiteral("3"), QStringLiteral("6")}));
    const CaptureSource& client = sources.at(1);
    // Windows 4 and 5 are alike in size and both on screen, so the first listed stands for the
    // client.
    EXPECT_EQ(client.windowID, 4u);
    EXPECT_EQ(client.appName, QStringLiteral("PS Remote Play"));
    EXPECT_EQ(client.title, QString());
    // The id has the client's known spelling, not the lower-case "remoteplay" that window 4
    // reports.
    EXPECT_EQ(client.bundleID, QStringLiteral("com.playstation.RemotePlay"));
    EXPECT_EQ(sources.at(3).appName, QStringLiteral("Окно"));
    EXPECT_EQ(sources.at(3).label(), QStringLiteral("Окно — no application"));
}

TEST(CaptureSources, AMinimisedGameWindowIsNoSourceButAMinimisedClientStaysOne)
{
    // Window 2 is listed before window 3, so choosing 3 shows that being on screen outweighs the
    // order.
    CaptureContent content;
    content.windows = {
        window(1, QStringLiteral("Witcher3"), QStringLiteral("The Witcher 3")),
        window(2, QStringLiteral("Steam Link"), QStringLiteral("Steam Link"), QStringLiteral("com.valvesoftware.SteamLink")),
        window(3, QStringLiteral("Steam Link"), QStringLiteral("Steam Link"), QStringLiteral("com.valvesoftware.SteamLink")),
    };
    content.windows[0].onScreen = false;
    content.windows[1].onScreen = false;
    QList<CaptureSource> sources = CaptureSources::build(content);
    EXPECT_EQ(ids(sources), (QStringList{QStringLiteral("screen"), QStringLiteral("app:steamLink")}));
    EXPECT_EQ(sources.at(1).windowID, 3u) << "the client's window on screen comes first";
    // With neither client window on screen the entry remains and falls back to the first listed,
    // window 2.
    content.windows[2].onScreen = false;
    sources = CaptureSources::build(content);
    ASSERT_EQ(ids(sources), (QStringList{QStringLiteral("screen"), QStringLiteral("app:steamLink")}));
    EXPECT_EQ(sources.at(1).windowID, 2u);
}

TEST(CaptureSources, SortsScreenThenClientsThenWindowsByLabelIgnoringCase)
{
    CaptureContent content;
    content.windows = {
        window(1, QStringLiteral("Zelda"), QString()),
        window(2, QStringLiteral("Steam Link"), QString(), QStringLiteral("com.valvesoftware.SteamLink")),
        window(3, QStringLiteral("another"), QString()),
        window(4, QStringLiteral("PS Remote Play"), QString()),
        window(5, QStringLiteral("Ägypten"), QString()),
        window(6, QStringLiteral("Beta"), QString()),
    };
    // A default-constructed QLocale is a copy of the current default, kept here to be put back.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const QStringList sorted = ids(CaptureSources::build(content));
    // The default locale belongs to the whole process, so it is restored before anything is
    // checked and later tests do not inherit it.
    QLocale::setDefault(before);
    // Plain code point order would give Beta, Zelda, another, Ägypten; the expected order is
    // Ägypten, another, Beta, Zelda, after the two clients.
    EXPECT_EQ(sorted,
              (QStringList{QStringLiteral("screen"), QStringLiteral("app:remotePlay"), QStringLiteral("app:steamLink"),
                           QStringLiteral("5"), QStringLiteral("3"), QStringLiteral("6"), QStringLiteral("1")}))
        << "the user's locale orders Ä with A; case does not matter";
}

TEST(CaptureSources, ChoiceKeepsTheUsersPickThenTheRememberedWindowThenAClientThenTheScreen)
{
    CaptureContent content;
    content.windows = {window(11, QStringLiteral("Game"), QStringLiteral("g"), QStringLiteral("org.example.Game")),
                       window(12, QStringLiteral("Steam Link"), QString())};
    const QList<CaptureSource> withClient = CaptureSources::build(content);
    // Takes off Steam Link, the last window, so the second list holds just the screen and the
    // game.
    content.windows.removeLast();
    const QList<CaptureSource> withoutClient = CaptureSources::build(content);
    content.windows.clear();
    const QList<CaptureSource> empty = CaptureSources::build(content);
    const auto game = QStringLiteral("org.example.Game");
    const auto none = std::optional<QString>();
    struct Case {
        const char* what;
        // A reference, so the lists above must outlive the cases.
        const QList<CaptureSource>& sources;
        // While this is false, the current choice carries no weight: in the last case the
        // remembered game wins although the client is current and listed.
        bool didAutoSelect;
        QString current;
        std::optional<QString> saved;
        // No value means that the current choice stays. When a pick is gone and nothing is
        // remembered, the answer is the screen, not the game window that happens to be open.
        std::optional<QString> chosen;
    } cases[] = {
        {"remembered game", withClient, false, QStringLiteral("screen"), game, QStringLiteral("11")},
        {"remembered, not open: the client", withClient, false, QStringLiteral("screen"),
         QStringLiteral("org.other"), QStringLiteral("app:steamLink")},
        {"neither", withoutClient, false, QStringLiteral("screen"), QStringLiteral("org.other"), QStringLiteral("screen")},
        {"the screen is no window to remember", empty, false, QStringLiteral("11"), QStringLiteral("Весь экран"),
         QStringLiteral("screen")},
        {"user's pick still listed", withClient, true, QStringLiteral("app:steamLink"), game, std::nullopt},
        {"user's pick gone", withoutClient, true, QStringLiteral("app:steamLink"), none, QStringLiteral("screen")},
        {"first run keeps nothing", withClient, false, QStringLiteral("app:steamLink"), game, QStringLiteral("11")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CaptureSources::choose(c.sources, c.didAutoSelect, c.current, c.saved), c.chosen) << c.what;
}

}  // namespace
}  // namespace tolveramin
