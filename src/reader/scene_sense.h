#pragma once

#include "core/clock.h"
#include "platform/scene_classifier.h"

#include <QImage>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

class QObject;
class QThread;

namespace tolveramin {

// Guesses where the game's scene takes place, for the reverb of spoken lines: indoors,
// outdoors or in a car. At most one classification runs, and one starts at most every 2.5 s;
// frames offered meanwhile are dropped. Evidence is smoothed over classifications and the
// place changes only on clear evidence, never back to unknown.
//
// `ingest` may be called from any thread and returns at once; classifications run on the
// sensor's own thread ("tolveramin.scene"). One lock guards the state.
class SceneSense {
public:
    enum class Place { Unknown, Indoor, Outdoor, Car };
    [[nodiscard]] static QString rawValue(Place place);
    [[nodiscard]] static std::optional<Place> placeFromRawValue(const QString& raw);

    static constexpr double kIntervalSeconds = 2.5;

    // The program's one sensor, with the built-in picture heuristic.
    static SceneSense& shared();

    SceneSense(std::unique_ptr<SceneClassifier> classifier, Clock& clock);
    ~SceneSense();
    SceneSense(const SceneSense&) = delete;
    SceneSense& operator=(const SceneSense&) = delete;

    void ingest(const QImage& frame);
    [[nodiscard]] Place place() const;
    // A classification is under way (for tests and diagnostics).
    [[nodiscard]] bool busy() const;

    struct Scores {
        double indoor = 0, outdoor = 0, car = 0;
    };
    [[nodiscard]] Scores scores() const;

private:
    void classify(const QImage& frame);

    std::unique_ptr<SceneClassifier> m_classifier;
    Clock& m_clock;
    mutable std::mutex m_lock;
    Place m_place = Place::Unknown;
    SteadyTime m_lastRun = kDistantPast;
    bool m_busy = false;
    Scores m_scores;
    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<QObject> m_worker;  // lives on m_thread: classifications are queued to it
};

}  // namespace tolveramin
