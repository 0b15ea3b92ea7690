/*
 * Animates the backdrop with timers that ask for repaints and a scene-graph node that is brought
 * up to date for each one. Tint, pause, video mode, window motion and the kind of renderer all
 * lead to applyInputs, which passes them to the control and turns its answer into timer settings
 * and repaints. updatePaintNode runs on the render thread while the main thread waits, so it may
 * read the item's members directly, but it queues signals and input changes back to the main
 * thread. Inputs set before componentComplete are only stored, and no node is made until the
 * shader check has passed.
 */
#include "ui/design/backdrop_view.h"

#include "core/clock.h"
#include "core/diagnostics.h"
#include "ui/design/backdrop_material.h"
#include "ui/design/backdrop_pictures.h"
#include "ui/design/window_motion.h"

#include <QFile>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGTexture>

#include <memory>

namespace tolveramin {
namespace {

// Called on the render thread with the scene graph's context current.
bool isSoftwareRasteriser()
{
    // With no OpenGL context current, as under another graphics API, the answer is false.
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context) return false;
    const auto* name = reinterpret_cast<const char*>(context->functions()->glGetString(GL_RENDERER));
    if (!name) return false;
    const QByteArray renderer(name);
    return renderer.contains("llvmpipe") || renderer.contains("softpipe")
        || renderer.contains("Software Rasterizer") || renderer.contains("SwiftShader");
}

// The backdrop's node owns the textures made from the pictures, so they go with it on the
// render thread.
class BackdropNode final : public QSGGeometryNode {
public:
    explicit BackdropNode(const QString& folder)
        : m_geometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), 4), m_material(folder)
    {
        // Four vertices drawn as a strip make the two triangles of one rectangle.
        m_geometry.setDrawingMode(QSGGeometry::DrawTriangleStrip);
        // Geometry and material are members, so the node is not given ownership flags for them;
        // with those set it would delete them a second time.
        setGeometry(&m_geometry);
        setMaterial(&m_material);
    }

    BackdropMaterial& material() { return m_material; }

    void setTextures(std::unique_ptr<QSGTexture> picture, std::unique_ptr<QSGTexture> video, int generation)
    {
        // Assigning frees the previous textures, so the material's raw pointers must be replaced
        // before the next draw.
        m_picture = std::move(picture);
        m_video = std::move(video);
        m_material.picture = m_picture.get();
        // Without a video picture the built-in one fills the second binding too, so neither
        // sampler is left without a texture.
        m_material.videoPicture = m_video ? m_video.get() : m_picture.get();
        m_generation = generation;
    }
    [[nodiscard]] int generation() const { return m_generation; }

    void setRect(const QRectF& rect)
    {
        if (rect == m_rect) return;
        m_rect = rect;
        QSGGeometry::updateTexturedRectGeometry(&m_geometry, rect, QRectF(0, 0, 1, 1));
        markDirty(DirtyGeometry);
    }

private:
    QSGGeometry m_geometry;
    BackdropMaterial m_material;
    std::unique_ptr<QSGTexture> m_picture;
    std::unique_ptr<QSGTexture> m_video;
    // The item counts from 0, so a new node never matches and gets its textures on its first
    // frame.
    int m_generation = -1;
    QRectF m_rect;
};

std::unique_ptr<QSGTexture> textureOf(QQuickWindow* window, const QImage& image)
{
    if (image.isNull()) return nullptr;
    std::unique_ptr<QSGTexture> texture(window->createTextureFromImage(image));
    if (texture) texture->setFiltering(QSGTexture::Linear);
    return texture;
}

// A compiled shader package is a compressed stream; one that is missing, empty or does not
// unpack cannot make a pipeline.
bool shaderLoads(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    // The unpacked bytes are thrown away; only whether unpacking worked matters here.
    return !qUncompress(file.readAll()).isEmpty();
}

}  // namespace

BackdropView::BackdropView(QQuickItem* parent) : QQuickItem(parent), m_clock(Clock::system())
{
    // Without this flag Qt never calls updatePaintNode for the item.
    setFlag(ItemHasContents);
    WindowMotion& motion = WindowMotion::shared();
    connect(&motion, &WindowMotion::movingChanged, this, &BackdropView::applyInputs);
    connect(&motion, &WindowMotion::inactiveChanged, this, &BackdropView::applyInputs);
    connect(&VideoBackdrop::shared(), &VideoBackdrop::videoBackdropChanged, this, &BackdropView::reloadVideoPicture);
    connect(&m_frames, &QTimer::timeout, this, &BackdropView::tick);
    connect(&m_burst, &QTimer::timeout, this, [this] {
        update();
        if (--m_burstLeft <= 0) m_burst.stop();
    });
}

