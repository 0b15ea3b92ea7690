#pragma once

#include <QImage>

namespace tolveramin {

// Capture frames are four bytes a pixel, blue first; a frame of another format is converted.
[[nodiscard]] inline bool isBgra(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
           || format == QImage::Format_ARGB32_Premultiplied;
}

// `frame` itself when it is four bytes a pixel, else its conversion (shared data, no copy of
// a frame that needs none).
[[nodiscard]] inline QImage asBgra(const QImage& frame)
{
    return isBgra(frame.format()) ? frame : frame.convertToFormat(QImage::Format_RGB32);
}

}  // namespace tolveramin
