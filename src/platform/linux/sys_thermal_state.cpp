#include "platform/linux/sys_thermal_state.h"

#include "core/diagnostics.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <optional>

namespace tolveramin {

namespace {

std::optional<double> readDegrees(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    bool ok = false;
    const qint64 milli = file.readAll().trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return double(milli) / 1000.0;
}

QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(file.readAll()).trimmed();
}

const char* levelText(ThermalLevel level)
{
    switch (level) {
    case ThermalLevel::Nominal: return "nominal";
    case ThermalLevel::Fair: return "fair";
    case ThermalLevel::Serious: return "serious";
    case ThermalLevel::Critical: return "critical";
    }
    return "?";
}

ThermalLevel zoneLevel(const QDir& zone)
{
    const std::optional<double> temp = readDegrees(zone.filePath(QStringLiteral("temp")));
    // A sensor that cannot be read (or reads nonsense) tells nothing.
    if (!temp || *temp <= 0 || *temp > 200) return ThermalLevel::Nominal;
    std::optional<double> passive, critical;
    for (int i = 0; i < 32; ++i) {
        const QString type = readText(zone.filePath(QStringLiteral("trip_point_%1_type").arg(i)));
        if (type.isEmpty()) break;
        const std::optional<double> at = readDegrees(zone.filePath(QStringLiteral("trip_point_%1_temp").arg(i)));
        if (!at || *at <= 0) continue;
        if (type == QLatin1String("passive")) passive = passive ? std::min(*passive, *at) : *at;
        if (type == QLatin1String("critical") || type == QLatin1String("hot"))
            critical = critical ? std::min(*critical, *at) : *at;
    }
    const double criticalAt = critical.value_or(95.0);
    const double seriousAt = passive.value_or(critical ? *critical - 10.0 : 85.0);
    if (*temp >= criticalAt) return ThermalLevel::Critical;
    if (*temp >= seriousAt) return ThermalLevel::Serious;
    if (*temp >= seriousAt - 10.0) return ThermalLevel::Fair;
    return ThermalLevel::Nominal;
}

}  // namespace

SysThermalState::SysThermalState(Clock& clock, QString root) : m_clock(clock), m_root(std::move(root)) {}

ThermalLevel SysThermalState::read(const QString& root)
{
    const QDir dir(root);
    ThermalLevel hottest = ThermalLevel::Nominal;
    const QStringList zones = dir.entryList({QStringLiteral("thermal_zone*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : zones) hottest = std::max(hottest, zoneLevel(QDir(dir.filePath(name))));
    return hottest;
}

ThermalLevel SysThermalState::level()
{
    const SteadyTime now = m_clock.now();
    if (m_everRead && secondsBetween(m_readAt, now) < kKeepSeconds) return m_level;
    const ThermalLevel level = read(m_root);
    if (m_everRead && level != m_level)
        Diagnostics::write(QStringLiteral("thermal: %1 → %2")
                               .arg(QLatin1String(levelText(m_level)), QLatin1String(levelText(level))));
    m_level = level;
    m_readAt = now;
    m_everRead = true;
    return m_level;
}

}  // namespace tolveramin
