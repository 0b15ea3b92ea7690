/*
 * Checks how the speech queue joins split subtitles, orders waiting jobs, drops or fades crowd
 * lines and works out speaking speed. The text rules are called as static functions, while the
 * queue rules run on a fixture whose fake clock moves when a test advances it. The fixture's add()
 * takes a line through resolve, tryMerge and, if nothing merged, makeJob and arrange, so most
 * queue tests read the result from pending and the collected log. Tests that need a line being
 * spoken fill current, currentChars and currentStart by hand.
 */
#include "speech/speech_queue.h"

#include "fakes/fake_clock.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>

namespace tolveramin {
namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// A queue on a fake clock that keeps its log lines, and a way to queue a line the way the
// engine does (merge first, else a new job and arrange).
class SpeechQueueTest : public ::testing::Test {
protected:
    // The queue gets the clock and a callback that writes into log. Members are built in the order
    // they are declared, so clock and log must stay above queue in the class.
    SpeechQueueTest() : queue(clock, [this](const QString& line) { log << line; })
    {
        // A gender other than Female gets the male voice, so a line that names no voice still
        // resolves to one. Two such lines of the same gender therefore share a voice and can
        // merge.
        settings.voiceID = [](Gender g, VoiceProvider) {
            return std::optional<QString>(g == Gender::Female ? QStringLiteral("female_warm")
                                                              : QStringLiteral("male_deep"));
        };
    }

    // Returns true when the line was merged into the last job.
    bool add(SpeechLine line, bool lastIsPrefetched = false)
    {
        // One resolved value serves both the merge check and the new job, so both see the same
        // voice and settings. It is worked out afresh on each call, which lets a test change
        // settings between two lines.
        const auto resolved = SpeechQueue::resolve(line, settings);
        if (queue.tryMerge(line, line.text, resolved, settings, [&](const QUuid&) { return lastIsPrefetched; }))
            return true;
        // Reached only when nothing merged. The job starts with a single "queued" mark at the fake
        // clock's present time.
        queue.pending.append(queue.makeJob(line, line.text, resolved, settings,
                                           {StageMark{QStringLiteral("queued"), clock.now()}}));
        // arrange() must stand on the left of the ||: with the operands swapped, a fadeAsked that
        // is already true would skip the call and leave the new job unsorted.
        fadeAsked = queue.arrange() || fadeAsked;
        return false;
    }
    // All lines are male and without speaker, deadline or shown time unless the test sets them, so
    // two of them differ only in text and priority.
    static SpeechLine line(const QString& text, int priority = kOrdinaryPriority)
    {
        SpeechLine l;
        l.text = text;
        l.gender = Gender::Male;
        l.priority = priority;
        return l;
    }
    QStringList texts() const
    {
        QStringList out;
        for (const auto& job : queue.pending) out << job.text;
        return out;
    }

