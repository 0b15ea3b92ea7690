/*
 * Keeps one image and paints it smoothly scaled into the frame that StageModel::imageFrame
 * computes for the item's size.
 */
#include "ui/main/still_picture_view.h"

#include "ui/main/stage_model.h"

#include <QPainter>

namespace tolveramin {

StillPictureView::StillPictureView(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void StillPictureView::setImage(const QImage& image)
{
    // Copies that share pixel data have the same key, so setting them again causes no signal or
    // repaint.
    if (image.cacheKey() == m_image.cacheKey()) return;
    m_image = image;
    emit imageChanged();
    update();
}

void StillPictureView::paint(QPainter* painter)
{
    if (m_image.isNull()) return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(StageModel::imageFrame(size(), QSizeF(m_image.size())), m_image);
}

}  // namespace tolveramin
