/*
 * Sends captions through a VideoPhraseVoicing wired to fakes and checks what comes out at the far
 * end: the speech queue, the hub, the journal, the log and the translation context. A caption gets
 * a source language, goes to a translator coroutine that records its input, and is then given a
 * gender and voice, published and queued. Sleeping just moves the fake clock, so unless a test
 * holds the translation the whole path has run by the time phrase() returns. A held translation
 * stays suspended until release() resumes it. The rules for budget, emotion, pitch and merging are
 * tested apart, on static functions without the fixture.
 */
#include "voicing/video_phrase_voicing.h"

#include "core/user_defaults.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_voicing_hub.h"
#include "fakes/recording_line_journal.h"
#include "fakes/recording_voicing_speech.h"
#include "fakes/temporary_voice_settings.h"
#include "speakers/voice_pitch_monitor.h"
#include "speech/speech_queue.h"
#include "textfix/game_dictionary.h"
#include "textfix/pronunciation.h"
#include "video/video_settings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <coroutine>
#include <vector>

namespace tolveramin {
namespace {

// A translation the test lets finish when it chooses.
struct Held {
    // Points at the fixture's list, which has to outlive the suspended coroutine. Since
    // await_ready is false, each co_await parks its handle there and hands control back to the
    // caller, so phrase() returns with the translation still open.
    std::vector<std::coroutine_handle<>>* waiting;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) { waiting->push_back(h); }
    void await_resume() const noexcept {}
};

class VideoPhraseVoicingTest : public ::testing::Test {
protected:
    // The pitch monitor is built from the clock, which therefore has to be declared before it. The
    // body sets the state the tests start from: video mode, subtitles as the source, one voice for
    // all and Russian dubbing. Tests change just what they are about.
    VideoPhraseVoicingTest() : pitch(clock)
    {
        video.setModeText(QStringLiteral("video"));
        video.setMethodText(QStringLiteral("subtitles"));
        video.setSeparateVoices(false);
        voice.settings.setDubLanguage(DubLanguage::Russian);
    }

    // Builds the object on the first call and returns the same one after that, so captions sent
    // one after another share a queue, a context and a last gender.
    VideoPhraseVoicing& voicing()
    {
        if (m_voicing) return *m_voicing;
        VoicingServices services;
        services.hub = &hub;
        services.settings = &voice.settings;
        services.speech = &speech;
        services.journal = &journal;
        services.pitch = &pitch;
        services.clock = &clock;
        // Read once, when the object is built. A test that wants a dictionary has to create it
        // before its first voicing() call, or this stays null.
        services.dictionary = dictionary.get();
        services.log = [this](const QString& line) { log << line; };
        VideoPhraseVoicing::Parts parts;
        parts.video = &video;
        parts.speakers = &speakers;
        // The arguments are taken by value, so they are stored in the coroutine frame and still
        // exist after a suspension. References could be left dangling once phrase() has returned.
        parts.translate = [this](QString text, QString from, DubLanguage, Gender gender,
                                 VideoPhraseVoicing::Context context) -> QCoro::Task<Result<QString>> {
            // Recorded before the possible suspension, so a test can see that a translation was
            // started although it has not finished.
            calls << from + QStringLiteral(": ") + text;
            genders << gender;
            contexts << context;
            // The hold flag is looked at when the call starts and the failure flag after it
            // resumes, so a test can still choose the outcome while the translation is parked.
            if (hold) co_await Held{&held};
            if (failing) co_return Failure{FailureKind::ServiceUnreachable, QStringLiteral("сервис не отвечает"), QStringLiteral("down")};
            // The angle brackets let a test tell translated text from source text wherever it
            // turns up.
            co_return QStringLiteral("<") + text + QStringLiteral(">");
        };
        parts.detect = [this](const QString&) { return detected; };
        // The pause is passed as a function, so a test can flip the flag while a phrase is under
        // way and the change is seen.
        parts.hardPaused = [this] { return hardPaused; };
        parts.startedAt = [this] { return startedAt; };
        // Moves the fake clock by the requested time and returns at once. Tests measure a wait as
        // the difference between two clock readings, without any real delay.
        parts.sleep = [this](double seconds) -> QCoro::Task<void> {
            clock.advance(seconds);
            co_return;
        };
        m_voicing = std::make_unique<VideoPhraseVoicing>(services, parts);
        return *m_voicing;
    }

