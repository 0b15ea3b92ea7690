/*
 * Checks how AppModeSwitchModel moves the program between its game and video modes. For a real
 * change choose() stops a running reading, stores the mode through VideoSettings and then tells
 * the hub; a text that is unknown or already current leaves everything as it was. The fixture
 * plays the hub and writes down each call with the mode stored at that moment, so a plain list of
 * texts also proves the order of the steps.
 */
#include "ui/main/app_mode_switch_model.h"

#include "core/user_defaults.h"
#include "video/video_settings.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

// A hub that records what the switch asked of it, with the mode stored at that moment.
class ModeSwitchTest : public ::testing::Test {
protected:
    // Gives the model its three ways to the hub: ask whether reading runs, stop it, and announce
    // the new mode. They capture this, so the model must not outlive the fixture.
    AppModeSwitchModel::Reading reading()
    {
        return {[this] { return running; },
                [this] {
                    calls << u"stop with "_s + video.modeText();
                    running = false;
                },
                [this] { calls << u"appModeChanged with "_s + video.modeText(); }};
    }

    QTemporaryDir dir;
    // The order of these members matters: the file lies in dir, and video works on defaults.
    UserDefaults defaults{dir.filePath(u"defaults.json"_s)};
    VideoSettings video{defaults};
    bool running = false;
    QStringList calls;
};

TEST_F(ModeSwitchTest, TheOtherModeStopsReadingThenStoresTheModeThenTellsTheHub)
{
    AppModeSwitchModel model(video, reading());
    QSignalSpy changed(&model, &AppModeSwitchModel::modeChanged);
    running = true;

    model.choose(u"video"_s);

    // "stop with game" shows that the old mode was still stored when reading stopped, and
    // "appModeChanged with video" that the new one was stored before the hub heard of it.
    EXPECT_EQ(calls, QStringList({u"stop with game"_s, u"appModeChanged with video"_s}));
    EXPECT_EQ(defaults.stringValue(VideoSettings::kModeKey).value_or(QString()), u"video"_s);
    EXPECT_EQ(model.mode(), u"video"_s);
    EXPECT_EQ(changed.count(), 1);
    const QVariantList modes = model.modes();
    ASSERT_EQ(modes.size(), 2);
    EXPECT_FALSE(modes[0].toMap()[u"current"_s].toBool());
    EXPECT_TRUE(modes[1].toMap()[u"current"_s].toBool());
}

TEST_F(ModeSwitchTest, WhileStoppedTheSwitchOnlyStoresAndTells)
{
    AppModeSwitchModel model(video, reading());
    model.choose(u"video"_s);
    model.choose(u"game"_s);
    EXPECT_EQ(calls, QStringList({u"appModeChanged with video"_s, u"appModeChanged with game"_s}));
    EXPECT_EQ(defaults.stringValue(VideoSettings::kModeKey).value_or(QString()), u"game"_s);
}

TEST_F(ModeSwitchTest, TheCurrentModeAndUnknownTextsDoNothing)
{
    AppModeSwitchModel model(video, reading());
    QSignalSpy changed(&model, &AppModeSwitchModel::modeChanged);
    running = true;
    // The mode texts are matched exactly, so "Video" with a capital is as unknown as "file".
    for (const QString& text : {u"game"_s, u"Video"_s, u""_s, u"file"_s}) model.choose(text);
    EXPECT_TRUE(calls.isEmpty()) << calls.join(u", "_s).toStdString();
    EXPECT_TRUE(running);
    EXPECT_EQ(model.mode(), u"game"_s);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(ModeSwitchTest, ButtonsAndHelpAreTheSameInBothModes)
{
    AppModeSwitchModel model(video, reading());
    // Joins id, title and icon but leaves out "current", the one value that is meant to change
    // with the mode.
    auto shown = [&] {
        QStringList out;
        for (const QVariant& v : model.modes()) {
            const QVariantMap m = v.toMap();
            out << m[u"id"_s].toString() + u' ' + m[u"title"_s].toString() + u' ' + m[u"icon"_s].toString();
        }
        return out;
    };
    const QStringList inGame = shown();
    EXPECT_EQ(inGame, QStringList({u"game Игра gamecontroller.fill"_s, u"video Видео play.rectangle.fill"_s}));
    const QString help = model.help();
    model.choose(u"video"_s);
    EXPECT_EQ(shown(), inGame);
    EXPECT_EQ(model.help(), help);
}

}  // namespace
}  // namespace tolveramin
