/*
 * Shows the frames of a LivePreview as a scene graph texture, at a limited pace. A frame signal
 * leads to frameReady(), which asks for a repaint or, while m_pace runs, only notes that one is
 * due. The scene graph then calls updatePaintNode(), which fetches the latest frame itself, so
 * frames in between are skipped. That call may run on the render thread, so the m_software it sets
 * for frameReady() is atomic.
 */
#include "ui/preview/live_preview_view.h"

#include "reader/live_preview.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGSimpleTextureNode>
#include <QSGTexture>

namespace tolveramin {

namespace {

// Called on the render thread with the scene graph's context current.
bool softwareRasteriser()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context) return false;
    const auto* name = reinterpret_cast<const char*>(context->functions()->glGetString(GL_RENDERER));
    if (!name) return false;
    const QByteArray renderer(name);
    return renderer.contains("llvmpipe") || renderer.contains("softpipe")
        || renderer.contains("Software Rasterizer") || renderer.contains("SwiftShader");
}

}  // namespace

LivePreviewView::LivePreviewView(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
    m_pace.setSingleShot(true);
    connect(&m_pace, &QTimer::timeout, this, [this] {
        // A frame held back during the pause is shown now, and frameReady() starts the next pause.
        // Without this the last frame before a standstill would not appear.
        if (!m_pending) return;
        m_pending = false;
        frameReady();
    });
}

void LivePreviewView::frameReady()
{
    if (m_pace.isActive()) {
        m_pending = true;
        return;
    }
    update();
    // The pause is 66 ms at 15 a second and 200 ms at 5. The higher pace holds until the first
    // paint has probed the renderer.
    m_pace.start(1000 / (m_software.load() ? kSoftwareFramesPerSecond : kFramesPerSecond));
}

QObject* LivePreviewView::preview() const { return m_preview.data(); }

void LivePreviewView::setPreview(QObject* preview)
{
    auto* live = qobject_cast<LivePreview*>(preview);
    if (live == m_preview) return;
    disconnect(m_frames);
    m_preview = live;
    // Frames are announced on the stream's thread; the repaint is asked for on ours.
    if (live) m_frames = connect(live, &LivePreview::frameReady, this, &LivePreviewView::frameReady, Qt::QueuedConnection);
    emit previewChanged();
    update();
}

QRectF LivePreviewView::fittedRect(const QSizeF& picture, const QSizeF& item)
{
    if (picture.isEmpty() || item.isEmpty()) return {};
    // A 1920 by 1080 picture in an 800 by 600 item becomes 800 by 450 at (0, 75).
    const QSizeF fitted = picture.scaled(item, Qt::KeepAspectRatio);
    return QRectF(QPointF((item.width() - fitted.width()) / 2, (item.height() - fitted.height()) / 2), fitted);
}

QSGNode* LivePreviewView::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    if (!m_probed) {
        m_probed = true;
        m_software = softwareRasteriser();
    }
    const QImage frame = m_preview ? m_preview->latestFrame() : QImage();
    const QRectF target = fittedRect(frame.size(), size());
    if (frame.isNull() || target.isEmpty() || !window()) {
        // After a null return the scene graph has no node for this item, so the old one is deleted
        // here.
        delete old;
        return nullptr;
    }
    auto* node = static_cast<QSGSimpleTextureNode*>(old);
    if (!node) {
        node = new QSGSimpleTextureNode;
        // The node deletes its former texture when it gets the next one; otherwise each repaint
        // would leak a texture.
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
    }
    node->setTexture(window()->createTextureFromImage(frame));
    node->setRect(target);
    return node;
}

}  // namespace tolveramin
