/*
 * Carries ElevenLabs voice choices between the user's settings and preset files. Export looks the
 * chosen ids up in the loaded voice list, converts them to shareable entries and writes one file.
 * Applying goes the other way: each preset voice is resolved to an id of this account, and the ids
 * go into the settings and the user defaults. Lookups compare against the loaded voice list, so it
 * has to be there first. Network steps suspend, and QPointer checks after them catch an object
 * destroyed meanwhile.
 */
#include "cloudtts/voice_presets.h"

#include "core/atomic_file.h"
#include "core/data_folder.h"
#include "core/diagnostics.h"
#include "core/service_hosts.h"
#include "core/user_defaults.h"
#include "platform/desktop_services.h"
#include "speakers/game_character.h"
#include "speech/remote_tts.h"
#include "speech/voice_catalog.h"
#include "speech/voice_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>

namespace tolveramin {

namespace {

const QString kApplied = QStringLiteral("presetApplied.elevenLabs");
const QString kHeroes = QStringLiteral("presetHeroes.elevenLabs");
const QString kSlot = QStringLiteral("elevenLabs");

// Returns a copy, so the result stays valid when setVoices() later replaces the list.
std::optional<RemoteVoice> findVoice(const QList<RemoteVoice>& voices, const QString& id)
{
    const auto it = std::find_if(voices.begin(), voices.end(), [&](const RemoteVoice& v) { return v.id == id; });
    if (it == voices.end()) return std::nullopt;
    return *it;
}

QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

}  // namespace

VoicePresets::VoicePresets(Options options, QObject* parent) : QObject(parent), m_options(std::move(options))
{
    // Fixed once here: a later change of XDG_DATA_HOME does not move this object's export file.
    if (m_options.exportPath.isEmpty()) m_options.exportPath = exportPathDefault();
}

std::optional<VoicePreset> VoicePresets::readBundled(const QString& path)
{
    QFile file(path.isEmpty() ? QStringLiteral(":/tolveramin/cloudtts/voice-preset.json") : path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    Result<VoicePreset> preset = VoicePreset::decode(file.readAll());
    if (!preset) {
        Diagnostics::write(preset.failure().logText + QStringLiteral(" (shipped preset)"));
        return std::nullopt;
    }
    return std::move(preset).value();
}

QString VoicePresets::exportPathDefault() { return DataFolder::file(QStringLiteral("voice-preset.json")); }

void VoicePresets::write(const QString& message) const
{
    if (m_options.log) m_options.log(message);
    else Diagnostics::write(message);
}

Result<VoicePresets::Export> VoicePresets::exportPreset(const QList<GameCharacter>& characters)
{
    const VoiceSettings& settings = *m_options.settings;
    const QList<RemoteVoice>& voices = settings.voices();
    VoicePreset preset;
    QStringList skipped;
    int count = 0;
    // Gives the preset voice of a listed voice, or names it among the skipped.
    const auto take = [&](const RemoteVoice& voice) -> std::optional<PresetVoice> {
        // Counts uses, not distinct voices: one shareable voice chosen as the female default and
        // for two heroes adds 3.
        std::optional<PresetVoice> out = PresetVoice::from(voice);
        if (out) ++count;
        else skipped << voice.name;
        return out;
    };
    for (const auto& [gender, slot] : {std::pair{Gender::Female, &preset.female}, std::pair{Gender::Male, &preset.male}}) {
        const std::optional<QString> id = settings.voiceID(gender, VoiceProvider::ElevenLabs);
        if (!id) continue;
        // An id missing from the loaded list is dropped without a mention in `skipped`, since only
        // a listed voice has a name to show.
        if (const std::optional<RemoteVoice> voice = findVoice(voices, *id)) *slot = take(*voice);
    }
    for (const GameCharacter& character : characters) {
        const std::optional<QString> id = character.voice(kSlot);
        if (!id) continue;
        const std::optional<RemoteVoice> voice = findVoice(voices, *id);
        if (!voice) continue;
        if (const std::optional<PresetVoice> shared = take(*voice)) preset.heroes.insert(character.name, *shared);
    }

    const QString path = m_options.exportPath;
    const Result<void> written = AtomicFile::write(path, preset.encode());
    // AtomicFile leaves userText empty, so the message is composed here with the bare file name.
    // The full path and the system's reason go to the log text, escaped because a path may contain
    // line breaks.
    if (!written)
        return Failure{FailureKind::Io, QStringLiteral("не удалось записать файл ") + QFileInfo(path).fileName(),
                       QStringLiteral("preset: ") + Diagnostics::escaped(written.failure().logText)};
    if (m_options.desktop) m_options.desktop->revealFile(path);

    // A voice that several characters use is named once per use. B, A, B sorts to A, B, B and ends
    // as A, B.
    skipped.sort();
    skipped.removeDuplicates();
    return Export{path, skipped, count};
}

// Static and with parameters taken by value: the coroutine frame owns all it needs, so the request
// can finish even after the VoicePresets that started it is gone.
QCoro::Task<Result<QString>> VoicePresets::addFromLibrary(PresetVoice voice, QString key)
{
    if (!voice.ownerID)
        co_return Failure{FailureKind::InvalidInput,
                          QStringLiteral("Голос «") + voice.name + QStringLiteral("» не из библиотеки ElevenLabs."),
                          QStringLiteral("preset: %1 is not a library voice").arg(Diagnostics::escaped(voice.name))};
    const QString publicID = voice.originalID.value_or(voice.id);
    // Both ids come from a preset file and go into the request's path.
    if (!RemoteTTS::isValidElevenLabsVoice(publicID) || !RemoteTTS::isValidElevenLabsVoice(*voice.ownerID))
        co_return Failure{FailureKind::InvalidInput, QStringLiteral("ElevenLabs: неверный идентификатор голоса."),
                          QStringLiteral("preset: refused the library ids of %1").arg(Diagnostics::escaped(voice.name))};
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("new_name"), voice.name}}).toJson(QJsonDocument::Compact);
    HttpRequest request = HttpRequest::post(
        ServiceHosts::url(QStringLiteral("elevenlabs"),
                          QStringLiteral("/v1/voices/add/") + *voice.ownerID + u'/' + publicID),
        body, "application/json");
    request.headers.set("xi-api-key", key.toUtf8());
    request.keyService = QStringLiteral("elevenlabs");
    request.transferTimeout = std::chrono::seconds(20);
    const Result<QByteArray> reply = co_await RemoteTTS::fetch(std::move(request), QStringLiteral("ElevenLabs"));
    if (!reply) co_return reply.failure();
    const QJsonDocument doc = QJsonDocument::fromJson(*reply);
    const QJsonValue id = doc.object().value(QStringLiteral("voice_id"));
    // A body that is not JSON gives a null document, whose object() is empty, so it ends here as
    // well, like {"voice_id": ""}.
    if (!doc.isObject() || !id.isString() || id.toString().isEmpty())
        co_return Failure{FailureKind::InvalidInput, QStringLiteral("ElevenLabs: непонятный ответ сервиса."),
                          QStringLiteral("preset: ElevenLabs add answer without voice_id")};
    co_return id.toString();
}

