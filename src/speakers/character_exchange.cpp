// Export and import of a game profile's characters together with the user's own voices.
#include "speakers/character_exchange.h"

#include "core/diagnostics.h"
#include "speakers/character_library.h"

#include <QFile>
#include <QPointer>
#include <QSet>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolveramin {

using Json = nlohmann::ordered_json;

namespace {

// Reads the engine's voice list whole or not at all: one entry with a wrong type gives an empty
// hash. exportData() then still writes the characters, but no voices.
QHash<QString, Json> engineVoiceList(const QString& base)
{
    QFile file(base + QStringLiteral("/voices/ru/voices.json"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    // The last argument turns exceptions off, so broken JSON comes back as a discarded value that
    // the next line tests.
    const Json json = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) return {};
    QHash<QString, Json> out;
    for (const auto& [id, entry] : json.items()) {
        if (!entry.is_object() || !entry.contains("gender") || !entry["gender"].is_string()) return {};
        // These keys may be missing or null, but a value of another type rejects the list.
        for (const char* key : {"title", "ref_text", "instruct"})
            if (entry.contains(key) && !entry[key].is_null() && !entry[key].is_string()) return {};
        if (entry.contains("custom") && !entry["custom"].is_null() && !entry["custom"].is_boolean()) return {};
        out.insert(QString::fromStdString(id), entry);
    }
    return out;
}

// A missing file, one that cannot be opened and an empty one all give an empty array. exportData()
// skips such a voice; importData() sees it as a different recording.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

}  // namespace

// Collects the custom voices that the characters use, keeps those with a list entry and a
// recording, and encodes them with the whole character list. A skipped voice leaves its id in the
// character records.
QByteArray CharacterLibrary::exportData(const QString& engineBase) const
{
    const QHash<QString, Json> list = engineVoiceList(engineBase);
    QStringList ids;
    for (const GameCharacter& c : m_characters)
        if (c.voiceIDs)
            for (const QString& id : c.voiceIDs->values())
                if (id.startsWith(QLatin1String("custom_"))) ids << id;
    // unique() removes only neighbouring duplicates, so the sort must come first. It also gives
    // the voices a fixed order in the file.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());

    ExportFile file;
    file.game = profileName();
    file.characters = m_characters;
    for (const QString& id : ids) {
        // Ids name files of the engine's folder: anything else is not read.
        if (!isCustomVoiceID(id)) continue;
        const auto entry = list.constFind(id);
        if (entry == list.constEnd()) continue;
        const Json& meta = *entry;
        // The name prefix alone is not enough: the engine's list must also mark the voice as
        // custom.
        if (!meta.contains("custom") || !meta["custom"].is_boolean() || !meta["custom"].get<bool>()) continue;
        const QByteArray wav = readAll(engineBase + QStringLiteral("/voices/ru/") + id + QStringLiteral(".wav"));
        if (wav.isEmpty()) continue;
        const auto text = [&](const char* key) -> std::optional<QString> {
            if (!meta.contains(key) || !meta[key].is_string()) return std::nullopt;
            return QString::fromStdString(meta[key].get<std::string>());
        };
        ExportVoice voice;
        voice.id = id;
        // Can be dereferenced without a check because engineVoiceList() rejects the list when an
        // entry has no string "gender".
        voice.gender = *text("gender");
        voice.title = text("title").value_or(QStringLiteral("Свой голос"));
        voice.refText = text("ref_text").value_or(QString());
        voice.instruct = text("instruct");
        voice.wav = wav;
        file.voices.append(std::move(voice));
    }
    return encodeExportFile(file);
}

// Decodes the whole file before anything is installed, then adds the voices one after another and
// creates the profile last. A voice that fails is counted and does not stop the import. The engine
// is held by reference across the waits, so it must outlive the task.
QCoro::Task<Result<CharacterLibrary::ImportResult>> CharacterLibrary::importData(QByteArray bytes, CustomVoiceEngine& engine)
{
    auto decoded = decodeExportFile(bytes);
    if (!decoded) {
        Diagnostics::write(decoded.failure().logText);
        co_return decoded.failure();
    }
    ExportFile file = std::move(decoded.value());
    // The library can be destroyed while a voice is being added; this pointer then becomes null
    // and is tested after the wait, before a member is used.
    QPointer<CharacterLibrary> self(this);

    QSet<QString> existing;
    if (auto ids = engine.russianVoiceIDs()) existing = *ids;
    qint64 imported = 0;
    qint64 failed = 0;
    QString problem;
    for (ExportVoice& voice : file.voices) {
        if (existing.contains(voice.id)) {
            // The same recording under the same id is this voice, installed before.
            const QByteArray installed = readAll(engine.base() + QStringLiteral("/voices/ru/") + voice.id + QStringLiteral(".wav"));
            // A voice that is already there counts neither as imported nor as failed.
            if (installed == voice.wav) continue;
            // Another voice has this id here: import under a new id instead of silently
            // speaking the file's characters with the voice that is already installed.
            QString fresh = engine.newVoiceID();
            while (existing.contains(fresh)) fresh = engine.newVoiceID();
            Diagnostics::write(QStringLiteral("hero import: voice %1 exists with another recording; importing it as %2").arg(voice.id, fresh));
            // The characters must follow the voice to its new id. If custom_a1 is taken and the
            // fresh id is custom_b2, each slot holding custom_a1 now holds custom_b2; without this
            // it would speak with the voice installed here.
            for (GameCharacter& c : file.characters)
                if (c.voiceIDs)
                    for (auto it = c.voiceIDs->begin(); it != c.voiceIDs->end(); ++it)
                        if (it.value() == voice.id) it.value() = fresh;
            voice.id = fresh;
        }
        auto added = co_await engine.importVoice(voice);
        if (!self) co_return Failure{FailureKind::Cancelled, {}, QStringLiteral("hero import: library gone")};
        if (!added) {
            Diagnostics::write(QStringLiteral("hero import: voice %1 failed %2")
                                   .arg(voice.id, Diagnostics::escaped(added.failure().userText.isEmpty() ? added.failure().logText
                                                                                                         : added.failure().userText)));
            // Keeps the first problem for the user; later ones go to the log and into the count.
            if (problem.isEmpty()) problem = added.failure().userText.isEmpty() ? QStringLiteral("Не удалось добавить голос.")
                                                                                  : added.failure().userText;
            ++failed;
            continue;
        }
        // Added so that a later voice in the same file with this id is compared with the recording
        // just installed.
        existing.insert(voice.id);
        ++imported;
    }

    // Created after the loop, because the loop may still change voice ids inside file.characters.
    auto created = createProfile(file.game, file.characters);
    if (!created) co_return created.failure();
    // The name is taken from the library after the profile was created, not from the file.
    co_return ImportResult{profileName(), file.characters.size(), imported, failed, problem};
}

}  // namespace tolveramin
