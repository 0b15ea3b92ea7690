#pragma once
// Finding the shown items of a Qt Quick scene by object name, through the visual tree: a
// repeater's delegates have no object parent to be found by.
#include <QQuickItem>
#include <QString>

namespace tolveramin::testing {

inline QQuickItem* findShownItem(QQuickItem* root, const QString& name)
{
    if (root->objectName() == name && root->isVisible()) return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findShownItem(child, name)) return found;
    return nullptr;
}

}  // namespace tolveramin::testing
