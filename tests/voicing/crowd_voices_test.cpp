// Crowd voices: reuse by role, name colour and voice print, forgetting after 90 s, the random
// pick with taken and default voices held back, and the user's override.
#include "voicing/crowd_voices.h"

#include "voicing_fixture.h"

namespace tolveramin {
namespace {

using test::voice;

// Drives CrowdVoices with lines of unnamed roles and checks which voice each line gets and what
// stays remembered. A test scripts the random values and moves the fake clock itself, then reads
// the result from the returned voice ID, the entries of crowd() and the log. Of the seven voices
// offered, only m1, m2 and m3 are expected as picks for male lines. The voices are in the settings
// before SetUp builds the service.
class CrowdVoicesTest : public test::VoicingFixture {
protected:
    void SetUp() override
    {
        VoicingFixture::SetUp();
        m_settings->setVoices({voice("m1", Gender::Male), voice("m2", Gender::Male), voice("m3", Gender::Male),
                               voice("custom_ab12", Gender::Male), voice("m_child", Gender::Male),
                               voice("m_old", Gender::Male), voice("f1", Gender::Female)});
        m_crowd = std::make_unique<CrowdVoices>(wire());
    }
    std::optional<QString> line(const QString& role, Gender gender, std::optional<InkColour> color = {},
                                std::optional<std::vector<float>> print = {})
    {
        return m_crowd->crowdVoice(role, gender, color, print);
    }
    std::unique_ptr<CrowdVoices> m_crowd;
};

const QString kGuard = QStringLiteral("охранник");
constexpr InkColour kRed{0.9f, 0.1f, 0.1f};
constexpr InkColour kBlue{0.1f, 0.2f, 0.9f};
// Differs from kRed by 0.05 in two channels, while kBlue differs by 0.8 in two, so the first must
// count as the same speaker and the second must not.
constexpr InkColour kNearRed{0.85f, 0.15f, 0.1f};

TEST_F(CrowdVoicesTest, TwoGuardsOfDifferentColoursKeepTheirOwnVoices)
{
    // Both picks draw the same value, so the voices can differ only because the one given to red
    // is held back as taken.
    m_random = {0.0, 0.0};
    const auto red = line(kGuard, Gender::Male, kRed);
    const auto blue = line(kGuard, Gender::Male, kBlue);
    ASSERT_TRUE(red && blue);
    EXPECT_NE(*red, *blue);
    m_clock.advance(30);
    EXPECT_EQ(line(kGuard, Gender::Male, kNearRed), red);
    EXPECT_EQ(line(kGuard, Gender::Unknown, kBlue), blue);  // an unknown gender suits
    EXPECT_EQ(m_crowd->crowd().at(0).lines, 2);
    EXPECT_EQ(m_log.at(0), QStringLiteral("crowd охранник: new voice %1, hz -1, color 0.90 0.10 0.10, in scene 1").arg(*red));
    // The logged colour is that of the new line, 0.85 0.15 0.10, not the remembered 0.90 0.10
    // 0.10.
    EXPECT_EQ(m_log.at(2), QStringLiteral("crowd охранник: same color voice %1 (0.85 0.15 0.10)").arg(*red));
}

TEST_F(CrowdVoicesTest, ColouredAndUncolouredSpeakersNeverShare)
{
    m_random = {0.0, 0.0, 0.0};
    const auto plain = line(kGuard, Gender::Male);
    const auto red = line(kGuard, Gender::Male, kRed);
    EXPECT_NE(plain, red);
    // The uncoloured guard is found again although the red one spoke later, so the match does not
    // simply take the latest entry of the role.
    EXPECT_EQ(line(kGuard, Gender::Male), plain);
    EXPECT_EQ(m_log.last(), QStringLiteral("crowd охранник: same voice %1, hz -1").arg(*plain));
    EXPECT_EQ(m_crowd->crowd().size(), 2);
}

TEST_F(CrowdVoicesTest, ASilentRoleIsForgottenAfter90s)
{
    // A forgotten voice is free again, so a second 0.0 could return it and look like reuse; 0.99
    // points to the other end of the candidates.
    m_random = {0.0, 0.99};
    const auto first = line(kGuard, Gender::Male);
    m_clock.advance(91);
    const auto again = line(kGuard, Gender::Male);
    ASSERT_EQ(m_crowd->crowd().size(), 1);
    EXPECT_EQ(m_crowd->crowd().at(0).lines, 1);
    EXPECT_NE(first, again);  // a fresh pick (the scripted random chose another voice)
}

TEST_F(CrowdVoicesTest, TheDefaultVoiceComesOnlyAfterEveryOtherFreeVoiceAndThenVoicesAreShared)
{
    m_settings->setVoice(QStringLiteral("m1"), Gender::Male);
    m_random = {0.0, 0.0, 0.0, 0.0};
    QStringList picked;
    // With 0.0 drawn each time, a and b take m2 and m3, c gets the default m1, and d finds all
    // three taken and shares m1, the first in the list.
    for (const char* role : {"a", "b", "c", "d"}) picked << *line(QString::fromUtf8(role), Gender::Male);
    // Never custom, child or old voices; m1 (the default) only once m2 and m3 are taken.
    EXPECT_EQ(picked, (QStringList{QStringLiteral("m2"), QStringLiteral("m3"), QStringLiteral("m1"), QStringLiteral("m1")}));
}

TEST_F(CrowdVoicesTest, PrintBoundsDifferWithAndWithoutColour)
{
    // Cosine 0.35 between the remembered print and the new one.
    const std::vector<float> remembered{1.0f, 0.0f};
    // The second component brings the length to 1, so the cosine with (1, 0) is exactly the first
    // component, 0.35.
    const std::vector<float> other{0.35f, std::sqrt(1.0f - 0.35f * 0.35f)};
    m_random = {0.0, 0.5, 0.0, 0.5};
    const auto coloured = line(kGuard, Gender::Male, kRed, remembered);
    EXPECT_EQ(line(kGuard, Gender::Male, kRed, other), coloured);  // bound 0.3
    EXPECT_EQ(m_log.at(1), QStringLiteral("crowd охранник: timbre 0.35"));
    const auto plain = line(QStringLiteral("прохожий"), Gender::Male, std::nullopt, remembered);
    const auto stranger = line(QStringLiteral("прохожий"), Gender::Male, std::nullopt, other);  // bound 0.4
    EXPECT_NE(plain, stranger);
    // The closest of the remembered prints: the guard's, blended towards `other`.
    const float closest = std::max(CrowdVoices::similarity(*m_crowd->crowd().at(0).print, other),
                                   CrowdVoices::similarity(remembered, other));
    // The guard's print is now about (0.805, 0.281), at cosine 0.64 to `other`. That beats 0.35
    // and is logged, yet the passer-by still gets a new voice, because the guard is another role
    // and has a colour.
    EXPECT_TRUE(m_log.contains(QStringLiteral("crowd прохожий: closest timbre ") + QString::asprintf("%.2f", closest)));
    // The reused voice blended the prints 0.7 : 0.3.
    const std::vector<float>& blended = *m_crowd->crowd().at(0).print;
    EXPECT_FLOAT_EQ(blended[0], 0.7f + 0.3f * 0.35f);
}

TEST_F(CrowdVoicesTest, NoCandidateOrCrowdVoicesOffGiveNone)
{
    EXPECT_EQ(line(kGuard, Gender::Unknown), std::nullopt);  // no voice of unknown gender offered
    m_settings->setUniqueVoices(false);
    EXPECT_EQ(line(kGuard, Gender::Male), std::nullopt);
    EXPECT_TRUE(m_crowd->crowd().isEmpty());
}

TEST_F(CrowdVoicesTest, TheUsersChoiceStaysWithTheSpeaker)
{
    m_random = {0.0};
    (void)line(kGuard, Gender::Male, kRed);
    const QUuid id = m_crowd->crowd().at(0).id;
    m_crowd->setCrowdVoice(id, QStringLiteral("f1"));
    EXPECT_EQ(m_log.last(), QStringLiteral("crowd охранник: voice changed by user → f1"));
    // f1 is a female voice and the line is male: the user's choice is returned without a gender
    // check.
    EXPECT_EQ(line(kGuard, Gender::Male, kRed), QStringLiteral("f1"));
    m_crowd->setCrowdVoice(QUuid::createUuid(), QStringLiteral("m3"));  // unknown id: nothing
    EXPECT_EQ(m_crowd->crowd().at(0).voiceID, QStringLiteral("f1"));
}

}  // namespace
}  // namespace tolveramin
