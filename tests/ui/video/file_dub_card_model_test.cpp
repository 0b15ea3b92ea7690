/*
 * Runs the card for dubbing a movie file from the proposed output path to a finished movie whose
 * subtitles can be saved. The model sits on a real FileDubber whose speech and translation
 * services are small coroutines, so the words and sounds are known in advance. The fixture's
 * m_ready and m_hold are read by those services by reference: the first can make a run fail, the
 * second holds it in recognition. The two tests that need a real run make their movie with ffmpeg
 * and skip without it.
 */
#include "ui/video/file_dub_card_model.h"

#include "core/user_defaults.h"
#include "fakes/temporary_voice_settings.h"
#include "features/l10n.h"
#include "support/wait.h"
#include "video/dub_recorder.h"
#include "video/file_dubber.h"
#include "../../video/movie_fixture.h"

#include <QCoroTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

// A local engine that hears one phrase where the sound is loud and voices it as a short tone;
// `hold` keeps the run in its recognition until the test lets it go.
FileDubber::Services engine(bool& ready, bool& hold)
{
    // Two of the lambdas keep references to ready and hold, so both flags must outlive the
    // services made here.
    FileDubber::Services s;
    s.waitReady = [&ready](DubLanguage, QString) -> QCoro::Task<bool> { co_return ready; };
    s.hasRecognizer = [] { return true; };
    s.vad = [](std::vector<float> samples, QString) -> QCoro::Task<Result<std::vector<float>>> {
        std::vector<float> p;
        for (std::size_t at = 0; at + 512 <= samples.size(); at += 512) {
            double energy = 0;
            for (std::size_t i = at; i < at + 512; ++i) energy += double(samples[i]) * samples[i];
            // The level is the RMS of a block of 512 samples: the test movie's sine of amplitude
            // 0.5 gives about 0.35 and counts as speech, silence gives 0.
            p.push_back(std::sqrt(energy / 512) > 0.05 ? 0.9f : 0.0f);
        }
        co_return p;
    };
    // Sleeping lets the event loop run while held, so the test can look at the card and cancel.
    // After each sleep `hold` is read through the lambda's capture, so the lambda itself must live
    // until the coroutine ends.
    s.listen = [&hold](std::vector<float>, QString, QString) -> QCoro::Task<Result<FileDubber::Hearing>> {
        while (hold) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        co_return FileDubber::Hearing{u"hello there"_s, u"en"_s, std::vector<float>{1, 0}, 0.1f};
    };
    s.synthesize = [](QString, DubLanguage, std::optional<QString>) -> QCoro::Task<Result<FileDubber::Speech>> {
        FileDubber::Speech speech;
        speech.rate = 24000;
        for (int i = 0; i < 24000; ++i) speech.samples.push_back(0.5f * float(std::sin(2 * M_PI * 200 * i / 24000.0)));
        co_return speech;
    };
    // The prefix marks text that went through translation: "hello there" becomes "hola hello
    // there", which the saved subtitles are searched for.
    s.translate = [](QString text, QString, DubLanguage, Gender, FileDubber::Context) -> QCoro::Task<Result<QString>> {
        co_return u"hola "_s + text;
    };
    return s;
}

class FileDubCardModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        L10n::setUkrainian(false);
        FileDubber::Services s = engine(m_ready, m_hold);
        s.defaults = &m_voice.defaults;
        m_dubber = std::make_unique<FileDubber>(std::move(s));
        FileDubCardModel::Parts parts;
        parts.dubber = m_dubber.get();
        parts.settings = &m_voice.settings;
        // Records the path instead of opening anything, so m_opened tells which movie the card
        // asked for and how often.
        parts.openFile = [this](const QString& path) -> Result<void> {
            m_opened << path;
            return {};
        };
        m_model = std::make_unique<FileDubCardModel>(std::move(parts));
    }

    // The order matters: m_dubber and m_model use what is declared above them and are destroyed
    // first, the model before the dubber it points to.
    TemporaryVoiceSettings m_voice;
    bool m_ready = true;
    bool m_hold = false;
    QStringList m_opened;
    std::unique_ptr<FileDubber> m_dubber;
    std::unique_ptr<FileDubCardModel> m_model;
};

