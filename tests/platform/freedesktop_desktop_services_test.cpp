#include "platform/linux/freedesktop_desktop_services.h"

#include "support/qt_print.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>

namespace tolveramin {
namespace {

using testing::waitUntil;

// A folder opener that writes the argument it was given into a file: the desktop's default
// handler as far as these tests can see it.
QString writeRecordingOpener(const QTemporaryDir& dir, const QString& record)
{
    const QString path = dir.filePath(QStringLiteral("opener"));
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly)) return {};
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\n").arg(record).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class FreedesktopDesktopServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no session bus (run under scripts/test-env)";
        ASSERT_TRUE(m_dir.isValid());
        // A space and Cyrillic letters: the file manager gets a proper file URI, the opener a plain path.
        m_folder = m_dir.filePath(QStringLiteral("Набор голосов"));
        ASSERT_TRUE(QDir().mkpath(m_folder));
        m_file = m_folder + QStringLiteral("/voice-preset.json");
        QFile file(m_file);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        m_record = m_dir.filePath(QStringLiteral("opened.txt"));
        m_options.opener = writeRecordingOpener(m_dir, m_record);
    }

    QTemporaryDir m_dir;
    QString m_folder, m_file, m_record;
    FreedesktopDesktopServices::Options m_options;
};

TEST_F(FreedesktopDesktopServicesTest, RevealAsksTheFileManagerOnTheSessionBusToShowTheFile)
{
    QProcess fileManager;
    fileManager.start(QStringLiteral(FAKE_FILE_MANAGER), {});
    ASSERT_TRUE(fileManager.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return fileManager.canReadLine() || fileManager.state() == QProcess::NotRunning; }));
    ASSERT_EQ(fileManager.readLine().trimmed(), "ready") << fileManager.readAllStandardError().toStdString();

    FreedesktopDesktopServices desktop(m_options);
    std::optional<Result<void>> outcome;
    desktop.revealFile(m_file, [&](Result<void> r) { outcome = r; });
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    EXPECT_TRUE(outcome->ok());
    ASSERT_TRUE(waitUntil([&] { return fileManager.canReadLine(); }));
    EXPECT_EQ(QString::fromUtf8(fileManager.readLine().trimmed()),
              QStringLiteral("ShowItems ") + QUrl::fromLocalFile(m_file).toString(QUrl::FullyEncoded)
                  + QStringLiteral(" startup="));
    EXPECT_TRUE(QUrl::fromLocalFile(m_file).toString(QUrl::FullyEncoded).contains(QStringLiteral("%20")));
    // The file manager showed it: the folder is not opened besides.
    EXPECT_FALSE(QFile::exists(m_record));

    fileManager.closeWriteChannel();
    EXPECT_TRUE(fileManager.waitForFinished(5000));
}

TEST_F(FreedesktopDesktopServicesTest, WithoutAFileManagerRevealOpensTheFoldersDefaultHandler)
{
    // A name nobody owns on this bus: the bus answers at once that there is no such service,
    // as it does for the standard name on a desktop without a file manager.
    m_options.fileManagerService =
        QStringLiteral("org.tolveramin.Test.NoFileManager%1").arg(QCoreApplication::applicationPid());
    FreedesktopDesktopServices desktop(m_options);
    std::optional<Result<void>> outcome;
    desktop.revealFile(m_file, [&](Result<void> r) { outcome = r; });
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    EXPECT_TRUE(outcome->ok());
    ASSERT_TRUE(waitUntil([&] { return readAll(m_record).endsWith(u'\n'); }));
    EXPECT_EQ(readAll(m_record), m_folder + u'\n');

    // With no handler either, the caller hears of it.
    m_options.opener = m_dir.filePath(QStringLiteral("no-such-opener"));
    FreedesktopDesktopServices nothing(m_options);
    outcome.reset();
    nothing.revealFile(m_file, [&](Result<void> r) { outcome = r; });
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    ASSERT_FALSE(outcome->ok());
    EXPECT_EQ(outcome->failure().kind, FailureKind::NotFound);
}

TEST_F(FreedesktopDesktopServicesTest, OpenFolderHandsTheAbsolutePathToTheHandler)
{
    FreedesktopDesktopServices desktop(m_options);
    // A relative name that starts like an option still reaches the handler as a path.
    QDir::setCurrent(m_dir.path());
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("-n")));
    ASSERT_TRUE(desktop.openFolder(QStringLiteral("-n")).ok());
    ASSERT_TRUE(waitUntil([&] { return readAll(m_record).endsWith(u'\n'); }));
    EXPECT_EQ(readAll(m_record), m_dir.filePath(QStringLiteral("-n")) + u'\n');
}

TEST_F(FreedesktopDesktopServicesTest, MoveToTrashPutsTheFileInTheUsersTrash)
{
    FreedesktopDesktopServices desktop(m_options);
    ASSERT_TRUE(desktop.moveToTrash(m_file).ok());
    EXPECT_FALSE(QFile::exists(m_file));
    const Result<void> again = desktop.moveToTrash(m_file);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.failure().kind, FailureKind::NotFound);
}

}  // namespace
}  // namespace tolveramin
