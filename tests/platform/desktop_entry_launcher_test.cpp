/*
 * Follows a desktop entry from its id to a running program: findApplication turns a list of ids
 * into the path of an entry file, and launch reads that file, splits its Exec line into words and
 * starts the program. The outcome of launch arrives through a callback on the event loop, so the
 * tests wait for it, while openUrl answers at once. Entries are written to temporary folders, and
 * a marker file proves that the program ran.
 */
#include "platform/linux/desktop_entry_launcher.h"

#include "support/qt_print.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

TEST(DesktopEntryLauncher, SplitsExecByTheEntryQuotingAndDropsFieldCodes)
{
    struct Case {
        QString exec;
        // Field codes such as %U vanish and %% becomes a single %, while @@u and @@ are not field
        // codes and stay. Only double quotes group words, so 'rm keeps its single quote and ends
        // at the space. An unclosed quote gives nullopt, and so does a line of field codes alone,
        // which leaves no program to start.
        std::optional<QStringList> words;
    } cases[] = {
        {QStringLiteral("steamlink %U"), QStringList{QStringLiteral("steamlink")}},
        {QStringLiteral("/usr/bin/flatpak run --branch=stable com.valvesoftware.SteamLink @@u %u @@"),
         QStringList{QStringLiteral("/usr/bin/flatpak"), QStringLiteral("run"), QStringLiteral("--branch=stable"),
                     QStringLiteral("com.valvesoftware.SteamLink"), QStringLiteral("@@u"), QStringLiteral("@@")}},
        {QStringLiteral("\"/opt/My Games/run\" --title \"say \\\"hi\\\"\" 100%%"),
         QStringList{QStringLiteral("/opt/My Games/run"), QStringLiteral("--title"), QStringLiteral("say \"hi\""),
                     QStringLiteral("100%")}},
        // A shell line stays one program with arguments: nothing here is run by a shell.
        {QStringLiteral("sh -c 'rm -rf ~'; reboot"),
         QStringList{QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("'rm"), QStringLiteral("-rf"),
                     QStringLiteral("~';"), QStringLiteral("reboot")}},
        {QStringLiteral("\"unclosed"), std::nullopt},
        {QStringLiteral("  %f %i  "), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(DesktopEntryLauncher::splitExec(c.exec), c.words) << c.exec.toStdString();
}

TEST(DesktopEntryLauncher, FindsTheFirstUsableEntryAndStartsItWithoutAShell)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString user = dir.filePath(QStringLiteral("user")), system = dir.filePath(QStringLiteral("system"));
    // The QFile closes as the lambda returns, so the entry is complete on disk before the launcher
    // looks for it.
    auto entry = [&](const QString& folder, const QString& id, const QString& body) {
        QDir().mkpath(folder + QStringLiteral("/applications"));
        QFile file(folder + QStringLiteral("/applications/") + id + QStringLiteral(".desktop"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(body.toUtf8());
    };
    // The space in the name matters: the path reaches touch as one argument only if the quotes in
    // Exec are honoured.
    const QString marker = dir.filePath(QStringLiteral("started file"));
    entry(user, QStringLiteral("hidden.app"), QStringLiteral("[Desktop Entry]\nType=Application\nExec=true\nHidden=true\n"));
    entry(user, QStringLiteral("link.app"), QStringLiteral("[Desktop Entry]\nType=Link\nExec=true\n"));
    entry(user, QStringLiteral("missing.app"),
          QStringLiteral("[Desktop Entry]\nType=Application\nExec=true\nTryExec=/nonexistent/program\n"));
    // The second group has an Exec of its own; reading past the main group would start false, and
    // no marker would appear.
    entry(system, QStringLiteral("good.app"),
          QStringLiteral("[Desktop Entry]\nName=Good\nType=Application\nExec=/usr/bin/touch \"%1\" %U\n"
                         "[Desktop Action other]\nExec=false\n").arg(marker));
    DesktopEntryLauncher launcher({user, system});
    EXPECT_EQ(launcher.findApplication({QStringLiteral("../system/applications/good.app"), QStringLiteral("hidden.app"),
                                        QStringLiteral("link.app"), QStringLiteral("missing.app"), QStringLiteral("none")}),
              QString());
    // The hidden entry is passed over and the search goes on to the next id, which exists only in
    // the second folder.
    const QString found = launcher.findApplication({QStringLiteral("hidden.app"), QStringLiteral("good.app")});
    EXPECT_EQ(found, system + QStringLiteral("/applications/good.app.desktop"));

    std::optional<bool> outcome;
    launcher.launch(found, [&](Result<void> started) { outcome = started.ok(); });
    EXPECT_FALSE(outcome) << "the outcome comes later, on the event loop";
    // Waits for the marker too, because a successful start is reported without regard to whether
    // touch has finished its work.
    ASSERT_TRUE(testing::waitUntil([&] { return outcome.has_value() && QFile::exists(marker); }));
    EXPECT_TRUE(*outcome);

    entry(system, QStringLiteral("broken.app"),
          QStringLiteral("[Desktop Entry]\nType=Application\nExec=/nonexistent/program\n"));
    // Without the reset, the true left from the first launch would end the wait below at once.
    outcome.reset();
    // The path goes straight to launch, since the failure wanted here is that of starting the
    // program, not of finding the entry.
    launcher.launch(system + QStringLiteral("/applications/broken.app.desktop"),
                    [&](Result<void> started) { outcome = started.ok(); });
    ASSERT_TRUE(testing::waitUntil([&] { return outcome.has_value(); }));
    EXPECT_FALSE(*outcome);
}

TEST(DesktopEntryLauncher, OpensOnlyWebPages)
{
    // No folders are needed: the address alone decides, and an empty one is refused like a wrong
    // scheme.
    DesktopEntryLauncher launcher(QStringList{});
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "steam://run/1", ""}) {
        const Result<void> opened = launcher.openUrl(QUrl(QString::fromLatin1(address)));
        ASSERT_FALSE(opened) << address;
        EXPECT_EQ(opened.failure().kind, FailureKind::InvalidInput);
    }
}

}  // namespace
}  // namespace tolveramin
