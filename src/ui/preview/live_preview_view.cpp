#include "ui/preview/live_preview_view.h"

#include "reader/live_preview.h"

#include <QQuickWindow>
#include <QSGSimpleTextureNode>
#include <QSGTexture>

namespace tolveramin {

LivePreviewView::LivePreviewView(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents, true); }

QObject* LivePreviewView::preview() const { return m_preview.data(); }

void LivePreviewView::setPreview(QObject* preview)
{
    auto* live = qobject_cast<LivePreview*>(preview);
    if (live == m_preview) return;
    disconnect(m_frames);
    m_preview = live;
    // Frames are announced on the stream's thread; the repaint is asked for on ours.
    if (live) m_frames = connect(live, &LivePreview::frameReady, this, &QQuickItem::update, Qt::QueuedConnection);
    emit previewChanged();
    update();
}

QRectF LivePreviewView::fittedRect(const QSizeF& picture, const QSizeF& item)
{
    if (picture.isEmpty() || item.isEmpty()) return {};
    const QSizeF fitted = picture.scaled(item, Qt::KeepAspectRatio);
    return QRectF(QPointF((item.width() - fitted.width()) / 2, (item.height() - fitted.height()) / 2), fitted);
}

QSGNode* LivePreviewView::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    const QImage frame = m_preview ? m_preview->latestFrame() : QImage();
    const QRectF target = fittedRect(frame.size(), size());
    if (frame.isNull() || target.isEmpty() || !window()) {
        delete old;
        return nullptr;
    }
    auto* node = static_cast<QSGSimpleTextureNode*>(old);
    if (!node) {
        node = new QSGSimpleTextureNode;
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
    }
    node->setTexture(window()->createTextureFromImage(frame));
    node->setRect(target);
    return node;
}

}  // namespace tolveramin
