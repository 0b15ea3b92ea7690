#pragma once

#include "core/dub_language.h"
#include "core/http_client.h"
#include "localtts/local_engine_health.h"
#include "localtts/local_voice_engine.h"

#include <QCoroTask>

#include <optional>

namespace tolveramin {

// What the speaking engine asks of the local voice engine: readiness and the "/speak"
// request of a line. Main thread only.
class LocalVoiceService {
public:
    virtual ~LocalVoiceService() = default;
    // Makes sure the server runs with the models of that language and quality; never fails.
    virtual QCoro::Task<bool> waitReady(DubLanguage language, QString quality) = 0;
    [[nodiscard]] virtual bool isReady(DubLanguage language) const = 0;
    [[nodiscard]] virtual HttpRequest speakRequest(const QString& text, DubLanguage language,
                                                   const std::optional<QString>& voice, double speed) const = 0;
    [[nodiscard]] virtual LocalEngineStatus status() const = 0;
    [[nodiscard]] virtual bool isInstalled() const = 0;
};

// The program's local voice engine behind that interface.
class LocalVoiceEngineService final : public LocalVoiceService {
public:
    explicit LocalVoiceEngineService(LocalVoiceEngine& engine) : m_engine(engine) {}
    QCoro::Task<bool> waitReady(DubLanguage language, QString quality) override
    {
        return m_engine.waitReady(language, std::move(quality));
    }
    [[nodiscard]] bool isReady(DubLanguage language) const override { return m_engine.isReady(language); }
    [[nodiscard]] HttpRequest speakRequest(const QString& text, DubLanguage language,
                                           const std::optional<QString>& voice, double speed) const override
    {
        return m_engine.speakRequest(text, language, voice, speed);
    }
    [[nodiscard]] LocalEngineStatus status() const override { return m_engine.status(); }
    [[nodiscard]] bool isInstalled() const override { return m_engine.isInstalled(); }

private:
    LocalVoiceEngine& m_engine;
};

}  // namespace tolveramin
