// The automatic zone search: preparation, the finder on its worker, progress and outcome on the
// main thread, the zone written once, and a newer search or a cancel silencing the old one.
#include "reader/zone_search.h"

#include "fakes/fake_text_recognizer.h"
#include "reader/qstring_printer.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <mutex>
#include <semaphore>

namespace tolveramin {
namespace {

using testing::waitUntil;

// Screenshots that remember on which thread they were asked for.
class ScreenshotBackend final : public CaptureBackend {
public:
    Result<CaptureContent> content() override { return CaptureContent{}; }
    Result<std::unique_ptr<CaptureStream>> startStream(const CaptureTarget&, const StreamSettings&, CaptureSink&) override
    {
        return Failure{FailureKind::Unsupported, QStringLiteral("нет"), QStringLiteral("no streams here")};
    }
    Result<QImage> screenshot(const CaptureTarget&, const QRect&) override
    {
        const std::lock_guard guard(lock);
        threads.append(QThread::currentThread());
        // The text comes from the fake recognizer's prepared answer, not from the pixels, so a
        // small black picture is enough.
        QImage image(32, 18, QImage::Format_RGB32);
        image.fill(Qt::black);
        return image;
    }
    Result<void> reconnect() override { return {}; }

    std::mutex lock;
    QList<QThread*> threads;
};

QCoro::Task<Result<void>> ready() { co_return Result<void>{}; }

// Everything a ZoneSearch needs, with plain fields that steer it or record what it did. deps()
// hands out lambdas holding this object's address, so a Rig must stay in place and outlive the
// search; the tests declare it first, and locals are destroyed in reverse order.
struct Rig {
    ScreenshotBackend backend;
    FakeTextRecognizer recognizer;
    bool video = false;
    bool running = false;
    int dropped = 0;
    std::optional<CaptureTarget> target = CaptureTarget{quint32(7), 0, {}, QSize(1280, 720), 1.0};
    std::optional<Failure> prepareFailure;
    QList<ZoneFinder::Zone> written;
    std::function<void(double)> wait = [](double) {};

