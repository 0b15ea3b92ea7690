/*
 * Supplies the backdrop's shaders with data through Qt's scene graph. BackdropMaterial carries the
 * parameters and both textures, and BackdropShader copies them out when the renderer asks.
 */
#include "ui/design/backdrop_material.h"

#include <QSGMaterialShader>
#include <QSGTexture>

#include <cstring>

namespace tolveramin {
namespace {

class BackdropShader final : public QSGMaterialShader {
public:
    explicit BackdropShader(const QString& folder)
    {
        setShaderFileName(VertexStage, folder + QStringLiteral("/backdrop.vert.qsb"));
        setShaderFileName(FragmentStage, folder + QStringLiteral("/backdrop.frag.qsb"));
    }

    bool updateUniformData(RenderState& state, QSGMaterial* next, QSGMaterial*) override
    {
        QByteArray* buffer = state.uniformData();
        // Nothing is written to a buffer too short for the whole block.
        if (buffer->size() < qsizetype(kBackdropUniformBytes)) return false;
        char* data = buffer->data();
        // The buffer keeps its contents between calls, so the matrix (16 floats, 64 bytes) and the
        // opacity after it are copied only when dirty, the parameters on every call.
        if (state.isMatrixDirty()) std::memcpy(data, state.combinedMatrix().constData(), 64);
        if (state.isOpacityDirty()) {
            const float opacity = state.opacity();
            std::memcpy(data + 64, &opacity, sizeof opacity);
        }
        const auto* material = static_cast<BackdropMaterial*>(next);
        std::memcpy(data + kBackdropParamsOffset, &material->params, sizeof(BackdropParams));
        return true;
    }

    void updateSampledImage(RenderState& state, int binding, QSGTexture** texture, QSGMaterial* next,
                            QSGMaterial*) override
    {
        const auto* material = static_cast<BackdropMaterial*>(next);
        // Binding 1 is the main picture; any other binding gets the video picture.
        QSGTexture* chosen = binding == 1 ? material->picture : material->videoPicture;
        // A texture made from an image is uploaded only when its user commits it.
        if (chosen) chosen->commitTextureOperations(state.rhi(), state.resourceUpdateBatch());
        *texture = chosen;
    }
};

}  // namespace

BackdropMaterial::BackdropMaterial(QString shaderFolder) : m_folder(std::move(shaderFolder)) {}

QSGMaterialType* BackdropMaterial::type() const
{
    // The scene graph tells material kinds apart by this address, so all instances must share one
    // object; the casts in the shader rely on it too.
    static QSGMaterialType kind;
    return &kind;
}

QSGMaterialShader* BackdropMaterial::createShader(QSGRendererInterface::RenderMode) const
{
    return new BackdropShader(m_folder);
}

int BackdropMaterial::compare(const QSGMaterial* other) const
{
    // Every backdrop is drawn on its own; never merged with another.
    return this == other ? 0 : (this < other ? -1 : 1);
}

}  // namespace tolveramin
