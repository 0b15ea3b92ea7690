#pragma once

// The local voice engine as the speaking engine sees it, over a loopback "/speak" route that
// answers like our voice server: raw float samples with "X-Sample-Rate", sent in pieces while
// "generating" (a tone as long as the text would take at 14 characters per second).
#include "fakes/fake_http_server.h"
#include "speech/local_voice_service.h"

#include <QCoroSignal>
#include <QTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QStringList>

#include <cmath>
#include <numbers>
#include <vector>

namespace tolveramin {

class FakeLocalVoiceService final : public LocalVoiceService {
public:
    FakeLocalVoiceService()
    {
        m_gate.setSingleShot(true);
        server.handle("POST", QStringLiteral("/speak"), [this](const FakeHttpRequest& request) {
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            const QString text = body.value(QStringLiteral("text")).toString();
            int pieces = 0;
            std::chrono::milliseconds pause{0};
            bool gateEnd = false;
            {
                QMutexLocker lock(&m_lock);
                m_spoken << text;
                pieces = m_pieces;
                pause = m_piecePause;
                gateEnd = m_gateEnds;
            }
            const double seconds = std::max(0.2, double(text.size()) / 14.0);
            std::vector<float> samples(std::size_t(24000 * seconds));
            for (std::size_t i = 0; i < samples.size(); ++i)
                samples[i] = float(0.3 * std::sin(2 * std::numbers::pi * 300 * double(i) / 24000));
            const QByteArray bytes(reinterpret_cast<const char*>(samples.data()), qsizetype(samples.size() * 4));
            FakeHttpAnswer answer = FakeHttpAnswer::bytes({}, "application/octet-stream");
            answer.headers.set("X-Sample-Rate", "24000");
            const qsizetype step = (bytes.size() / pieces + 3) / 4 * 4;
            for (qsizetype at = 0; at < bytes.size(); at += step)
                answer.chunks.append({bytes.mid(at, step), at == 0 ? std::chrono::milliseconds(0) : pause, {}});
            // The last piece waits for endAnswer(text): the line is still being generated.
            if (gateEnd) answer.chunks.append({QByteArray(), {}, QStringLiteral("done:") + text});
            return answer;
        });
    }

    QCoro::Task<bool> waitReady(DubLanguage language, QString quality) override
    {
        waits << quality;
        if (holdReady) co_await qCoro(&m_gate, &QTimer::timeout);
        co_return ready;
    }
    [[nodiscard]] bool isReady(DubLanguage) const override { return ready; }
    [[nodiscard]] HttpRequest speakRequest(const QString& text, DubLanguage language,
                                           const std::optional<QString>& voice, double speed) const override
    {
        const QJsonObject body{{QStringLiteral("text"), text},
                               {QStringLiteral("language"), languageCode(language)},
                               {QStringLiteral("voice"), voice.value_or(QString())},
                               {QStringLiteral("speed"), speed}};
        return HttpRequest::post(server.url(QStringLiteral("/speak")), QJsonDocument(body).toJson(), "application/json");
    }
    [[nodiscard]] LocalEngineStatus status() const override { return engineStatus; }
    [[nodiscard]] bool isInstalled() const override { return installed; }

    // Ends the waits held by holdReady (on the next turn of the event loop).
    void release() { m_gate.start(0); }
    // Every answer holds back its end until endAnswer() with its text.
    void holdAnswerEnds(bool hold)
    {
        QMutexLocker lock(&m_lock);
        m_gateEnds = hold;
    }
    void endAnswer(const QString& text) { server.openGate(QStringLiteral("done:") + text); }
    // Answers come in this many pieces, this far apart (a generating server).
    void pace(int pieces, std::chrono::milliseconds pause)
    {
        QMutexLocker lock(&m_lock);
        m_pieces = pieces;
        m_piecePause = pause;
    }
    [[nodiscard]] QStringList spoken() const
    {
        QMutexLocker lock(&m_lock);
        return m_spoken;
    }

    FakeHttpServer server;
    bool ready = true;
    bool holdReady = false;
    bool installed = true;
    LocalEngineStatus engineStatus{LocalEngineStatus::Kind::Ready, {}};
    QStringList waits;

private:
    QTimer m_gate;
    mutable QMutex m_lock;
    QStringList m_spoken;
    bool m_gateEnds = false;
    int m_pieces = 1;
    std::chrono::milliseconds m_piecePause{0};
};

}  // namespace tolveramin
