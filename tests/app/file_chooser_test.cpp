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
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>
#include <gmock/gmock.h>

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

    const struct {
        UILocale::Language language;
        const char* name;
        QString save, cancel;
    } cases[] = {
        {UILocale::Russian, "ru", QStringLiteral("Сохранить"), QStringLiteral("Отмена")},
        {UILocale::Ukrainian, "uk", QStringLiteral("Зберегти"), QStringLiteral("Скасувати")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        locale.setLanguage(c.language);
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
        QTest::qWait(300);  // the dialog's first paint, for the screenshot only
        dialog->grab().save(artifacts + QStringLiteral("/file-chooser-save-") + QString::fromLatin1(c.name)
                            + QStringLiteral(".png"));
        dialog->reject();
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownFileDialog() == nullptr; }, 5000));
    }
    locale.setLanguage(UILocale::Russian);
}

}  // namespace
}  // namespace tolveramin

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
