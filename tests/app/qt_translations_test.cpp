/*
 * Drives one QtTranslations through its UILocale, from the starting language to Ukrainian and back
 * to Russian, and after each step looks up texts in Qt's own contexts through QCoreApplication.
 */
#include "app/qt_translations.h"

#include "core/user_defaults.h"
#include "features/ui_locale.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

// The file dialogs spoke English in both interface languages ("File name", "Cancel"): Qt's
// own texts follow the interface language, and change with it.
TEST(QtTranslations, QtsOwnTextsFollowTheInterfaceLanguage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    UILocale locale(defaults);
    QtTranslations qt(locale);
    if (qt.installed().isEmpty()) GTEST_SKIP() << "Qt's translations are missing; run scripts/install-deps";

    // Each call looks the texts up afresh, so the result reflects the translators installed at
    // that moment.
    auto texts = [] {
        return QStringList{QCoreApplication::translate("QPlatformTheme", "Save"),
                           QCoreApplication::translate("QPlatformTheme", "Cancel"),
                           QCoreApplication::translate("QFileDialog", "Open")};
    };
    // No language has been set yet: the test relies on a locale with a new, empty defaults file
    // starting in Russian.
    const QStringList russian = texts();
    EXPECT_TRUE(qt.installed().contains(QStringLiteral("qtbase_ru.qm"))) << qt.installed().join(u' ').toStdString();
    EXPECT_EQ(russian.value(0), QStringLiteral("Сохранить"));
    EXPECT_EQ(russian.value(1), QStringLiteral("Отмена"));

    locale.setLanguage(UILocale::Ukrainian);
    const QStringList ukrainian = texts();
    EXPECT_TRUE(qt.installed().contains(QStringLiteral("qtbase_uk.qm"))) << qt.installed().join(u' ').toStdString();
    EXPECT_EQ(ukrainian.value(0), QStringLiteral("Зберегти"));
    EXPECT_EQ(ukrainian.value(1), QStringLiteral("Скасувати"));
    // translate() returns its source text when no translator has an entry, so getting "Open" back
    // would mean the QFileDialog context went untranslated.
    EXPECT_NE(ukrainian.value(2), QStringLiteral("Open"));

    locale.setLanguage(UILocale::Russian);
    EXPECT_EQ(texts(), russian) << "switching back left the Ukrainian texts installed";
}

}  // namespace
}  // namespace tolveramin
