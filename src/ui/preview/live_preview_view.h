#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QSizeF>

namespace tolveramin {

class LivePreview;

// Shows the live preview's picture, fitted into the item with its aspect kept and centred;
// nothing where the picture does not reach, and nothing at all while there is no picture.
// Repaints when the preview has a new frame.
class LivePreviewView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // The reader's LivePreview (as a QObject, so QML needs no registration of the reader's types).
    Q_PROPERTY(QObject* preview READ preview WRITE setPreview NOTIFY previewChanged)

public:
    explicit LivePreviewView(QQuickItem* parent = nullptr);

    [[nodiscard]] QObject* preview() const;
    void setPreview(QObject* preview);

    // Where a picture of `picture` size is drawn inside an item of `item` size.
    [[nodiscard]] static QRectF fittedRect(const QSizeF& picture, const QSizeF& item);

signals:
    void previewChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

private:
    QPointer<LivePreview> m_preview;
    QMetaObject::Connection m_frames;
};

}  // namespace tolveramin
