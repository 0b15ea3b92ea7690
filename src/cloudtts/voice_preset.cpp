/*
 * Converts a voice preset between its JSON file form and VoicePreset, and picks out the voices
 * that may go into one. decode() checks the shape step by step through decodeVoice() and the text
 * helpers, and the first mismatch rejects the whole file instead of giving a partial preset.
 * encode() goes the other way through encodeVoice() and writes the same keys, so a member added to
 * one side must be added to the other.
 */
#include "cloudtts/voice_preset.h"

#include "speech/remote_voice.h"

#include <nlohmann/json.hpp>

namespace tolveramin {

namespace {

using Json = nlohmann::json;  // std::map underneath: keys come out sorted

// The user sees one fixed message whatever went wrong; `why` goes only into the technical text.
Failure unreadable(const QString& why)
{
    return Failure{FailureKind::InvalidInput, QStringLiteral("Файл набора голосов повреждён."),
                   QStringLiteral("preset: ") + why};
}

std::string utf8(const QString& text) { return text.toStdString(); }
// get() throws on a value that is not a string, so callers test is_string() first.
QString text(const Json& value) { return QString::fromStdString(value.get<std::string>()); }

// A required text member; false when it is missing or of another type.
bool requiredText(const Json& object, const char* key, QString& out)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return false;
    out = text(*it);
    return true;
}

// An optional text member: missing or null is none; false for another type.
bool optionalText(const Json& object, const char* key, std::optional<QString>& out)
{
    // Returning true here leaves `out` untouched, so it must come in empty for absence to read as
    // none.
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    out = text(*it);
    return true;
}

std::optional<PresetVoice> decodeVoice(const Json& object)
{
    if (!object.is_object()) return std::nullopt;
    PresetVoice voice;
    QString gender;
    if (!requiredText(object, "id", voice.id) || !requiredText(object, "name", voice.name)
        || !requiredText(object, "gender", gender))
        return std::nullopt;
    // A gender text that kGenderText does not know rejects the voice; it does not fall back to
    // Gender::Unknown.
    const std::optional<Gender> parsed = kGenderText.parse(gender);
    if (!parsed) return std::nullopt;
    voice.gender = *parsed;
    if (!optionalText(object, "originalID", voice.originalID) || !optionalText(object, "ownerID", voice.ownerID)
        || !optionalText(object, "category", voice.category))
        return std::nullopt;
    return voice;
}

Json encodeVoice(const PresetVoice& voice)
{
    Json out = Json::object();
    out["id"] = utf8(voice.id);
    out["name"] = utf8(voice.name);
    out["gender"] = utf8(kGenderText.rawValue(voice.gender));
    if (voice.originalID) out["originalID"] = utf8(*voice.originalID);
    if (voice.ownerID) out["ownerID"] = utf8(*voice.ownerID);
    if (voice.category) out["category"] = utf8(*voice.category);
    return out;
}

}  // namespace

std::optional<PresetVoice> PresetVoice::from(const RemoteVoice& voice)
{
    // The category is optional: an absent one compares unequal to the text, so such a voice needs
    // both library ids to qualify.
    const bool premade = voice.category == QStringLiteral("premade");
    const bool fromLibrary = voice.originalID.has_value() && voice.ownerID.has_value();
    if (!premade && !fromLibrary) return std::nullopt;
    return PresetVoice{voice.id, voice.name, voice.gender, voice.originalID, voice.ownerID, voice.category};
}

Result<VoicePreset> VoicePreset::decode(const QByteArray& bytes)
{
    // The last argument turns exceptions off: malformed input comes back as a discarded value,
    // tested on the next line.
    const Json root = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) return unreadable(QStringLiteral("not a JSON object"));
    VoicePreset preset;
    // Pairs each key with the address of its slot, so both default voices go through the same
    // checks. An absent or null key leaves the slot empty, but a damaged voice fails the file.
    for (const auto& [key, slot] : {std::pair{"female", &preset.female}, std::pair{"male", &preset.male}}) {
        const auto it = root.find(key);
        if (it == root.end() || it->is_null()) continue;
        *slot = decodeVoice(*it);
        if (!*slot) return unreadable(QStringLiteral("the %1 voice is unreadable").arg(QLatin1String(key)));
    }
    const auto heroes = root.find("heroes");
    if (heroes == root.end() || !heroes->is_object()) return unreadable(QStringLiteral("no heroes object"));
    for (const auto& [name, value] : heroes->items()) {
        const std::optional<PresetVoice> voice = decodeVoice(value);
        if (!voice) return unreadable(QStringLiteral("a hero voice is unreadable"));
        preset.heroes.insert(QString::fromStdString(name), *voice);
    }
    return preset;
}

QByteArray VoicePreset::encode() const
{
    Json root = Json::object();
    if (female) root["female"] = encodeVoice(*female);
    if (male) root["male"] = encodeVoice(*male);
    // Written even when there are no heroes, because decode() refuses a file without this object.
    Json heroesJson = Json::object();
    for (auto it = heroes.cbegin(); it != heroes.cend(); ++it) heroesJson[utf8(it.key())] = encodeVoice(it.value());
    root["heroes"] = heroesJson;
    // dump() never escapes "/"; invalid UTF-8 cannot occur, since every text came from a QString.
    const std::string out = root.dump(2);
    return QByteArray::fromStdString(out) + '\n';
}

}  // namespace tolveramin
