/*
 * Passes calls about local voices on to the engine, converting between its types and the ones used
 * here.
 */
#include "speakers/local_engine_voices.h"

#include "localtts/local_voice_engine.h"

namespace tolveramin {

QString LocalEngineVoices::base() const
{
    return m_engine.base();
}

Result<QSet<QString>> LocalEngineVoices::russianVoiceIDs() const
{
    auto voices = m_engine.voices(DubLanguage::Russian);
    // The engine's failure is handed on, so an empty set means that it answered and listed no
    // voices.
    if (!voices) return voices.failure();
    QSet<QString> ids;
    for (const LocalVoice& v : *voices) ids.insert(v.id);
    return ids;
}

QString LocalEngineVoices::newVoiceID() const
{
    return LocalVoiceEngine::newCustomVoiceId();
}

// The voice is taken by value, so the coroutine owns it while the import is awaited.
QCoro::Task<Result<void>> LocalEngineVoices::importVoice(ExportVoice voice)
{
    const QString quality = m_quality();
    const Gender gender = voice.gender == QLatin1String("female") ? Gender::Female : Gender::Male;
    co_return co_await m_engine.importVoice(voice.id, gender, voice.title, voice.refText, voice.instruct.value_or(QString()),
                                            voice.wav, quality);
}

}  // namespace tolveramin
