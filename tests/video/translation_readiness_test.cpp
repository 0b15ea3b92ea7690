/*
 * Checks how a language pair is judged before anything is translated. VideoTranslator::readiness
 * turns two codes, and where needed the answers of an on-device translator, into one verdict;
 * TranslationReadiness keeps the text of the latest verdict and signals its changes. The pair
 * rules run first against a fake whose pairs each test sets, then against ApertiumTranslator over
 * a temporary folder of mode files. The last two tests hold the fake's answer back, so that the
 * state between a question and its answer can be looked at.
 */
#include "video/translation_readiness.h"

#include "fakes/fake_on_device_translator.h"
#include "platform/linux/apertium_translator.h"
#include "support/run_task.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using testing::runTask;
using Readiness = VideoTranslator::Readiness;
using Status = OnDeviceTranslator::Readiness;

// Fills in the on-device part alone. It is a plain pointer, so the translator passed in has to
// outlive the returned VideoTranslator; the tests declare it first, which also destroys it last.
VideoTranslator translatorOn(OnDeviceTranslator& onDevice)
{
    VideoTranslator::Parts parts;
    parts.onDevice = &onDevice;
    return VideoTranslator(std::move(parts));
}

struct Pair {
    const char* from;
    const char* to;
    Status status;
};

struct Case {
    const char* name;
    std::vector<Pair> pairs;  // what the on-device translator has; the rest is unsupported
    const char* from;
    const char* to;
    Readiness expected;
    bool asks;  // whether the on-device translator is asked at all
};

TEST(VideoTranslatorReadiness, DecidesEachPairAndAsksTheTranslatorOnlyWhereItMatters)
{
    // The rows into Ukrainian show the order of preference. With en-uk and en-ru both ready the
    // direct pair wins; with en-ru alone the verdict is ViaRussian, as ru-uk is the game's own
    // route and needs no pair. English into Brazilian Portuguese needs both en-es and es-pt-BR:
    // two ready legs give Ready, and one leg not installed turns the whole route into
    // NeedsDownload.
    const std::vector<Case> cases{
        {"auto is judged per phrase", {{"en", "uk", Status::Ready}}, "auto", "uk", Readiness::Auto, false},
        {"auto into Spanish", {}, "auto", "es", Readiness::Auto, false},
        {"same language", {}, "ru", "ru", Readiness::Same, false},
        {"Portuguese video, Brazilian dub", {}, "pt", "pt-BR", Readiness::Same, false},
        {"Russian into Ukrainian is the game's route", {}, "ru", "uk", Readiness::GameModel, false},
        {"into Ukrainian directly", {{"en", "uk", Status::Ready}, {"en", "ru", Status::Ready}}, "en", "uk",
         Readiness::Ready, true},
        {"into Ukrainian through Russian", {{"en", "ru", Status::Ready}}, "en", "uk", Readiness::ViaRussian, true},
        {"Ukrainian pack missing, Russian too", {{"en", "uk", Status::NotInstalled}, {"en", "ru", Status::NotInstalled}},
         "en", "uk", Readiness::NeedsDownload, true},
        {"no pair into Ukrainian at all", {}, "de", "uk", Readiness::Unsupported, true},
        {"other targets: what the translator says (ready)", {{"en", "es", Status::Ready}}, "en", "es",
         Readiness::Ready, true},
        {"other targets: not installed", {{"en", "es", Status::NotInstalled}}, "en", "es", Readiness::NeedsDownload,
         true},
        {"other targets: unsupported", {{"en", "es", Status::Ready}}, "de", "es", Readiness::Unsupported, true},
        {"English into Portuguese through Spanish", {{"en", "es", Status::Ready}, {"es", "pt-BR", Status::Ready}},
         "en", "pt-BR", Readiness::Ready, true},
        {"one leg through Spanish not installed",
         {{"en", "es", Status::Ready}, {"es", "pt-BR", Status::NotInstalled}}, "en", "pt-BR",
         Readiness::NeedsDownload, true},
    };
    for (const Case& c : cases) {
        // A new fake for each case keeps the pairs and the list of questions of one row from
        // leaking into the next.
        FakeOnDeviceTranslator onDevice;
        for (const Pair& p : c.pairs) onDevice.setPair(QString::fromLatin1(p.from), QString::fromLatin1(p.to), p.status);
        const VideoTranslator translator = translatorOn(onDevice);
        const Readiness got =
            runTask(translator.readiness(QString::fromLatin1(c.from), QString::fromLatin1(c.to)));
        EXPECT_EQ(VideoTranslator::kReadinessText.rawValue(got),
                  VideoTranslator::kReadinessText.rawValue(c.expected))
            << c.name;
        // An empty list means that the codes alone settled the verdict, as for "auto", for one
        // language on both sides (pt and pt-BR count as one) and for ru into uk. On a failure the
        // questions that were asked are printed.
        EXPECT_EQ(!onDevice.asked().isEmpty(), c.asks) << c.name << ": " << onDevice.asked().join(u' ').toStdString();
    }
}

TEST(VideoTranslatorReadiness, AsksAfreshEachTime)
{
    // One translator object answers both questions, so a verdict remembered from the first would
    // fail the second expectation.
    FakeOnDeviceTranslator onDevice;
    onDevice.setPair(QStringLiteral("en"), QStringLiteral("es"), Status::NotInstalled);
    const VideoTranslator translator = translatorOn(onDevice);
    EXPECT_EQ(runTask(translator.readiness(QStringLiteral("en"), QStringLiteral("es"))), Readiness::NeedsDownload);
    // The package was installed meanwhile.
    onDevice.setPair(QStringLiteral("en"), QStringLiteral("es"), Status::Ready);
    EXPECT_EQ(runTask(translator.readiness(QStringLiteral("en"), QStringLiteral("es"))), Readiness::Ready);
}