// Tries the cheapest match first: the preset's own id, then another copy of the same original, and
// only then a request that adds the voice to the account. No result means the voice is left out;
// the caller goes on with the others.
QCoro::Task<std::optional<QString>> VoicePresets::resolve(std::optional<PresetVoice> voice, QString key,
                                                           Resolution* state)
{
    if (!voice) co_return std::nullopt;
    const QList<RemoteVoice>& voices = m_options.settings->voices();
    if (findVoice(voices, voice->id)) co_return voice->id;
    if (voice->originalID) {
        // The account may hold the voice under another id. With preset id "p1" and original "o1",
        // a listed voice "a7" whose original is "o1" gives "a7"; a listed voice "o1" itself gives
        // "o1".
        const auto same = std::find_if(voices.begin(), voices.end(), [&](const RemoteVoice& v) {
            return v.originalID == voice->originalID || v.id == *voice->originalID;
        });
        if (same != voices.end()) co_return same->id;
    }
    if (!voice->ownerID) co_return std::nullopt;
    QPointer<VoicePresets> self(this);
    const Result<QString> added = co_await addFromLibrary(*voice, key);
    // Has to come before write(), which reads m_options of an object that may no longer exist.
    if (!self) co_return std::nullopt;
    if (!added) {
        write(QStringLiteral("preset add ") + Diagnostics::escaped(voice->name) + QStringLiteral(" failed: ")
              + added.failure().userText);
        co_return std::nullopt;
    }
    // Set only by a successful addition; a voice found in the list needs no reload.
    state->added = true;
    co_return *added;
}

