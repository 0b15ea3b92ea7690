/*
 * Runs one real synthesis with the chosen provider's key and turns each way it can end into a
 * message for the panel. The run settles provider and key, finds a voice (loading the list if it
 * is empty), sends a fixed phrase through RemoteTTS, counts the usage, checks that the audio
 * decodes and starts playback. It touches its members after each wait, so the tester and the
 * objects it refers to must outlive the task.
 */
#include "speech/key_tester.h"

#include "core/diagnostics.h"
#include "localtts/local_stream_player.h"
#include "speech/remote_tts.h"
#include "speech/speech_queue.h"
#include "speech/usage_meter.h"
#include "speech/voice_list_loader.h"
#include "speech/voice_settings.h"

#include <QPointer>

namespace tolveramin {

KeyTester::KeyTester(VoiceSettings& settings, VoiceListLoader& loader, const RemoteTTS& remote, UsageMeter& usage,
                     LocalStreamPlayer& player, const Clock& clock, std::function<void(const QString&)> log)
    : m_settings(settings), m_loader(loader), m_remote(remote), m_usage(usage), m_player(player), m_clock(clock),
      m_log(std::move(log))
{
    if (!m_log) m_log = [](const QString& line) { Diagnostics::write(line); };
}

QString KeyTester::phrase(DubLanguage language)
{
    switch (language) {
    case DubLanguage::Russian: return QStringLiteral("Проверка связи. Всё работает.");
    case DubLanguage::Ukrainian: return QStringLiteral("Перевірка зв'язку. Усе працює.");
    case DubLanguage::Spanish: return QStringLiteral("Probando, probando. Todo funciona.");
    case DubLanguage::Portuguese: return QStringLiteral("Testando, testando. Tudo funcionando.");
    }
    return QString();
}

QCoro::Task<KeyTester::Outcome> KeyTester::run()
{
    // Provider and key are taken before the first wait, so they stay a matching pair if the
    // settings change meanwhile.
    const VoiceProvider provider = m_settings.provider();
    if (provider == VoiceProvider::Local) co_return Outcome{true, QStringLiteral("Этому сервису ключ не нужен.")};
    const std::optional<QString> key = m_settings.apiKey(provider);
    if (!key) co_return Outcome{false, QStringLiteral("Ключ не добавлен.")};
    if (m_settings.voices().isEmpty()) co_await m_loader.loadVoices();

    // Female voice first, then male, then the first of the list; the test needs some voice, not a
    // particular one.
    std::optional<QString> voice = m_settings.voiceID(Gender::Female, provider);
    if (!voice) voice = m_settings.voiceID(Gender::Male, provider);
    if (!voice && !m_settings.voices().isEmpty()) voice = m_settings.voices().front().id;
    if (!voice) {
        // Without a voice, a recorded list error explains more than an empty list, so it is shown
        // first.
        if (!m_settings.voicesError().isEmpty())
            co_return Outcome{false, QStringLiteral("Ключ не сработал: ") + m_settings.voicesError()};
        co_return Outcome{false, QStringLiteral("Сервис не вернул ни одного голоса.")};
    }

    SpeechJob job;
    job.id = QUuid::createUuid();
    job.text = phrase(m_settings.dubLanguage());
    job.provider = provider;
    job.voiceID = voice;
    job.apiKey = key;
    job.rate = m_settings.rate();
    job.elevenModel = m_settings.elevenModel();
    job.language = m_settings.dubLanguage();
    job.localQuality = m_settings.localQuality();
    job.region = m_settings.azureRegion();
    job.emotion = Emotion::Neutral;
    job.temperament = Temperament::Neutral;
    // Keeps the emotion and temperament sentences out of the OpenAI instructions; the Neutral
    // values above give ElevenLabs its base settings.
    job.useEmotion = false;
    job.priority = kOrdinaryPriority;

    const auto failed = [this, provider](const Failure& failure) {
        m_log(QStringLiteral("key test ") + rawValue(provider) + QStringLiteral(": ") + failure.userText);
        return Outcome{false, QStringLiteral("Не работает: ") + failure.userText};
    };
    // Started after the voice list has loaded, so the time shown covers synthesis alone.
    const SteadyTime started = m_clock.now();
    const Result<QByteArray> audio = co_await m_remote.synthesize(job);
    if (!audio) co_return failed(audio.failure());
    const double elapsed = secondsBetween(started, m_clock.now());
    // Counted before the decoding check: an answer that arrives but cannot be read still adds to
    // the usage.
    m_usage.add(provider, SpeechQueue::characters(job.text), m_settings.elevenModel());
    // The decoded result serves as a check only; the player gets the original bytes.
    if (const Result<PcmAudio> readable = LocalStreamPlayer::decode(*audio); !readable) co_return failed(readable.failure());
    // Playback is not awaited, so the outcome is returned without waiting for the phrase to end.
    m_player.playAudio(*audio, VoiceFX{}, 1.0f, PlayerCallbacks{});
    m_log(QStringLiteral("key test ") + rawValue(provider) + QString::asprintf(": ok, %.2fs", elapsed));
    co_return Outcome{true, QString::asprintf("Ключ работает: ответ за %.1f с. Сейчас прозвучит проверочная фраза.", elapsed)};
}

}  // namespace tolveramin
