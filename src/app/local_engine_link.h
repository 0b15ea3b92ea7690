#pragma once

#include "speech/local_engine_control.h"

namespace tolveramin {

class LocalVoiceEngine;

// The voice settings' view of the local voice engine: the few calls they make, passed on.
class LocalEngineLink final : public LocalEngineControl {
public:
    explicit LocalEngineLink(LocalVoiceEngine& engine) : m_engine(engine) {}

    void start(const QString& quality, bool listenOnly) override;
    void prepareQwen() override;
    void prepareZonos() override;
    [[nodiscard]] bool hasZonos() const override;

private:
    LocalVoiceEngine& m_engine;
};

}  // namespace tolveramin
