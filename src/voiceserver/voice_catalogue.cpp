/*
 * Keeps the voice lists as JSON files with one spoken sample per voice, and fills in the built-in
 * voices from the tables below. Nothing is cached: each lookup or change reads the list from disk,
 * and changes write the whole list back. The public methods that touch the lists take the lock,
 * and the helpers named with Locked rely on their caller holding it. Samples are written before
 * the list that names them, so a stored list does not run ahead of its sounds.
 */
#include "voiceserver/voice_catalogue.h"

#include "voiceserver/espeak_synth.h"
#include "voiceserver/pitch_tracker.h"
#include "voiceserver/wav_file.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

namespace tolveramin::voiced {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {
// The params are filled in the order variant, pitch, range, rate. The id is both the key in the
// JSON list and the name of the sample file.
struct BuiltIn {
    const char* id;
    const char* gender;
    const char* title;
    VoiceParams params;
};

// Spread over pitch and manner so that a scene with many speakers still tells them apart.
const std::vector<BuiltIn>& russianVoices()
{
    // An edit to the params of an existing id reaches only folders where that voice is not yet
    // complete, because setUp skips a voice that is listed and has its sample. The id female_warm
    // must stay, since defaultVoice returns it.
    static const std::vector<BuiltIn> voices = {
        {"female_warm", "female", "Тёплый", {"f3", 58, 50, 175}},
        {"female_young", "female", "Молодой", {"f5", 70, 60, 185}},
        {"female_firm", "female", "Твёрдый", {"f1", 52, 35, 170}},
        {"female_soft", "female", "Мягкий", {"f2", 62, 45, 160}},
        {"female_tired", "female", "Усталый", {"f4", 46, 25, 145}},
        {"female_old", "female", "Пожилой", {"f4", 38, 30, 140}},
        {"female_teen", "female", "Подросток", {"f5", 80, 65, 190}},
        {"female_husky", "female", "Хрипловатый", {"f4", 44, 40, 165}},
        {"female_cold", "female", "Холодный", {"f1", 55, 15, 165}},
        {"female_cheerful", "female", "Весёлый", {"f2", 68, 80, 190}},
        {"female_child", "female", "Детский", {"f5", 92, 70, 185}},
        {"male_deep", "male", "Глубокий", {"m3", 30, 45, 165}},
        {"male_young", "male", "Молодой", {"m1", 55, 55, 185}},
        {"male_rough", "male", "Грубый", {"croak", 35, 40, 170}},
        {"male_smooth", "male", "Бархатный", {"m2", 42, 50, 165}},
        {"male_old", "male", "Пожилой", {"m7", 28, 30, 140}},
        {"male_teen", "male", "Подросток", {"m4", 66, 60, 190}},
        {"male_nervous", "male", "Нервный", {"m5", 50, 75, 205}},
        {"male_bass", "male", "Бас", {"m6", 12, 35, 155}},
        {"male_cold", "male", "Холодный", {"m2", 38, 10, 165}},
        {"male_commander", "male", "Командир", {"m3", 36, 30, 175}},
        {"male_child", "male", "Детский", {"m1", 86, 70, 185}},
    };
    return voices;
}

const std::vector<BuiltIn>& ukrainianVoices()
{
    // The id ua_f02 must stay in this table, since defaultVoice returns it for Ukrainian.
    static const std::vector<BuiltIn> voices = {
        {"ua_f01", "female", "Рівний", {"f1", 48, 35, 170}},
        {"ua_f02", "female", "Теплий", {"f3", 60, 50, 175}},
        {"ua_f03", "female", "Дзвінкий", {"f5", 76, 60, 185}},
        {"ua_f04", "female", "М'який", {"f2", 66, 45, 160}},
        {"ua_m01", "male", "Низький", {"m6", 18, 35, 160}},
        {"ua_m02", "male", "Рівний", {"m2", 44, 45, 170}},
        {"ua_m03", "male", "Глибокий", {"m3", 32, 45, 165}},
        {"ua_m04", "male", "Молодий", {"m1", 60, 55, 185}},
    };
    return voices;
}

std::string sampleSentence(const std::string& list)
{
    if (list == "uk") return "Добрий день! Це мій голос, і я озвучуватиму вашу гру.";
    return "Здравствуйте! Это мой голос, и я буду озвучивать вашу игру.";
}

std::string timeStamp()
{
    char text[32];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    // UTC, so the stamp does not jump with the machine's time zone or summer time.
    gmtime_r(&now, &tm);
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &tm);
    return text;
}
}  // namespace

