// The thermal state read from a copy of the kernel's thermal-zone layout.
#include "platform/linux/sys_thermal_state.h"

#include "fakes/fake_clock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

// Opening for writing empties the file first, so a second call replaces the old reading. The file
// is closed when `file` goes out of scope, before anyone reads it. A failed assertion leaves only
// this helper, not the test that called it.
void write(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// A zone at `milli` m°C with trip points of (type, m°C).
void zone(const QString& root, int index, int milli, const QList<std::pair<QByteArray, int>>& trips = {})
{
    const QString dir = root + QStringLiteral("/thermal_zone%1").arg(index);
    ASSERT_TRUE(QDir().mkpath(dir));
    write(dir + QStringLiteral("/temp"), QByteArray::number(milli) + '\n');
    // The type and temperature of a trip point are separate files tied together by the number in
    // their names.
    for (int i = 0; i < trips.size(); ++i) {
        write(dir + QStringLiteral("/trip_point_%1_type").arg(i), trips[i].first + '\n');
        write(dir + QStringLiteral("/trip_point_%1_temp").arg(i), QByteArray::number(trips[i].second) + '\n');
    }
}

TEST(SysThermalState, TheHottestZoneAgainstItsTripPointsDecides)
{
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        ThermalLevel level;
    };
    // Trip points set the limits where a zone has them: 82 °C is Fair when the passive point is 90
    // °C. A zone without them is still judged, so 88 °C alone is Serious. A negative reading
    // doesn't raise the level.
    const std::vector<Case> cases{
        {"no zones (a virtual machine)", [](const QString&) {}, ThermalLevel::Nominal},
        {"cool", [](const QString& r) { zone(r, 0, 45000, {{"passive", 90000}, {"critical", 105000}}); }, ThermalLevel::Nominal},
        {"near the passive point", [](const QString& r) { zone(r, 0, 82000, {{"passive", 90000}, {"critical", 105000}}); }, ThermalLevel::Fair},
        {"at the passive point", [](const QString& r) { zone(r, 0, 90000, {{"passive", 90000}, {"critical", 105000}}); }, ThermalLevel::Serious},
        {"at the critical point", [](const QString& r) { zone(r, 0, 106000, {{"passive", 90000}, {"critical", 105000}}); }, ThermalLevel::Critical},
        {"one hot zone of two", [](const QString& r) { zone(r, 0, 40000); zone(r, 1, 88000); }, ThermalLevel::Serious},
        {"a sensor that reads nonsense", [](const QString& r) { zone(r, 0, -5000); }, ThermalLevel::Nominal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each case, so zones from the previous one can't take part.
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        c.make(root.path());
        // The static read looks at the files directly, with no kept answer in between.
        EXPECT_EQ(SysThermalState::read(root.path()), c.level);
    }
}

// The file changes right after the first answer. At 4 seconds the old answer still stands, and at
// 4 + 1.5 = 5.5 seconds the zone is read again.
TEST(SysThermalState, TheAnswerIsKeptForFiveSeconds)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(root.path() + QStringLiteral("/data")));
    FakeClock clock;
    zone(root.path(), 0, 40000);
    SysThermalState thermal(clock, root.path());
    EXPECT_FALSE(thermal.runsHot());
    // Overwrites the same zone. At 99 °C without trip points it counts as Critical once it is
    // read.
    zone(root.path(), 0, 99000);
    clock.advance(4);
    EXPECT_FALSE(thermal.runsHot());
    clock.advance(1.5);
    EXPECT_EQ(thermal.level(), ThermalLevel::Critical);
}

}  // namespace
}  // namespace tolveramin
