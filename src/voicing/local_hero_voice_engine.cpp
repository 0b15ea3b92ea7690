/*
 * Adapts the local voice engine to the interface that hero voices use, keeping no voices or
 * results of its own. Queries and voice changes go straight to the engine, while its voice list is
 * rebuilt in the type the interface asks for. Two calls add something: a sample's pitch is
 * measured from a WAV file in the engine's folder, and translation into English goes through an
 * optional callback.
 */
#include "voicing/local_hero_voice_engine.h"

#include "localtts/local_voice_engine.h"
#include "speakers/custom_voice_engine.h"
#include "speakers/wav_pitch.h"

namespace tolveramin {

bool LocalHeroVoiceEngine::isInstalled() const { return m_engine.isInstalled(); }
bool LocalHeroVoiceEngine::hasRussian() const { return m_engine.hasRussian(); }
bool LocalHeroVoiceEngine::hasVoiceDesign() const { return m_engine.hasVoiceDesign(); }
bool LocalHeroVoiceEngine::hasZonos() const { return m_engine.hasZonos(); }

Result<QList<RemoteVoice>> LocalHeroVoiceEngine::voices(DubLanguage language) const
{
    const Result<QList<LocalVoice>> local = m_engine.voices(language);
    // A failed listing is passed on as a failure, so the caller can tell it from an engine that
    // has no voices, which gives an empty list.
    if (!local) return local.failure();
    QList<RemoteVoice> voices;
    for (const LocalVoice& v : *local) {
        // The two voice types are separate, so the shared fields are copied one by one; fields of
        // RemoteVoice not set here keep their defaults.
        RemoteVoice voice;
        voice.id = v.id;
        voice.name = v.name;
        voice.gender = v.gender;
        voice.traits = v.traits;
        voices.append(voice);
    }
    return voices;
}

QHash<QString, double> LocalHeroVoiceEngine::libraryPitches(DubLanguage language)
{
    return m_engine.libraryPitches(language);
}

QList<QPair<QString, double>> LocalHeroVoiceEngine::ruVoicePitches(Gender gender)
{
    return m_engine.ruVoicePitches(gender);
}

QCoro::Task<Result<QString>> LocalHeroVoiceEngine::designVoice(QString title, Gender gender, QString instruct,
                                                               QString quality)
{
    // The coroutine takes its strings by value, so they live in its frame until the engine's task
    // ends, and each can be moved on because it is used once.
    co_return co_await m_engine.designVoice(std::move(title), gender, std::move(instruct), std::move(quality));
}

QCoro::Task<Result<QString>> LocalHeroVoiceEngine::blendVoice(QString title, Gender gender, QString instruct,
                                                              QString a, QString b, double t, QString quality)
{
    co_return co_await m_engine.blendVoice(std::move(title), gender, std::move(instruct), std::move(a), std::move(b),
                                           t, std::move(quality));
}

QCoro::Task<Result<void>> LocalHeroVoiceEngine::deleteVoice(QString id, QString quality)
{
    co_return co_await m_engine.deleteVoice(std::move(id), std::move(quality));
}

std::optional<double> LocalHeroVoiceEngine::samplePitch(const QString& id)
{
    // Only the engine's own voice ids name files of its folder.
    if (!isCustomVoiceID(id)) return std::nullopt;
    // The id is the bare file name: with base "/tts" and an accepted id "x", the file measured is
    // "/tts/voices/ru/x.wav".
    return WavPitch::median(m_engine.base() + QStringLiteral("/voices/ru/") + id + QStringLiteral(".wav"));
}

QCoro::Task<QString> LocalHeroVoiceEngine::toEnglish(QString text)
{
    // Calling an empty std::function would throw, so without a translator the text comes back
    // untranslated, with the white space at its ends removed.
    if (!m_toEnglish) co_return text.trimmed();
    co_return co_await m_toEnglish(std::move(text));
}

}  // namespace tolveramin