    ZoneSearch::Deps deps()
    {
        // The lambdas read the fields when they are called, not when deps() runs, so a field
        // changed later still takes effect.
        return {backend,
                recognizer,
                [this]() -> QCoro::Task<Result<void>> {
                    if (prepareFailure) co_return *prepareFailure;
                    co_return co_await ready();
                },
                [this] { return target; },
                [this] { return running; },
                [this] { ++dropped; },
                [this] { return video; },
                [this](const ZoneFinder::Zone& zone) { written.append(zone); },
                [this](double seconds) { wait(seconds); }};
    }
};

// A two-line game subtitle low in the middle of every shot.
void gameSubtitle(FakeTextRecognizer& recognizer)
{
    // The rectangles run left, bottom, right, top as fractions measured from the lower edge: the
    // first line spans heights 0.16 to 0.22, the second, below it, 0.08 to 0.14. Both are centred
    // at 0.5, as (0.3 + 0.7) / 2 and (0.35 + 0.65) / 2.
    recognizer.answer({fakeLine(QStringLiteral("Держись ближе ко мне,"), {0.3, 0.16, 0.7, 0.22}),
                       fakeLine(QStringLiteral("здесь опасно ночью."), {0.35, 0.08, 0.65, 0.14})});
}

TEST(ZoneSearch, AFoundZoneIsWrittenOnceAndReportedWithProgressOnTheMainThread)
{
    Rig rig;
    gameSubtitle(rig.recognizer);
    ZoneSearch search(rig.deps());
    QList<std::optional<double>> progress;
    QList<QThread*> progressThreads;
    // Connected without a receiver object, the lambda runs directly in the thread that emits the
    // signal, so currentThread() names the emitter.
    QObject::connect(&search, &ZoneSearch::progressChanged, [&] {
        progress.append(search.progress());
        progressThreads.append(QThread::currentThread());
    });
    int finished = 0;
    QObject::connect(&search, &ZoneSearch::finished, [&] { ++finished; });

    search.start();
    ASSERT_TRUE(waitUntil([&] { return finished == 1; }));
    ASSERT_EQ(rig.written.size(), 1);
    // The zone is measured from the top, so the upper line's 0.22 becomes 0.78, and a margin of
    // 0.05 above it gives 0.73. The lower line's 0.08 becomes 0.92, and 0.03 below it gives 0.95.
    EXPECT_NEAR(rig.written.first().top, 1 - 0.22 - 0.05, 1e-9);
    EXPECT_NEAR(rig.written.first().bottom, 1 - 0.08 + 0.03, 1e-9);
    EXPECT_EQ(rig.written.first().center, 0.5);
    EXPECT_EQ(search.result(), ZoneSearch::kFound);
    EXPECT_EQ(search.progress(), std::nullopt);
    // 0 at the start, then one report before each of the six shots that were enough, then none.
    const QList<std::optional<double>> expected{0.0, 0.05, 0.1, 0.15, 0.2, 0.25, 0.3, std::nullopt};
    ASSERT_EQ(progress.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        // A missing value becomes -1, far outside the tolerance of the expected numbers, so it
        // fails the check instead of being dereferenced.
        if (expected[i]) EXPECT_NEAR(progress[i].value_or(-1), *expected[i], 1e-9) << i;
        else EXPECT_FALSE(progress[i].has_value()) << i;
    }
    for (QThread* thread : progressThreads) EXPECT_EQ(thread, QCoreApplication::instance()->thread());
    ASSERT_EQ(rig.backend.threads.size(), 6);
    for (QThread* thread : rig.backend.threads) EXPECT_EQ(thread, QCoreApplication::instance()->thread());
    EXPECT_EQ(rig.dropped, 1) << "reading does not run: the prepared picture is dropped";
}

TEST(ZoneSearch, FailuresAndEmptySearchesLeaveTheZoneAndSayWhy)
{
    struct Case {
        const char* name;
        std::optional<Failure> prepareFailure;
        bool target;
        bool video;
        QString result;
    };
    // The first row expects the failure's message for the user, not its log text. The last two
    // rows differ in video alone, which picks the message for a search that found nothing.
    const QList<Case> cases{
        {"preparation fails",
         Failure{FailureKind::WindowGone, QStringLiteral("Выбранное окно не найдено."), QStringLiteral("capture: gone")},
         true, false, QStringLiteral("Выбранное окно не найдено.")},
        {"no picture", std::nullopt, false, false, ZoneSearch::kNoFrame},
        {"nothing in a game", std::nullopt, true, false, ZoneSearch::kNothingInGame},
        {"nothing in a video", std::nullopt, true, true, ZoneSearch::kNothingInVideo},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.recognizer.answer({});
        rig.prepareFailure = c.prepareFailure;
        if (!c.target) rig.target.reset();
        rig.video = c.video;
        rig.running = true;
        ZoneSearch search(rig.deps());
        int finished = 0;
        QObject::connect(&search, &ZoneSearch::finished, [&] { ++finished; });
        search.start();
        ASSERT_TRUE(waitUntil([&] { return finished == 1; })) << c.name;
        EXPECT_EQ(search.result(), c.result) << c.name;
        EXPECT_EQ(search.progress(), std::nullopt) << c.name;
        EXPECT_TRUE(rig.written.isEmpty()) << c.name;
        EXPECT_EQ(rig.dropped, 0) << c.name << ": reading runs, its picture stays";
    }
}

TEST(ZoneSearch, ANewerSearchOrACancelSilencesTheOldOne)
{
    Rig rig;
    gameSubtitle(rig.recognizer);
    std::counting_semaphore<8> gate(0);
    std::atomic<int> waits = 0;
    std::atomic<bool> holding = true;
    rig.wait = [&](double) {
        // The count goes up before the block, so waits == 1 tells the test that the worker has
        // reached its first pause. Once holding is false, later pauses pass without taking a
        // permit.
        ++waits;
        if (holding) gate.acquire();
    };
    ZoneSearch search(rig.deps());
    int finished = 0;
    QObject::connect(&search, &ZoneSearch::finished, [&] { ++finished; });

    search.start();
    ASSERT_TRUE(waitUntil([&] { return waits == 1; }));  // the first search sits in its first pause
    search.cancel();
    // The cancel shows at once, while the worker is still held at the gate.
    EXPECT_EQ(search.progress(), std::nullopt);
    EXPECT_EQ(search.result(), std::nullopt);
    gate.release();
    search.start();  // queued behind the old one on the worker
    EXPECT_EQ(search.progress(), 0.0);
    holding = false;
    // A pause may have read holding as true just before it was cleared and be about to block, so
    // spare permits are added. With the earlier one that makes at most 5, within the semaphore's
    // limit of 8.
    gate.release(4);
    ASSERT_TRUE(waitUntil([&] { return finished == 1; }));
    // The old search was ahead on the worker, so a zone written by it would already be in the list
    // and make the count 2.
    EXPECT_EQ(rig.written.size(), 1) << "only the newer search writes the zone";
    EXPECT_EQ(search.result(), ZoneSearch::kFound);
    EXPECT_EQ(search.progress(), std::nullopt);
}

}  // namespace
}  // namespace tolveramin