BackdropView::~BackdropView() = default;

double BackdropView::shaderClock()
{
    // Set by the first call and shared by all backdrops, so a view created later joins the running
    // animation instead of starting at zero.
    static const SteadyTime start = Clock::system().now();
    return secondsBetween(start, Clock::system().now());
}

void BackdropView::setTintHex(const QVariant& hex)
{
    if (hex == m_tintHex) return;
    m_tintHex = hex;
    emit inputsChanged();
    applyInputs();
}

void BackdropView::setPaused(bool paused)
{
    if (paused == m_paused) return;
    m_paused = paused;
    emit inputsChanged();
    applyInputs();
}

void BackdropView::setVideo(bool video)
{
    if (video == m_video) return;
    m_video = video;
    emit inputsChanged();
    applyInputs();
}

void BackdropView::setShaderFolder(const QString& folder)
{
    if (folder == m_shaderFolder) return;
    m_shaderFolder = folder;
    // A new folder needs its own check. Before the component is complete checkRenderer returns at
    // once, and componentComplete runs it later.
    m_rendererChecked = false;
    checkRenderer();
}

bool BackdropView::hasPicture() const { return !BackdropPictures::builtIn().isNull(); }

void BackdropView::componentComplete()
{
    QQuickItem::componentComplete();
    // Must be set before the two calls below, since both return early while it is false.
    m_complete = true;
    m_videoPicture = BackdropPictures::loadVideo(&m_videoIsCustom);
    checkRenderer();
    applyInputs();
}

void BackdropView::checkRenderer()
{
    if (!m_complete || m_rendererChecked) return;
    // Marked before the outcome is known, so a failure is written to the diagnostics once per
    // folder and not repeated.
    m_rendererChecked = true;
    bool ok = true;
    const QSGRendererInterface::GraphicsApi api = QQuickWindow::graphicsApi();
    if (api == QSGRendererInterface::Software || api == QSGRendererInterface::OpenVG) {
        Diagnostics::write(QStringLiteral("backdrop: no GPU scene graph, drawing only the vignette"));
        ok = false;
    } else if (!shaderLoads(m_shaderFolder + QStringLiteral("/backdrop.vert.qsb"))
               || !shaderLoads(m_shaderFolder + QStringLiteral("/backdrop.frag.qsb"))) {
        Diagnostics::write(QStringLiteral("backdrop: shader setup failed"));
        ok = false;
    }
    if (ok != m_rendering) {
        m_rendering = ok;
        emit renderingChanged();
    }
    update();
}

void BackdropView::applyInputs()
{
    if (!m_complete) return;
    std::optional<std::uint32_t> hex;
    // An undefined or null value from QML means no tint, which differs from 0, the colour black.
    if (m_tintHex.isValid() && !m_tintHex.isNull()) hex = std::uint32_t(m_tintHex.toLongLong());
    const WindowMotion& motion = WindowMotion::shared();
    // TOLVERAMIN_MOVINGBG lifts only the hold caused by a software renderer; a moving window, an
    // inactive state or TOLVERAMIN_STILLBG still freezes the backdrop.
    const bool frozen = BackdropControl::frozen(motion.moving(), motion.inactive(),
                                                qEnvironmentVariableIsSet("TOLVERAMIN_STILLBG"))
        || (m_softwareRenderer && !qEnvironmentVariableIsSet("TOLVERAMIN_MOVINGBG"));
    if (frozen != m_frozen) {
        m_frozen = frozen;
        emit frozenChanged();
    }
    const auto effects = m_control.apply({BackdropTint::fromHex(hex), frozen, m_paused, m_video}, m_clock.now());
    if (effects.redrawBurst) {
        const BackdropControl::Burst burst = BackdropControl::burst(m_softwareRenderer);
        // For a burst of 5 this holds 4: one repaint is asked for right here and four come from
        // the timer, which stops when the count reaches 0.
        m_burstLeft = burst.frames - 1;
        update();  // the first of the burst at once
        m_burst.start(int(burst.spacingSeconds * 1000));
    }
    if (effects.framesPerSecond != m_framesPerSecond) {
        m_framesPerSecond = effects.framesPerSecond;
        emit inputsChanged();
    }
    // Whole milliseconds: 15 frames per second give 66 and 8 give 125. The rate must not be zero.
    m_frames.setInterval(1000 / m_framesPerSecond);
    // While the control is paused no ticks arrive, so a change that has to show needs its own
    // repaint.
    if (m_control.paused()) {
        m_frames.stop();
        if (effects.drawNow) update();
    } else if (!m_frames.isActive()) {
        // A running timer has already taken the new interval above, so only a stopped one is
        // started.
        m_frames.start();
    }
}