// Apertium's pairs as they map: an installed mode file is ready, a known pair without its file
// needs its package, anything else is unsupported.
TEST(VideoTranslatorReadiness, MapsApertiumPairsByTheirModeFiles)
{
    QTemporaryDir modes;
    ASSERT_TRUE(modes.isValid());
    // The files stay empty, because the verdicts below depend on their names only. The names use
    // three-letter codes while the questions use two-letter ones: en into es looks for
    // eng-spa.mode.
    for (const char* mode : {"eng-spa", "ukr-rus"}) {
        QFile file(modes.filePath(QString::fromLatin1(mode) + QStringLiteral(".mode")));
        // Opening for writing is what creates the file; without it a "ready" below would fail for
        // the wrong reason.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ApertiumTranslator apertium(modes.path());
    const VideoTranslator translator = translatorOn(apertium);
    auto ask = [&](const char* from, const char* to) {
        return VideoTranslator::kReadinessText.rawValue(
            runTask(translator.readiness(QString::fromLatin1(from), QString::fromLatin1(to))));
    };
    EXPECT_EQ(ask("en", "es"), QStringLiteral("ready"));
    EXPECT_EQ(ask("uk", "ru"), QStringLiteral("ready"));
    EXPECT_EQ(ask("es", "pt-BR"), QStringLiteral("needsDownload"));  // apertium-es-pt not installed
    EXPECT_EQ(ask("en", "pt-BR"), QStringLiteral("needsDownload"));  // through Spanish, one leg missing
    EXPECT_EQ(ask("de", "ru"), QStringLiteral("unsupported"));
    EXPECT_EQ(ask("en", "uk"), QStringLiteral("unsupported"));       // Apertium has no English–Ukrainian or –Russian
    // This pair is the game's route whatever the mode folder holds, just as with the fake above.
    EXPECT_EQ(ask("ru", "uk"), QStringLiteral("gameModel"));
}

TEST(TranslationReadiness, AnOvertakenQuestionNeverOverwritesTheNewerAnswer)
{
    FakeOnDeviceTranslator onDevice;
    onDevice.setPair(QStringLiteral("en"), QStringLiteral("uk"), Status::Ready);
    const VideoTranslator translator = translatorOn(onDevice);
    TranslationReadiness readiness(translator);
    QSignalSpy changed(&readiness, &TranslationReadiness::stateChanged);

    // While the fake is held, a question put to it stays open, so the first refresh stops halfway.
    onDevice.hold();
    // A QCoro task runs at once up to its first suspension, so the question is already on its way
    // when the state is read below. The task is kept in order to be awaited after the release.
    QCoro::Task<void> first = readiness.refresh(QStringLiteral("en"), QStringLiteral("uk"));
    EXPECT_EQ(readiness.stateText(), QString());  // checking
    // The user picks Russian while English is still being asked about.
    QCoro::waitFor(readiness.refresh(QStringLiteral("ru"), QStringLiteral("uk")));
    EXPECT_EQ(readiness.stateText(), QStringLiteral("gameModel"));
    onDevice.release();
    // Waiting for the old refresh gives its late "ready" every chance to overwrite the state
    // before the checks below.
    QCoro::waitFor(std::move(first));

    EXPECT_EQ(readiness.stateText(), QStringLiteral("gameModel"));
    EXPECT_EQ(readiness.from(), QStringLiteral("ru"));
    EXPECT_FALSE(onDevice.asked().isEmpty());  // the old question did reach the translator
}

TEST(TranslationReadiness, ClearsForANewPairAndKeepsTheAnswerWhileTheSamePairIsAskedAgain)
{
    FakeOnDeviceTranslator onDevice;
    onDevice.setPair(QStringLiteral("en"), QStringLiteral("es"), Status::NotInstalled);
    const VideoTranslator translator = translatorOn(onDevice);
    TranslationReadiness readiness(translator);
    QSignalSpy changed(&readiness, &TranslationReadiness::stateChanged);

    QCoro::waitFor(readiness.refresh(QStringLiteral("en"), QStringLiteral("es")));
    EXPECT_EQ(readiness.stateText(), QStringLiteral("needsDownload"));
    EXPECT_EQ(changed.count(), 2);  // cleared for the new pair, then answered

    // After a download the same pair is asked again: the old answer stays until the new one.
    onDevice.setPair(QStringLiteral("en"), QStringLiteral("es"), Status::Ready);
    // Held again, so the state can be read after the question and before its answer.
    onDevice.hold();
    QCoro::Task<void> again = readiness.refresh(QStringLiteral("en"), QStringLiteral("es"));
    EXPECT_EQ(readiness.stateText(), QStringLiteral("needsDownload"));
    onDevice.release();
    QCoro::waitFor(std::move(again));
    EXPECT_EQ(readiness.stateText(), QStringLiteral("ready"));
    // One signal more than before: needsDownload became ready directly. Clearing the text first,
    // as for a new pair, would have made it 4.
    EXPECT_EQ(changed.count(), 3);
}

}  // namespace
}  // namespace tolveramin
