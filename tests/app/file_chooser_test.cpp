// The panels' file dialog as a user meets it: with no file-chooser portal on the desktop it is
// the program's own dialog, in the interface language, and a save dialog's button says so.
// It needs widgets, so this test makes its own application object (the shared test main
// makes a QGuiApplication).
#include "app/qt_translations.h"
#include "features/ui_locale.h"
#include "support/quick_scene.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QUrl>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <utime.h>

Q_IMPORT_QML_PLUGIN(Tolveramin_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_ControlsPlugin)

namespace tolveramin {
namespace {

const QByteArray kScene = R"qml(
import QtQuick
import QtQuick.Dialogs
import Tolveramin.Design
Rectangle {
    width: 300; height: 200
    color: "#2a2733"
    FileChooser {
        objectName: "saver"
        fileMode: FileDialog.SaveFile
        nameFilters: ["Text (*.txt)"]
    }
}
)qml";

QFileDialog* shownFileDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) return dialog;
    return nullptr;
}

// The journal's export dialog said "Open" where it saves, and "File name", "Cancel" in both
// interface languages.
TEST(FileChooser, ASaveDialogSaysSaveAndSpeaksTheInterfaceLanguage)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs the test environment's X server";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    UILocale& locale = UILocale::shared();
    QtTranslations qt(locale);
    if (qt.installed().isEmpty()) GTEST_SKIP() << "Qt's translations are missing; run scripts/install-deps";
    auto view = testing::showQuickScene(dir.path(), kScene, {});
    ASSERT_TRUE(view);
    QObject* saver = view->rootObject()->findChild<QObject*>(QStringLiteral("saver"));
    ASSERT_TRUE(saver);
    const QString artifacts = QStringLiteral(TOLVERAMIN_BINARY_DIR "/artifacts");
    QDir().mkpath(artifacts);

    // A folder and a 374-byte file, both last changed on 31 December 2026 at noon.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Кадры")));
    QFile notes(dir.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write(QByteArray(374, 'x'));
    notes.close();
    const QDateTime noon(QDate(2026, 12, 31), QTime(12, 0));
    for (const QString& name : {QStringLiteral("Кадры"), QStringLiteral("notes.txt")}) {
        const utimbuf times{noon.toSecsSinceEpoch(), noon.toSecsSinceEpoch()};
        ASSERT_EQ(::utime(QFile::encodeName(dir.filePath(name)).constData(), &times), 0);
    }

    const struct {
        UILocale::Language language;
        const char* name;
        QString save, cancel, folder, size, date;
    } cases[] = {
        {UILocale::Russian, "ru", QStringLiteral("Сохранить"), QStringLiteral("Отмена"), QStringLiteral("Папка"),
         QStringLiteral("374 байты"), QStringLiteral("31.12.2026 12:00")},
        {UILocale::Ukrainian, "uk", QStringLiteral("Зберегти"), QStringLiteral("Скасувати"), QStringLiteral("Тека"),
         QStringLiteral("374 байти"), QStringLiteral("31.12.26 12:00")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        locale.setLanguage(c.language);
        saver->setProperty("currentFolder", QUrl::fromLocalFile(dir.path()));
        QMetaObject::invokeMethod(saver, "open");
        QFileDialog* dialog = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = shownFileDialog()) != nullptr; }, 10000))
            << "no file dialog was shown";
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        const QDialogButtonBox* buttons = dialog->findChild<QDialogButtonBox*>();
        ASSERT_TRUE(buttons);
        QStringList texts;
        for (const QAbstractButton* b : buttons->buttons()) texts << b->text().remove(u'&');
        EXPECT_THAT(texts, ::testing::Contains(c.save));
        EXPECT_THAT(texts, ::testing::Contains(c.cancel));
        QStringList labels;
        for (const QLabel* l : dialog->findChildren<QLabel*>()) labels << l->text();
        EXPECT_THAT(labels, ::testing::Not(::testing::Contains(QStringLiteral("File &name:"))));
        // The list of the folder: a folder's type, a file's size and both dates in the
        // interface language, not the desktop's English.
        const auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_TRUE(list);
        QMap<QString, QStringList> rows;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            rows.clear();
            const QAbstractItemModel* model = list->model();
            for (int r = 0; r < model->rowCount(list->rootIndex()); ++r) {
                QStringList columns;
                for (int c = 0; c < 4; ++c) columns << model->index(r, c, list->rootIndex()).data().toString();
                rows.insert(columns.takeFirst(), columns);
            }
            return rows.contains(QStringLiteral("Кадры")) && rows.contains(QStringLiteral("notes.txt"))
                   && !rows.value(QStringLiteral("notes.txt")).value(2).isEmpty();
        }, 10000)) << "the dialog did not list the folder";
        EXPECT_EQ(rows.value(QStringLiteral("Кадры")).value(1), c.folder);
        EXPECT_EQ(rows.value(QStringLiteral("Кадры")).value(2), c.date);
        EXPECT_EQ(rows.value(QStringLiteral("notes.txt")).value(0), c.size);
        EXPECT_EQ(rows.value(QStringLiteral("notes.txt")).value(2), c.date);
        QTest::qWait(300);  // the dialog's first paint, for the screenshot only
        dialog->grab().save(artifacts + QStringLiteral("/file-chooser-save-") + QString::fromLatin1(c.name)
                            + QStringLiteral(".png"));
        dialog->reject();
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownFileDialog() == nullptr; }, 5000));
    }
    locale.setLanguage(UILocale::Russian);
}


// A save dialog opens in its folder with the proposed name in its name field, ready to be
// accepted as it stands; a second save proposes its own name, its folder taken from the file.
TEST(FileChooser, ASaveDialogProposesItsFileName)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs the test environment's X server";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Кадры")));
    auto view = testing::showQuickScene(dir.path(), kScene, {});
    ASSERT_TRUE(view);
    QObject* saver = view->rootObject()->findChild<QObject*>(QStringLiteral("saver"));
    ASSERT_TRUE(saver);
    const struct {
        QString folder;  // the dialog's folder set apart, or none
        QString file;
    } cases[] = {
        {dir.path(), dir.filePath(QStringLiteral("Player — Trailer — UA.txt"))},
        {QString(), dir.filePath(QStringLiteral("Кадры/second.txt"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        if (!c.folder.isEmpty()) saver->setProperty("currentFolder", QUrl::fromLocalFile(c.folder));
        saver->setProperty("selectedFile", QUrl::fromLocalFile(c.file));
        QMetaObject::invokeMethod(saver, "open");
        QFileDialog* dialog = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = shownFileDialog()) != nullptr; }, 10000))
            << "no file dialog was shown";
        const auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(field);
        const QFileInfo proposed(c.file);
        EXPECT_TRUE(QTest::qWaitFor([&] { return field->text() == proposed.fileName(); }, 5000))
            << field->text().toStdString();
        EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), proposed.dir().canonicalPath());
        QMetaObject::invokeMethod(dialog, "accept");
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownFileDialog() == nullptr; }, 5000));
        EXPECT_EQ(saver->property("selectedFile").toUrl(), QUrl::fromLocalFile(c.file));
    }
}

}  // namespace
}  // namespace tolveramin

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