VoiceCatalogue::VoiceCatalogue(std::string base) : m_base(std::move(base)) {}

std::string VoiceCatalogue::listPath(const std::string& list) const
{
    return list == "uk" ? m_base + "/voices/uk.json" : m_base + "/voices/ru/voices.json";
}

std::string VoiceCatalogue::samplePath(const std::string& list, const std::string& id) const
{
    return m_base + (list == "uk" ? "/voices/uk/" : "/voices/ru/") + id + ".wav";
}

std::string VoiceCatalogue::defaultVoice(const std::string& language)
{
    return language == "uk" ? "ua_f02" : "female_warm";
}

json VoiceCatalogue::loadLocked(const std::string& list) const
{
    const std::string path = listPath(list);
    const auto bytes = WavFile::readAll(path);
    // A list that does not exist yet counts as an empty one, so the first set-up starts from here.
    if (!bytes) return json::object();
    // The last argument turns exceptions off: a syntax error gives a discarded value, which fails
    // the object test below just as valid JSON of another kind does, such as an array.
    json entries = json::parse(*bytes, nullptr, false);
    if (entries.is_object()) return entries;
    // A list we cannot read is kept aside for the user, never silently overwritten.
    std::error_code ec;
    fs::rename(path, path + ".corrupt-" + timeStamp(), ec);
    std::fprintf(stderr, "voices: %s unreadable, moved aside\n", path.c_str());
    return json::object();
}

bool VoiceCatalogue::storeLocked(const std::string& list, const json& entries) const
{
    return WavFile::writeAtomically(listPath(list), entries.dump(2) + "\n");
}

std::optional<std::string> VoiceCatalogue::speakSample(const std::string& language,
                                                        const VoiceParams& p,
                                                        std::vector<float>* samplesOut) const
{
    std::vector<float> samples;
    // Synthesis hands over its audio in pieces, which are gathered here because the WAV is encoded
    // from the whole sound.
    const bool ok = EspeakSynth::synthesize(
        sampleSentence(language), EspeakSynth::languageFor(language), p, 1.0,
        [&](const float* s, std::size_t n) {
            samples.insert(samples.end(), s, s + n);
            return true;
        });
    if (!ok || samples.empty()) return std::nullopt;
    // The WAV must be encoded before the samples are moved out to the caller. The caller's vector
    // is touched only on success.
    const std::string wav = WavFile::encode(samples, EspeakSynth::sampleRate());
    if (samplesOut) *samplesOut = std::move(samples);
    return wav;
}

bool VoiceCatalogue::setUp(const std::string& list, const Progress& progress, std::string& error)
{
    // Held for the whole set-up, synthesis included, so a lookup or change from another thread
    // waits until the list is finished.
    std::lock_guard lock(m_lock);
    std::error_code ec;
    fs::create_directories(m_base + (list == "uk" ? "/voices/uk" : "/voices/ru"), ec);
    if (ec) {
        error = "cannot create the voices folder: " + ec.message();
        return false;
    }
    // The built-in voices are merged into what is already there, which is how the user's entries
    // survive.
    json entries = loadLocked(list);
    const auto& voices = list == "uk" ? ukrainianVoices() : russianVoices();
    bool changed = false;
    std::size_t done = 0;
    for (const BuiltIn& voice : voices) {
        ++done;
        const std::string sample = samplePath(list, voice.id);
        // A Ukrainian entry without its measured pitch counts as not listed and is made again. The
        // object test comes before the inner lookup, which needs an object.
        const bool listed = entries.contains(voice.id) && entries[voice.id].is_object()
            && (list == "ru" || entries[voice.id].contains("hz"));
        // Both the entry and the sample are needed, so a deleted WAV is spoken again at the next
        // set-up.
        if (listed && fs::exists(sample)) continue;
        if (progress)
            progress(std::string(list == "uk" ? "Готовлю украинский голос " : "Готовлю голос ")
                         + voice.id,
                     static_cast<int>(done * 100 / voices.size()));
        // The raw samples are kept beside the WAV because the Ukrainian list measures their pitch
        // below.
        std::vector<float> samples;
        const auto wav = speakSample(list, voice.params, &samples);
        if (!wav) {
            error = "espeak-ng could not speak " + std::string(voice.id);
            // Leaving here skips the store: samples already written stay on disk, but new ones are
            // not listed, and the next set-up makes them again.
            return false;
        }
        if (!WavFile::writeAtomically(sample, *wav)) {
            error = "cannot write " + sample;
            return false;
        }
        json entry;
        entry["gender"] = voice.gender;
        if (list == "uk") {
            // When no pitch is found the field is left out rather than written as zero.
            const auto hz = PitchTracker::median(samples, EspeakSynth::sampleRate());
            if (hz) entry["hz"] = static_cast<int>(std::lround(*hz));
        }
        entry["title"] = voice.title;
        const json params = toJson(voice.params);
        // The parameters lie flat in the entry beside gender and title, where voiceParamsFrom
        // looks for them.
        for (auto& [key, value] : params.items()) entry[key] = value;
        entries[voice.id] = entry;
        changed = true;
    }
    // The list is stored once, after the last voice. A missing file is written even when nothing
    // changed.
    if ((changed || !fs::exists(listPath(list))) && !storeLocked(list, entries)) {
        error = "cannot write " + listPath(list);
        return false;
    }
    return true;
}

