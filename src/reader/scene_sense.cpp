/*
 * Keeps a running guess of the scene's place from single frames. A frame passes a gate on the
 * caller's thread, is queued to a worker object on a low-priority thread and classified there; the
 * labels found are summed into indoor, outdoor and car evidence and blended into running scores,
 * which may then move the place. The gate, the scores and the place share one lock, held only for
 * short reads and updates and never during classification, so readers on other threads hardly
 * wait.
 */
#include "reader/scene_sense.h"

#include "core/diagnostics.h"
#include "reader/colour_scene_classifier.h"

#include <QMetaObject>
#include <QSet>
#include <QThread>

#include <algorithm>

namespace tolveramin {

namespace {

// Identifiers are matched exactly, case included. The three sets have no entry in common, so a
// label counts for one kind at most, and a label in none of them is ignored.
const QSet<QString>& indoorLabels()
{
    static const QSet<QString> labels{
        "interior_room", "interior_shop", "kitchen", "kitchen_room", "living_room", "bedroom", "bathroom",
        "bathroom_room", "dining_room", "classroom", "nightclub", "bar", "garage", "furniture", "sofa",
        "armchair", "bookshelf", "cabinet", "bed", "bedding", "table", "lamp", "stairs", "elevator", "casino",
        "hospital", "museum", "restaurant", "tunnel", "chair", "swivel_chair", "television", "door"};
    return labels;
}

const QSet<QString>& outdoorLabels()
{
    static const QSet<QString> labels{
        "outdoor", "sky", "blue_sky", "night_sky", "cloudy", "sun", "sunset_sunrise", "street", "road",
        "road_other", "dirt_road", "cityscape", "skyscraper", "building", "palm_tree", "tree", "grass", "land",
        "beach", "ocean", "water_body", "park", "parking_lot", "desert", "mountain", "forest", "bridge",
        "lamppost", "storefront", "street_sign", "wetland", "waterways", "house_single"};
    return labels;
}

const QSet<QString>& carLabels()
{
    static const QSet<QString> labels{"car_seat"};
    return labels;
}

}  // namespace

QString SceneSense::rawValue(Place place)
{
    switch (place) {
    case Place::Indoor: return QStringLiteral("indoor");
    case Place::Outdoor: return QStringLiteral("outdoor");
    case Place::Car: return QStringLiteral("car");
    case Place::Unknown: break;
    }
    return QStringLiteral("unknown");
}

// Inverts rawValue by trying each place, so the spellings stand in one function only. The match is
// exact: "indoor" gives Indoor, "Indoor" gives nothing. A new place must be added to this list
// too.
std::optional<SceneSense::Place> SceneSense::placeFromRawValue(const QString& raw)
{
    for (Place p : {Place::Unknown, Place::Indoor, Place::Outdoor, Place::Car})
        if (rawValue(p) == raw) return p;
    return std::nullopt;
}

SceneSense& SceneSense::shared()
{
    // Built on the first call, which also starts its thread; the language makes this safe when
    // several threads call at once.
    static SceneSense sense(std::make_unique<ColourSceneClassifier>(), Clock::system());
    return sense;
}

SceneSense::SceneSense(std::unique_ptr<SceneClassifier> classifier, Clock& clock)
    : m_classifier(std::move(classifier)), m_clock(clock), m_thread(std::make_unique<QThread>())
{
    m_thread->setObjectName(QStringLiteral("tolveramin.scene"));
    m_worker = std::make_unique<QObject>();
    // Calls queued to the worker run on the thread it belongs to, so this move is what takes
    // classification off the caller's thread.
    m_worker->moveToThread(m_thread.get());
    m_thread->start(QThread::LowPriority);
}

SceneSense::~SceneSense()
{
    // A classification under way ends first; queued ones are dropped.
    m_thread->quit();
    // classify uses the classifier, the lock and the scores, so the thread must have ended before
    // the members are destroyed.
    m_thread->wait();
}

void SceneSense::ingest(const QImage& frame)
{
    if (frame.isNull()) return;
    {
        // Test and claim happen under one lock, so two threads offering frames together cannot
        // both start a run. The interval counts from the start of the last run, and a run longer
        // than that still blocks the next through m_busy.
        const std::lock_guard guard(m_lock);
        if (m_busy || secondsBetween(m_lastRun, m_clock.now()) <= kIntervalSeconds) return;
        m_busy = true;
        m_lastRun = m_clock.now();
    }
    // The frame is shared, not copied; it lives until the classification is done.
    QMetaObject::invokeMethod(m_worker.get(), [this, frame] { classify(frame); }, Qt::QueuedConnection);
}

void SceneSense::classify(const QImage& frame)
{
    const std::optional<QList<SceneLabel>> labels = m_classifier->classify(frame);
    // Without a result the scores stay as they were. An empty list is a result: every score then
    // fades to 0.6 of its value.
    if (labels) {
        double indoor = 0, outdoor = 0, car = 0;
        // Weaker labels of one kind add a little to the strongest one.
        auto add = [](double& kind, double c) { kind = std::max(kind, c) + 0.3 * std::min(kind, c); };
        // Labels of 0.5 and then 0.4 for one kind give 0.5 + 0.3 * 0.4 = 0.62, so a sum can pass 1
        // and depends somewhat on the order of the labels.
        for (const SceneLabel& label : *labels) {
            const double c = label.confidence;
            // Written as a negation so that a NaN confidence is skipped as well; once in a running
            // score it would never leave.
            if (!(c > 0.05)) continue;
            if (indoorLabels().contains(label.identifier)) add(indoor, c);
            if (outdoorLabels().contains(label.identifier)) add(outdoor, c);
            if (carLabels().contains(label.identifier)) car = std::max(car, c);
        }
        std::optional<QString> logLine;
        {
            const std::lock_guard guard(m_lock);
            // With all scores at 0, indoor evidence of 0.5 gives 0.2 and the place becomes Indoor.
            // If outdoor evidence of 0.4 follows alone, indoor is 0.12 and outdoor 0.16: 1.4 *
            // 0.12 = 0.168 is not below 0.16, so Indoor holds. A second such frame gives 0.072
            // against 0.256, and the place turns Outdoor.
            m_scores.indoor = 0.6 * m_scores.indoor + 0.4 * indoor;
            m_scores.outdoor = 0.6 * m_scores.outdoor + 0.4 * outdoor;
            m_scores.car = 0.6 * m_scores.car + 0.4 * car;
            const double i = m_scores.indoor, o = m_scores.outdoor, c = m_scores.car;
            std::optional<Place> candidate;
            // Car is tested first and has to beat only indoor, so strong outdoor evidence does not
            // rule it out. When no test passes, the old place stays.
            if (c > 0.25 && i < c) candidate = Place::Car;
            else if (i > 0.15 && 1.4 * o < i) candidate = Place::Indoor;
            else if (o > 0.15 && 1.4 * i < o) candidate = Place::Outdoor;
            if (candidate && *candidate != m_place) {
                m_place = *candidate;
                logLine = QString::asprintf("scene: %s (indoor %.2f, outdoor %.2f, car %.2f)",
                                            qPrintable(rawValue(*candidate)), i, o, c);
            }
        }
        // Written after the lock is released, so that logging does not hold up callers of place or
        // ingest.
        if (logLine) Diagnostics::write(*logLine);
    }
    // Cleared last and also after a failed classification; otherwise ingest would drop every later
    // frame.
    const std::lock_guard guard(m_lock);
    m_busy = false;
}

SceneSense::Place SceneSense::place() const
{
    const std::lock_guard guard(m_lock);
    return m_place;
}

bool SceneSense::busy() const
{
    const std::lock_guard guard(m_lock);
    return m_busy;
}

SceneSense::Scores SceneSense::scores() const
{
    const std::lock_guard guard(m_lock);
    return m_scores;
}

}  // namespace tolveramin
