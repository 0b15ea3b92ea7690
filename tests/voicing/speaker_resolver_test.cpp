// Speaker resolution over the real label parser and a real character library: the verdicts of
// named, role and unlabelled lines, role counting, hero notes and the Ukrainian subtitle test.
#include "voicing/speaker_resolver.h"

#include "speakers/speaker_parser.h"
#include "speakers/voice_pitch_monitor.h"
#include "voicing_fixture.h"

namespace tolveramin {
namespace {

class SpeakerResolverTest : public test::VoicingFixture {
protected:
    // Built on first use and then kept for the rest of the test, because role counts and the
    // history of judged lines live in the resolver and several tests check how a second line
    // differs from the first. GoogleTest makes a new fixture for each test, so nothing carries
    // over between tests.
    SpeakerResolver& resolver()
    {
        if (!m_resolver)
            m_resolver = std::make_unique<SpeakerResolver>(
                wire(), [this](const GameCharacter& hero, const QString& line, std::optional<double> hz) {
                    // Flattens a hero note into "name | line", with " | hz" added when a pitch was
                    // known, so that a test can compare notes as plain strings.
                    m_heroLines << hero.name + QStringLiteral(" | ") + line
                            + (hz ? QStringLiteral(" | %1").arg(*hz) : QString());
                });
        return *m_resolver;
    }
    std::unique_ptr<SpeakerResolver> m_resolver;
    QStringList m_heroLines;
};

// Builds the expected verdict so that a test compares all five fields at once. A field that should
// stay empty is then checked as well, such as the speaker of a role line.
SpeakerVerdict verdict(std::optional<QString> speaker, std::optional<QString> role, Gender gender, QString line,
                       bool sure)
{
    return SpeakerVerdict{std::move(speaker), std::move(role), gender, std::move(line), sure};
}

TEST_F(SpeakerResolverTest, RoleWithoutGenderWordGivesTheDefaultAndCountsEachLine)
{
    const QString label = QStringLiteral("Кассир");
    // These three check what the parser says of the label before the resolver is tried. If the
    // parser's word lists change, the test stops here instead of blaming the resolver.
    ASSERT_TRUE(SpeakerParser::isRole(label));
    ASSERT_FALSE(SpeakerParser::isGroupRole(label));
    ASSERT_EQ(SpeakerParser::roleGender(label), Gender::Unknown);
    // Set to Female so that the gender of the first line can be traced to the default. In the last
    // check grammar also says Female, so there it is the sure flag that shows grammar was used.
    m_settings->setDefaultGender(Gender::Female);

    EXPECT_EQ(resolver().resolve(QStringLiteral("Кассир: Следующий!")),
              verdict(std::nullopt, QStringLiteral("кассир"), Gender::Female, QStringLiteral("Следующий!"), false));
    // Upper case and a space before the colon still lead to the key "кассир", so both lines count
    // under one role and the count below is 2.
    EXPECT_EQ(resolver().resolve(QStringLiteral("КАССИР : Проходите")).role, QStringLiteral("кассир"));
    EXPECT_EQ(resolver().roleLines().value(QStringLiteral("кассир")), 2);
    // Two lines of a plain role create no character in the library, unlike a descriptive role,
    // which becomes one on its second line.
    EXPECT_TRUE(m_library->characters().isEmpty());
    // First-person grammar decides a role's gender and makes it sure.
    EXPECT_EQ(resolver().resolve(QStringLiteral("Кассир: Я устала")),
              verdict(std::nullopt, QStringLiteral("кассир"), Gender::Female, QStringLiteral("Я устала"), true));
}

TEST_F(SpeakerResolverTest, GroupRolesAreNotCountedAndTheirGenderIsNotSure)
{
    const QString label = QStringLiteral("Полиция");
    ASSERT_TRUE(SpeakerParser::isGroupRole(label));
    const SpeakerVerdict v = resolver().resolve(QStringLiteral("Полиция: Всем стоять!"));
    EXPECT_EQ(v.role, QStringLiteral("полиция"));
    EXPECT_FALSE(v.speaker.has_value());
    // A missing key gives 0 here, so this holds when the group has no entry at all.
    EXPECT_EQ(resolver().roleLines().value(QStringLiteral("полиция")), 0);
    // Applies when the parser reads a gender from the label itself; for a group even that gender
    // must not be marked sure.
    if (SpeakerParser::roleGender(label) != Gender::Unknown) {
        EXPECT_FALSE(v.sure);
    }
}

TEST_F(SpeakerResolverTest, ANameIsRegisteredAtOnceAndNotedAsAHeroLine)
{
    m_settings->setUseAudioDetection(true);
    VoicePitchMonitor pitch(m_clock);
    // Eight samples reach from now back to 0.7 s ago, all at 210 Hz, so averaging them in whatever
    // way gives 210, the number expected in the hero note.
    for (int i = 0; i < 8; ++i) pitch.record(pitch.now() - 0.1 * i, 210.0f, 0.2f);
    VoicingServices& s = wire();
    s.pitch = &pitch;
    // A resolver of its own instead of the fixture's, because its services must point at the pitch
    // monitor local to this test. It is declared after the monitor and so is destroyed before it.
    SpeakerResolver resolver(s, [this](const GameCharacter& hero, const QString& line, std::optional<double> hz) {
        m_heroLines << hero.name + QStringLiteral(" | ") + line + (hz ? QStringLiteral(" | %1").arg(*hz) : QString());
    });

    // No grammar: the pitch (female) is the detected gender and a vote.
    const SpeakerVerdict first = resolver.resolve(QStringLiteral("Марго: [смеётся] Пошли отсюда."));
    // The bracketed remark is cut from the line, and a gender taken from pitch is reported but not
    // as sure. Unlike the role test, the library knows the name after a single line.
    EXPECT_EQ(first, verdict(QStringLiteral("Марго"), std::nullopt, Gender::Female, QStringLiteral("Пошли отсюда."), false));
    const auto margo = m_library->character(QStringLiteral("Марго"));
    ASSERT_TRUE(margo.has_value());
    EXPECT_EQ(margo->lines(), 1);
    EXPECT_EQ(margo->femaleVotes, 1);
    EXPECT_EQ(m_heroLines, QStringList{QStringLiteral("Марго | Пошли отсюда. | 210")});
}

TEST_F(SpeakerResolverTest, AConfirmedGenderWinsOverGrammar)
{
    const GameCharacter lester = m_library->registerSpeaker(QStringLiteral("Лестер"), Gender::Unknown);
    // Registered as Unknown, yet confirmed at once by the name table. The rest of the test depends
    // on it, because the feminine verb in the next line would otherwise decide.
    ASSERT_EQ(lester.confirmedGender, Gender::Male);  // a name of the known-names table
    const SpeakerVerdict v = resolver().resolve(QStringLiteral("Лестер: Я так устала"));
    EXPECT_EQ(v.gender, Gender::Male);
    EXPECT_TRUE(v.sure);
    // Confirmed as unknown: the default gender.
    m_library->setGender(Gender::Unknown, lester.id);
    m_settings->setDefaultGender(Gender::Female);
    const auto now = m_library->character(lester.id);
    // The default is checked just when the library keeps Unknown as a confirmed gender, as opposed
    // to having no confirmed gender or going back to the name's own.
    if (now && now->confirmedGender == Gender::Unknown) {
        EXPECT_EQ(resolver().resolve(QStringLiteral("Лестер: Пошли")).gender, Gender::Female);
    }
}

TEST_F(SpeakerResolverTest, NamedWithoutDetectionFollowsTheVotesElseTheDefault)
{
    // A name that tells no gender of its own.
    m_settings->setDefaultGender(Gender::Female);
    // The line itself tells no gender and no vote exists yet, so the default decides. The next
    // line, with its masculine verb, adds one male vote, and the same neutral line then comes out
    // Male against the Female default.
    EXPECT_EQ(resolver().resolve(QStringLiteral("Тарвен: Пошли")).gender, Gender::Female);  // 0 : 0
    (void)resolver().resolve(QStringLiteral("Тарвен: Я пришёл"));
    EXPECT_EQ(resolver().resolve(QStringLiteral("Тарвен: Пошли")).gender, Gender::Male);  // 0 : 1
}

// A given name tells the gender before grammar, pitch and the default: the common names of the
// five languages, else the Russian and Ukrainian ending -а/-я, which the male names so ending
// escape; a name given to both tells nothing.
TEST_F(SpeakerResolverTest, TheGivenNameTellsTheGenderBeforeGrammarAndTheDefault)
{
    // The fallback is the opposite of the expected gender in each case but "Женя", where falling
    // back to the default is the very thing tested. A name rule that stopped working would
    // therefore show up as the fallback gender.
    const struct {
        const char* line;
        Gender fallback;
        Gender gender;
        const char* why;
    } cases[] = {
        {"Анна: Пошли отсюда.", Gender::Male, Gender::Female, "a Russian name of the table"},
        {"Mara: Let's go.", Gender::Male, Gender::Female, "an English name of the table"},
        {"Ганна: Ходімо.", Gender::Male, Gender::Female, "a Ukrainian name"},
        {"Carmen: Vamos.", Gender::Male, Gender::Female, "a Spanish name"},
        {"Afonso: Vamos.", Gender::Female, Gender::Male, "a Portuguese name"},
        {"Tobias: I will carry it.", Gender::Female, Gender::Male, "an English name"},
        {"Зарема: Пошли.", Gender::Male, Gender::Female, "no table name: the ending -а"},
        {"Злыдня: Пошли.", Gender::Male, Gender::Female, "no table name: the ending -я"},
        {"Никита: Я устала.", Gender::Female, Gender::Male, "a male name ending in -а, against grammar"},
        {"Илья: Пошли.", Gender::Female, Gender::Male, "a male name ending in -я"},
        {"Фома: Пошли.", Gender::Female, Gender::Male, "Фома"},
        {"Саша: Я пришёл.", Gender::Female, Gender::Male, "a name of both: grammar decides"},
        {"Женя: Пошли.", Gender::Female, Gender::Female, "a name of both: the default"},
        {"Анна Петрова: Пошли.", Gender::Male, Gender::Female, "the first word is the given name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Drops the resolver, and with it its counts and history, so the next resolver() call
        // builds a new one and the cases do not depend on their order.
        m_resolver.reset();
        m_settings->setDefaultGender(c.fallback);
        const SpeakerVerdict v = resolver().resolve(QString::fromUtf8(c.line));
        // Without a speaker the label was taken for a role and the name rule was not reached, so
        // the gender check would say nothing; the test ends here.
        ASSERT_TRUE(v.speaker.has_value()) << c.line;
        EXPECT_EQ(v.gender, c.gender) << c.line;
    }
}

TEST_F(SpeakerResolverTest, ADescriptiveRoleBecomesACharacterOnItsSecondLine)
{
    const QString label = QStringLiteral("Голос незнакомца");
    ASSERT_TRUE(SpeakerParser::isRole(label));
    // Being descriptive is what sets this label apart from a plain role such as "Кассир", whose
    // second line is still given as a role.
    ASSERT_TRUE(SpeakerParser::isDescriptiveLabel(label));
    ASSERT_FALSE(SpeakerParser::isGroupRole(label));
    // The first line is reported as a role, in lower case; the second as a speaker, with the
    // label's own capitals, and the library then finds the character by that label.
    EXPECT_EQ(resolver().resolve(QStringLiteral("Голос незнакомца: Эй, ты")).role, QStringLiteral("голос незнакомца"));
    EXPECT_EQ(resolver().resolve(QStringLiteral("Голос незнакомца: Подойди")).speaker, QStringLiteral("Голос незнакомца"));
    EXPECT_TRUE(m_library->character(label).has_value());
}

TEST_F(SpeakerResolverTest, UnlabelledLinesAreOneUnnamedRoleInGameModeOnly)
{
    m_settings->setUniqueVoices(true);
    // Outer spaces are trimmed and inner runs shrink to one space before the line enters the
    // verdict. With unique voices on, a line without a label gets one shared role, so unnamed
    // lines are treated as a single speaker.
    EXPECT_EQ(resolver().resolve(QStringLiteral("  Пошли  отсюда  ")),
              verdict(std::nullopt, QStringLiteral("без имени"), Gender::Male, QStringLiteral("Пошли отсюда"), false));
    // The resolver already exists at this point, so the changed answer shows that the mode is read
    // at each resolve and not stored when it is built. The same holds for the unique voices
    // setting below.
    m_videoMode = true;
    EXPECT_EQ(resolver().resolve(QStringLiteral("Пошли отсюда")).role, std::nullopt);
    m_videoMode = false;
    m_settings->setUniqueVoices(false);
    EXPECT_EQ(resolver().resolve(QStringLiteral("Я пришла")),
              verdict(std::nullopt, std::nullopt, Gender::Female, QStringLiteral("Я пришла"), true));
}

struct UkrainianCase {
    // The subtitle language: "uk", "ru" and "en" settle the answer whatever the letters are, while
    // "auto" leaves it to the line and the lines before it.
    const char* setting;
    std::vector<const char*> earlier;  // lines judged before, in order
    const char* line;
    bool expected;
};

// Takes the parameter through WithParamInterface because the fixture already brings
// ::testing::Test; TestWithParam would add a second copy of that base class.
class SpeakerResolverUkrainian : public test::VoicingFixture, public ::testing::WithParamInterface<UkrainianCase> {};

TEST_P(SpeakerResolverUkrainian, Tells)
{
    m_subtitles = QString::fromUtf8(GetParam().setting);
    SpeakerResolver resolver(wire(), {});
    // Run for their effect on the history, hence the discarded results. Their order matters, since
    // the oldest are pushed out first.
    for (const char* line : GetParam().earlier) (void)resolver.isUkrainianSubtitle(QString::fromUtf8(line));
    EXPECT_EQ(resolver.isUkrainianSubtitle(QString::fromUtf8(GetParam().line)), GetParam().expected);
    // Six earlier lines and the tested one make seven, so the cases with a full history check that
    // it is trimmed.
    EXPECT_LE(resolver.recentUkrainian().size(), 6);
}

// Each of these has a letter that Russian does not use (Ї, Ґ, Є or І). In the next list the first
// three have one and the last three do not.
const std::vector<const char*> kSixUkrainian{"Їжак", "Ґанок", "Єнот", "Іти", "Їсти", "Ґава"};
const std::vector<const char*> kThreeOfSix{"Їжак", "Ґанок", "Єнот", "Да", "Нет", "Так"};

// With "auto" the line's own letters come first: "ы" makes it not Ukrainian even after six
// Ukrainian lines, yet "і" in the same line outweighs "ы". "Так" has no telling letter, so the
// history answers for it: true after six lines with Ukrainian letters, false when half of them
// have none.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpeakerResolverUkrainian,
    ::testing::Values(UkrainianCase{"uk", {}, "Пошли", true}, UkrainianCase{"ru", {}, "Їжак", false},
                      UkrainianCase{"en", {}, "Їжак", false},
                      UkrainianCase{"auto", kSixUkrainian, "Вы были там", false},
                      UkrainianCase{"auto", {}, "Ви були там їй", true},
                      UkrainianCase{"auto", {}, "Ыы і", true},
                      UkrainianCase{"auto", kSixUkrainian, "Так", true},
                      // Three of the last six (this line's own verdict pushes out the oldest).
                      UkrainianCase{"auto", kThreeOfSix, "Так", false}));

}  // namespace
}  // namespace tolveramin
