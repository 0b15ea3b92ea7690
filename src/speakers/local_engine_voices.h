#pragma once

#include "speakers/custom_voice_engine.h"

namespace tolveramin {

class LocalVoiceEngine;

// The local voice engine as character import and export use it.
class LocalEngineVoices final : public CustomVoiceEngine {
public:
    explicit LocalEngineVoices(LocalVoiceEngine& engine) : m_engine(engine) {}

    [[nodiscard]] QString base() const override;
    [[nodiscard]] Result<QSet<QString>> russianVoiceIDs() const override;
    [[nodiscard]] QString newVoiceID() const override;
    QCoro::Task<Result<void>> importVoice(ExportVoice voice, QString quality) override;

private:
    LocalVoiceEngine& m_engine;
};

}  // namespace tolveramin