QCoro::Task<void> VoicePresets::applyBundledPreset()
{
    VoiceSettings& settings = *m_options.settings;
    UserDefaults& defaults = *m_options.defaults;
    if (!m_options.bundled || defaults.boolValue(kApplied).value_or(false)) co_return;
    const std::optional<QString> key = settings.apiKey(VoiceProvider::ElevenLabs);
    if (!settings.savedKeys().contains(VoiceProvider::ElevenLabs) || !key) co_return;

    QPointer<VoicePresets> self(this);
    // A copy in the coroutine frame, so the hero loop's iterators do not depend on m_options while
    // the task is suspended.
    const VoicePreset preset = *m_options.bundled;
    Resolution state;
    const std::optional<QString> female = co_await resolve(preset.female, *key, &state);
    if (!self) co_return;
    const std::optional<QString> male = co_await resolve(preset.male, *key, &state);
    if (!self) co_return;
    QJsonObject heroes;
    for (auto it = preset.heroes.cbegin(); it != preset.heroes.cend(); ++it) {
        const std::optional<QString> id = co_await resolve(it.value(), *key, &state);
        if (!self) co_return;
        if (id) heroes.insert(it.key(), *id);
    }

    // The user may have switched provider during the requests. Leaving here keeps kApplied unset,
    // so a later call starts over.
    if (settings.provider() != VoiceProvider::ElevenLabs) co_return;
    // Voices just added are not in the loaded list yet, and findVoice() below would turn their ids
    // down without this reload. The reload suspends too, hence the second look at the provider
    // before the list is replaced.
    if (state.added) {
        const Result<QList<RemoteVoice>> reloaded = co_await VoiceCatalog::elevenLabs(*key);
        if (!self) co_return;
        if (reloaded && settings.provider() == VoiceProvider::ElevenLabs) settings.setVoices(*reloaded);
    }
    for (const auto& [gender, id] : {std::pair{Gender::Female, female}, std::pair{Gender::Male, male}}) {
        if (id && findVoice(settings.voices(), *id)) settings.setVoice(*id, gender);
    }
    defaults.setDictionary(kHeroes, heroes);
    // Set last, so that each early return above leaves the preset to be tried again.
    defaults.setBool(kApplied, true);
    write(QStringLiteral("preset applied: female=") + flag(female.has_value()) + QStringLiteral(" male=")
          + flag(male.has_value()) + QStringLiteral(" heroes=") + QString::number(heroes.size())
          + QStringLiteral(" added=") + flag(state.added));
}

std::optional<QString> VoicePresets::presetHeroVoice(const QString& name) const
{
    const QJsonObject heroes = m_options.defaults->dictionaryValue(kHeroes).value_or(QJsonObject());
    std::optional<QString> found;
    for (auto it = heroes.begin(); it != heroes.end(); ++it) {
        // A dictionary with anything but texts in it is no dictionary of heroes.
        if (!it.value().isString()) return std::nullopt;
        // The loop runs on after a match because the remaining values still have to be checked.
        // QJsonObject iterates in key order, so with both "Anna" and "anna" stored, "Anna" wins
        // for either spelling.
        if (!found && it.key().compare(name, Qt::CaseInsensitive) == 0) found = it.value().toString();
    }
    // The stored id may have left the list since the preset was applied, for example after the
    // voice was deleted from the account.
    if (!found || !findVoice(m_options.settings->voices(), *found)) return std::nullopt;
    return found;
}

}  // namespace tolveramin
