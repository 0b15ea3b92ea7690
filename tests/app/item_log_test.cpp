// The item log the window tests read the program by: where the named items of each of the
// program's windows stand and what text they show, a window opened later included, and never
// what a field that hides its input holds.
#include "app/item_log.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

QQuickWindow* load(QQmlApplicationEngine& engine, const QByteArray& qml)
{
    const qsizetype before = engine.rootObjects().size();
    engine.loadData(qml);
    if (engine.rootObjects().size() <= before) return nullptr;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().last());
    if (!window) return nullptr;
    window->show();
    return QTest::qWaitForWindowExposed(window) ? window : nullptr;
}

TEST(ItemLog, KeepsTheNamedItemsOfEveryWindowWithTheirTextsButNotAHiddenFieldsText)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs scripts/test-env (no DISPLAY)";
    QTemporaryDir dir;
    const QString path = dir.filePath(u"items.json"_s);
    qputenv("TOLVERAMIN_ITEM_LOG", path.toUtf8());
    QQmlApplicationEngine engine;
    QQuickWindow* main = load(engine, R"(
import QtQuick
import QtQuick.Controls
Window {
    width: 300; height: 200
    Text { objectName: "line"; x: 10; y: 20; text: "3 реплики" }
    TextField { objectName: "key"; y: 60; width: 200; echoMode: TextInput.Password; text: "sk-very-secret" }
    Item {
        y: 150; width: 100; height: 20; clip: true
        Rectangle { objectName: "cut"; x: 60; width: 80; height: 10 }
    }
}
)");
    ASSERT_TRUE(main);
    ItemLog* log = ItemLog::fromEnvironment(main, &engine);
    ASSERT_TRUE(log);
    // A window the program opens later (the journal), drawn in its own pixels.
    QQuickWindow* later = load(engine, R"(
import QtQuick
Window {
    width: 200; height: 100
    Text { objectName: "journalRow"; x: 5; y: 7; text: "Север · 1 реплика" }
    Text { objectName: "line"; text: "the main window's name wins" }
}
)");
    ASSERT_TRUE(later);
    QJsonObject items;
    const bool both = QTest::qWaitFor([&] {
        main->update();
        later->update();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return false;
        items = QJsonDocument::fromJson(file.readAll()).object();
        return items.contains(u"line"_s) && items.contains(u"journalRow"_s);
    }, 10000);
    ASSERT_TRUE(both) << "the log does not hold both windows' items";
    qunsetenv("TOLVERAMIN_ITEM_LOG");

    EXPECT_EQ(items.value(u"line"_s).toArray().at(0).toInt(), 10);
    EXPECT_EQ(items.value(u"line"_s).toArray().at(1).toInt(), 20);
    EXPECT_EQ(items.value(u"text:line"_s).toString(), u"3 реплики"_s);
    EXPECT_EQ(items.value(u"journalRow"_s).toArray().at(0).toInt(), 5);
    EXPECT_EQ(items.value(u"text:journalRow"_s).toString(), u"Север · 1 реплика"_s);
    // Cut by its clipping parent: the part in view (40 of its 80 pixels), then its whole rectangle.
    const QJsonArray cut = items.value(u"cut"_s).toArray();
    ASSERT_EQ(cut.size(), 8);
    EXPECT_EQ(cut.at(2).toInt(), 40);
    EXPECT_EQ(cut.at(6).toInt(), 80);
    // The hidden field is placed, its text never written.
    EXPECT_TRUE(items.contains(u"key"_s));
    EXPECT_FALSE(items.contains(u"text:key"_s));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("sk-very-secret"));
}

}  // namespace
}  // namespace tolveramin