void BackdropView::tick()
{
    // The timer keeps running while the window is hidden and merely skips the repaint, so drawing
    // resumes by itself once the window is back.
    if (BackdropControl::canDraw(size(), windowVisible())) update();
}

bool BackdropView::windowVisible() const
{
    const QQuickWindow* w = window();
    return w && w->isExposed() && w->visibility() != QWindow::Minimized && w->visibility() != QWindow::Hidden;
}

void BackdropView::geometryChange(const QRectF& next, const QRectF& previous)
{
    QQuickItem::geometryChange(next, previous);
    updateDrawableSize();
    if (m_control.paused()) update();  // a held-still backdrop redraws on layout
}

void BackdropView::itemChange(ItemChange change, const ItemChangeData& data)
{
    QQuickItem::itemChange(change, data);
    // The scale belongs to the window, so it is read again when the item enters or leaves one and
    // when the pixel ratio changes.
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged) updateDrawableSize();
}

void BackdropView::updateDrawableSize()
{
    const std::optional<double> scale =
        window() ? std::optional<double>(window()->effectiveDevicePixelRatio()) : std::nullopt;
    const QSize next = BackdropControl::drawableSize(size(), scale);
    if (next == m_drawableSize) return;
    m_drawableSize = next;
    emit drawableSizeChanged();
}

void BackdropView::reloadVideoPicture()
{
    m_videoPicture = BackdropPictures::loadVideo(&m_videoIsCustom);
    // The node compares this number with its own and rebuilds its textures on a mismatch. Without
    // the step the new picture would be loaded but the old texture would stay on screen.
    ++m_pictureGeneration;
    update();
}

QSGNode* BackdropView::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    if (!m_rendering || !BackdropControl::canDraw(size(), window() && window()->isExposed())) {
        // Qt leaves the old node to this method, so it must be deleted before null is returned.
        // Its textures go with it, and the next visible frame builds a new node.
        delete old;
        return nullptr;
    }
    // Asked here because the OpenGL context is current on this thread during the call; once per
    // item is enough.
    if (!m_rendererProbed) {
        m_rendererProbed = true;
        if (isSoftwareRasteriser())
            QMetaObject::invokeMethod(this, [this] {
                // Runs later on the main thread, where the item's inputs may be changed and
                // signals emitted.
                m_softwareRenderer = true;
                Diagnostics::write(QStringLiteral("backdrop: software renderer, holding the backdrop still"));
                // Inputs applied again while already still would redraw a burst for nothing.
                if (!m_frozen) applyInputs();
            }, Qt::QueuedConnection);
    }
    // The cast holds because this method is the only source of the item's node.
    auto* node = static_cast<BackdropNode*>(old);
    if (!node) node = new BackdropNode(m_shaderFolder);
    if (node->generation() != m_pictureGeneration) {
        const QImage& picture = BackdropPictures::builtIn();
        // A texture must be bound even without a picture: a neutral grey pixel.
        QImage grey(1, 1, QImage::Format_ARGB32_Premultiplied);
        grey.fill(QColor(60, 60, 70));
        node->setTextures(textureOf(window(), picture.isNull() ? grey : picture),
                          textureOf(window(), m_videoPicture), m_pictureGeneration);
    }
    node->setRect(boundingRect());
    const BackdropControl::Frame frame{size(), shaderClock(), BackdropPictures::builtIn().size(),
                                       m_videoPicture.size(), m_videoIsCustom};
    node->material().params = m_control.params(frame, m_clock.now());
    // The parameters were written straight into the material, so the scene graph has to be told on
    // each frame or it could keep drawing the old values.
    node->markDirty(QSGNode::DirtyMaterial);
    ++m_framesDrawn;
    // Queued so that handlers run on the main thread after the frame has been prepared, not in the
    // middle of it.
    QMetaObject::invokeMethod(this, &BackdropView::framesDrawnChanged, Qt::QueuedConnection);
    return node;
}

}  // namespace tolveramin
