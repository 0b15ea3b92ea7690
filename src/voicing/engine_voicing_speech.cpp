/*
 * Forwards calls to the speaking engine, building SpeechSettings anew for each line and each
 * backlog query, so a changed setting counts from the next call without any notification.
 */
#include "voicing/engine_voicing_speech.h"

#include "speech/speech_engine.h"
#include "speech/speech_settings.h"

namespace tolveramin {

void EngineVoicingSpeech::enqueue(const SpeechLine& line)
{
    m_engine.enqueue(line, SpeechSettings::from(m_settings, m_defaults));
}

void EngineVoicingSpeech::stop() { m_engine.stop(); }

double EngineVoicingSpeech::backlogSeconds() const
{
    return m_engine.backlogSeconds(SpeechSettings::from(m_settings, m_defaults));
}

double EngineVoicingSpeech::localCharsPerSecond() const { return m_engine.localCharsPerSecond(); }

}  // namespace tolveramin
