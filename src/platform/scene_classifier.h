#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <optional>

namespace tolveramin {

// One label of a picture and how sure the classifier is of it (0 to 1). Identifiers are
// those of the scene tables ("sky", "street", "interior_room", "car_seat", …).
struct SceneLabel {
    QString identifier;
    double confidence = 0;
};

// Says what a picture shows. Called on the scene sensor's own thread, one call at a time.
class SceneClassifier {
public:
    virtual ~SceneClassifier() = default;
    // The labels, strongest first; none when the picture could not be classified.
    virtual std::optional<QList<SceneLabel>> classify(const QImage& frame) = 0;
};

}  // namespace tolveramin
