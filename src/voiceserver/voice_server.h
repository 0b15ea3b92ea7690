#pragma once

#include "voiceserver/apertium_translator.h"
#include "voiceserver/guarded_http_server.h"
#include "voiceserver/request_guard.h"
#include "voiceserver/server_options.h"
#include "voiceserver/speech_recognizer.h"
#include "voiceserver/voice_catalogue.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace tolveramin::voiced {

// The local voice server: loopback HTTP routes over the built-in engines.
//   GET  /health                      {"ru","uk","mt","done","quality","llm"[,"error"]}
//   GET  /prepare_qwen, /prepare_zonos {"ok": true} (our engines need no warm-up)
//   POST /speak      JSON -> streamed mono float32 little-endian, "X-Sample-Rate"
//   POST /design, /blend, /delete_voice, /import_voice   JSON -> JSON
//   POST /transcribe, /vad, /listen   raw 16 kHz float32 -> JSON
//   POST /translate  {"text"[, "from", "to"]} -> {"text"}
// Failures answer a JSON object with "error" (English). Every request passes RequestGuard.
class VoiceServer {
public:
    VoiceServer(ServerOptions options, std::string token);
    ~VoiceServer();

    // Binds 127.0.0.1:port, starts loading the engines in the background and serves until
    // stop(). Returns the process exit code (kExitPortBusy when the port is taken).
    int run();
    void stop();

    // Body limits, in bytes.
    static constexpr std::size_t kJsonLimit = 1u << 20;             // 1 MiB
    static constexpr std::size_t kImportLimit = 48u << 20;          // a Base64 recording
    static constexpr std::size_t kAudioLimit = 64u << 20;           // ~17 min at 16 kHz
    static constexpr std::size_t kTextLimit = 20000;                // one line to speak or translate
    // Sample rates an imported recording may have.
    static constexpr int kImportRateMin = 8000;
    static constexpr int kImportRateMax = 48000;

private:
    void loadEngines();
    void installRoutes();
    // Whether the recogniser is loaded, once its loading has ended (called on request threads).
    bool recognizerLoaded();
    [[nodiscard]] std::string healthJson() const;
    void setError(const std::string& error);

    ServerOptions m_options;
    RequestGuard m_guard;
    VoiceCatalogue m_catalogue;
    ApertiumTranslator m_translator;
    SpeechRecognizer m_recognizer;
    RefusalLog m_refusals;
    std::unique_ptr<GuardedHttpServer> m_http;

    std::atomic<bool> m_ru{false}, m_uk{false}, m_mt{false}, m_done{false};
    mutable std::mutex m_errorLock;
    std::string m_error;
};

}  // namespace tolveramin::voiced
