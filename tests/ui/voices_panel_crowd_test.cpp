// The passers-by section over real crowd voices: the rows as line voicing keeps them, and a
// voice picked in a row is the voice of that passer-by's next line.
#include "fakes/fake_sleeper.h"
#include "ui/voices/voices_panel_model.h"
#include "voicing/crowd_voices.h"
#include "voicing/voicing_fixture.h"

#include <QSignalSpy>
#include <QVariantMap>

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;
using test::voice;

class VoicesPanelCrowdTest : public test::VoicingFixture {};

TEST_F(VoicesPanelCrowdTest, RowsListTheLatestFirstAndAPickVoicesThatPasserBysNextLine)
{
    m_settings->setVoices({voice(u"m1"_s, Gender::Male, u"Борис"_s), voice(u"m2"_s, Gender::Male, u"Глеб"_s),
                           voice(u"f1"_s, Gender::Female, u"Анна"_s), voice(u"n1"_s, Gender::Unknown, u"Эхо"_s)});
    CrowdVoices crowd(wire());
    FakeSleeper sleeper{m_clock};
    VoicesPanelModel::Parts parts;
    parts.settings = m_settings.get();
    parts.sleeper = &sleeper;
    parts.part = VoicesPanelModel::Part::Voices;
    parts.crowd = &crowd;
    VoicesPanelModel panel(std::move(parts));
    QSignalSpy changed(&panel, &VoicesPanelModel::crowdChanged);

    const std::optional<QString> guardVoice = crowd.crowdVoice(u"стражник"_s, Gender::Male, InkColour{0.9f, 0.1f, 0.1f}, {});
    ASSERT_TRUE(guardVoice);
    m_clock.advance(5);
    ASSERT_TRUE(crowd.crowdVoice(u"торговка"_s, Gender::Female, std::nullopt, {}));
    EXPECT_GE(changed.count(), 2);

    const QVariantList rows = panel.crowdRows();
    ASSERT_EQ(rows.size(), 2);
    const QVariantMap latest = rows[0].toMap(), guard = rows[1].toMap();
    EXPECT_EQ(latest.value(u"title"_s).toString(), u"Торговка"_s);
    EXPECT_EQ(latest.value(u"color"_s).toString(), QString());
    EXPECT_EQ(guard.value(u"title"_s).toString(), u"Стражник"_s);
    EXPECT_EQ(guard.value(u"detail"_s).toString(), u"♂ · реплик: 1"_s);
    EXPECT_EQ(guard.value(u"color"_s).toString(), QColor::fromRgbF(0.9f, 0.1f, 0.1f).name());
    // A male passer-by picks among the male voices and those of no gender.
    QStringList names;
    for (const QVariant& item : guard.value(u"items"_s).toList()) names << item.toMap().value(u"text"_s).toString();
    EXPECT_EQ(names, (QStringList{u"Борис"_s, u"Глеб"_s, u"Эхо"_s}));

    const QString other = *guardVoice == u"m1"_s ? u"m2"_s : u"m1"_s;
    panel.pickCrowdVoice(guard.value(u"id"_s).toString(), other);
    EXPECT_EQ(crowd.crowdVoice(u"стражник"_s, Gender::Male, InkColour{0.9f, 0.1f, 0.1f}, {}), other);
    panel.pickCrowdVoice(u"not-an-id"_s, u"m1"_s);  // nothing to change
    EXPECT_EQ(crowd.crowdVoice(u"стражник"_s, Gender::Male, InkColour{0.9f, 0.1f, 0.1f}, {}), other);

    // With own voices off the section only explains, whoever was heard.
    m_settings->setUniqueVoices(false);
    EXPECT_TRUE(panel.crowdRows().isEmpty());
    EXPECT_FALSE(panel.crowdNote().isEmpty());
}

}  // namespace
}  // namespace tolveramin
