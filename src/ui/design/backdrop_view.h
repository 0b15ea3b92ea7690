#pragma once

#include "ui/design/backdrop_control.h"

#include <QImage>
#include <QQuickItem>
#include <QSize>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace tolveramin {

class Clock;

// The animated backdrop drawn on the GPU by our own shaders: a picture that drifts slowly,
// washed with the speaker's tint, cross-fading to the video-mode picture. It draws at 15
// frames per second (8 when `paused`), not while its window is hidden, and holds still while
// `frozen` (a window moves, a streaming client is in front, TOLVERAMIN_STILLBG is set); the
// QML around it renders it into a layer of `drawableSize` (two thirds of the device pixels).
// Without a GPU scene graph or with shaders that cannot be loaded it draws nothing and says
// so in `rendering`; the vignette above it still shows. Main thread (its node is built on the
// render thread while the main thread waits).
class BackdropView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant tintHex READ tintHex WRITE setTintHex NOTIFY inputsChanged)
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY inputsChanged)
    Q_PROPERTY(bool video READ video WRITE setVideo NOTIFY inputsChanged)
    Q_PROPERTY(QString shaderFolder READ shaderFolder WRITE setShaderFolder NOTIFY renderingChanged)
    Q_PROPERTY(bool frozen READ frozen NOTIFY frozenChanged)
    Q_PROPERTY(bool rendering READ rendering NOTIFY renderingChanged)
    Q_PROPERTY(bool hasPicture READ hasPicture CONSTANT)
    Q_PROPERTY(QSize drawableSize READ drawableSize NOTIFY drawableSizeChanged)
    Q_PROPERTY(int framesPerSecond READ framesPerSecond NOTIFY inputsChanged)
    Q_PROPERTY(int framesDrawn READ framesDrawn NOTIFY framesDrawnChanged)
public:
    explicit BackdropView(QQuickItem* parent = nullptr);
    ~BackdropView() override;

    [[nodiscard]] QVariant tintHex() const { return m_tintHex; }
    void setTintHex(const QVariant& hex);
    [[nodiscard]] bool paused() const { return m_paused; }
    void setPaused(bool paused);
    [[nodiscard]] bool video() const { return m_video; }
    void setVideo(bool video);
    [[nodiscard]] QString shaderFolder() const { return m_shaderFolder; }
    void setShaderFolder(const QString& folder);

    [[nodiscard]] bool frozen() const { return m_frozen; }
    [[nodiscard]] bool rendering() const { return m_rendering; }
    [[nodiscard]] bool hasPicture() const;
    [[nodiscard]] QSize drawableSize() const { return m_drawableSize; }
    [[nodiscard]] int framesPerSecond() const { return m_framesPerSecond; }
    [[nodiscard]] int framesDrawn() const { return m_framesDrawn; }

    // Seconds since the first backdrop frame of the process: the shaders' clock.
    [[nodiscard]] static double shaderClock();

signals:
    void inputsChanged();
    void frozenChanged();
    void renderingChanged();
    void drawableSizeChanged();
    void framesDrawnChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF& next, const QRectF& previous) override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;

private:
    void applyInputs();
    void checkRenderer();
    void updateDrawableSize();
    void reloadVideoPicture();
    void tick();
    [[nodiscard]] bool windowVisible() const;

    Clock& m_clock;
    BackdropControl m_control;
    QVariant m_tintHex;
    bool m_paused = false;
    bool m_video = false;
    QString m_shaderFolder = QStringLiteral(":/qt/qml/Tolveramin/Design/shaders");
    bool m_frozen = false;
    bool m_rendering = false;
    bool m_rendererChecked = false;
    // A software rasteriser (llvmpipe and friends) redraws the whole window on the CPU: the
    // animation alone would take a core, so the backdrop holds still there.
    bool m_softwareRenderer = false;
    bool m_rendererProbed = false;  // render thread
    bool m_complete = false;
    QSize m_drawableSize{1, 1};
    int m_framesPerSecond = BackdropControl::kFramesPerSecond;
    int m_framesDrawn = 0;
    QImage m_videoPicture;
    bool m_videoIsCustom = false;
    int m_pictureGeneration = 0;
    QTimer m_frames;
    QTimer m_burst;
    int m_burstLeft = 0;
};

}  // namespace tolveramin
