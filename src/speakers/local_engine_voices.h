#pragma once

#include "speakers/custom_voice_engine.h"

#include <functional>

namespace tolveramin {

class LocalVoiceEngine;

// The local voice engine as character import and export use it. `quality` is the quality the
// program runs the engine at (the voice settings' own), read at each import: an engine started
// here at another one would be started again by the settings, cutting a voice off mid-way.
class LocalEngineVoices final : public CustomVoiceEngine {
public:
    LocalEngineVoices(LocalVoiceEngine& engine, std::function<QString()> quality)
        : m_engine(engine), m_quality(std::move(quality)) {}

    [[nodiscard]] QString base() const override;
    [[nodiscard]] Result<QSet<QString>> russianVoiceIDs() const override;
    [[nodiscard]] QString newVoiceID() const override;
    QCoro::Task<Result<void>> importVoice(ExportVoice voice) override;

private:
    LocalVoiceEngine& m_engine;
    std::function<QString()> m_quality;
};

}  // namespace tolveramin
