#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct ps_decoder_s;

namespace tolveramin::voiced {

// English speech recognition with PocketSphinx and its Debian model (pocketsphinx-en-us).
// A decoder takes about a second to load, so the server loads the first one in the background;
// a request that comes meanwhile waits for it.
// A decoder serves one utterance at a time: requests that come together get decoders of their
// own, made when first needed, up to `maxDecoders` (each holds its own copy of the model,
// some 100 MB, so a server that only ever hears one phrase at a time keeps one). Beyond that
// requests wait for a free decoder. A decoder's noise estimate carries on from one phrase to
// the next, so the same sound may come out a word apart on two decoders, as it may on one
// decoder at two times. Callable from any thread.
class SpeechRecognizer {
public:
    explicit SpeechRecognizer(std::string modelFolder, std::size_t maxDecoders = defaultDecoders());
    ~SpeechRecognizer();
    SpeechRecognizer(const SpeechRecognizer&) = delete;
    SpeechRecognizer& operator=(const SpeechRecognizer&) = delete;

    [[nodiscard]] static std::string defaultModelFolder();
    // Half the processor's threads, at most 6: the file dubber sends up to 6 phrases at once.
    [[nodiscard]] static std::size_t defaultDecoders();
    // True when the model files are on the machine (a quick file test).
    [[nodiscard]] bool modelPresent() const;
    // Loads the first decoder; false when it cannot be loaded.
    bool load();
    [[nodiscard]] bool loaded() const;
    // Decoders made so far.
    [[nodiscard]] std::size_t decoders() const;

    // Words heard in 16 kHz mono samples, lower case, separated by spaces ("" for silence);
    // nothing when the decoder is not loaded or fails.
    [[nodiscard]] std::optional<std::string> recognize(const std::vector<float>& samples16k);

private:
    [[nodiscard]] ps_decoder_s* makeDecoder() const;
    // A free decoder, made anew when none is free and the limit allows; waits otherwise.
    // Nothing when none could be made at all.
    ps_decoder_s* take();
    void give(ps_decoder_s* decoder);

    std::string m_model;
    std::size_t m_max;
    mutable std::mutex m_lock;
    std::condition_variable m_freed;
    std::vector<ps_decoder_s*> m_all;   // every decoder made, freed at the end
    std::vector<ps_decoder_s*> m_free;  // those not decoding now
    std::size_t m_making = 0;           // decoders being made outside the lock
};

}  // namespace tolveramin::voiced
