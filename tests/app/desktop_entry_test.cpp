// The program's menu entry as the desktop reads it: valid, and the one opener of
// "tolveramin://" links, which it is handed as its argument (the e-mails' sign-in links).
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

const QString kEntry = QStringLiteral(TOLVERAMIN_SOURCE_DIR "/data/desktop/tolveramin.desktop");

TEST(DesktopEntry, OpensTolveraminLinksWithTheProgram)
{
    QSettings entry(kEntry, QSettings::IniFormat);
    entry.beginGroup(u"Desktop Entry"_s);
    EXPECT_EQ(entry.value(u"Type"_s).toString(), u"Application"_s);
    // The link is passed whole as the one argument.
    EXPECT_EQ(entry.value(u"Exec"_s).toString(), u"tolveramin %u"_s);
    // The icon is installed under this name into the desktop's icon theme.
    EXPECT_EQ(entry.value(u"Icon"_s).toString(), u"tolveramin"_s);
    EXPECT_TRUE(entry.value(u"MimeType"_s).toString().split(u';').contains(u"x-scheme-handler/tolveramin"_s));

    for (const char* tool : {"desktop-file-validate", "update-desktop-database", "xdg-mime"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is missing; run scripts/install-deps";
    QProcess validate;
    validate.start(u"desktop-file-validate"_s, {kEntry});
    ASSERT_TRUE(validate.waitForFinished(20000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();

    // Installed into a data folder of its own, the desktop's database names it the opener.
    QTemporaryDir data;
    ASSERT_TRUE(QDir().mkpath(data.filePath(u"applications"_s)));
    ASSERT_TRUE(QFile::copy(kEntry, data.filePath(u"applications/tolveramin.desktop"_s)));
    QProcess update;
    update.start(u"update-desktop-database"_s, {data.filePath(u"applications"_s)});
    ASSERT_TRUE(update.waitForFinished(20000));
    ASSERT_EQ(update.exitCode(), 0);
    QProcess query;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_DATA_HOME"_s, data.path());
    env.insert(u"XDG_DATA_DIRS"_s, data.path());
    env.insert(u"XDG_CONFIG_HOME"_s, data.filePath(u"config"_s));
    env.insert(u"XDG_CONFIG_DIRS"_s, data.filePath(u"config"_s));
    env.remove(u"XDG_CURRENT_DESKTOP"_s);
    env.remove(u"DESKTOP_SESSION"_s);
    query.setProcessEnvironment(env);
    query.start(u"xdg-mime"_s, {u"query"_s, u"default"_s, u"x-scheme-handler/tolveramin"_s});
    ASSERT_TRUE(query.waitForFinished(20000));
    EXPECT_EQ(QString::fromUtf8(query.readAllStandardOutput()).trimmed(), u"tolveramin.desktop"_s);
}

}  // namespace
}  // namespace tolveramin
