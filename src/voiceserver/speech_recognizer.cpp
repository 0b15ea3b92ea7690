#include "voiceserver/speech_recognizer.h"

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <thread>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tolveramin::voiced {

namespace {

// Making and freeing a decoder touch the library's process-wide state (its log file among
// them: two decoders made at once closed the same file twice and hung the process), so they
// take turns across every recogniser. Decoding itself is independent per decoder.
std::mutex g_lifecycle;

// The longest sound a worker takes: twenty minutes at 16 kHz, more than a request may carry.
constexpr std::uint32_t kMostSamples = 16000 * 60 * 20;

bool writeAll(int fd, const void* data, std::size_t size)
{
    const auto* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::send(fd, at, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= std::size_t(n);
    }
    return true;
}

bool readAll(int fd, void* data, std::size_t size)
{
    auto* at = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::recv(fd, at, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= std::size_t(n);
    }
    return true;
}

}  // namespace

SpeechRecognizer::SpeechRecognizer(std::string modelFolder, std::size_t maxDecoders)
    : m_model(std::move(modelFolder)), m_max(std::max<std::size_t>(maxDecoders, 1))
{
}

SpeechRecognizer::~SpeechRecognizer()
{
    std::lock_guard lock(m_lock);
    // A worker ends when its socket closes.
    for (const Worker& worker : m_all) {
        ::close(worker.fd);
        ::waitpid(worker.pid, nullptr, 0);
    }
    std::lock_guard lifecycle(g_lifecycle);
    if (m_template) ps_free(m_template);
}

std::string SpeechRecognizer::defaultModelFolder()
{
    return TOLVERAMIN_POCKETSPHINX_MODEL;
}

std::size_t SpeechRecognizer::defaultDecoders()
{
    return std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 1, 7);
}

bool SpeechRecognizer::modelPresent() const
{
    namespace fs = std::filesystem;
    return fs::exists(m_model + "/en-us/mdef") && fs::exists(m_model + "/en-us.lm.bin")
        && fs::exists(m_model + "/cmudict-en-us.dict");
}

ps_decoder_s* SpeechRecognizer::makeDecoder() const
{
    if (!modelPresent()) return nullptr;
    const std::string hmm = m_model + "/en-us";
    const std::string lm = m_model + "/en-us.lm.bin";
    const std::string dict = m_model + "/cmudict-en-us.dict";
    // At most 3000 active HMMs a frame (the default allows 30000): half the time on the file
    // dubber's phrases, and the same words on clear speech.
    std::lock_guard lifecycle(g_lifecycle);
    // The library's log is switched off once for the process, not given a file per decoder.
    err_set_logfp(nullptr);
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.c_str(), "-lm", lm.c_str(),
                                   "-dict", dict.c_str(), "-maxhmmpf", "3000", nullptr);
    if (!config) return nullptr;
    ps_decoder_s* decoder = ps_init(config);
    cmd_ln_free_r(config);
    return decoder;
}

bool SpeechRecognizer::load()
{
    // Made under the lock: a request that comes while the model loads waits for it.
    std::lock_guard lock(m_lock);
    if (m_template) return true;
    m_template = makeDecoder();
    if (!m_template) return false;
    m_freed.notify_all();
    return true;
}

bool SpeechRecognizer::loaded() const
{
    std::lock_guard lock(m_lock);
    return m_template != nullptr;
}

std::size_t SpeechRecognizer::decoders() const
{
    std::lock_guard lock(m_lock);
    return m_all.size();
}

std::vector<int> SpeechRecognizer::workerIds() const
{
    std::lock_guard lock(m_lock);
    std::vector<int> ids;
    for (const Worker& worker : m_all) ids.push_back(worker.pid);
    return ids;
}

std::optional<std::string> SpeechRecognizer::decode(ps_decoder_s* decoder, const std::vector<std::int16_t>& pcm)
{
    if (ps_start_utt(decoder) < 0) return std::nullopt;
    if (!pcm.empty() && ps_process_raw(decoder, pcm.data(), pcm.size(), FALSE, TRUE) < 0) {
        ps_end_utt(decoder);
        return std::nullopt;
    }
    if (ps_end_utt(decoder) < 0) return std::nullopt;
    int32 score = 0;
    const char* hyp = ps_get_hyp(decoder, &score);
    return std::string(hyp ? hyp : "");
}

