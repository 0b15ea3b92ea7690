// The export file of a game profile's characters and the user's own voices: pure encoding
// and decoding of outside input (the library's export and import use it).
#include "speakers/character_exchange.h"

#include "core/diagnostics.h"

#include <QSet>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolveramin {

using Json = nlohmann::ordered_json;

namespace {

// The user sees the same text for every reason; the exact reason goes only into the log text,
// which importData() writes.
Failure notAnExport(const QString& why)
{
    return Failure{FailureKind::InvalidInput, QStringLiteral("файл повреждён или создан не TOLVERAMIN"),
                   QStringLiteral("hero import: %1").arg(why)};
}

// A missing key and a value of another type both give no value, so callers need a single test for
// the two cases.
std::optional<QString> stringAt(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// A WAVE file starts with "RIFF", four bytes of size and then "WAVE" at offset 8, hence the
// minimum of 12 bytes. The audio format and the samples are not examined.
bool isWave(const QByteArray& bytes)
{
    return bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WAVE";
}

// The engine's Russian voice list: id → entry; empty when it cannot be read or decoded.
}  // namespace

// Accepts "custom_" followed by 1 to 32 ASCII letters or digits, so "custom_" alone and
// "custom_a-b" are refused. Export and import build file paths from these ids; allowing a slash or
// a dot here would let an id point outside the voices folder.
bool isCustomVoiceID(const QString& id)
{
    static const QString prefix = QStringLiteral("custom_");
    if (!id.startsWith(prefix) || id.size() <= prefix.size() || id.size() > prefix.size() + 32) return false;
    for (qsizetype i = prefix.size(); i < id.size(); ++i) {
        const char16_t c = id.at(i).unicode();
        // Spelled out as ASCII ranges because QChar's own letter test would also accept letters of
        // other alphabets.
        const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        if (!ok) return false;
    }
    return true;
}

QByteArray encodeExportFile(const ExportFile& file)
{
    // ordered_json keeps the order of insertion, so the order of these assignments is the order of
    // the keys in the file.
    Json out = Json::object();
    out["app"] = file.app.toStdString();
    out["version"] = file.version;
    out["game"] = file.game.toStdString();
    out["characters"] = charactersToJson(file.characters);
    Json voices = Json::array();
    for (const ExportVoice& v : file.voices) {
        Json voice = Json::object();
        voice["id"] = v.id.toStdString();
        voice["gender"] = v.gender.toStdString();
        voice["title"] = v.title.toStdString();
        voice["refText"] = v.refText.toStdString();
        // Left out when absent. An empty string is still written, so decoding can tell the two
        // apart.
        if (v.instruct) voice["instruct"] = v.instruct->toStdString();
        voice["wav"] = v.wav.toBase64().toStdString();
        voices.push_back(std::move(voice));
    }
    out["voices"] = std::move(voices);
    return QByteArray::fromStdString(out.dump(2));
}

// Decodes all or nothing: the first bad record ends it with a failure and no partial list is
// returned. Checks run from the outer keys to the characters and then the voices, and nothing here
// touches the disk or the engine.
Result<ExportFile> decodeExportFile(const QByteArray& bytes)
{
    const Json json = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) return notAnExport(QStringLiteral("no JSON object"));
    ExportFile file;
    const auto app = stringAt(json, "app");
    const auto game = stringAt(json, "game");
    const auto version = json.find("version");
    const auto characters = json.find("characters");
    const auto voices = json.find("voices");
    // The tests against end() must stand before the iterators are dereferenced. The shape of
    // "characters" is left to charactersFromJson().
    if (!app || !game || version == json.end() || !version->is_number_integer() || characters == json.end()
        || voices == json.end() || !voices->is_array())
        return notAnExport(QStringLiteral("a required key is missing or has a wrong type"));
    // Another program's file could look alike; only ours is taken.
    if (*app != QLatin1String("TOLVERAMIN")) return notAnExport(QStringLiteral("\"app\" is %1").arg(Diagnostics::escaped(app->left(40))));
    file.app = *app;
    file.version = version->get<qint64>();
    file.game = *game;
    auto records = charactersFromJson(*characters);
    if (!records) return notAnExport(records.failure().logText);
    // The library looks characters up by id and stops at the first match, so a second record with
    // the same id could not be edited. With ids A, A, B the second record gets a new id and the
    // others keep theirs.
    QSet<QUuid> seen;
    for (GameCharacter& c : *records) {
        while (seen.contains(c.id)) c.id = QUuid::createUuid();
        seen.insert(c.id);
    }
    file.characters = std::move(*records);

    for (const auto& item : *voices) {
        if (!item.is_object()) return notAnExport(QStringLiteral("a voice is no object"));
        ExportVoice voice;
        const auto id = stringAt(item, "id");
        const auto gender = stringAt(item, "gender");
        const auto title = stringAt(item, "title");
        const auto refText = stringAt(item, "refText");
        const auto wav = stringAt(item, "wav");
        if (!id || !gender || !title || !refText || !wav) return notAnExport(QStringLiteral("a voice lacks a key"));
        // An explicit null means the same as a missing key; any other value that is no string
        // refuses the file.
        if (item.contains("instruct") && !item["instruct"].is_null()) {
            const auto instruct = stringAt(item, "instruct");
            if (!instruct) return notAnExport(QStringLiteral("a voice's \"instruct\" is no string"));
            voice.instruct = *instruct;
        }
        // Tested before the messages below, which quote the id as it stands. A refused id is cut
        // to 60 characters and escaped for the log.
        if (!isCustomVoiceID(*id)) return notAnExport(QStringLiteral("voice id %1 refused").arg(Diagnostics::escaped(id->left(60))));
        // Base64 turns 3 bytes into 4 characters, so 33,554,432 bytes allow 44,739,244 characters
        // here, with 4 added for the rounded-down division and padding. Testing the text first
        // avoids decoding an oversized recording.
        if (wav->size() > kMaxVoiceRecordingBytes / 3 * 4 + 4)
            return notAnExport(QStringLiteral("voice %1: recording too large").arg(*id));
        // Strict decoding: by default Qt skips characters that are not Base64 and would return a
        // damaged recording as if it were complete.
        auto decoded = QByteArray::fromBase64Encoding(wav->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || !isWave(*decoded)) return notAnExport(QStringLiteral("voice %1: the recording is no WAV").arg(*id));
        voice.id = *id;
        voice.gender = *gender;
        voice.title = *title;
        voice.refText = *refText;
        voice.wav = std::move(*decoded);
        file.voices.append(std::move(voice));
    }
    return file;
}

}  // namespace tolveramin