TEST(FileDubCardModelNames, TheDubIsProposedBesideTheMovieWithTheLanguagesCode)
{
    // Only the last suffix counts, so a.b.mp4 keeps "a.b". A .mov stays .mov, in lower case; .mkv
    // or no suffix becomes .mp4; a blank path gives no proposal.
    struct Case {
        QString input;
        DubLanguage language;
        QString output;
    } cases[] = {
        {u"/films/Film.MOV"_s, DubLanguage::Ukrainian, u"/films/Film — UA.mov"_s},
        {u"/films/trip.mkv"_s, DubLanguage::Spanish, u"/films/trip — ES.mp4"_s},
        {u"/films/a.b.mp4"_s, DubLanguage::Portuguese, u"/films/a.b — PT.mp4"_s},
        {u"/films/clip"_s, DubLanguage::Russian, u"/films/clip — RU.mp4"_s},
        {u"  "_s, DubLanguage::Russian, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileDubCardModel::proposedOutput(c.input, c.language), c.output) << c.input.toStdString();
}

TEST_F(FileDubCardModelTest, TheOutputFollowsTheMovieAndTheLanguageUntilTheUserChoosesOne)
{
    m_voice.settings.setDubLanguage(DubLanguage::Russian);
    EXPECT_FALSE(m_model->canStart());
    QSignalSpy paths(m_model.get(), &FileDubCardModel::pathsChanged);
    m_model->setInput(u"/films/Film.mp4"_s);
    EXPECT_EQ(m_model->output(), u"/films/Film — RU.mp4"_s);
    EXPECT_TRUE(m_model->canStart());
    EXPECT_EQ(paths.count(), 1);
    m_voice.settings.setDubLanguage(DubLanguage::Spanish);
    EXPECT_EQ(m_model->output(), u"/films/Film — ES.mp4"_s);
    EXPECT_EQ(m_model->languageName(), u"испанский"_s);

    m_model->setOutput(u"/elsewhere/mine.mov"_s);
    m_model->setInput(u"/films/Other.mov"_s);
    m_voice.settings.setDubLanguage(DubLanguage::Ukrainian);
    EXPECT_EQ(m_model->output(), u"/elsewhere/mine.mov"_s);
    // The user's own choice back to empty: the proposal comes again with the next movie.
    m_model->setOutput(QString());
    m_model->setInput(u"/films/Third.mov"_s);
    EXPECT_EQ(m_model->output(), u"/films/Third — UA.mov"_s);
}

TEST_F(FileDubCardModelTest, TheLevelOfTheOriginalStaysOnTheSlidersRangeAndIsStored)
{
    QSignalSpy changed(m_model.get(), &FileDubCardModel::originalVolumeChanged);
    m_model->setOriginalVolume(0.35);
    EXPECT_DOUBLE_EQ(m_dubber->originalVolume(), 0.35);
    EXPECT_EQ(m_model->volumeText(), u"35%"_s);
    // Above the range: the value is cut to kVolumeMax before it is stored, not just when shown.
    m_model->setOriginalVolume(2.0);
    EXPECT_DOUBLE_EQ(m_model->originalVolume(), FileDubCardModel::kVolumeMax);
    EXPECT_EQ(m_voice.defaults.doubleValue(u"fileDubOriginal"_s).value_or(-1), FileDubCardModel::kVolumeMax);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(FileDubCardModelTest, ARunShowsItsStepAndCancelReturnsTheCardToItsStart)
{
    if (!testing::haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    QTemporaryDir dir;
    const QString movie = dir.filePath(u"film.mp4"_s);
    // The tone sounds from 0.5 to 2 s of 3 s, so there is one phrase between silences for the
    // recogniser.
    ASSERT_TRUE(testing::makeMovie(movie, 3, {u"aevalsrc='between(t,0.5,2)*0.5*sin(2*PI*300*t)':s=16000:d=3"_s}));
    // Set before start(), or the run could pass "listening" before the wait sees it.
    m_hold = true;
    m_model->setInput(movie);
    EXPECT_EQ(m_model->state(), u"idle"_s);
    m_model->start();
    ASSERT_TRUE(testing::waitUntil([&] { return m_dubber->stageName() == u"listening"_s; }, 20000));
    EXPECT_TRUE(m_model->running());
    EXPECT_EQ(m_model->stepText(), u"Шаг 2 / 4 · Распознавание речи"_s);
    EXPECT_EQ(m_model->percentText(), QString::number(int(m_model->progress() * 100)) + u" %"_s);
    m_model->cancel();
    EXPECT_EQ(m_model->state(), u"idle"_s);
    EXPECT_EQ(m_model->stepText(), QString());
    // The card is idle at once, but the recognition loop ends only when the flag clears; then the
    // dubber must stop and leave no output file.
    m_hold = false;
    EXPECT_TRUE(testing::waitUntil([&] { return !m_dubber->isRunning(); }, 5000));
    EXPECT_FALSE(QFile::exists(m_model->output()));
}

TEST_F(FileDubCardModelTest, TheEndOfARunIsShownAndItsMovieOpenedAndItsSubtitlesSaved)
{
    if (!testing::haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    QTemporaryDir dir;
    const QString movie = dir.filePath(u"film.mp4"_s);
    ASSERT_TRUE(testing::makeMovie(movie, 3, {u"aevalsrc='between(t,0.5,2)*0.5*sin(2*PI*300*t)':s=16000:d=3"_s}));

    // Not ready: the run's own message, and nothing to save.
    m_ready = false;
    m_model->setInput(movie);
    m_model->start();
    ASSERT_TRUE(testing::waitUntil([&] { return m_model->state() == u"failed"_s; }, 20000));
    EXPECT_EQ(m_model->failureText(), m_dubber->stageMessage());
    EXPECT_FALSE(m_model->failureText().isEmpty());
    EXPECT_FALSE(m_model->canSaveSubtitles());
    // After a failure open() must do nothing; the later check for exactly one opened path relies
    // on it.
    m_model->open();
    EXPECT_TRUE(m_opened.isEmpty());

    m_ready = true;
    QSignalSpy availability(m_model.get(), &FileDubCardModel::availabilityChanged);
    m_model->start();
    // Waits for the end of the run, not for "done", so a failed run is reported with its message
    // by the next line instead of a timeout.
    ASSERT_TRUE(testing::waitUntil([&] { return !m_dubber->isRunning(); }, 60000));
    ASSERT_EQ(m_model->state(), u"done"_s) << m_dubber->stageMessage().toStdString();
    EXPECT_EQ(m_model->doneText(), u"Готово: film — RU.mp4"_s);
    EXPECT_TRUE(m_model->failureText().isEmpty());
    m_model->open();
    EXPECT_EQ(m_opened, QStringList{m_model->output()});

    ASSERT_TRUE(m_model->canSaveSubtitles());
    EXPECT_GE(availability.count(), 1);
    EXPECT_EQ(m_model->subtitleName(), u"film — RU.srt"_s);
    const QString copy = dir.filePath(u"copy.srt"_s);
    m_model->saveSubtitles(QUrl::fromLocalFile(copy));
    QFile saved(copy);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("hola hello there"));
    // No recorder: no dub track to offer.
    EXPECT_FALSE(m_model->canSaveDubTrack());
}

}  // namespace
}  // namespace tolveramin
