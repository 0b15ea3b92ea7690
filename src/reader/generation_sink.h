#pragma once

#include "platform/capture_backend.h"

namespace tolveramin {

// The sink of one started stream: it hands the stream's reports to `Owner` with the number of
// the stream, so that the owner tells them apart from the reports of a stream it has replaced.
// Called on the stream's thread. `Owner` makes this class a friend for its two report calls.
template <typename Owner>
class GenerationSink final : public CaptureSink {
public:
    GenerationSink(Owner& owner, quint64 generation) : m_owner(owner), m_generation(generation) {}
    void frameArrived(FrameStatus status, const QImage& image) override
    {
        m_owner.frameArrived(m_generation, status, image);
    }
    void streamStopped(const Failure& why) override { m_owner.streamStopped(m_generation, why); }

private:
    Owner& m_owner;
    quint64 m_generation;
};

}  // namespace tolveramin
