/*
 * Keeps no copy of the levels here: each gain or update reads the whole dictionary from user
 * defaults, and an update writes it back whole, so the lock spans both steps.
 */
#include "localtts/voice_loudness.h"

#include "core/user_defaults.h"

#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace tolveramin {
namespace {
const QString kKey = QStringLiteral("voiceLoudness");
}

VoiceLoudness::VoiceLoudness(UserDefaults& defaults) : m_defaults(defaults) {}

float VoiceLoudness::gain(const QString& voiceKey) const
{
    if (voiceKey.isEmpty()) return 0.0f;
    std::lock_guard lock(m_lock);
    const QJsonValue level = m_defaults.dictionaryValue(kKey).value_or(QJsonObject()).value(voiceKey);
    if (!level.isDouble() || !std::isfinite(level.toDouble())) return 0.0f;
    // A voice at −18 dBFS gets −3 dB; one at −30 would need +9 and gets 6.
    return float(std::clamp(kTargetDb - level.toDouble(), -kMaxCorrectionDb, kMaxCorrectionDb));
}

void VoiceLoudness::update(const QString& voiceKey, double db)
{
    if (voiceKey.isEmpty() || !std::isfinite(db) || db <= -60.0) return;
    std::lock_guard lock(m_lock);
    QJsonObject levels = m_defaults.dictionaryValue(kKey).value_or(QJsonObject());
    const QJsonValue old = levels.value(voiceKey);
    // With −20 stored, a line at −30 gives −9 − 14 = −23.
    levels.insert(voiceKey, old.isDouble() ? 0.3 * db + 0.7 * old.toDouble() : db);
    m_defaults.setDictionary(kKey, levels);
}

}  // namespace tolveramin
