#include "voiceserver/speech_recognizer.h"

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <thread>

namespace tolveramin::voiced {

namespace {

// Making and freeing a decoder touch the library's process-wide state (its log file among
// them: two decoders made at once closed the same file twice and hung the process), so they
// take turns across every recogniser. Decoding itself is independent per decoder.
std::mutex g_lifecycle;

}  // namespace

SpeechRecognizer::SpeechRecognizer(std::string modelFolder, std::size_t maxDecoders)
    : m_model(std::move(modelFolder)), m_max(std::max<std::size_t>(maxDecoders, 1))
{
}

SpeechRecognizer::~SpeechRecognizer()
{
    std::lock_guard lock(m_lock);
    std::lock_guard lifecycle(g_lifecycle);
    for (ps_decoder_s* decoder : m_all) ps_free(decoder);
}

std::string SpeechRecognizer::defaultModelFolder()
{
    return TOLVERAMIN_POCKETSPHINX_MODEL;
}

std::size_t SpeechRecognizer::defaultDecoders()
{
    return std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 1, 6);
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
    if (!m_all.empty()) return true;
    ps_decoder_s* decoder = makeDecoder();
    if (!decoder) return false;
    m_all.push_back(decoder);
    m_free.push_back(decoder);
    m_freed.notify_one();
    return true;
}

bool SpeechRecognizer::loaded() const
{
    std::lock_guard lock(m_lock);
    return !m_all.empty();
}

std::size_t SpeechRecognizer::decoders() const
{
    std::lock_guard lock(m_lock);
    return m_all.size();
}

ps_decoder_s* SpeechRecognizer::take()
{
    std::unique_lock lock(m_lock);
    if (m_all.empty()) return nullptr;
    for (;;) {
        if (!m_free.empty()) {
            ps_decoder_s* decoder = m_free.back();
            m_free.pop_back();
            return decoder;
        }
        if (m_all.size() + m_making < m_max) {
            ++m_making;
            lock.unlock();
            ps_decoder_s* made = makeDecoder();
            lock.lock();
            --m_making;
            if (made) {
                m_all.push_back(made);
                return made;
            }
            // The model went away or memory ran out: wait for one of those already made.
            m_max = m_all.size();
            m_freed.notify_all();
        }
        m_freed.wait(lock);
    }
}

void SpeechRecognizer::give(ps_decoder_s* decoder)
{
    {
        std::lock_guard lock(m_lock);
        m_free.push_back(decoder);
    }
    m_freed.notify_one();
}

std::optional<std::string> SpeechRecognizer::recognize(const std::vector<float>& samples16k)
{
    std::vector<std::int16_t> pcm(samples16k.size());
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        const float v = std::isfinite(samples16k[i]) ? std::clamp(samples16k[i], -1.0f, 1.0f) : 0.0f;
        pcm[i] = static_cast<std::int16_t>(std::lround(v * 32767.0f));
    }
    ps_decoder_s* decoder = take();
    if (!decoder) return std::nullopt;
    std::optional<std::string> heard;
    if (ps_start_utt(decoder) >= 0) {
        if (!pcm.empty() && ps_process_raw(decoder, pcm.data(), pcm.size(), FALSE, TRUE) < 0) {
            ps_end_utt(decoder);
        } else if (ps_end_utt(decoder) >= 0) {
            int32 score = 0;
            const char* hyp = ps_get_hyp(decoder, &score);
            heard = std::string(hyp ? hyp : "");
        }
    }
    give(decoder);
    return heard;
}

}  // namespace tolveramin::voiced
