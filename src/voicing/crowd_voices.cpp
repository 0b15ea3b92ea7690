/*
 * Keeps a short-lived list of role speakers and gives a line the voice of the entry it fits, or
 * draws a new one from the provider's voices. A lookup first drops stale entries, then searches in
 * creation order, and only a miss goes on to the draw. A hit blends the line's print into its
 * entry, so later comparisons run against a moving average. Changes to the list are followed by
 * crowdChanged.
 */
#include "voicing/crowd_voices.h"

#include "core/diagnostics.h"
#include "reader/npc_gender.h"
#include "speakers/voice_prints.h"
#include "speech/voice_settings.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace tolveramin {

namespace {

QString colourText(const InkColour& c)
{
    return QString::asprintf("%.2f %.2f %.2f", c.red, c.green, c.blue);
}

bool offered(const QString& id)
{
    return !id.startsWith(QStringLiteral("custom_")) && !id.endsWith(QStringLiteral("_child"))
        && !id.endsWith(QStringLiteral("_old"));
}

}  // namespace

CrowdVoices::CrowdVoices(const VoicingServices& services, QObject* parent) : QObject(parent), m_services(services) {}

float CrowdVoices::similarity(const std::vector<float>& a, const std::vector<float>& b)
{
    // The 0 lies below both fit bounds, 0.3 and 0.4, so prints that cannot be compared count as
    // two different speakers.
    if (a.empty() || a.size() != b.size()) return 0;
    return VoicePrints::cosine(VoicePrints::normalized(a), VoicePrints::normalized(b));
}

void CrowdVoices::clear()
{
    if (m_crowd.isEmpty()) return;
    m_crowd.clear();
    emit crowdChanged();
}

// A first print is stored as it is; later ones move it by 30 %: an old component of 0.5 and a new
// one of 1.0 give 0.35 + 0.3 = 0.65. One odd line therefore shifts the stored timbre only a
// little.
void CrowdVoices::remember(CrowdVoice& voice, const std::optional<std::vector<float>>& print)
{
    if (!print) return;
    if (!voice.print) {
        voice.print = print;
        return;
    }
    std::vector<float>& old = *voice.print;
    const std::size_t n = std::min(old.size(), print->size());
    std::vector<float> blended(n);
    for (std::size_t i = 0; i < n; ++i) blended[i] = 0.7f * old[i] + 0.3f * (*print)[i];
    old = std::move(blended);
}

