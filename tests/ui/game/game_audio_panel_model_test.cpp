// The game audio panel over the real voice settings: the level as a percentage, the texts for
// the game and the video, and the centre-voice switch that reaches the ducker at once.
#include "ui/game/game_audio_panel_model.h"

#include "fakes/temporary_voice_settings.h"
#include "speech/voice_settings.h"
#include "video/video_settings.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tolveramin {
namespace {

// Checks the panel through its getters and setters against real settings that the fixture owns.
// Each test builds its own panel from parts(), changes a value on the panel or the mode in
// m_video, and reads the outcome from the panel's texts or from m_voice.settings. The callback
// handed over in parts() counts its calls in m_applied, which shows when a change is passed on at
// once.
class GameAudioPanelModelTest : public ::testing::Test {
protected:
    GameAudioPanelModel::Parts parts()
    {
        // The callback captures the fixture, so a panel must not outlive it; the tests keep theirs
        // as a local.
        return {&m_voice.settings, &m_video, nullptr, [this] { ++m_applied; }};
    }

    TemporaryVoiceSettings m_voice;
    // Built from m_voice.defaults, so it has to be declared after m_voice: members are initialised
    // in declaration order.
    VideoSettings m_video{m_voice.defaults};
    int m_applied = 0;
};

TEST_F(GameAudioPanelModelTest, DefaultsAndTheLevelAsAPercentage)
{
    GameAudioPanelModel panel(parts());
    EXPECT_TRUE(panel.duckOriginal());
    EXPECT_EQ(panel.levelText(), u"15%"_s);
    EXPECT_TRUE(panel.duckSpeechOnly());
    EXPECT_FALSE(panel.removeVoice());
    EXPECT_EQ(panel.duckSmoothness(), 1);

    // A half rounds up: 0.125 is exact in binary and gives 12.5, which reads 13%, while 0.004
    // gives 0.4 and reads 0%.
    const struct {
        double level;
        const char* text;
    } levels[] = {{0, "0%"}, {0.6, "60%"}, {0.125, "13%"}, {0.004, "0%"}, {0.333, "33%"}};
    for (const auto& l : levels) EXPECT_EQ(GameAudioPanelModel::percent(l.level), QString::fromLatin1(l.text)) << l.level;

    // The slider's range holds for a value from elsewhere too.
    panel.setDuckLevel(0.9);
    // 0.9 lies above the upper end and is stored as 0.6; 0.25 lies inside the range and is stored
    // unchanged.
    EXPECT_DOUBLE_EQ(m_voice.settings.duckLevel(), 0.6);
    panel.setDuckLevel(0.25);
    EXPECT_DOUBLE_EQ(m_voice.settings.duckLevel(), 0.25);
}

TEST_F(GameAudioPanelModelTest, TextsFollowTheModeTheKindAndTheSmoothness)
{
    GameAudioPanelModel panel(parts());
    const struct {
        AppMode mode;
        bool speechOnly;
        const char* hint;
        // Null where the row leaves the status text unchecked.
        const char* status;
    } rows[] = {
        {AppMode::Game, true, "Затихают голоса в игре, а музыка, выстрелы и машины звучат почти как обычно.",
         "Включится при «Начать», если у окна игры есть свой звук."},
        {AppMode::Game, false, "Во время реплики тише становится весь звук игры.", nullptr},
        {AppMode::Video, true, "Затихают голоса в видео, а музыка и шумы звучат почти как обычно.",
         "Включится при «Начать», если выбрано окно браузера или плеера."},
        {AppMode::Video, false, "Во время перевода тише становится весь звук видео.", nullptr},
    };
    for (const auto& r : rows) {
        m_video.setMode(r.mode);
        panel.setDuckSpeechOnly(r.speechOnly);
        EXPECT_EQ(panel.kindHint(), QString::fromUtf8(r.hint));
        if (r.status) EXPECT_EQ(panel.statusText(), QString::fromUtf8(r.status));
        EXPECT_FALSE(panel.statusActive());
    }

    // A stored smoothness outside 0…2 is described by the nearer end.
    const struct {
        int smoothness;
        const char* begins;
    } smooth[] = {{-3, "Звук игры затихает мгновенно"}, {0, "Звук игры затихает мгновенно"},
                  {1, "Звук игры затихает за долю секунды"}, {2, "Звук игры уходит"}, {7, "Звук игры уходит"}};
    for (const auto& s : smooth) {
        panel.setDuckSmoothness(s.smoothness);
        EXPECT_TRUE(panel.smoothnessText().startsWith(QString::fromUtf8(s.begins))) << s.smoothness;
    }
}

TEST_F(GameAudioPanelModelTest, OnlyAChangeOfTheCentreVoiceReachesTheDuckerAtOnce)
{
    GameAudioPanelModel panel(parts());
    panel.setDuckLevel(0.3);
    panel.setDuckSpeechOnly(false);
    panel.setDuckSmoothness(2);
    EXPECT_EQ(m_applied, 0);  // the ducker reads these at the next line
    panel.setRemoveVoice(true);
    EXPECT_TRUE(m_voice.settings.removeVoice());
    EXPECT_EQ(m_applied, 1);
    // Setting the value it already has must not call the callback again, so the count stays at 1;
    // switching off is a change and makes it 2.
    panel.setRemoveVoice(true);
    EXPECT_EQ(m_applied, 1);
    panel.setRemoveVoice(false);
    EXPECT_EQ(m_applied, 2);
}

}  // namespace
}  // namespace tolveramin
