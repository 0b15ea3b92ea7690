/*
 * Runs a VoiceLoudness over a UserDefaults file in a temporary folder and checks both the gain it
 * returns and the level it writes to the voiceLoudness dictionary. Levels go in through update,
 * are averaged per key, and come back from gain as the distance to −21, cut at six either way.
 */
#include "localtts/voice_loudness.h"

#include "core/user_defaults.h"

#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace tolveramin {
namespace {

TEST(VoiceLoudness, LevelsTowardsMinus21WithinSixDecibels)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("defaults.json"));
    VoiceLoudness loudness(defaults);
    const auto stored = [&](const QString& key) {
        return defaults.dictionaryValue(QStringLiteral("voiceLoudness")).value_or(QJsonObject()).value(key);
    };

    EXPECT_EQ(loudness.gain(QString()), 0.0f);
    EXPECT_EQ(loudness.gain(QStringLiteral("qwen/new")), 0.0f);

    loudness.update(QStringLiteral("qwen/a"), -25);
    loudness.update(QStringLiteral("qwen/a"), -15);
    // The first level is stored as it is; the second weighs 0.3 against 0.7 for the stored one:
    // −4.5 − 17.5.
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("qwen/a")).toDouble(), 0.3 * -15 + 0.7 * -25);  // −22

    // −21 minus the level, held to ±6: −35 would ask for 14 and gets 6, −10 would ask for −11 and
    // gets −6.
    const std::pair<double, float> gains[] = {{-35, 6.0f}, {-21, 0.0f}, {-10, -6.0f}, {-24, 3.0f}};
    for (const auto& [level, gain] : gains) {
        const QString key = QStringLiteral("v%1").arg(level);
        loudness.update(key, level);
        EXPECT_FLOAT_EQ(loudness.gain(key), gain) << level;
    }

    for (double ignored : {-60.0, -80.0, double(NAN), double(INFINITY)}) loudness.update(QStringLiteral("qwen/b"), ignored);
    loudness.update(QString(), -20);
    EXPECT_TRUE(stored(QStringLiteral("qwen/b")).isUndefined());
    // qwen/a and the four v keys: neither qwen/b nor the empty key was added.
    EXPECT_EQ(defaults.dictionaryValue(QStringLiteral("voiceLoudness"))->size(), 5);

    // A level of another type in the store is no level.
    QJsonObject odd{{QStringLiteral("qwen/c"), QStringLiteral("loud")}};
    defaults.setDictionary(QStringLiteral("voiceLoudness"), odd);
    EXPECT_EQ(loudness.gain(QStringLiteral("qwen/c")), 0.0f);
    // Stored whole: averaged with the text read as 0, it would give −9.
    loudness.update(QStringLiteral("qwen/c"), -30);
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("qwen/c")).toDouble(), -30);
}

}  // namespace
}  // namespace tolveramin
