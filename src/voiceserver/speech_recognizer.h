#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct ps_decoder_s;

namespace tolveramin::voiced {

// English speech recognition with PocketSphinx and its Debian model (pocketsphinx-en-us).
// Loading the model takes about a second, so the server loads it in the background; a request
// that comes meanwhile waits for it.
// The loaded decoder is kept untouched as a template (some 90 MB: the language model, the
// dictionary and its search tree). Every phrase is decoded by a worker process forked from this
// one: the workers share the template's pages copy-on-write and each keeps only what its own
// decoding writes (some 25 MB), where a second decoder in this process would hold a whole copy.
// A worker decodes one utterance at a time: requests that come together get workers of their
// own, forked when first needed, up to `maxDecoders`; beyond that requests wait for a free one.
// A worker that dies is replaced. When no worker can be forked at all, the template decodes
// here, one phrase at a time. A decoder's noise estimate carries on from one phrase to the
// next, so the same sound may come out a word apart on two workers, as it may on one at two
// times. Callable from any thread.
class SpeechRecognizer {
public:
    explicit SpeechRecognizer(std::string modelFolder, std::size_t maxDecoders = defaultDecoders());
    ~SpeechRecognizer();
    SpeechRecognizer(const SpeechRecognizer&) = delete;
    SpeechRecognizer& operator=(const SpeechRecognizer&) = delete;

    [[nodiscard]] static std::string defaultModelFolder();
    // Half the processor's threads, at most 7: each worker takes some 25 MB of its own, and
    // seven keep the server with its workers under 300 MB.
    [[nodiscard]] static std::size_t defaultDecoders();
    // True when the model files are on the machine (a quick file test).
    [[nodiscard]] bool modelPresent() const;
    // Loads the template; false when it cannot be loaded.
    bool load();
    [[nodiscard]] bool loaded() const;
    // Workers forked so far and alive.
    [[nodiscard]] std::size_t decoders() const;
    // Their process ids, for the memory they take.
    [[nodiscard]] std::vector<int> workerIds() const;

    // Words heard in 16 kHz mono samples, lower case, separated by spaces ("" for silence);
    // nothing when the decoder is not loaded or fails.
    [[nodiscard]] std::optional<std::string> recognize(const std::vector<float>& samples16k);

private:
    struct Worker {
        int fd = -1;   // our end of its socket
        int pid = -1;
    };
    [[nodiscard]] ps_decoder_s* makeDecoder() const;
    // A free worker, forked anew when none is free and the limit allows; waits otherwise.
    // Nothing when no worker can be had (then the template decodes here).
    std::optional<Worker> take();
    void give(Worker worker);
    void drop(Worker worker);
    [[nodiscard]] std::optional<Worker> fork();
    [[nodiscard]] static std::optional<std::string> decode(ps_decoder_s* decoder, const std::vector<std::int16_t>& pcm);
    [[nodiscard]] static std::optional<std::string> ask(const Worker& worker, const std::vector<std::int16_t>& pcm,
                                                        bool& broken);

    std::string m_model;
    std::size_t m_max;
    mutable std::mutex m_lock;
    std::condition_variable m_freed;
    ps_decoder_s* m_template = nullptr;  // loaded once; only forked from, unless no worker can be
    std::vector<Worker> m_all;           // every live worker
    std::vector<Worker> m_free;          // those not decoding now
    std::size_t m_making = 0;            // workers being forked
    bool m_noWorkers = false;            // forking failed: the template decodes here
    std::mutex m_here;                   // one phrase at a time on the template
};

}  // namespace tolveramin::voiced
