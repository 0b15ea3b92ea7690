#pragma once

// Plays mono 16-bit samples into the test environment's default sink, over and over on a
// thread of its own until it goes, so that the default input (the sink's monitor) hears a
// voice. Link libpulse-simple. Run under scripts/test-env.
#include <pulse/simple.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QtEndian>

#include <atomic>
#include <thread>

namespace tolveramin::testing {

class SinkPlayer {
public:
    SinkPlayer(QByteArray samples, int rate) : m_samples(std::move(samples)), m_rate(rate) {}
    // A WAV file's bytes of espeak-ng (16-bit mono behind the plain 44-byte header).
    static SinkPlayer fromWav(const QByteArray& wav)
    {
        if (wav.size() <= 44) return SinkPlayer({}, 0);
        return SinkPlayer(wav.mid(44), int(qFromLittleEndian<quint32>(wav.constData() + 24)));
    }
    SinkPlayer(SinkPlayer&& other) noexcept : m_samples(std::move(other.m_samples)), m_rate(other.m_rate) {}
    bool start()
    {
        if (m_samples.isEmpty() || m_rate <= 0) return false;
        const pa_sample_spec spec{PA_SAMPLE_S16LE, uint32_t(m_rate), 1};
        int error = 0;
        m_pa = pa_simple_new(nullptr, "TOLVERAMIN test voice", PA_STREAM_PLAYBACK, nullptr, "voice", &spec, nullptr,
                             nullptr, &error);
        if (!m_pa) return false;
        m_thread = std::thread([this] {
            while (!m_stop.load())
                if (pa_simple_write(m_pa, m_samples.constData(), size_t(m_samples.size()), nullptr) < 0) break;
        });
        return true;
    }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_pa) pa_simple_free(m_pa);
        m_pa = nullptr;
    }
    ~SinkPlayer() { stop(); }

private:
    QByteArray m_samples;
    int m_rate;
    pa_simple* m_pa = nullptr;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// espeak-ng's Russian reading of `text` as a WAV file's bytes (empty when it could not speak).
inline QByteArray espeakRussian(const QString& text, const QString& path)
{
    QProcess espeak;
    espeak.start(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), QStringLiteral("ru"), QStringLiteral("-w"), path, text});
    if (!espeak.waitForFinished(60000) || espeak.exitCode() != 0) return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace tolveramin::testing
