#pragma once
// A QML scene of a view test, shown in a window of its own over the objects it binds to, and
// clicks on its items by object name.
#include "support/quick_items.h"

#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickView>
#include <QTest>
#include <QVariant>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace tolveramin::testing {

// One name the scene reads from its context: an object or a plain value.
struct SceneProperty {
    SceneProperty(QString n, QObject* o) : name(std::move(n)), object(o) {}
    SceneProperty(QString n, QVariant v) : name(std::move(n)), value(std::move(v)) {}
    QString name;
    QObject* object = nullptr;
    QVariant value;
};

// Writes `text` to "scene.qml" in `folder` and shows it in a new view with the program's QML
// modules and the given context properties; every QML warning and load error fails the test.
// None when the scene could not be written or the window never showed.
inline std::unique_ptr<QQuickView> showQuickScene(const QString& folder, const QByteArray& text,
                                                  std::initializer_list<SceneProperty> context)
{
    QFile scene(QDir(folder).filePath(QStringLiteral("scene.qml")));
    if (!scene.open(QIODevice::WriteOnly)) {
        ADD_FAILURE() << "cannot write " << scene.fileName().toStdString();
        return nullptr;
    }
    scene.write(text);
    scene.close();
    auto view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    QObject::connect(view->engine(), &QQmlEngine::warnings, [](const QList<QQmlError>& warnings) {
        for (const QQmlError& e : warnings) ADD_FAILURE() << e.toString().toStdString();
    });
    for (const SceneProperty& p : context) {
        if (p.object) view->rootContext()->setContextProperty(p.name, p.object);
        else view->rootContext()->setContextProperty(p.name, p.value);
    }
    view->setSource(QUrl::fromLocalFile(scene.fileName()));
    for (const QQmlError& e : view->errors()) ADD_FAILURE() << e.toString().toStdString();
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get())) {
        ADD_FAILURE() << "the scene's window did not show";
        return nullptr;
    }
    return view;
}

// A left click in the middle of the shown item named `name`; fails the test when none shows.
inline void clickShownItem(QQuickWindow* window, const QString& name)
{
    QQuickItem* target = findShownItem(window->contentItem(), name);
    ASSERT_NE(target, nullptr) << name.toStdString();
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}

}  // namespace tolveramin::testing
