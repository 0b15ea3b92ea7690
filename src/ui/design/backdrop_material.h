#pragma once

#include "ui/design/backdrop_params.h"

#include <QSGMaterial>
#include <QString>

namespace tolveramin {

// The scene-graph material of the animated backdrop: our own vertex and fragment shaders
// (compiled to .qsb at build time) with the parameter block in their one uniform buffer after
// Qt's matrix and opacity, the picture at binding 1 and the video-mode picture at binding 2.
// Lives on the render thread; the item copies a frame's values in while the main thread
// waits.
class BackdropMaterial final : public QSGMaterial {
public:
    explicit BackdropMaterial(QString shaderFolder);

    QSGMaterialType* type() const override;
    QSGMaterialShader* createShader(QSGRendererInterface::RenderMode mode) const override;
    int compare(const QSGMaterial* other) const override;

    BackdropParams params;
    QSGTexture* picture = nullptr;       // owned by the node
    QSGTexture* videoPicture = nullptr;  // owned by the node

private:
    QString m_folder;
};

}  // namespace tolveramin
