#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct ps_decoder_s;

namespace tolveramin::voiced {

// English speech recognition with PocketSphinx and its Debian model (pocketsphinx-en-us).
// Loading takes about a second, so the server loads it in the background. One decoder,
// one lock: requests take turns. Callable from any thread.
class SpeechRecognizer {
public:
    explicit SpeechRecognizer(std::string modelFolder);
    ~SpeechRecognizer();

    [[nodiscard]] static std::string defaultModelFolder();
    // True when the model files are on the machine (a quick file test).
    [[nodiscard]] bool modelPresent() const;
    // Loads the decoder; false when it cannot be loaded.
    bool load();
    [[nodiscard]] bool loaded() const;

    // Words heard in 16 kHz mono samples, lower case, separated by spaces ("" for silence);
    // nothing when the decoder is not loaded or fails.
    [[nodiscard]] std::optional<std::string> recognize(const std::vector<float>& samples16k);

private:
    std::string m_model;
    mutable std::mutex m_lock;
    ps_decoder_s* m_decoder = nullptr;
};

}  // namespace tolveramin::voiced