    static VideoPhrase phrase(const QString& text, double start = 0, double end = 1.5)
    {
        VideoPhrase p;
        p.text = text;
        p.start = start;
        p.end = end;
        return p;
    }
    void release()
    {
        // Takes the handles out before resuming them. Finishing one phrase can start the next
        // translation, which adds its own handle to the list; looping over the member directly
        // would break the iteration and could finish that next phrase too. One call thus completes
        // just what was waiting when it was made.
        auto waiting = std::move(held);
        held.clear();
        for (auto h : waiting) h.resume();
    }

    // Declaration order matters from here on: the pitch monitor and the start time use the clock,
    // the defaults use the directory, and the video settings use the defaults.
    FakeClock clock;
    QTemporaryDir dir;
    UserDefaults videoDefaults{dir.filePath(QStringLiteral("video.json"))};
    VideoSettings video{videoDefaults};
    TemporaryVoiceSettings voice;
    FakeVoicingHub hub;
    RecordingVoicingSpeech speech;
    RecordingLineJournal journal;
    VoicePitchMonitor pitch;
    VideoSpeakers speakers;
    SteadyTime startedAt = clock.now();
    QStringList log;
    QStringList calls;
    QList<Gender> genders;
    QList<VideoPhraseVoicing::Context> contexts;
    std::optional<QString> detected;
    bool hold = false;
    bool failing = false;
    bool hardPaused = false;
    // Holds plain handles and does not own the coroutines, so a parked translation runs on only
    // when release() is called.
    std::vector<std::coroutine_handle<>> held;
    std::unique_ptr<Pronunciation> pronunciation;
    // Declared after the pronunciation it refers to, so it is destroyed first.
    std::unique_ptr<GameDictionary> dictionary;

private:
    // Declared last and so destroyed first, while the settings, fakes and dictionary it points to
    // still exist.
    std::unique_ptr<VideoPhraseVoicing> m_voicing;
};

TEST_F(VideoPhraseVoicingTest, PhrasesAreTakenOnlyWhileVideoModeReadsAndPlays)
{
    struct Case {
        const char* name;
        bool running;
        bool videoMode;
        bool paused;
        bool voiced;
    };
    // One object handles all four cases, so the outcome can follow these flags only if they are
    // read for each phrase. The three refusals each differ from the first case in a single flag,
    // which shows that each one is enough to stop voicing.
    for (const Case c : {Case{"reading a playing video", true, true, false, true}, Case{"stopped", false, true, false, false},
                         Case{"game mode", true, false, false, false}, Case{"hard pause", true, true, true, false}}) {
        SCOPED_TRACE(c.name);
        speech.lines.clear();
        hub.running = c.running;
        video.setModeText(c.videoMode ? QStringLiteral("video") : QStringLiteral("game"));
        hardPaused = c.paused;
        voicing().phrase(phrase(QStringLiteral("Hello.")));
        EXPECT_EQ(speech.lines.size(), c.voiced ? 1 : 0);
    }
}

TEST_F(VideoPhraseVoicingTest, TheSourceLanguageIsThePhrasesElseDetectedElseEnglish)
{
    voicing().phrase(phrase(QStringLiteral("zzz")));
    EXPECT_EQ(calls.last(), QStringLiteral("en: zzz")) << "auto and nothing detected";
    EXPECT_EQ(video.heard(), QStringLiteral("en"));
    detected = QStringLiteral("de");
    voicing().phrase(phrase(QStringLiteral("Guten Tag.")));
    EXPECT_EQ(calls.last(), QStringLiteral("de: Guten Tag."));
    EXPECT_EQ(video.heard(), QStringLiteral("de"));
    // The detector would still answer "de" here, so "fr" in the call shows that the phrase's own
    // language goes first.
    VideoPhrase own = phrase(QStringLiteral("Bonjour."));
    own.language = QStringLiteral("fr");
    voicing().phrase(own);
    EXPECT_EQ(calls.last(), QStringLiteral("fr: Bonjour."));
}

TEST_F(VideoPhraseVoicingTest, PhrasesAreTranslatedAndQueuedStrictlyInArrivalOrder)
{
    hold = true;
    voicing().phrase(phrase(QStringLiteral("One.")));
    voicing().phrase(phrase(QStringLiteral("Two.")));
    EXPECT_EQ(hub.pipeline, Pipeline::Translating);
    // The first call is parked inside the translator. The second phrase is accepted but its
    // translation has not been asked for, which is what keeps the order even when a later
    // translation would be quicker.
    EXPECT_EQ(calls, QStringList{QStringLiteral("en: One.")}) << "the second waits for the first";
    EXPECT_TRUE(speech.lines.isEmpty());
    // Resumes the first phrase, which is queued, and that lets the second start and park in turn.
    // Hence one spoken line but two calls; the second release() finishes the other.
    release();
    ASSERT_EQ(speech.lines.size(), 1);
    EXPECT_EQ(speech.lines[0].text, QStringLiteral("<One.>"));
    EXPECT_EQ(calls.size(), 2);
    release();
    ASSERT_EQ(speech.lines.size(), 2);
    EXPECT_EQ(speech.lines[1].text, QStringLiteral("<Two.>"));
}

TEST_F(VideoPhraseVoicingTest, TheUsersFixOfALineIsVoicedWithoutAskingTheTranslator)
{
    // Both are created before voicing() is first called, because the dictionary pointer is taken
    // at that moment.
    pronunciation = std::make_unique<Pronunciation>(voice.defaults, clock);
    dictionary = std::make_unique<GameDictionary>(dir.filePath(QStringLiteral("dictionary")), *pronunciation, clock);
    dictionary->set(QStringLiteral("Hello there."), QStringLiteral("ru"), QStringLiteral("Здорово."));
    // Makes the translator useless, so the spoken line can have come only from the dictionary. The
    // empty call list adds that the translator was not even tried.
    failing = true;
    voicing().phrase(phrase(QStringLiteral("Hello there.")));
    EXPECT_TRUE(calls.isEmpty());
    ASSERT_EQ(speech.lines.size(), 1);
    EXPECT_EQ(speech.lines[0].text, QStringLiteral("Здорово."));
}

TEST_F(VideoPhraseVoicingTest, AFailedTranslationTellsWhyVoicesNothingAndTheNextPhraseGoesOn)
{
    failing = true;
    voicing().phrase(phrase(QStringLiteral("One.")));
    EXPECT_TRUE(speech.lines.isEmpty());
    EXPECT_TRUE(journal.lines.isEmpty());
    // The status shows the failure's readable message, while the log gets its short technical
    // detail, "down", with the language pair.
    EXPECT_EQ(hub.currentStatus, QStringLiteral("Перевод недоступен: сервис не отвечает"));
    EXPECT_TRUE(log.contains(QStringLiteral("video translate FAIL en>ru down")));
    // The same object takes the next phrase, so a failure has to leave the queue moving; if it did
    // not, this phrase would wait forever behind the failed one.
    failing = false;
    voicing().phrase(phrase(QStringLiteral("Two.")));
    EXPECT_EQ(speech.lines.size(), 1);
}

TEST_F(VideoPhraseVoicingTest, APauseThatLastsWhileTranslatingDropsThePhrase)
{
    hold = true;
    voicing().phrase(phrase(QStringLiteral("One.")));
    // The pause comes after the phrase was accepted and while its translation is parked, so the
    // check made on arrival cannot catch it. The phrase must be dropped once the translation
    // returns, and its pair must stay out of the context given to later translations.
    hardPaused = true;
    release();
    EXPECT_TRUE(speech.lines.isEmpty());
    EXPECT_TRUE(voicing().context().isEmpty());
}

TEST_F(VideoPhraseVoicingTest, TheContextKeepsTheLastFourPairsAndEveryPhraseIsPublished)
{
    // Phrase i runs from i to i + 2 seconds, which is where the cue's 5 and 7 and the 2.0s in the
    // log come from.
    for (int i = 1; i <= 5; ++i) voicing().phrase(phrase(QStringLiteral("Line %1.").arg(i), i, i + 2));
    ASSERT_EQ(voicing().context().size(), 4);
    EXPECT_EQ(voicing().context().first().first, QStringLiteral("Line 2."));
    EXPECT_EQ(voicing().context().last(), qMakePair(QStringLiteral("Line 5."), QStringLiteral("<Line 5.>")));
    EXPECT_EQ(contexts.last().size(), 4) << "the fifth phrase was translated with the four before it";

    // The hub keeps the newest line first, whereas cues and journal run from oldest to newest;
    // hence first() here and index 4 below. The limit of four is for the context alone, as all
    // five cues are kept.
    ASSERT_EQ(hub.lines.size(), 5);
    EXPECT_EQ(hub.lines.first().source, QStringLiteral("Line 5."));
    EXPECT_EQ(hub.lines.first().translated, QStringLiteral("<Line 5.>"));
    EXPECT_EQ(hub.translatedText, QStringLiteral("<Line 5.>"));
    ASSERT_EQ(voicing().cues().size(), 5);
    EXPECT_EQ(voicing().cues().at(4), (VideoCue{5, 7, QStringLiteral("Line 5."), QStringLiteral("<Line 5.>")}));
    ASSERT_EQ(journal.lines.size(), 5);
    EXPECT_EQ(journal.lines[4].source, QStringLiteral("Line 5."));
    EXPECT_EQ(journal.lines[4].spoken, QStringLiteral("<Line 5.>"));
    EXPECT_EQ(journal.lines[4].language, DubLanguage::Russian);
    EXPECT_TRUE(log.contains(QStringLiteral("video line en>ru 2.0s: Line 5. → <Line 5.>")));

    voicing().reset();
    EXPECT_TRUE(voicing().context().isEmpty());
    EXPECT_TRUE(voicing().cues().isEmpty());
}

TEST_F(VideoPhraseVoicingTest, TheLineIsQueuedWithItsBudgetEmotionAndNoShownDate)
{
    voicing().phrase(phrase(QStringLiteral("Shh"), 0, 4.0));
    ASSERT_EQ(speech.lines.size(), 1);
    const SpeechLine& line = speech.lines[0];
    EXPECT_EQ(line.priority, kHeroPriority);
    EXPECT_FALSE(line.shownAt.has_value());
    EXPECT_FALSE(line.speaker.has_value());
    EXPECT_EQ(line.language, DubLanguage::Russian);
    ASSERT_TRUE(line.deadline.has_value());
    // A 4 s caption gives a 4.5 s budget, counted from the moment the line is queued. With no
    // pitch recorded, the wait for a voice has already moved the clock, and that time is not taken
    // from the budget.
    EXPECT_NEAR(secondsBetween(clock.now(), *line.deadline), 4.5, 1e-6);
}

TEST(VideoPhraseVoicingRules, TheBudgetIsTheLongerOfThePhraseAndOnePointTwoSeconds)
{
    // The floor keeps a very short caption from getting a deadline too close to speak in. A
    // negative length, an end before the start, falls to the same 1.2 s; a 4 s caption gets half a
    // second on top of its length.
    EXPECT_DOUBLE_EQ(VideoPhraseVoicing::budgetSeconds(0.2), 1.2);
    EXPECT_DOUBLE_EQ(VideoPhraseVoicing::budgetSeconds(4.0), 4.5);
    EXPECT_DOUBLE_EQ(VideoPhraseVoicing::budgetSeconds(-1.0), 1.2);
}

TEST(VideoPhraseVoicingRules, CueWordsMoveTheEmotionOfTheMarks)
{
    struct Case {
        const char* text;
        Emotion emotion;
    };
    // The punctuation sets a starting emotion and a cue word then moves it, so an angry word gives
    // different results: with "!" the line becomes Shout, with "?" Excited. Whisper words win over
    // angry ones in the same line, which makes the order of the lists matter.
    const Case cases[] = {
        {"Говори тише", Emotion::Whisper},
        {"Хаха, смешно", Emotion::Excited},
        {"Заткнись!", Emotion::Shout},          // excited by its mark, then anger
        {"Тсс, я убью его", Emotion::Whisper},  // the quiet list is tried first
        {"Помогитесь кто-нибудь", Emotion::Hesitant},  // a long word matches a word start
        {"Урааа", Emotion::Neutral},                   // a short one only a whole word
        {"Ура", Emotion::Excited},
        {"Какого черта ты здесь?", Emotion::Excited},  // a question made angry
        {"Просто строка", Emotion::Neutral},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VideoPhraseVoicing::emotion(QString::fromUtf8(c.text)), c.emotion) << c.text;
}

TEST(VideoPhraseVoicingRules, TheGenderByPitchWithoutSeparateVoices)
{
    const auto F = Gender::Female;
    const auto M = Gender::Male;
    struct Case {
        // Empty when no pitch was heard. The previous gender then carries over, and if there is
        // none either, the last argument of the call decides, here Male.
        std::optional<float> hz;
        std::optional<Gender> previous;
        bool continues;
        Gender gender;
    };
    // The border is not the same for all lines. With no previous speaker 150 Hz is Male and 160 Hz
    // Female, but after a woman 150 Hz stays Female and it takes 140 Hz to turn Male. This keeps a
    // voice near the border from switching gender from caption to caption. A clear pitch wins even
    // over a continued line: 210 Hz after a man is Female.
    const Case cases[] = {
        {150.f, F, true, F},  {150.f, std::nullopt, false, M}, {160.f, std::nullopt, false, F},
        {150.f, F, false, F}, {170.f, M, false, F},            {140.f, F, false, M},
        {210.f, M, true, F},  {std::nullopt, F, false, F},     {std::nullopt, std::nullopt, false, M},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VideoPhraseVoicing::genderByPitch(c.hz, c.previous, c.continues, Gender::Male), c.gender)
            << (c.hz ? *c.hz : 0.f) << " continues " << c.continues;
}

// A caption that continues the waiting line merges into it while both stay within 400
// characters; a waiting line that ends a sentence never takes one.
TEST(VideoPhraseVoicingRules, APhraseMergesIntoTheWaitingUnfinishedLineUpTo400Characters)
{
    FakeClock clock;
    const SpeechSettings settings;
    const SteadyTime deadline = clock.now();
    struct Case {
        QString waiting;
        int added;
        bool merged;
    };
    // 300 + 100 = 400 still merges and 300 + 101 = 401 does not, so the limit itself is allowed.
    // The third pair has 301 + 50 = 351 characters, well within the limit, so the full stop alone
    // is what refuses it.
    const Case cases[] = {
        {QString(300, u'а'), 100, true},
        {QString(300, u'а'), 101, false},
        {QString(300, u'а') + u'.', 50, false},
    };
    for (const Case& c : cases) {
        // A new queue for each case, because a successful merge changes the waiting job.
        SpeechQueue queue(clock, [](const QString&) {});
        const SpeechLine first = VideoPhraseVoicing::speechLine(c.waiting, Gender::Male, QStringLiteral("v"),
                                                                VoiceProvider::Local, DubLanguage::Russian,
                                                                Emotion::Neutral, deadline);
        // Used for both lines, so provider, voice and language agree and a refusal can come only
        // from the length or the sentence end.
        const SpeechQueue::Resolved resolved{VoiceProvider::Local, QStringLiteral("v"), DubLanguage::Russian};
        // Placed in the pending list directly, so that the job is waiting there when the merge is
        // tried.
        queue.pending.append(queue.makeJob(first, first.text, resolved, settings, {}));
        const SpeechLine next = VideoPhraseVoicing::speechLine(QString(c.added, u'б'), Gender::Male, QStringLiteral("v"),
                                                               VoiceProvider::Local, DubLanguage::Russian,
                                                               Emotion::Neutral, deadline + fromSeconds(2));
        EXPECT_EQ(queue.tryMerge(next, next.text, resolved, settings, {}), c.merged)
            << c.waiting.size() << " + " << c.added;
    }
}

TEST_F(VideoPhraseVoicingTest, AWomansVoiceUnderTheCaptionMakesTheLineAWomans)
{
    // Without separate voices a woman's voice under the caption makes the line a woman's.
    for (int i = 0; i < 8; ++i) pitch.record(pitch.now() - 0.25 + i * 0.02, 220.f, 0.1f);
    // The samples lie between 0.25 and 0.11 s before now, and the caption starts now. They still
    // count for it, so the pitch is looked up from slightly before the caption's start.
    voicing().phrase(phrase(QStringLiteral("Hello."), 0, 1.5));
    ASSERT_EQ(speech.lines.size(), 1);
    EXPECT_EQ(speech.lines[0].gender, Gender::Female);
    EXPECT_EQ(voicing().lastGender(), Gender::Female);
    // The dash stands where a previous gender would be; this is the first phrase, so pitch alone
    // decided.
    EXPECT_TRUE(log.contains(QStringLiteral("video gender: female hz 220 prev —")));
}

TEST_F(VideoPhraseVoicingTest, WithSeparateVoicesTheSpeakerIsNamedAndSpeaksWithItsVoice)
{
    video.setSeparateVoices(true);
    // The same sample times as in the test above but at 120 Hz, which makes the first speaker a
    // man.
    for (int i = 0; i < 8; ++i) pitch.record(pitch.now() - 0.25 + i * 0.02, 120.f, 0.1f);
    voicing().phrase(phrase(QStringLiteral("Hello."), 0, 1.5));
    ASSERT_EQ(speech.lines.size(), 1);
    ASSERT_EQ(speakers.speakers().size(), 1);
    // The name given to the speaker has to reach the current speaker, the published line and the
    // journal alike, so that all three show the same person.
    EXPECT_EQ(hub.currentSpeaker, QStringLiteral("Голос 1"));
    EXPECT_EQ(hub.lines.first().speaker, QStringLiteral("Голос 1"));
    EXPECT_EQ(journal.lines.first().speaker, QStringLiteral("Голос 1"));
    EXPECT_EQ(speech.lines[0].gender, Gender::Male);
    // The speaker's own voice is expected if one was assigned, otherwise the male voice of the
    // settings, so the test does not depend on which voices are available.
    EXPECT_EQ(speech.lines[0].voiceID, speakers.speakers().first().voiceID.has_value()
                                           ? speakers.speakers().first().voiceID
                                           : voice.settings.voiceID(Gender::Male));
}

// A caption may show before its speaker is heard: voicing waits up to half a second past the
// caption's start for a pitch to tell the voice by; heard speech needs no wait.
TEST_F(VideoPhraseVoicingTest, ACaptionWaitsBrieflyForItsSpeakersVoice)
{
    const SteadyTime before = clock.now();
    voicing().phrase(phrase(QStringLiteral("Hello."), 0, 1.5));
    ASSERT_EQ(speech.lines.size(), 1);
    // No pitch is ever recorded here, so the wait runs to its end. The tolerance allows it to
    // finish about a tenth of a second off the limit.
    EXPECT_NEAR(secondsBetween(before, clock.now()), VideoPhraseVoicing::kVoiceWaitSeconds, 0.11);

    video.setMethodText(QStringLiteral("speech"));
    const SteadyTime heardAt = clock.now();
    // The start is given in seconds since startedAt, so this caption begins at the present moment.
    // A start of 0 would already lie past the waiting time, and the unchanged clock would then
    // prove nothing about the "speech" method.
    voicing().phrase(phrase(QStringLiteral("Again."), secondsBetween(startedAt, heardAt), 1.0));
    ASSERT_EQ(speech.lines.size(), 2);
    EXPECT_EQ(clock.now(), heardAt);
}

}  // namespace
}  // namespace tolveramin