std::optional<SpeechRecognizer::Worker> SpeechRecognizer::fork()
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return std::nullopt;
    // The template is never decoded on while workers may be forked, so every worker starts
    // from the loaded decoder as it was.
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        // The worker: only its socket stays open (a connection or the listening socket held
        // here would outlive the server's own close), no handlers of the server, no stdio (a
        // lock another thread held at the fork stays held here). It ends when the socket
        // closes, that is when the server closes it or ends.
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        const int fd = 3;
        if (ends[1] != fd && ::dup2(ends[1], fd) < 0) ::_exit(1);
        ::close_range(fd + 1, ~0U, 0);
        std::vector<std::int16_t> pcm;
        for (;;) {
            std::uint32_t n = 0;
            if (!readAll(fd, &n, sizeof n) || n > kMostSamples) ::_exit(0);
            pcm.resize(n);
            if (n > 0 && !readAll(fd, pcm.data(), n * sizeof(std::int16_t))) ::_exit(0);
            const std::optional<std::string> heard = decode(m_template, pcm);
            const std::uint32_t ok = heard ? 1 : 0;
            const std::uint32_t size = heard ? std::uint32_t(heard->size()) : 0;
            if (!writeAll(fd, &ok, sizeof ok) || !writeAll(fd, &size, sizeof size)
                || (size > 0 && !writeAll(fd, heard->data(), size)))
                ::_exit(0);
        }
    }
    ::close(ends[1]);
    return Worker{ends[0], pid};
}

std::optional<SpeechRecognizer::Worker> SpeechRecognizer::take()
{
    std::unique_lock lock(m_lock);
    if (!m_template || m_noWorkers) return std::nullopt;
    for (;;) {
        if (!m_free.empty()) {
            const Worker worker = m_free.back();
            m_free.pop_back();
            return worker;
        }
        if (m_all.size() + m_making < m_max) {
            ++m_making;
            lock.unlock();
            std::optional<Worker> made;
            {
                // Forked one at a time, and never while a decoder is made or freed.
                std::lock_guard lifecycle(g_lifecycle);
                made = fork();
            }
            lock.lock();
            --m_making;
            if (made) {
                m_all.push_back(*made);
                return made;
            }
            // No process can be made now: use those already made, or the template here.
            if (m_all.empty() && m_making == 0) {
                m_noWorkers = true;
                m_freed.notify_all();
                return std::nullopt;
            }
            m_max = std::max<std::size_t>(m_all.size() + m_making, 1);
            m_freed.notify_all();
        }
        if (m_noWorkers) return std::nullopt;
        m_freed.wait(lock);
    }
}

void SpeechRecognizer::give(Worker worker)
{
    {
        std::lock_guard lock(m_lock);
        m_free.push_back(worker);
    }
    m_freed.notify_one();
}

void SpeechRecognizer::drop(Worker worker)
{
    ::close(worker.fd);
    ::waitpid(worker.pid, nullptr, 0);
    {
        std::lock_guard lock(m_lock);
        std::erase_if(m_all, [&](const Worker& w) { return w.pid == worker.pid; });
    }
    m_freed.notify_one();
}

std::optional<std::string> SpeechRecognizer::ask(const Worker& worker, const std::vector<std::int16_t>& pcm,
                                                 bool& broken)
{
    broken = true;
    const auto n = std::uint32_t(pcm.size());
    if (!writeAll(worker.fd, &n, sizeof n) || (n > 0 && !writeAll(worker.fd, pcm.data(), n * sizeof(std::int16_t))))
        return std::nullopt;
    std::uint32_t ok = 0, size = 0;
    if (!readAll(worker.fd, &ok, sizeof ok) || !readAll(worker.fd, &size, sizeof size) || size > (1u << 24))
        return std::nullopt;
    std::string text(size, '\0');
    if (size > 0 && !readAll(worker.fd, text.data(), size)) return std::nullopt;
    broken = false;
    if (!ok) return std::nullopt;
    return text;
}

std::optional<std::string> SpeechRecognizer::recognize(const std::vector<float>& samples16k)
{
    if (samples16k.size() > kMostSamples) return std::nullopt;
    std::vector<std::int16_t> pcm(samples16k.size());
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        const float v = std::isfinite(samples16k[i]) ? std::clamp(samples16k[i], -1.0f, 1.0f) : 0.0f;
        pcm[i] = static_cast<std::int16_t>(std::lround(v * 32767.0f));
    }
    // A worker that dies on a phrase is replaced once; a second death fails the phrase.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::optional<Worker> worker = take();
        if (!worker) break;
        bool broken = false;
        std::optional<std::string> heard = ask(*worker, pcm, broken);
        if (!broken) {
            give(*worker);
            return heard;
        }
        drop(*worker);
    }
    {
        std::lock_guard lock(m_lock);
        if (!m_template || !m_noWorkers) return std::nullopt;
    }
    std::lock_guard here(m_here);
    return decode(m_template, pcm);
}

}  // namespace tolveramin::voiced
