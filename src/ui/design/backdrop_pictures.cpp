/*
 * Reads the two backdrop pictures and scales them on the CPU, ready to become textures. The
 * built-in picture is read, doubled and sharpened once and kept, while the video-mode picture is
 * read again on each call, so a replaced file is picked up. A failed read travels through as a
 * null image, which callers test for. VideoBackdrop is the one shared object whose signal tells
 * listeners to load again.
 */
#include "ui/design/backdrop_pictures.h"

#include "core/data_folder.h"
#include "ui/design/gaussian_blur.h"

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QJSEngine>

#include <algorithm>
#include <cmath>

namespace tolveramin {
namespace {

const QString kBuiltIn = QStringLiteral(":/qt/qml/Tolveramin/Design/pictures/backdrop.jpg");
const QString kBuiltInVideo = QStringLiteral(":/qt/qml/Tolveramin/Design/pictures/backdrop_video.jpg");

QImage read(const QString& path)
{
    QImageReader reader(path);
    // Applies the orientation stored in the file, without which a turned photo would appear on its
    // side.
    reader.setAutoTransform(true);
    // A failed read gives a null image, and converting that keeps it null.
    return reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Unsharp mask: add back `amount` of what a blur of `sigma` takes away.
QImage sharpened(const QImage& picture, double sigma, double amount)
{
    const QImage soft = GaussianBlur::apply(picture, sigma);
    QImage out = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        const auto* blurred = reinterpret_cast<const QRgb*>(soft.constScanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            // With amount 0.6, a channel of 200 over a blurred 180 becomes 212; 250 over 200 would
            // be 280 and is clamped to 255.
            const auto ch = [&](int o, int b) { return std::clamp(int(std::lround(o + amount * (o - b))), 0, 255); };
            line[x] = qRgb(ch(qRed(line[x]), qRed(blurred[x])), ch(qGreen(line[x]), qGreen(blurred[x])),
                           ch(qBlue(line[x]), qBlue(blurred[x])));
        }
    }
    return out;
}

}  // namespace

const QImage& BackdropPictures::builtIn()
{
    // A failed read is kept too, so the file is not tried again in this process.
    static const QImage picture = [] {
        const QImage raw = read(kBuiltIn);
        if (raw.isNull()) return QImage();
        const QImage doubled = raw.scaled(raw.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return sharpened(doubled, 2.5, 0.6);
    }();
    return picture;
}

QString BackdropPictures::customVideoPath()
{
    return DataFolder::file(QStringLiteral("backgrounds")) + QStringLiteral("/video.jpg");
}

double BackdropPictures::videoScaleFactor(int width)
{
    // A width of 1000 gives 2.0, 1920 gives about 1.33 and 4000 gives 0.64. The first test also
    // keeps zero out of the division.
    return width <= 1 ? 2.0 : std::min(2560.0 / width, 2.0);
}

QImage BackdropPictures::prepareCustom(const QImage& picture)
{
    if (picture.isNull()) return {};
    const QImage soft = GaussianBlur::apply(picture, 6);
    const double factor = videoScaleFactor(soft.width());
    // A very flat picture could round to zero height, so each side keeps at least one pixel.
    const QSize size(std::max(1, int(std::lround(soft.width() * factor))),
                     std::max(1, int(std::lround(soft.height() * factor))));
    return soft.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage BackdropPictures::loadVideo(bool* isCustom)
{
    const QString custom = customVideoPath();
    const bool own = QFile::exists(custom);
    if (isCustom) *isCustom = own;
    if (own) return prepareCustom(read(custom));
    const QImage raw = read(kBuiltInVideo);
    if (raw.isNull()) return {};
    const double factor = videoScaleFactor(raw.width());
    return raw.scaled(QSize(int(std::lround(raw.width() * factor)), int(std::lround(raw.height() * factor))),
                      Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

VideoBackdrop& VideoBackdrop::shared()
{
    static VideoBackdrop* instance = new VideoBackdrop(QCoreApplication::instance());
    return *instance;
}

VideoBackdrop* VideoBackdrop::create(QQmlEngine*, QJSEngine*)
{
    VideoBackdrop* notice = &shared();
    // C++ code uses the same object, so the QML engine must not delete it.
    QJSEngine::setObjectOwnership(notice, QJSEngine::CppOwnership);
    return notice;
}

}  // namespace tolveramin
