#include "voiceserver/speech_recognizer.h"

#include <pocketsphinx.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>

namespace tolveramin::voiced {

SpeechRecognizer::SpeechRecognizer(std::string modelFolder) : m_model(std::move(modelFolder)) {}

SpeechRecognizer::~SpeechRecognizer()
{
    std::lock_guard lock(m_lock);
    if (m_decoder) ps_free(m_decoder);
}

std::string SpeechRecognizer::defaultModelFolder()
{
    return TOLVERAMIN_POCKETSPHINX_MODEL;
}

bool SpeechRecognizer::modelPresent() const
{
    namespace fs = std::filesystem;
    return fs::exists(m_model + "/en-us/mdef") && fs::exists(m_model + "/en-us.lm.bin")
        && fs::exists(m_model + "/cmudict-en-us.dict");
}

bool SpeechRecognizer::load()
{
    std::lock_guard lock(m_lock);
    if (m_decoder) return true;
    if (!modelPresent()) return false;
    const std::string hmm = m_model + "/en-us";
    const std::string lm = m_model + "/en-us.lm.bin";
    const std::string dict = m_model + "/cmudict-en-us.dict";
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.c_str(), "-lm", lm.c_str(),
                                   "-dict", dict.c_str(), "-logfn", "/dev/null", nullptr);
    if (!config) return false;
    m_decoder = ps_init(config);
    cmd_ln_free_r(config);
    return m_decoder != nullptr;
}

bool SpeechRecognizer::loaded() const
{
    std::lock_guard lock(m_lock);
    return m_decoder != nullptr;
}

std::optional<std::string> SpeechRecognizer::recognize(const std::vector<float>& samples16k)
{
    std::lock_guard lock(m_lock);
    if (!m_decoder) return std::nullopt;
    std::vector<std::int16_t> pcm(samples16k.size());
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        const float v = std::isfinite(samples16k[i]) ? std::clamp(samples16k[i], -1.0f, 1.0f) : 0.0f;
        pcm[i] = static_cast<std::int16_t>(std::lround(v * 32767.0f));
    }
    if (ps_start_utt(m_decoder) < 0) return std::nullopt;
    if (!pcm.empty() && ps_process_raw(m_decoder, pcm.data(), pcm.size(), FALSE, TRUE) < 0) {
        ps_end_utt(m_decoder);
        return std::nullopt;
    }
    if (ps_end_utt(m_decoder) < 0) return std::nullopt;
    int32 score = 0;
    const char* hyp = ps_get_hyp(m_decoder, &score);
    return std::string(hyp ? hyp : "");
}

}  // namespace tolveramin::voiced
