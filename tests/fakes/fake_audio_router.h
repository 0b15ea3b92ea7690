#pragma once

#include "platform/audio_router.h"

#include <QList>

#include <memory>
#include <optional>
#include <vector>

namespace tolveramin {

// An AudioRouter without a sound server: it records what was asked, keeps the volume factors
// set, and lets a test play blocks through a route's processor or into a tap's sink.
class FakeAudioRouter final : public AudioRouter {
public:
    struct Log {
        QList<double> factors;        // every volume factor set, in order
        int volumesOpen = 0;          // volume handles alive
        int routesOpen = 0;           // routes alive
        int tapsOpen = 0;             // taps alive
        int undoCalls = 0;
    };

    // Which applications play: a pid with streams. Others have none (NotFound).
    QList<qint64> playing;
    // A failure every call that would start something gives instead.
    std::optional<Failure> failure;
    AudioFormat format{48000, 2};
    Log log;

    Result<QList<AudioStreamInfo>> applicationStreams(const AudioApplication& app) override
    {
        if (failure) return *failure;
        QList<AudioStreamInfo> streams;
        if (playing.contains(app.pid)) streams.push_back(AudioStreamInfo{1, app.pid, QStringLiteral("game"), {}, {}, {}});
        return streams;
    }

    Result<std::unique_ptr<AudioVolume>> controlVolume(const AudioApplication& app) override
    {
        if (auto problem = check(app)) return *problem;
        return std::unique_ptr<AudioVolume>(std::make_unique<Volume>(log));
    }

    Result<std::unique_ptr<AudioRoute>> routeThrough(const AudioApplication& app, AudioProcessor& processor) override
    {
        if (auto problem = check(app)) return *problem;
        processor.prepare(format);
        auto route = std::make_unique<Route>(log, processor, format);
        lastRoute = route.get();
        return std::unique_ptr<AudioRoute>(std::move(route));
    }

    Result<std::unique_ptr<AudioTap>> tapApplication(const AudioApplication& app, AudioTapSink& sink) override
    {
        if (auto problem = check(app)) return *problem;
        auto tap = std::make_unique<Tap>(log, sink, format);
        lastTap = tap.get();
        return std::unique_ptr<AudioTap>(std::move(tap));
    }

    void undoLeftoverRouting() override { ++log.undoCalls; }

    class Route final : public AudioRoute {
    public:
        Route(Log& log, AudioProcessor& processor, AudioFormat format) : m_log(log), m_processor(processor), m_format(format)
        {
            ++m_log.routesOpen;
        }
        ~Route() override { --m_log.routesOpen; }
        AudioFormat format() const override { return m_format; }
        // Plays interleaved frames through the processor, as the sound server's thread would.
        std::vector<float> play(const std::vector<float>& in)
        {
            std::vector<float> out(in.size());
            m_processor.process(in.data(), out.data(), in.size() / std::size_t(m_format.channels));
            return out;
        }

    private:
        Log& m_log;
        AudioProcessor& m_processor;
        AudioFormat m_format;
    };

    class Tap final : public AudioTap {
    public:
        Tap(Log& log, AudioTapSink& sink, AudioFormat format) : m_log(log), m_sink(sink), m_format(format) { ++m_log.tapsOpen; }
        ~Tap() override { --m_log.tapsOpen; }
        AudioFormat format() const override { return m_format; }
        void play(const std::vector<float>& interleaved) { m_sink.samplesArrived(interleaved, m_format); }

    private:
        Log& m_log;
        AudioTapSink& m_sink;
        AudioFormat m_format;
    };

    // The newest route and tap made (dangling once destroyed: check `log` first).
    Route* lastRoute = nullptr;
    Tap* lastTap = nullptr;

private:
    class Volume final : public AudioVolume {
    public:
        explicit Volume(Log& log) : m_log(log) { ++m_log.volumesOpen; }
        ~Volume() override { --m_log.volumesOpen; }
        Result<void> setFactor(double factor) override
        {
            m_log.factors.push_back(factor);
            return {};
        }

    private:
        Log& m_log;
    };

    std::optional<Failure> check(const AudioApplication& app) const
    {
        if (failure) return failure;
        if (!playing.contains(app.pid))
            return Failure{FailureKind::NotFound,
                           QStringLiteral("У приложения ещё нет звука — подключись к PS5 и нажми «Начать» снова."),
                           QStringLiteral("audio: the application has no stream")};
        return std::nullopt;
    }
};

}  // namespace tolveramin
