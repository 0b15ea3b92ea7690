#pragma once

#include "voiceserver/voice_params.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace tolveramin::voiced {

// The voice lists the client reads, kept under the engine folder:
//   "voices/ru/voices.json"  id -> {"gender", "title", "variant", "pitch", "range", "rate",
//                                   and for the user's voices "custom": true, "instruct",
//                                   "blend": {"a", "b", "t"} or "imported": true}
//   "voices/ru/<id>.wav"     a sample of each voice
//   "voices/uk.json"         id -> {"gender", "hz", "title", "variant", "pitch", "range", "rate"}
//   "voices/uk/<id>.wav"     samples of the Ukrainian list
// The Russian list serves every language but Ukrainian (a voice is a sound, the request's
// language picks the words). Set-up adds the built-in voices that are missing and leaves the
// user's own voices alone. Every file is written atomically. Callable from any thread: one
// lock guards the files.
class VoiceCatalogue {
public:
    explicit VoiceCatalogue(std::string base);

    using Progress = std::function<void(const std::string& step, int percent)>;
    // `list` is "ru" or "uk". False (with `error`) when a file cannot be written or espeak-ng
    // cannot speak.
    bool setUp(const std::string& list, const Progress& progress, std::string& error);

    // A voice of either list by id.
    [[nodiscard]] std::optional<VoiceParams> find(const std::string& id) const;
    [[nodiscard]] bool contains(const std::string& id) const;

    enum class Outcome { Ok, NotFound, Exists, Io, BadAudio, SynthFailed };
    struct CustomVoice {
        std::string id, gender, title, instruct;
        VoiceParams params;
        nlohmann::ordered_json extra = nlohmann::ordered_json::object();  // "blend", "imported"
    };
    // Adds a user's voice to the Russian list with a spoken sample (or `sampleWav` when given).
    Outcome addCustom(const CustomVoice& voice, const std::string* sampleWav = nullptr);
    // Removes a user's voice and its sample. Built-in voices cannot be removed.
    Outcome removeCustom(const std::string& id);

    [[nodiscard]] std::string listPath(const std::string& list) const;
    [[nodiscard]] std::string samplePath(const std::string& list, const std::string& id) const;

    // The built-in default voice for a language code when a request names none.
    [[nodiscard]] static std::string defaultVoice(const std::string& language);

private:
    nlohmann::ordered_json loadLocked(const std::string& list) const;
    bool storeLocked(const std::string& list, const nlohmann::ordered_json& entries) const;
    std::optional<std::string> speakSample(const std::string& language, const VoiceParams& p,
                                           std::vector<float>* samples = nullptr) const;

    std::string m_base;
    mutable std::mutex m_lock;
};

}  // namespace tolveramin::voiced
