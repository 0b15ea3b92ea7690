/*
 * Checks how scene labels become a place, with time moved by a fake clock. A test queues an answer
 * and offers a frame; ingest returns while the classifier runs on another thread, so the tests
 * poll the call count and busy() before reading scores or place. The later tests cover the text
 * form of a place and the colour classifier, first alone and then feeding the sensor.
 */
#include "reader/scene_sense.h"

#include "fakes/fake_clock.h"
#include "reader/colour_scene_classifier.h"
#include "support/wait.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <mutex>

namespace tolveramin {
namespace {

using Place = SceneSense::Place;

// Answers with the labels the test queued, one list per call; can hold a call until released.
class ScriptedClassifier final : public SceneClassifier {
public:
    // An empty queue answers nullopt, the same as a failed classification; the pacing test queues
    // nothing and relies on this.
    std::optional<QList<SceneLabel>> classify(const QImage&) override
    {
        std::unique_lock guard(m_lock);
        // Counted before the wait, so a test can see that a held call has begun.
        ++m_calls;
        // Waiting gives up the lock, so queue(), hold() and calls() still work from the test's
        // thread while a call is held.
        m_released.wait(guard, [&] { return !m_hold; });
        if (m_answers.isEmpty()) return std::nullopt;
        return m_answers.takeFirst();
    }
    void queue(std::optional<QList<SceneLabel>> labels)
    {
        const std::lock_guard guard(m_lock);
        m_answers.push_back(std::move(labels));
    }
    void hold(bool on)
    {
        const std::lock_guard guard(m_lock);
        m_hold = on;
        m_released.notify_all();
    }
    int calls() const
    {
        const std::lock_guard guard(m_lock);
        return m_calls;
    }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_released;
    QList<std::optional<QList<SceneLabel>>> m_answers;
    bool m_hold = false;
    int m_calls = 0;
};

class SceneSenseTest : public ::testing::Test {
protected:
    SceneSenseTest()
    {
        auto classifier = std::make_unique<ScriptedClassifier>();
        // Taken before the move, which leaves the local pointer null. The sensor owns the
        // classifier, so this pointer is good only while m_sense lives.
        m_classifier = classifier.get();
        m_sense = std::make_unique<SceneSense>(std::move(classifier), m_clock);
    }
    // Offers one frame 3 s after the last and waits for its classification.
    void classify(std::optional<QList<SceneLabel>> labels)
    {
        // Queued before the frame is offered, as the other thread may take the answer at once.
        m_classifier->queue(std::move(labels));
        m_clock.advance(3.0);
        const int before = m_classifier->calls();
        m_sense->ingest(m_frame);
        // The count shows that this call began, and busy() turning false that it ended; the count
        // alone rises before the answer is even taken.
        ASSERT_TRUE(testing::waitUntil([&] { return m_classifier->calls() > before && !m_sense->busy(); }));
    }
    // Declared before m_sense, so it is destroyed after the sensor built on it.
    FakeClock m_clock;
    ScriptedClassifier* m_classifier = nullptr;
    std::unique_ptr<SceneSense> m_sense;
    QImage m_frame{64, 36, QImage::Format_RGB32};
};

TEST_F(SceneSenseTest, CarEvidenceIsSmoothedAndDecidesAtOnceWhenClear)
{
    EXPECT_EQ(m_sense->place(), Place::Unknown);
    classify(QList<SceneLabel>{{QStringLiteral("car_seat"), 0.9}});
    EXPECT_NEAR(m_sense->scores().car, 0.36, 1e-9);
    EXPECT_EQ(m_sense->place(), Place::Car);
    classify(QList<SceneLabel>{{QStringLiteral("car_seat"), 0.9}});
    // Each reading weighs 0.4 and the old score 0.6: 0.6·0.36 + 0.4·0.9 = 0.576.
    EXPECT_NEAR(m_sense->scores().car, 0.576, 1e-9);
}

TEST_F(SceneSenseTest, WeakerLabelsAddALittleAndUnclearEvidenceKeepsThePlace)
{
    // indoor: max(0.5, 0.2) + 0.3·0.2 = 0.56, then 0.56 + 0.3·0.1 = 0.59 → smoothed 0.236.
    classify(QList<SceneLabel>{{QStringLiteral("sofa"), 0.5}, {QStringLiteral("lamp"), 0.2},
                               {QStringLiteral("door"), 0.1}, {QStringLiteral("chair"), 0.05}});
    // The chair at 0.05 adds nothing: counted like the others it would give 0.605, smoothed 0.242.
    EXPECT_NEAR(m_sense->scores().indoor, 0.4 * 0.59, 1e-9);
    EXPECT_EQ(m_sense->place(), Place::Indoor);
    // Outdoor evidence that is not 1.4 times the indoor one changes nothing…
    classify(QList<SceneLabel>{{QStringLiteral("sky"), 0.45}});
    // Outdoor is now 0.4·0.45 = 0.18. Even if indoor fades to 0.6·0.236 = 0.1416, 1.4 times that
    // is 0.198, still more.
    EXPECT_EQ(m_sense->place(), Place::Indoor);
    // …nor does a failed classification, or one with nothing known in it.
    classify(std::nullopt);
    classify(QList<SceneLabel>{{QStringLiteral("dog"), 0.9}});
    EXPECT_EQ(m_sense->place(), Place::Indoor);
    // Even from zero, four readings of 0.8 smooth to 0.8·(1 − 0.6⁴) ≈ 0.696, far above 1.4·0.236 ≈
    // 0.33.
    for (int i = 0; i < 4; ++i) classify(QList<SceneLabel>{{QStringLiteral("street"), 0.8}});
    EXPECT_EQ(m_sense->place(), Place::Outdoor);
    for (int i = 0; i < 10; ++i) classify(QList<SceneLabel>{});
    EXPECT_EQ(m_sense->place(), Place::Outdoor) << "never back to unknown";
}

TEST_F(SceneSenseTest, StartsAtMostOneClassificationEveryTwoAndAHalfSeconds)
{
    m_classifier->hold(true);
    m_clock.advance(3.0);
    m_sense->ingest(m_frame);
    // Without this wait the release below could come before the call has blocked.
    ASSERT_TRUE(testing::waitUntil([&] { return m_classifier->calls() == 1; }));
    m_clock.advance(1.0);
    m_sense->ingest(m_frame);  // one is under way: dropped
    m_classifier->hold(false);
    ASSERT_TRUE(testing::waitUntil([&] { return !m_sense->busy(); }));
    m_clock.advance(1.5);
    m_sense->ingest(m_frame);  // 2.5 s after the last start: not more than 2.5
    EXPECT_FALSE(m_sense->busy());
    EXPECT_EQ(m_classifier->calls(), 1);
    // Now 2.51 s after the last start but only 1.51 s after its end, so the pace is counted from
    // the start. The failed first call counts too.
    m_clock.advance(0.01);
    m_sense->ingest(m_frame);
    ASSERT_TRUE(testing::waitUntil([&] { return m_classifier->calls() == 2 && !m_sense->busy(); }));
}

TEST(SceneSensePlace, RawValuesAreTheCaseNames)
{
    for (Place p : {Place::Unknown, Place::Indoor, Place::Outdoor, Place::Car})
        EXPECT_EQ(SceneSense::placeFromRawValue(SceneSense::rawValue(p)), p);
    EXPECT_EQ(SceneSense::rawValue(Place::Car), QStringLiteral("car"));
    // The match is case-sensitive, and an unknown name gives nullopt, not Unknown.
    EXPECT_EQ(SceneSense::placeFromRawValue(QStringLiteral("Car")), std::nullopt);
}

TEST(ColourSceneClassifier, SeesSkyAndGrassOutsideAndAnEvenLitCeilingInside)
{
    auto picture = [](QColor top, QColor middle, QColor bottom) {
        QImage image(640, 360, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.fillRect(0, 0, 640, 120, top);
        painter.fillRect(0, 120, 640, 120, middle);
        painter.fillRect(0, 240, 640, 120, bottom);
        return image;
    };
    // A failed or empty result becomes an empty string, so a comparison fails with a readable
    // message.
    auto top = [](const std::optional<QList<SceneLabel>>& labels) {
        return labels && !labels->isEmpty() ? labels->first().identifier : QString();
    };
    ColourSceneClassifier classifier;
    const auto outside = classifier.classify(picture(QColor(90, 150, 230), QColor(120, 110, 100), QColor(60, 140, 50)));
    EXPECT_EQ(top(outside), QStringLiteral("sky"));
    ASSERT_EQ(outside->size(), 2);
    EXPECT_EQ(outside->at(1).identifier, QStringLiteral("grass"));
    EXPECT_EQ(top(classifier.classify(picture(QColor(170, 150, 120), QColor(90, 60, 40), QColor(70, 50, 40)))),
              QStringLiteral("interior_room"));
    // Dark or busy pictures say nothing: the place stays as it was.
    EXPECT_TRUE(classifier.classify(picture(Qt::black, Qt::black, Qt::black))->isEmpty());
    // A null image gives no result at all, whereas the black picture gives a result with no
    // labels.
    EXPECT_FALSE(classifier.classify(QImage()));

    // Fed to the sensor, an outdoor picture decides after a few classifications.
    FakeClock clock;
    SceneSense sense(std::make_unique<ColourSceneClassifier>(), clock);
    const QImage frame = picture(QColor(90, 150, 230), QColor(120, 110, 100), QColor(60, 140, 50));
    for (int i = 0; i < 3; ++i) {
        clock.advance(3.0);
        sense.ingest(frame);
        // With no call count here, this relies on busy() being true by the time ingest returns.
        ASSERT_TRUE(testing::waitUntil([&] { return !sense.busy(); }));
    }
    EXPECT_EQ(sense.place(), Place::Outdoor);
}

}  // namespace
}  // namespace tolveramin