    FakeClock clock;
    QStringList log;
    SpeechQueue queue;
    SpeechSettings settings;
    // Stays true once any add() has asked for a fade, so a test sets it back to false before it
    // checks the next line.
    bool fadeAsked = false;
};

struct JoinCase {
    const char* a;
    const char* b;
    const char* joined;
};

TEST(SpeechQueueText, JoinDropsDotsAndDashesBetweenParts)
{
    // Dots or a dash at the seam give way to a comma: "Стой —" and "там мина" become "Стой, там
    // мина". A part that ends in its own comma or colon keeps it and gets just a blank. Where no
    // mark was removed, as in the last case, no comma is added. In "Ну-у-" the inner dash
    // survives.
    const JoinCase cases[] = {
        {"Я не знаю...", "...что сказать", "Я не знаю, что сказать"},
        {"Я не знаю…", "…что сказать", "Я не знаю, что сказать"},
        {"Стой —", "там мина", "Стой, там мина"},
        {"Ну-у-", "да", "Ну-у, да"},
        {"Привет,", "друг", "Привет, друг"},
        {"Подожди:...", "вот", "Подожди: вот"},
        {"  Итак  ", "  дальше ", "Итак дальше"},
    };
    for (const auto& c : cases) EXPECT_EQ(SpeechQueue::join(u(c.a), u(c.b)), u(c.joined)) << c.a;
}

TEST(SpeechQueueText, IsUnfinishedLooksAtTheLastCharacter)
{
    // A single full stop ends a sentence but three dots do not, so the final dot alone cannot
    // decide. Blanks at the end are skipped: "Подожди, " counts by its comma. Closing quotes and
    // brackets count as an end, and empty or blank text is not unfinished.
    const std::pair<const char*, bool> cases[] = {
        {"", false},         {"   ", false},          {"Я не знаю…", true}, {"Я не знаю...", true},
        {"Он сказал «да»", false}, {"Конец.", false}, {"Кто?", false},      {"Беги!", false},
        {"(тихо)", false},   {"\"Стой\"", false},     {"И тогда", true},    {"Стой —", true},
        {"Подожди, ", true},
    };
    for (const auto& [text, unfinished] : cases)
        EXPECT_EQ(SpeechQueue::isUnfinished(u(text)), unfinished) << text;
}

TEST(SpeechQueueText, PanKeepsOneSpeakerInOnePlace)
{
    // No speaker and an empty name both sit in the centre. The name's letter case does not matter,
    // so a speaker written differently in two subtitles does not jump.
    EXPECT_EQ(SpeechQueue::pan(std::nullopt), 0.0f);
    EXPECT_EQ(SpeechQueue::pan(QString()), 0.0f);
    EXPECT_EQ(SpeechQueue::pan(u("Ламар")), SpeechQueue::pan(u("лАМАР")));
    // contains() compares floats exactly, so pan must return one of these very constants and not a
    // computed value close to it.
    const QList<float> places{-0.3f, -0.15f, 0.15f, 0.3f, 0.0f};
    QSet<float> seen;
    for (const char* name : {"Ламар", "Франклин", "Тревор", "Майкл", "Лестер", "Аманда", "Джимми", "Трейси"}) {
        const float p = SpeechQueue::pan(u(name));
        EXPECT_TRUE(places.contains(p)) << name;
        seen.insert(p);
    }
    EXPECT_GT(seen.size(), 1);  // the names do not all sit in one place
    // FNV-1a of "a" (0xE40C292C) modulo 5 is 0: the leftmost place.
    EXPECT_EQ(SpeechQueue::pan(QStringLiteral("A")), -0.3f);
}

struct CueRuleCase {
    const char* text;
    Emotion expected;
};

TEST(SpeechQueueText, EmotionOfALineCombinesMarksAndCues)
{
    // The closing mark gives a first emotion and the cue word then shifts it, or leaves it.
    // "Прошу" turns hesitant, but "Прошу!" stays excited; a quiet word makes a whisper of a
    // question or of trailing dots, yet not of an exclamation.
    const CueRuleCase cases[] = {
        {"Заткнись", Emotion::Excited},          // hostile: neutral → excited
        {"Заткнись?", Emotion::Excited},         // hostile: question → excited
        {"Заткнись!", Emotion::Shout},           // hostile: excited → shout
        {"Ура", Emotion::Excited},               // joyful: neutral → excited
        {"Ура?", Emotion::Question},             // joyful leaves a question
        {"Прошу", Emotion::Hesitant},            // pleading: neutral → hesitant
        {"Прошу!", Emotion::Excited},
        {"Тише", Emotion::Whisper},              // quiet: neutral → whisper
        {"Тише?", Emotion::Whisper},
        {"Тише...", Emotion::Whisper},
        {"Тише!", Emotion::Excited},
        {"Просто слова.", Emotion::Neutral},
    };
    for (const auto& c : cases) EXPECT_EQ(SpeechQueue::emotionOf(u(c.text)), c.expected) << c.text;
}

TEST_F(SpeechQueueTest, JobTakesTheSettingsWhereTheLineLeavesThemOpen)
{
    settings.rate = 0.5f;
    settings.speedUp = 0.25;
    settings.evenVoices = true;
    settings.spreadVoices = true;
    // The key text carries the provider's name, so "local-key" below also shows that a line
    // without a provider resolves to the local one.
    settings.apiKey = [](VoiceProvider p) { return std::optional<QString>(rawValue(p) + "-key"); };
    SpeechLine l = line(u("Привет!"));
    l.speed = 1.2;
    l.volume = 7;
    l.speaker = u("Ламар");
    l.line = VoiceFX::Line::Radio;  // the phone effect is off: the line stays normal
    add(l);
    // ASSERT and not EXPECT: front() on an empty list is undefined, so the test must stop here.
    // The reference stays valid because nothing changes pending afterwards.
    ASSERT_EQ(queue.pending.size(), 1);
    const SpeechJob& job = queue.pending.front();
    EXPECT_EQ(job.voiceID, u("male_deep"));
    EXPECT_EQ(job.apiKey, u("local-key"));
    // The line's speed multiplies the setting: 0.5 × 1.2 = 0.6. Further down, the volume of 7 is
    // cut to 1.0.
    EXPECT_FLOAT_EQ(job.rate, 0.6f);
    EXPECT_EQ(job.emotion, Emotion::Excited);
    EXPECT_EQ(job.volumeScale, 1.0f);
    EXPECT_EQ(job.fx.line, VoiceFX::Line::Normal);
    // A speedUp of 0.25 gives 1.5, and the backlog test takes 0.5 as twice as fast; both fit 1 + 2
    // × speedUp.
    EXPECT_FLOAT_EQ(job.fx.rate, 1.5f);
    EXPECT_EQ(job.fx.pan, SpeechQueue::pan(u("Ламар")));
    // Here the key is just the word "on"; localTempo later puts a key made for the voice in its
    // place.
    EXPECT_EQ(job.fx.voiceKey, u("on"));
    EXPECT_TRUE(job.manner.isEmpty());
}

TEST_F(SpeechQueueTest, SplitSubtitleBecomesOneJobWithTheLaterDeadline)
{
    // The trailing dots leave the first line unfinished, which lets the second join it. The job
    // then takes the deadline 6 s away instead of 3 s, since the joined text needs the time of
    // both subtitles.
    SpeechLine first = line(u("Я не знаю..."));
    first.deadline = clock.now() + fromSeconds(3);
    SpeechLine second = line(u("...что сказать"));
    second.deadline = clock.now() + fromSeconds(6);
    EXPECT_FALSE(add(first));
    EXPECT_TRUE(add(second));
    EXPECT_EQ(texts(), QStringList{u("Я не знаю, что сказать")});
    EXPECT_EQ(queue.pending.front().deadline, second.deadline);
    EXPECT_TRUE(log.contains(u("merged split subtitle: Я не знаю, что сказать")));
}

// Which lines join the last waiting one and which become jobs of their own.
TEST_F(SpeechQueueTest, MergeNeedsTheSameSpeechAndAtMost400Characters)
{
    struct Case {
        const char* name;
        std::function<void(SpeechLine& last, SpeechLine& next)> change;
        bool lastPrefetched;
        bool merged;
    };
    // 389 letters and a comma make 390 characters. The comma means that join adds just a blank,
    // and that blank is not counted: 390 + 10 = 400 still merges although the joined text has 401
    // characters, while 390 + 11 does not.
    const QString a390 = QString(389, QChar(u'а')) + QLatin1Char(',');
    const Case cases[] = {
        {"390 + 10 merge", [&](SpeechLine& l, SpeechLine& n) { l.text = a390; n.text = QString(10, u'б'); }, false, true},
        {"390 + 11 do not", [&](SpeechLine& l, SpeechLine& n) { l.text = a390; n.text = QString(11, u'б'); }, false, false},
        {"prefetched last job", [](SpeechLine&, SpeechLine&) {}, true, false},
        {"other speaker", [](SpeechLine&, SpeechLine& n) { n.speaker = u("Тревор"); }, false, false},
        {"other voice", [](SpeechLine&, SpeechLine& n) { n.voiceID = u("ua_f02"); }, false, false},
        {"other language", [](SpeechLine&, SpeechLine& n) { n.language = DubLanguage::Spanish; }, false, false},
        {"other manner", [](SpeechLine&, SpeechLine& n) { n.manner = u("хрипло"); }, false, false},
        {"other volume", [](SpeechLine&, SpeechLine& n) { n.volume = 0.8; }, false, false},
        {"volumes clamped alike", [](SpeechLine& l, SpeechLine& n) { l.volume = 0.1; n.volume = 0.2; }, false, true},
        {"other provider", [](SpeechLine&, SpeechLine& n) { n.provider = VoiceProvider::OpenAI; }, false, false},
        {"finished last, no shown times", [](SpeechLine& l, SpeechLine&) { l.text = u("Всё."); }, false, false},
    };
    for (const auto& c : cases) {
        // Without this, the first add() of a case could merge into a job left by the case before.
        queue.pending.clear();
        // The starting pair would merge: the first text is unfinished, and speaker, voice and the
        // rest agree. Each change below therefore decides its case by itself. Volumes 0.1 and 0.2
        // still merge because they are compared after clamping to the same lower bound.
        SpeechLine last = line(u("Я думаю"));
        last.speaker = u("Ламар");
        SpeechLine next = line(u("что пора"));
        next.speaker = u("Ламар");
        c.change(last, next);
        add(last);
        EXPECT_EQ(add(next, c.lastPrefetched), c.merged) << c.name;
        EXPECT_EQ(queue.pending.size(), c.merged ? 1 : 2) << c.name;
    }
}

TEST_F(SpeechQueueTest, FinishedLinesWithShownTimesJoinWithOneBlank)
{
    // A finished line does not take another one by itself; here both lines carry a shown time, and
    // that lets them join. The blanks at the seam are trimmed first, so exactly one remains.
    SpeechLine first = line(u("Конец первой. "));
    first.shownAt = clock.now();
    SpeechLine second = line(u(" Вторая."));
    second.shownAt = clock.now();
    add(first);
    EXPECT_TRUE(add(second));
    EXPECT_EQ(texts(), QStringList{u("Конец первой. Вторая.")});
}

TEST_F(SpeechQueueTest, MergeFollowsTheEffectLineOnlyWithThePhoneEffect)
{
    SpeechLine a = line(u("Алло"));
    a.line = VoiceFX::Line::Phone;
    SpeechLine b = line(u("ты слышишь"));
    b.line = VoiceFX::Line::Normal;
    add(a);
    // The comparison uses the resolved effect line and not the one on the subtitle: with the
    // effect off, Phone and Normal both resolve to Normal.
    EXPECT_TRUE(add(b)) << "without the phone effect every line is normal";

    queue.pending.clear();
    settings.phoneEffect = true;
    add(a);
    EXPECT_FALSE(add(b));
    EXPECT_EQ(queue.pending.last().fx.line, VoiceFX::Line::Normal);
}

TEST_F(SpeechQueueTest, HeroLinesGoBeforeWaitingCrowdLines)
{
    // The full stops matter here and in the tests below: a finished line without a shown time
    // takes no other line, so each add() makes a job of its own.
    add(line(u("Толпа А."), kCrowdPriority));
    add(line(u("Толпа Б."), kCrowdPriority));
    add(line(u("Герой один."), kHeroPriority));
    EXPECT_EQ(texts(), (QStringList{u("Герой один."), u("Толпа А."), u("Толпа Б.")}));
    EXPECT_TRUE(log.contains(u("hero line moved ahead of 2 crowd line(s)")));
    add(line(u("Герой два."), kHeroPriority));
    EXPECT_EQ(texts(), (QStringList{u("Герой один."), u("Герой два."), u("Толпа А."), u("Толпа Б.")}));
    // An ordinary line goes before crowd lines, but behind the heroes.
    add(line(u("Пример."), kOrdinaryPriority));
    // Index 2 is right behind the two heroes and ahead of both crowd lines. Lines of equal
    // priority keep the order in which they came.
    EXPECT_EQ(texts().indexOf(u("Пример.")), 2);
}

TEST_F(SpeechQueueTest, NewCrowdLineDropsOtherCrowdLinesWhenMoreThanThreeSecondsWait)
{
    // The three texts have 15, 8 and 15 characters, the full stops included.
    add(line(QString(14, u'а') + ".", kCrowdPriority));
    add(line(QString(7, u'г') + ".", kHeroPriority));
    add(line(QString(14, u'б') + ".", kCrowdPriority));
    ASSERT_EQ(queue.pending.size(), 3);  // 38 characters: 2.7 s at 14 per second
    log.clear();
    add(line(u("Новая толпа."), kCrowdPriority));
    // The new line's 12 characters count too: 38 + 12 = 50, and 50 / 14 = 3.6 s is over the limit.
    // Both older crowd lines go, while the hero line and the new line stay.
    EXPECT_EQ(texts(), (QStringList{QString(7, u'г') + ".", u("Новая толпа.")}));  // 50: 3.6 s
    EXPECT_EQ(log.filter(u("crowd line dropped (queue): ")).size(), 2);
}

TEST_F(SpeechQueueTest, SeventhWaitingJobDropsTheOldestAndSaysSo)
{
    for (int i = 1; i <= 6; ++i) {
        add(line(QStringLiteral("Line %1.").arg(i), kHeroPriority));
        clock.advance(0.1);
    }
    EXPECT_EQ(queue.pending.size(), 6);
    add(line(u("Line 7."), kHeroPriority));
    EXPECT_EQ(queue.pending.size(), 6);
    EXPECT_EQ(texts().front(), u("Line 2."));
    EXPECT_TRUE(log.contains(u("line dropped (queue full): Line 1.")));
}

TEST_F(SpeechQueueTest, CapNeverDropsTheLineJustQueued)
{
    // Six crowd lines queued at one instant, then a hero that moves to the front.
    for (int i = 1; i <= 6; ++i) add(line(QStringLiteral("c%1.").arg(i), kCrowdPriority));
    // All seven jobs have the same age and the hero stands first, so a cap that simply took the
    // front job would drop the line that has just come in. The first crowd line goes instead. The
    // crowd texts make 18 characters, 1.3 s, too little for the three-second rule.
    add(line(u("hero."), kHeroPriority));
    EXPECT_EQ(texts().front(), u("hero."));
    EXPECT_FALSE(texts().contains(u("c1.")));
}

TEST_F(SpeechQueueTest, HeroFadesACrowdLineWithMoreThan1point2SecondsLeft)
{
    // The text passed to makeJob becomes the job's text, not the "x" of the line. The log line
    // below quotes its first 30 characters.
    SpeechJob crowd = queue.makeJob(line(u("x"), kCrowdPriority), QString(42, u'а'),
                                    SpeechQueue::resolve(line(u("x")), settings), settings, {});
    queue.current = crowd;
    queue.currentChars = 42;  // 3 s at 14 characters per second
    queue.currentStart = clock.now();
    clock.advance(1.7);       // 1.3 s left
    add(line(u("Осторожно!"), kHeroPriority));
    EXPECT_TRUE(fadeAsked);
    EXPECT_TRUE(log.contains(u("crowd line faded for hero (1.3s left): ") + QString(30, u'а')));

    // The flag would otherwise still be true from the first hero. After the next step 1.9 s have
    // passed, and the 1.1 s left are under the limit of 1.2 s.
    fadeAsked = false;
    clock.advance(0.2);  // 1.1 s left
    add(line(u("Ещё!"), kHeroPriority));
    EXPECT_FALSE(fadeAsked);
    // An ordinary line never fades it.
    queue.currentStart = clock.now();
    // The restart above puts the whole 3 s back, so it is the priority and not the time left that
    // prevents the fade.
    add(line(u("Пример"), kOrdinaryPriority));
    EXPECT_FALSE(fadeAsked);
}

TEST_F(SpeechQueueTest, StaleCurrentLineNeedsADeadlineTwoWaitingAndNoShownTime)
{
    SpeechJob job = queue.makeJob(line(u("x")), u("Старая строка"), SpeechQueue::resolve(line(u("x")), settings),
                                  settings, {});
    // The deadline is the present moment, so each advance below adds directly to how late the line
    // is.
    job.deadline = clock.now();
    queue.current = job;
    add(line(u("один.")));
    clock.advance(3.5);
    EXPECT_FALSE(queue.isCurrentStale()) << "only one line waits";
    add(line(u("два.")));
    // The second waiting line tips the result; the lateness is still 3.5 s. The 2 in the log line
    // is the number of waiting jobs.
    EXPECT_TRUE(queue.isCurrentStale());
    EXPECT_TRUE(log.contains(u("stale line faded out, queue 2")));
    queue.current->priority = kHeroPriority;
    EXPECT_FALSE(queue.isCurrentStale()) << "a hero line is late only after 5 s";
    // The line is now 3.5 + 2 = 5.5 s late, past the hero's limit of 5 s.
    clock.advance(2);
    EXPECT_TRUE(queue.isCurrentStale());
    queue.current->shownAt = clock.now();
    EXPECT_FALSE(queue.isCurrentStale()) << "lines with a shown time are never stale";
}

TEST_F(SpeechQueueTest, BacklogCountsWaitingAndTheRestOfTheCurrentLine)
{
    add(line(QString(27, u'а') + "."));  // 28 characters: 2 s
    EXPECT_DOUBLE_EQ(queue.backlogSeconds(0), 2.0);
    EXPECT_DOUBLE_EQ(queue.backlogSeconds(0.5), 1.0);  // twice as fast
    // This is a copy, so the same job counts once as waiting and once as current. The current part
    // goes by currentChars: 14 characters are 1 s, less the 0.25 s already spoken leaves 0.75 s on
    // top of the 2 s waiting.
    queue.current = queue.pending.front();
    queue.currentChars = 14;
    queue.currentStart = clock.now();
    clock.advance(0.25);
    EXPECT_DOUBLE_EQ(queue.backlogSeconds(0), 2.75);
    clock.advance(5);
    EXPECT_DOUBLE_EQ(queue.backlogSeconds(0), 2.0) << "a line past its estimate adds nothing";
}

TEST_F(SpeechQueueTest, BoostIsTheLargerOfQueueAndLagFactors)
{
    // The index is the number of waiting jobs; from four jobs on the factor stays at 1.45. Empty
    // jobs have no shown time, so lag plays no part in this loop.
    const double byQueue[] = {1.0, 1.08, 1.18, 1.3, 1.45, 1.45};
    for (int n = 0; n < 6; ++n) {
        queue.pending.clear();
        for (int i = 0; i < n; ++i) queue.pending.append(SpeechJob{});
        EXPECT_DOUBLE_EQ(queue.backlogBoost(), byQueue[n]) << n;
    }
    queue.pending.clear();
    SpeechJob shown;
    shown.shownAt = clock.now();
    queue.pending.append(shown);
    // One job waits throughout, so the queue factor is 1.08 and still wins at a lag of 2.9 s. From
    // 3.0 s, the limit included, the lag factor is larger.
    const std::pair<double, double> byLag[] = {{2.9, 1.08}, {3.0, 1.12}, {5.0, 1.28}, {8.0, 1.45}};
    double elapsed = 0;
    for (const auto& [lag, boost] : byLag) {
        // The lag counts from the job's shown time, so the clock moves by the difference to the
        // last step: 2.9, 0.1, 2 and 3 s.
        clock.advance(lag - elapsed);
        elapsed = lag;
        EXPECT_NEAR(queue.lagSeconds(), lag, 1e-9);
        EXPECT_DOUBLE_EQ(queue.backlogBoost(), boost) << lag;
    }
}

TEST_F(SpeechQueueTest, SpeedStaysWithin0point7And4point5)
{
    // Zero, negative, infinite and NaN rates must also end inside the range. A NaN result could
    // not slip through, because every comparison with NaN is false and EXPECT_GE would fail.
    const float rates[] = {0.0f, 0.01f, 0.2f, 0.48f, 1.0f, 3.0f, 100.0f, -5.0f,
                           std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    for (float rate : rates) {
        for (int waiting : {0, 2, 5}) {
            queue.pending.clear();
            for (int i = 0; i < waiting; ++i) queue.pending.append(SpeechJob{});
            SpeechJob job;
            job.text = u("Короткая строка для проверки.");
            job.rate = rate;
            job.fx.rate = 3.0f;
            // A deadline that is already due presses for the most speed, on top of a high fx.rate
            // and a waiting queue, so the upper limit is really tested.
            job.deadline = clock.now();
            const double speed = queue.localSpeed(job);
            EXPECT_GE(speed, 0.7) << rate;
            EXPECT_LE(speed, 4.5) << rate;
        }
    }
}

TEST_F(SpeechQueueTest, SpeedFollowsEmotionTemperamentAndCap)
{
    SpeechJob job;
    job.text = u("Строка");
    job.rate = 0.48f;  // a float setting: 1.0 within float precision
    EXPECT_NEAR(queue.localSpeed(job), 1.0, 1e-6);
    job.emotion = Emotion::Hesitant;
    job.temperament = Temperament::Calm;
    // A hesitant emotion and a calm temperament multiply: 0.93 × 0.97 = 0.902. Turning useEmotion
    // off removes both factors, and it stays off for the deadline checks below.
    EXPECT_NEAR(queue.localSpeed(job), 0.93 * 0.97, 1e-6);
    job.useEmotion = false;
    EXPECT_NEAR(queue.localSpeed(job), 1.0, 1e-6);
    // 28 characters due in 1 s (counted as 1.2 s): needs 1.67×, capped at 1.3, 1.12 for a hero.
    job.text = QString(28, u'а');
    job.deadline = clock.now() + fromSeconds(1);
    EXPECT_NEAR(queue.localSpeed(job), 1.3, 1e-6);
    job.priority = kHeroPriority;
    EXPECT_NEAR(queue.localSpeed(job), 1.12, 1e-6);
}

TEST_F(SpeechQueueTest, LocalTempoSplitsSpeedBetweenModelAndPlayer)
{
    SpeechJob job;
    job.text = u("Строка");
    job.rate = 0.96f;  // twice the normal pace
    job.voiceID = u("ua_f02");
    job.fx.voiceKey = u("on");
    job.emotion = Emotion::Whisper;
    job.language = DubLanguage::Ukrainian;
    auto tempo = queue.localTempo(job, std::nullopt, u("qwen"));
    EXPECT_DOUBLE_EQ(tempo.model, 1.5);
    // The model takes at most 1.5 and the player the rest. The 2 is 0.96 / 0.48; the 0.96 in this
    // formula is a separate slowdown for the whisper. The whole speed is 1.92, which leaves 1.28
    // for the player.
    EXPECT_NEAR(tempo.fx.rate, 2 * 0.96 / 1.5, 1e-6);
    EXPECT_EQ(tempo.fx.style, VoiceFX::Style::Whisper);
    EXPECT_EQ(tempo.fx.voiceKey, u("uk/ua_f02"));

    job.language = DubLanguage::Russian;
    // 0.24 / 0.48 asks for half the pace, but both parts stay at 1.0, so the slowdown is not
    // passed on to either.
    job.rate = 0.24f;  // slower than normal: the player never slows down
    tempo = queue.localTempo(job, false, u("silero"));
    EXPECT_DOUBLE_EQ(tempo.model, 1.0);
    EXPECT_FLOAT_EQ(tempo.fx.rate, 1.0f);
    EXPECT_EQ(tempo.fx.style, VoiceFX::Style::Normal) << "styleVoices off keeps the job's style";
    EXPECT_EQ(tempo.fx.voiceKey, u("silero/ua_f02"));

    // The key's prefix depends on the language first: Russian above took the engine name passed
    // in, while Ukrainian and Portuguese get prefixes of their own. Without a voice ID there is no
    // key at all.
    job.language = DubLanguage::Portuguese;
    EXPECT_EQ(queue.localTempo(job, true, u("qwen")).fx.voiceKey, u("zonos/ua_f02"));
    job.voiceID.reset();
    EXPECT_TRUE(queue.localTempo(job, true, u("qwen")).fx.voiceKey.isEmpty());
}

}  // namespace
}  // namespace tolveramin
