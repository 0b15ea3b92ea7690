// Hero voices: freezing voices of heroes from earlier runs, matching library voices from the
// fifth line, the design queue and its conditions, and the design tries with their keeping,
// deleting and locking of voices.
#include "voicing/hero_voices.h"

#include "voicing_fixture.h"

#include "support/wait.h"

#include <QCoroTask>

namespace tolveramin {
namespace {

using test::voice;

// Checks how HeroVoices gives a named hero a lasting voice, first from lines heard during play and
// then through design runs. Lines go through the library and noteHeroLine; from the fifth line a
// hero is matched to listed voices by pitch or queued for a new Russian voice. HeroDesignTest
// below starts designs directly, with reading stopped and a fake engine that records its calls and
// returns scripted pitches. Results are read back from the library, since a GameCharacter held by
// a test is a copy that does not follow later changes.
class HeroVoicesTest : public test::VoicingFixture {
protected:
    void SetUp() override
    {
        VoicingFixture::SetUp();
        m_settings->setProvider(VoiceProvider::Local);
        m_settings->setAutoDesignVoices(true);
        // With creation off, matching fills both the Ukrainian and the Russian slot; tests of the
        // queue switch it on.
        m_settings->setHeroVoiceCreate(false);
        m_hub.running = true;
        m_engine.lists.insert(DubLanguage::Ukrainian, {voice("uk_a", Gender::Male), voice("uk_b", Gender::Male),
                                                       voice("uk_f", Gender::Female)});
        m_engine.lists.insert(DubLanguage::Russian,
                              {voice("ru_a", Gender::Male), voice("ru_b", Gender::Male), voice("ru_child", Gender::Male),
                               voice("custom_ab12", Gender::Male), voice("ru_nopitch", Gender::Male)});
        // ru_child and custom_ab12 sit exactly on the default heard pitch of 124 Hz, so they would
        // win every Russian match if child and custom voices were not excluded. ru_nopitch has no
        // entry and so nothing to score.
        m_engine.pitches = {{"uk_a", 120}, {"uk_b", 130}, {"uk_f", 200}, {"ru_a", 120}, {"ru_b", 130},
                            {"ru_child", 124}, {"custom_ab12", 124}};
        m_heroes = std::make_unique<HeroVoices>(wire());
    }
    // `n` lines of a hero with a pitch of `hz` heard under each.
    GameCharacter speak(const QString& name, int n, double hz = 124, Gender vote = Gender::Male)
    {
        GameCharacter hero;
        for (int i = 0; i < n; ++i) {
            // Registering comes first, so that the hero passed on already counts this line. The
            // service keeps its own tally between calls: speak(name, 4) followed by speak(name, 1)
            // reaches the fifth line.
            hero = m_library->registerSpeaker(name, vote);
            m_heroes->noteHeroLine(hero, QStringLiteral("Строка номер %1").arg(i), hz);
        }
        // Read again because noteHeroLine may have stored a voice or a flag after `hero` was
        // copied. `n` must be at least 1, or the lookup uses the ID of an empty character.
        return *m_library->character(hero.id);
    }
    std::unique_ptr<HeroVoices> m_heroes;
};

TEST_F(HeroVoicesTest, TheFifthLineMatchesTheNearestLessUsedVoice)
{
    // Another character already uses the 120 Hz voice: scores 4 + 12 = 16 and 6.
    const GameCharacter other = m_library->registerSpeaker(QStringLiteral("Другой"), Gender::Male);
    // The last argument leaves the voice unpinned; use by another hero costs 12 points even so.
    m_library->setVoice(QStringLiteral("ru_a"), QStringLiteral("local.ru"), other.id, false);
    m_library->setVoice(QStringLiteral("uk_a"), QStringLiteral("local.uk"), other.id, false);

    GameCharacter boris = speak(QStringLiteral("Борис"), 4);
    EXPECT_FALSE(boris.libraryMatched.has_value());
    EXPECT_TRUE(m_log.isEmpty());
    boris = speak(QStringLiteral("Борис"), 1);
    EXPECT_EQ(boris.voice(QStringLiteral("local.uk")), QStringLiteral("uk_b"));
    EXPECT_EQ(boris.voice(QStringLiteral("local.ru")), QStringLiteral("ru_b"));
    EXPECT_TRUE(boris.isLocked(QStringLiteral("local.ru")));
    EXPECT_EQ(boris.libraryMatched, true);
    EXPECT_EQ(m_log, (QStringList{QStringLiteral("hero voice: Борис local.uk → uk_b (130 Hz, heard 124)"),
                                  QStringLiteral("hero voice: Борис local.ru → ru_b (130 Hz, heard 124)")}));
    EXPECT_EQ(m_hub.currentStatus, QStringLiteral("Голос для «Борис» подобран под оригинал и закреплён"));
    // Matched once: later lines change nothing.
    m_log.clear();
    (void)speak(QStringLiteral("Борис"), 1);
    EXPECT_TRUE(m_log.isEmpty());
}

TEST_F(HeroVoicesTest, EqualScoresKeepTheEnginesOrder)
{
    // Against 124 Hz both Ukrainian voices are 4 Hz off and both Russian ones 6 Hz off, on
    // opposite sides. Nobody uses them yet, so only the order of the engine's list can decide.
    m_engine.pitches = {{"uk_a", 120}, {"uk_b", 128}, {"ru_a", 130}, {"ru_b", 118}};
    const GameCharacter boris = speak(QStringLiteral("Борис"), 5, 124);
    EXPECT_EQ(boris.voice(QStringLiteral("local.uk")), QStringLiteral("uk_a"));
    EXPECT_EQ(boris.voice(QStringLiteral("local.ru")), QStringLiteral("ru_a"));  // 6 against 6
}

TEST_F(HeroVoicesTest, NoCandidateFixesNothingAndTellsNothing)
{
    // Sound behaviour: the "matched and fixed" message only when a voice was really fixed.
    m_engine.pitches.clear();
    const GameCharacter boris = speak(QStringLiteral("Борис"), 5);
    // The hero counts as matched even though nothing was found, so later lines do not repeat the
    // search.
    EXPECT_EQ(boris.libraryMatched, true);
    EXPECT_FALSE(boris.voice(QStringLiteral("local.uk")).has_value());
    EXPECT_TRUE(m_hub.statuses.isEmpty());
}

TEST_F(HeroVoicesTest, WithCreationOnOnlyTheUkrainianSlotIsMatchedAndTheHeroIsQueued)
{
    m_settings->setHeroVoiceCreate(true);
    const GameCharacter boris = speak(QStringLiteral("Борис"), 5);
    EXPECT_TRUE(boris.voice(QStringLiteral("local.uk")).has_value());
    // The Russian slot stays empty for the voice to be designed; filling and locking it here would
    // keep the hero out of the queue.
    EXPECT_FALSE(boris.voice(QStringLiteral("local.ru")).has_value());
    ASSERT_EQ(m_heroes->pendingDesigns().size(), 1);
    EXPECT_EQ(m_heroes->pendingDesigns().at(0).gender, Gender::Male);
    EXPECT_EQ(m_log.last(), QStringLiteral("hero voice: Борис queued, will be created after the game stops"));
    (void)speak(QStringLiteral("Борис"), 1);
    EXPECT_EQ(m_heroes->pendingDesigns().size(), 1);  // once per character
}

TEST_F(HeroVoicesTest, TheQueueTakesOnlyHeroesThatNeedARussianVoice)
{
    m_settings->setHeroVoiceCreate(true);
    struct Row {
        const char* name;
        // Runs after the hero is registered and before the first heard line, so each row's
        // condition is in place when the fifth line decides about the queue.
        std::function<void(const GameCharacter&)> prepare;
        bool queued;
    };
    const Row rows[] = {
        {"Обычный", [](const GameCharacter&) {}, true},
        {"Закреплённый", [this](const GameCharacter& c) {
             m_library->setVoice(QStringLiteral("ru_a"), QStringLiteral("local.ru"), c.id, true);
         }, false},
        {"Созданный", [this](const GameCharacter& c) {
             // Not pinned, unlike the row above: the custom_ voice alone is enough to keep the
             // hero out of the queue.
             m_library->setVoice(QStringLiteral("custom_ab12"), QStringLiteral("local.ru"), c.id, false);
         }, false},
        {"Пробованный", [this](const GameCharacter& c) { m_library->markAutoVoiceTried(c.id); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString name = QString::fromUtf8(row.name);
        row.prepare(m_library->registerSpeaker(name, Gender::Male));
        // The rows share one queue, so each compares its growth and not its size.
        const qsizetype before = m_heroes->pendingDesigns().size();
        GameCharacter hero;
        for (int i = 0; i < 5; ++i) {
            // Reads the hero instead of registering it again, which keeps the stored count at 1.
            // With 2 stored lines at the first heard one, the hero would look like one from an
            // earlier run, as Старый does below.
            hero = *m_library->character(name);
            m_heroes->noteHeroLine(hero, QStringLiteral("Строка"), 124);
        }
        EXPECT_EQ(m_heroes->pendingDesigns().size() - before, row.queued ? 1 : 0);
    }
}

TEST_F(HeroVoicesTest, NothingIsQueuedWhileADesignRunsOrWithoutTheEngine)
{
    m_settings->setHeroVoiceCreate(true);
    m_engine.voiceDesign = false;
    (void)speak(QStringLiteral("Борис"), 5);
    EXPECT_TRUE(m_heroes->pendingDesigns().isEmpty());
    m_engine.voiceDesign = true;
    // The engine can design again, so now the dubbing language alone keeps the queue empty. The
    // next lines use a new hero, because Борис has already passed his fifth line.
    m_settings->setDubLanguage(DubLanguage::Ukrainian);
    (void)speak(QStringLiteral("Пётр"), 5);
    EXPECT_TRUE(m_heroes->pendingDesigns().isEmpty());
}

TEST_F(HeroVoicesTest, AHeroFromAnEarlierRunIsFrozenOnItsFirstLine)
{
    GameCharacter old = m_library->registerSpeaker(QStringLiteral("Старый"), Gender::Male);
    m_library->setVoice(QStringLiteral("ru_a"), QStringLiteral("local.ru"), old.id, false);
    old = m_library->registerSpeaker(QStringLiteral("Старый"), Gender::Male);  // 2 stored lines
    // This is the first line the service hears of him, yet 2 are stored. That difference marks a
    // hero of an earlier run, whose unpinned ru_a is then locked as it is.
    m_heroes->noteHeroLine(old, QStringLiteral("Снова я"), 124);
    const GameCharacter frozen = *m_library->character(old.id);
    EXPECT_EQ(frozen.libraryMatched, true);
    EXPECT_TRUE(frozen.isLocked(QStringLiteral("local.ru")));
    EXPECT_EQ(m_log, QStringList{QStringLiteral("hero voice: Старый voices frozen as is")});
    // A brand-new hero (1 stored line) is not frozen.
    const GameCharacter fresh = m_library->registerSpeaker(QStringLiteral("Новый"), Gender::Male);
    m_heroes->noteHeroLine(fresh, QStringLiteral("Привет"), 124);
    EXPECT_FALSE(m_library->character(fresh.id)->libraryMatched.has_value());
}

TEST_F(HeroVoicesTest, TheGenderGuessUsesConfirmedVotesAndThenPitch)
{
    GameCharacter c;
    HeroTraits traits;
    EXPECT_EQ(HeroVoices::genderGuess(c, traits), std::nullopt);
    // 165 Hz is the lowest pitch taken as female; the 164.9 Hz used for `low` already gives male.
    for (double hz : {165.0, 165.0, 165.0}) traits.add(QStringLiteral("а"), hz);
    // A confirmed Unknown is a value, not an absence: it silences the three male votes but names
    // no gender, so the pitch decides.
    c.confirmedGender = Gender::Unknown;
    c.maleVotes = 3;  // votes count only without a confirmed gender
    EXPECT_EQ(HeroVoices::genderGuess(c, traits), Gender::Female);
    HeroTraits low;
    for (double hz : {164.9, 164.9, 164.9}) low.add(QStringLiteral("а"), hz);
    EXPECT_EQ(HeroVoices::genderGuess(c, low), Gender::Male);
    // Without a confirmed gender the votes count again and outweigh the 165 Hz that gave female
    // above.
    c.confirmedGender.reset();
    EXPECT_EQ(HeroVoices::genderGuess(c, traits), Gender::Male);
    c.confirmedGender = Gender::Female;
    EXPECT_EQ(HeroVoices::genderGuess(c, low), Gender::Female);
}

TEST(HeroVoicesBlend, PicksOneVoiceBelowAndOneAboveByTheNamesHash)
{
    const QList<QPair<QString, double>> refs{{"v110", 110}, {"v130", 130}, {"v160", 160}, {"v180", 180}};
    // The parity of h chooses below the target and the parity of h / 7 above it. The four values
    // reach every pair: 0 gives 110 and 160, 1 gives 130 and 160, 7 gives 130 and 180, 8 gives 110
    // and 180.
    for (const quint32 h : {0u, 1u, 7u, 8u}) {
        const HeroVoices::Blend b = HeroVoices::pickBlend(refs, 150, h);
        EXPECT_EQ(b.a.first, h % 2 == 0 ? "v110" : "v130");
        EXPECT_EQ(b.b.first, (h / 7) % 2 == 0 ? "v160" : "v180");
    }
    const HeroVoices::Blend b = HeroVoices::pickBlend(refs, 150, 1);  // a = 130, b = 160
    // The weight is the target's place between the two pitches: (150 − 130) / (160 − 130).
    EXPECT_NEAR(b.t, 20.0 / 30.0, 1e-9);
    // Above every reference: the two nearest, the nearer first, t clamped to 0.2.
    const HeroVoices::Blend above = HeroVoices::pickBlend(refs, 200, 3);
    EXPECT_EQ(above.a.first, "v180");
    EXPECT_EQ(above.b.first, "v160");
    // Unclamped, the weight would be (200 − 180) / (160 − 180) = −1.
    EXPECT_DOUBLE_EQ(above.t, 0.2);
    // Equal pitches would make the divisor zero, so the weight falls back to the middle.
    const HeroVoices::Blend same = HeroVoices::pickBlend({{"x", 120}, {"y", 120}}, 200, 0);
    EXPECT_DOUBLE_EQ(same.t, 0.5);
    // FNV-1a of the lower-cased UTF-8 name.
    EXPECT_EQ(HeroVoices::nameHash(QStringLiteral("A")), 0xE40C292Cu);
    EXPECT_EQ(HeroVoices::nameHash(QStringLiteral("")), 2166136261u);
}

// ---- design runs --------------------------------------------------------------------------

class HeroDesignTest : public HeroVoicesTest {
protected:
    void SetUp() override
    {
        HeroVoicesTest::SetUp();
        m_settings->setHeroVoiceCreate(true);
        // Designs are made only while reading is stopped; HeroVoicesTest::SetUp has just set it
        // running.
        m_hub.running = false;
        m_hero = m_library->registerSpeaker(QStringLiteral("Борис"), Gender::Male);
        for (int i = 0; i < 5; ++i) m_traits.add(QStringLiteral("Строка"), 150);
    }
    // Skips the queue and blocks until the whole run is over, so a test can check the engine's
    // calls right afterwards.
    void design() { QCoro::waitFor(m_heroes->designHeroVoice(m_hero, Gender::Male, m_traits)); }
    GameCharacter stored() const { return *m_library->character(m_hero.id); }
    GameCharacter m_hero;
    HeroTraits m_traits;  // median 150 Hz: the target
};

TEST_F(HeroDesignTest, AFirstTryCloseEnoughIsKeptAndLocked)
{
    // 10 Hz from the target is close enough to stop after one try; the 30 Hz of the second try in
    // the next test is not.
    m_engine.measured = {160.0};
    design();
    EXPECT_EQ(m_engine.calls, QStringList{QStringLiteral("design Борис")});
    EXPECT_EQ(stored().voice(QStringLiteral("local.ru")), QStringLiteral("custom_1"));
    EXPECT_TRUE(stored().isLocked(QStringLiteral("local.ru")));
    EXPECT_EQ(stored().autoVoiceTried, true);
    EXPECT_TRUE(m_log.contains(QStringLiteral("hero voice: Борис try 1: 160 Hz (target 150)")));
    EXPECT_EQ(m_log.last(), QStringLiteral("hero voice: Борис → custom_1"));
    EXPECT_EQ(m_hub.currentStatus, QStringLiteral("Новый голос для «Борис» создан — по манере и высоте оригинала"));
    EXPECT_FALSE(m_heroes->designingHero().has_value());
}

TEST_F(HeroDesignTest, ThreeTriesOffKeepTheBestAndDeleteTheOthers)
{
    // The distances to 150 Hz are 50, 30 and 60. The second try beats the first, so custom_1 goes;
    // the third is worse than the second, so custom_3 goes. Each loser is deleted before the next
    // try, and the best stays although it never came close enough.
    m_engine.measured = {200.0, 180.0, 210.0};
    design();
    EXPECT_EQ(m_engine.calls, (QStringList{QStringLiteral("design Борис"), QStringLiteral("design Борис"),
                                           QStringLiteral("delete custom_1"), QStringLiteral("design Борис"),
                                           QStringLiteral("delete custom_3")}));
    EXPECT_EQ(stored().voice(QStringLiteral("local.ru")), QStringLiteral("custom_2"));
}

TEST_F(HeroDesignTest, AVoiceWhoseSampleCannotBeMeasuredIsKeptAtOnce)
{
    // Its pitch is taken as the target: no second try, nothing deleted, the voice locked.
    m_engine.measured = {std::nullopt, 155.0};
    design();
    EXPECT_EQ(m_engine.calls, QStringList{QStringLiteral("design Борис")});
    EXPECT_EQ(stored().voice(QStringLiteral("local.ru")), QStringLiteral("custom_1"));
    EXPECT_TRUE(stored().isLocked(QStringLiteral("local.ru")));
    EXPECT_TRUE(m_log.contains(QStringLiteral("hero voice: Борис try 1: 150 Hz (target 150)")));
}

TEST_F(HeroDesignTest, BlendTriesMoveTheWeightTowardsTheTarget)
{
    m_settings->setRuEngine(QStringLiteral("zonos"));
    m_engine.zonos = true;
    // One reference lies on each side of 150 Hz, so the name's hash cannot change the pair and the
    // first weight is 20 / 30 = 0.667.
    m_engine.references = {{"r130", 130}, {"r160", 160}};
    // The correction is 40 / 30 = 1.33, which would bring the weight to 2.0, hence the limit of
    // 0.95. The second result is 10 Hz off and ends the tries.
    m_engine.measured = {110.0, 140.0};  // 40 Hz too low: t' = t + 1.33 → 0.95
    design();
    ASSERT_EQ(m_engine.calls.size(), 3);
    EXPECT_EQ(m_engine.calls.at(0), QStringLiteral("blend r130 r160 0.667"));
    EXPECT_EQ(m_engine.calls.at(1), QStringLiteral("blend r130 r160 0.950"));
    EXPECT_EQ(m_engine.calls.at(2), QStringLiteral("delete custom_1"));
    EXPECT_EQ(stored().voice(QStringLiteral("local.ru")), QStringLiteral("custom_2"));
}

TEST_F(HeroDesignTest, APinMadeDuringTheDesignOrTheVoiceLoadWins)
{
    m_engine.measured = {150.0};
    // The user's pin lands while the engine is making the voice, so the result has to be checked
    // against the library before it is stored.
    m_engine.onMake = [this] { m_library->setVoice(QStringLiteral("ru_a"), QStringLiteral("local.ru"), m_hero.id, true); };
    design();
    EXPECT_EQ(m_engine.calls.last(), QStringLiteral("delete custom_1"));
    EXPECT_EQ(stored().voice(QStringLiteral("local.ru")), QStringLiteral("ru_a"));

    // Pinned while the voice lists were loading: checked again after the load.
    m_hero = m_library->registerSpeaker(QStringLiteral("Пётр"), Gender::Male);
    // The hook reads m_hero when it runs, so if left in place it would pin ru_a for Пётр too and
    // hide the case tested here.
    m_engine.onMake = {};
    m_engine.measured = {150.0};
    // Replaced after the service was built, which works because the loader is looked up in m_wired
    // at the time of the call. The stored function also keeps the captured `this` alive while the
    // task runs.
    m_wired.loadVoices = [this]() -> QCoro::Task<void> {
        m_library->setVoice(QStringLiteral("ru_b"), QStringLiteral("local.ru"), m_hero.id, true);
        co_return;
    };
    design();
    EXPECT_EQ(m_engine.calls.last(), QStringLiteral("delete custom_2"));
    EXPECT_EQ(stored().voice(QStringLiteral("local.ru")), QStringLiteral("ru_b"));
    // A discarded voice must not be announced as created.
    EXPECT_FALSE(m_hub.statuses.contains(QStringLiteral("Новый голос для «Пётр» создан — по манере и высоте оригинала")));
}

TEST_F(HeroDesignTest, ReadingStartedBeforeTheFirstTryPutsTheHeroBack)
{
    m_hub.running = true;
    design();
    EXPECT_TRUE(m_engine.calls.isEmpty());
    ASSERT_EQ(m_heroes->pendingDesigns().size(), 1);
    // The hero stays unmarked, so the design can still run once reading stops; with another
    // provider, below, he is marked as tried at once.
    EXPECT_FALSE(stored().autoVoiceTried.has_value());
    // Another provider: tried and done, nothing made.
    m_hub.running = false;
    m_settings->setProvider(VoiceProvider::Gemini);
    design();
    EXPECT_TRUE(m_engine.calls.isEmpty());
    EXPECT_EQ(stored().autoVoiceTried, true);
}

TEST_F(HeroDesignTest, AFailedEngineCallKeepsTheBestVoiceSoFar)
{
    m_engine.measured = {200.0};
    // The first voice, 50 Hz off, calls for a second try, and that one is refused. There is only
    // one measured value because the refused call yields no sample.
    m_engine.fails = {false, true};
    design();
    EXPECT_TRUE(m_log.contains(QStringLiteral("hero voice: Борис design failed: refused")));
    EXPECT_EQ(stored().voice(QStringLiteral("local.ru")), QStringLiteral("custom_1"));
}

TEST_F(HeroDesignTest, QueuedDesignsRunOneAfterAnotherOnceReadingStops)
{
    // Reading must be running while the heroes speak, so that both wait in the queue instead of
    // being designed at once.
    m_hub.running = true;
    (void)speak(QStringLiteral("Первый"), 5);
    (void)speak(QStringLiteral("Второй"), 5);
    ASSERT_EQ(m_heroes->pendingDesigns().size(), 2);
    m_hub.running = false;
    m_engine.measured = {124.0, 124.0};  // the heard pitch
    m_heroes->runPendingDesigns();
    m_heroes->runPendingDesigns();  // a second call while one runs starts nothing more
    settle();
    // Both conditions are needed: the queue can be empty while the last design is still being
    // made.
    ASSERT_TRUE(testing::waitUntil([&] { return m_heroes->pendingDesigns().isEmpty() && !m_heroes->designingHero(); }));
    // One design for each hero, in the order they were queued, also proves that the second
    // runPendingDesigns() call started nothing.
    EXPECT_EQ(m_engine.calls, (QStringList{QStringLiteral("design Первый"), QStringLiteral("design Второй")}));
    EXPECT_TRUE(m_library->character(QStringLiteral("Второй"))->voice(QStringLiteral("local.ru"))->startsWith(QStringLiteral("custom_")));
}

}  // namespace
}  // namespace tolveramin
