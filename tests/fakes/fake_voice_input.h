#pragma once

// A microphone whose recordings hold as many samples, at the power, as the test sets; opening
// one can be refused. The samples of a finished recording are silence.
#include "platform/voice_input.h"

#include <QByteArray>
#include <QString>

namespace tolveramin {

class FakeVoiceInput final : public VoiceInput {
public:
    Result<std::unique_ptr<VoiceRecording>> record(int, std::size_t maxFrames) override
    {
        ++opened;
        limit = maxFrames;
        if (refuse) return Failure{FailureKind::NoSoundServer, QStringLiteral("none"), QStringLiteral("fake: refused")};
        frames = 0;
        return std::unique_ptr<VoiceRecording>(std::make_unique<Recording>(*this));
    }

    std::size_t frames = 0;
    float powerDb = -160;
    std::size_t limit = 0;
    int opened = 0;
    bool refuse = false;

private:
    class Recording final : public VoiceRecording {
    public:
        explicit Recording(FakeVoiceInput& input) : m_input(input) {}
        [[nodiscard]] std::size_t frames() const override { return m_input.frames; }
        [[nodiscard]] float powerDb() const override { return m_input.powerDb; }
        QByteArray finish() override { return QByteArray(qsizetype(m_input.frames * 2), '\0'); }

    private:
        FakeVoiceInput& m_input;
    };
};

}  // namespace tolveramin