std::optional<VoiceParams> VoiceCatalogue::find(const std::string& id) const
{
    std::lock_guard lock(m_lock);
    for (const char* list : {"ru", "uk"}) {
        const json entries = loadLocked(list);
        // The Russian list comes first, so it wins if both hold the id. An entry that is not an
        // object is passed over.
        if (auto it = entries.find(id); it != entries.end() && it->is_object())
            return voiceParamsFrom(*it);
    }
    return std::nullopt;
}

bool VoiceCatalogue::contains(const std::string& id) const
{
    // Goes through find, which takes the lock itself; the mutex is not recursive, so a method
    // already holding it must not call this.
    return find(id).has_value();
}

VoiceCatalogue::Outcome VoiceCatalogue::addCustom(const CustomVoice& voice,
                                                  const std::string* sampleWav)
{
    std::lock_guard lock(m_lock);
    json entries = loadLocked("ru");
    // Checked before any sound is made or written, so an existing voice keeps its sample.
    if (entries.contains(voice.id)) return Outcome::Exists;
    std::string wav;
    if (sampleWav) {
        wav = *sampleWav;
    } else {
        const auto spoken = speakSample("ru", voice.params);
        if (!spoken) return Outcome::SynthFailed;
        wav = *spoken;
    }
    std::error_code ec;
    // The error code is not looked at here: if the folder cannot be made, the write below fails
    // and reports Io.
    fs::create_directories(m_base + "/voices/ru", ec);
    if (!WavFile::writeAtomically(samplePath("ru", voice.id), wav)) return Outcome::Io;
    json entry;
    entry["gender"] = voice.gender == "female" ? "female" : "male";
    entry["title"] = voice.title;
    entry["custom"] = true;
    entry["instruct"] = voice.instruct;
    const json params = toJson(voice.params);
    for (auto& [key, value] : params.items()) entry[key] = value;
    // The extra fields come last, so one that shares a name with a field above replaces it.
    for (auto& [key, value] : voice.extra.items()) entry[key] = value;
    entries[voice.id] = entry;
    if (!storeLocked("ru", entries)) {
        // Undoes the sample write, so a voice that did not get into the list leaves no WAV behind.
        fs::remove(samplePath("ru", voice.id), ec);
        return Outcome::Io;
    }
    return Outcome::Ok;
}

VoiceCatalogue::Outcome VoiceCatalogue::removeCustom(const std::string& id)
{
    std::lock_guard lock(m_lock);
    json entries = loadLocked("ru");
    auto it = entries.find(id);
    // Only a boolean true marks a user's voice. Type checks come before get, which throws on
    // another type. A built-in id therefore gives the same answer as an unknown one.
    if (it == entries.end() || !it->is_object() || !it->contains("custom")
        || !(*it)["custom"].is_boolean() || !(*it)["custom"].get<bool>())
        return Outcome::NotFound;
    entries.erase(it);
    // The list goes first: if it cannot be stored, the voice keeps both its entry and its sample.
    if (!storeLocked("ru", entries)) return Outcome::Io;
    std::error_code ec;
    // A sample that cannot be deleted does not change the result, as the voice is already gone
    // from the list.
    fs::remove(samplePath("ru", id), ec);
    return Outcome::Ok;
}

}  // namespace tolveramin::voiced
