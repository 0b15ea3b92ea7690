#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tolveramin {

// The pictures under the animated backdrop: the built-in one, and the video-mode one (the
// user's own "backgrounds/video.jpg" in the data folder when it exists, else the built-in
// video picture). Main thread.
namespace BackdropPictures {

// The built-in picture, doubled and lightly sharpened, prepared once per process; null when
// it cannot be read.
[[nodiscard]] const QImage& builtIn();
[[nodiscard]] QString customVideoPath();
// The video-mode picture, prepared; null when the chosen file cannot be read (a user file that
// exists but cannot be read gives nothing, not the built-in picture). `isCustom` tells whether
// the user's file was chosen.
[[nodiscard]] QImage loadVideo(bool* isCustom = nullptr);
// The user's picture: softened by a blur with clamped edges, then scaled so it is twice as
// wide as the file but at most 2560 pixels wide.
[[nodiscard]] QImage prepareCustom(const QImage& picture);
[[nodiscard]] double videoScaleFactor(int width);

}  // namespace BackdropPictures

// The in-process notice "videoBackdropChanged": the video panel's picture picker announces
// that it wrote or removed the user's picture, and every backdrop loads it again.
class VideoBackdrop : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString customPath READ customPath CONSTANT)
public:
    static constexpr const char* kNotice = "videoBackdropChanged";

    static VideoBackdrop& shared();
    static VideoBackdrop* create(QQmlEngine*, QJSEngine*);

    [[nodiscard]] QString customPath() const { return BackdropPictures::customVideoPath(); }
    Q_INVOKABLE void announceChange() { emit videoBackdropChanged(); }

signals:
    void videoBackdropChanged();

private:
    using QObject::QObject;
};

}  // namespace tolveramin
