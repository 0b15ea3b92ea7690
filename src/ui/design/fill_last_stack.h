#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tolveramin {

// A column whose children keep their natural height (their implicit height at the column's
// width) and whose last child also takes all the height that is left, so a stack of cards
// ends flush with the bottom. Children are never shrunk: taller content reaches beyond the
// bounds. The column's implicit height is its content, but at least `minHeight`. Children
// that are not visible take no place. Main thread.
class FillLastStack : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    Q_PROPERTY(double minHeight READ minHeight WRITE setMinHeight NOTIFY minHeightChanged)
public:
    explicit FillLastStack(QQuickItem* parent = nullptr);

    [[nodiscard]] double spacing() const { return m_spacing; }
    void setSpacing(double spacing);
    [[nodiscard]] double minHeight() const { return m_minHeight; }
    void setMinHeight(double minHeight);

signals:
    void spacingChanged();
    void minHeightChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& next, const QRectF& previous) override;
    void updatePolish() override;

private:
    [[nodiscard]] QList<QQuickItem*> laidOut() const;

    double m_spacing = 0;
    double m_minHeight = 0;
    bool m_placing = false;
};

}  // namespace tolveramin
