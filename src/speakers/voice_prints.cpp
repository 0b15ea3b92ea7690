/*
 * Reads one profile's prints from a JSON file into memory and supplies the arithmetic for
 * comparing them. load() gets the path from url(), hands the bytes to decode(), replaces m_prints
 * as a whole and then emits printsChanged(). Vectors are not scaled on loading, so both sides have
 * to go through normalized() before cosine() gives a true cosine.
 */
#include "speakers/voice_prints.h"

#include "core/data_folder.h"
#include "core/diagnostics.h"

#include <QFile>

#include <nlohmann/json.hpp>

#include <cmath>

namespace tolveramin {

namespace {

using Json = nlohmann::json;

// All or nothing: one bad entry rejects the whole file, so the caller gets either every print or
// nullopt. An empty object is valid and gives an empty hash.
std::optional<QHash<QString, VoicePrints::Print>> decode(const QByteArray& bytes)
{
    const Json json = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    QHash<QString, VoicePrints::Print> out;
    for (const auto& [name, value] : json.items()) {
        if (!value.is_object()) return std::nullopt;
        const auto vector = value.find("vector");
        const auto count = value.find("count");
        // The count must be written as a JSON integer: 3 passes, 3.0 rejects the file.
        if (vector == value.end() || count == value.end() || !vector->is_array() || !count->is_number_integer())
            return std::nullopt;
        VoicePrints::Print print;
        print.count = count->get<qint64>();
        print.vector.reserve(vector->size());
        for (const auto& x : *vector) {
            if (!x.is_number()) return std::nullopt;
            print.vector.push_back(x.get<float>());
        }
        out.insert(QString::fromStdString(name), std::move(print));
    }
    return out;
}

}  // namespace

VoicePrints::VoicePrints(QString dataFolder, QObject* parent)
    : QObject(parent), m_dataFolder(dataFolder.isEmpty() ? DataFolder::path() : std::move(dataFolder))
{
}

QString VoicePrints::url(const QString& profileID) const
{
    if (profileID == QLatin1String("default")) return m_dataFolder + QStringLiteral("/voiceprints.json");
    if (!DataFolder::isSafeName(profileID)) return QString();
    return m_dataFolder + QStringLiteral("/heroes/") + profileID + QStringLiteral(".voiceprints.json");
}

bool VoicePrints::load(const QString& profileID)
{
    // A repeated call for the same id does not look at the file again, even if it has changed
    // since.
    if (m_loadedOnce && profileID == m_profile) return false;
    m_loadedOnce = true;
    m_profile = profileID;
    // Cleared before the file is tried, so a missing or malformed one cannot leave the former
    // profile's prints under the new id.
    m_prints.clear();
    QFile file(url(profileID));
    if (!file.fileName().isEmpty() && file.open(QIODevice::ReadOnly)) {
        if (auto prints = decode(file.readAll()))
            m_prints = std::move(*prints);
        else
            Diagnostics::write(QStringLiteral("voice prints: %1 is malformed; no prints for this profile").arg(file.fileName()));
    }
    emit printsChanged();
    return true;
}

std::vector<float> VoicePrints::normalized(const std::vector<float>& v)
{
    if (v.empty()) return {};
    float squares = 0;
    for (const float x : v) squares += x * x;
    // For {3, 4} the squares sum to 25, the divisor is 5 and the result is {0.6, 0.8}.
    const float divisor = std::max(std::sqrt(squares), 0.000001f);
    std::vector<float> out(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) out[i] = v[i] / divisor;
    return out;
}

float VoicePrints::cosine(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.empty() || a.size() != b.size()) return 0;
    float sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
    return sum;
}

}  // namespace tolveramin