std::optional<QString> CrowdVoices::crowdVoice(const QString& role, Gender gender,
                                               const std::optional<InkColour>& color,
                                               const std::optional<std::vector<float>>& print)
{
    const VoiceSettings& settings = *m_services.settings;
    if (!settings.uniqueVoices()) return std::nullopt;
    const SteadyTime now = m_services.clockRef().now();
    const QString escapedRole = Diagnostics::escaped(role);

    const qsizetype before = m_crowd.size();
    // Exactly 90 s of silence still keeps a role. This must precede the search, or a long-silent
    // speaker would be matched and its voice would still count as taken.
    m_crowd.removeIf([&](const CrowdVoice& v) { return secondsBetween(v.lastUsed, now) > kForgetSeconds; });
    bool changed = m_crowd.size() != before;

    // A missing print on either side cannot rule an entry out: it passes and leaves cosine unset,
    // which is why the timbre is logged only when both prints exist.
    const auto printFits = [&](const CrowdVoice& v, float bound, float* cosine) {
        if (!v.print || !print) return true;
        *cosine = similarity(*v.print, *print);
        return *cosine >= bound;
    };

    qsizetype found = -1;
    float cosine = 0;
    for (qsizetype i = 0; i < m_crowd.size() && found < 0; ++i) {
        const CrowdVoice& v = m_crowd.at(i);
        if (v.role != role) continue;
        // An uncoloured line matches only uncoloured entries of exactly its gender. With a colour,
        // an unknown gender on either side is accepted and the print bound is looser. The first
        // entry that fits wins, not the closest.
        if (!color) {
            if (v.gender == gender && !v.color && printFits(v, kPrintFit, &cosine)) found = i;
        } else {
            if (!v.color || NpcGender::distance(*v.color, *color) >= kSameColour) continue;
            const bool genderSuits =
                gender == Gender::Unknown || v.gender == gender || v.gender == Gender::Unknown;
            if (genderSuits && printFits(v, kColourPrintFit, &cosine)) found = i;
        }
    }

    if (found >= 0) {
        CrowdVoice& v = m_crowd[found];
        if (color && v.print && print)
            m_services.write(QStringLiteral("crowd %1: timbre %2").arg(escapedRole, QString::asprintf("%.2f", cosine)));
        remember(v, print);
        v.lastUsed = now;
        v.lines += 1;
        if (color)
            m_services.write(QStringLiteral("crowd %1: same color voice %2 (%3)")
                                 .arg(escapedRole, v.voiceID, colourText(*color)));
        else
            m_services.write(QStringLiteral("crowd ") + escapedRole + QStringLiteral(": same voice ") + v.voiceID
                             + QStringLiteral(", hz ") + QStringLiteral("-1"));
        // Copied before the signal, because a slot may change the list that v refers into.
        const QString id = v.voiceID;
        emit crowdChanged();
        return id;
    }

    QList<QString> candidates;
    for (const RemoteVoice& voice : settings.voices())
        if (voice.gender == gender && offered(voice.id)) candidates.append(voice.id);
    if (candidates.isEmpty()) {
        if (changed) emit crowdChanged();
        return std::nullopt;
    }
    QSet<QString> taken;
    for (const CrowdVoice& v : m_crowd) taken.insert(v.voiceID);
    const std::optional<QString> defaultVoice = settings.voiceID(gender);
    // Free voices other than the gender's default come first, then any free voice, then all
    // candidates again, so a crowded scene shares voices rather than getting none. With candidates
    // A, B, C, default A and B taken, the pool is C alone.
    QList<QString> pool;
    for (const QString& id : candidates)
        if (!taken.contains(id) && id != defaultVoice) pool.append(id);
    if (pool.isEmpty())
        for (const QString& id : candidates)
            if (!taken.contains(id)) pool.append(id);
    if (pool.isEmpty()) pool = candidates;
    // A draw of 0.6 over 4 voices gives floor(2.4) = 2, the third; the clamp catches a draw of
    // 1.0, which would point past the end.
    const auto at = std::clamp(qsizetype(std::floor(m_services.uniform() * double(pool.size()))), qsizetype(0),
                               pool.size() - 1);
    const QString picked = pool.at(at);

    // Serves the log only. It runs before the append, or the new entry would be compared with
    // itself.
    if (print) {
        std::optional<float> closest;
        for (const CrowdVoice& v : m_crowd) {
            if (!v.print) continue;
            const float c = similarity(*v.print, *print);
            closest = closest ? std::max(*closest, c) : c;
        }
        if (closest)
            m_services.write(
                QStringLiteral("crowd %1: closest timbre %2").arg(escapedRole, QString::asprintf("%.2f", *closest)));
    }

    CrowdVoice voice;
    voice.id = QUuid::createUuid();
    voice.role = role;
    voice.gender = gender;
    voice.voiceID = picked;
    voice.lastUsed = now;
    voice.color = color;
    voice.lines = 1;
    voice.print = print;
    m_crowd.append(voice);
    m_services.write(QStringLiteral("crowd ") + escapedRole + QStringLiteral(": new voice ") + picked
                     + QStringLiteral(", hz ") + QStringLiteral("-1") + QStringLiteral(", color ")
                     + (color ? colourText(*color) : QStringLiteral("—")) + QStringLiteral(", in scene ")
                     + QString::number(m_crowd.size()));
    emit crowdChanged();
    return picked;
}

// An id whose entry was forgotten meanwhile changes nothing. lastUsed is left alone, so the choice
// does not prolong the entry's life.
void CrowdVoices::setCrowdVoice(const QUuid& id, const QString& voiceID)
{
    for (CrowdVoice& v : m_crowd) {
        if (v.id != id) continue;
        v.voiceID = voiceID;
        m_services.write(QStringLiteral("crowd ") + Diagnostics::escaped(v.role)
                         + QStringLiteral(": voice changed by user → ") + Diagnostics::escaped(voiceID));
        emit crowdChanged();
        return;
    }
}

}  // namespace tolveramin
