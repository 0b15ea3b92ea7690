#pragma once

#include "platform/scene_classifier.h"

namespace tolveramin {

// A picture heuristic in place of an image model: open sky in the upper third says "sky",
// vegetation in the lower half says "grass", and a picture without either whose upper third
// is a lit, warm, even surface (a ceiling or a wall) says "interior_room". The confidences are
// the shares of such pixels, so an unclear picture gives weak labels and leaves the place as
// it was. Costs about 4,000 pixel reads per picture.
class ColourSceneClassifier final : public SceneClassifier {
public:
    std::optional<QList<SceneLabel>> classify(const QImage& frame) override;
};

}  // namespace tolveramin
