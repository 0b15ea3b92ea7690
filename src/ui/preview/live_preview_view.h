#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QSizeF>
#include <QTimer>

#include <atomic>

namespace tolveramin {

class LivePreview;

// Shows the live preview's picture, fitted into the item with its aspect kept and centred;
// nothing where the picture does not reach, and nothing at all while there is no picture.
// Repaints when the preview has a new frame, at most 15 times a second, and at most 5 times a
// second where the scene graph draws with a software rasteriser (there every repaint of the
// window costs whole cores).
class LivePreviewView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // The reader's LivePreview (as a QObject, so QML needs no registration of the reader's types).
    Q_PROPERTY(QObject* preview READ preview WRITE setPreview NOTIFY previewChanged)

public:
    explicit LivePreviewView(QQuickItem* parent = nullptr);

    [[nodiscard]] QObject* preview() const;
    void setPreview(QObject* preview);

    static constexpr int kFramesPerSecond = 15;
    static constexpr int kSoftwareFramesPerSecond = 5;

    // Where a picture of `picture` size is drawn inside an item of `item` size.
    [[nodiscard]] static QRectF fittedRect(const QSizeF& picture, const QSizeF& item);

signals:
    void previewChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

private:
    void frameReady();

    QPointer<LivePreview> m_preview;
    QMetaObject::Connection m_frames;
    QTimer m_pace;
    bool m_pending = false;
    bool m_probed = false;
    std::atomic<bool> m_software{false};
};

}  // namespace tolveramin
