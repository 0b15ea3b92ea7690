#pragma once

#include "reader/speech_output.h"

#include <memory>

namespace tolveramin {

class AudioOutput;
class CloudSynth;
class CloudVoices;
class GeminiSpeech;
class KeyTester;
class LocalStreamPlayer;
class LocalVoiceEngineService;
class Pronunciation;
class RemoteTTS;
class SpeechEngine;
class SubtitleReader;
class ThermalState;
class DubRecorder;
class UsageMeter;
class VoiceCatalog;
class VoiceListLoader;
class VoiceLoudness;
class VoiceSettings;

// Everything that turns a line into sound, built once for the program: the sound server's
// output, the local stream player, the cloud requests, the speaking engine and the voice
// lists. Main thread.
class SpeechStack final : public SpeechOutput {
public:
    // `thermal`: a hot machine prepares only one line ahead; none: never hot.
    SpeechStack(VoiceSettings& settings, ThermalState* thermal = nullptr);
    ~SpeechStack() override;

    // The engine reports errors, speaking and latency to the reader from now on.
    void connectTo(SubtitleReader& reader);

    [[nodiscard]] SpeechEngine& engine() { return *m_engine; }
    [[nodiscard]] VoiceListLoader& voiceLists() { return *m_voiceLists; }
    [[nodiscard]] Pronunciation& pronunciation() { return *m_pronunciation; }
    // The voices panel's test of the chosen service's key: its phrase plays on the local player.
    [[nodiscard]] KeyTester& keyTester() { return *m_keyTester; }
    // Records what the local player plays while video mode runs.
    [[nodiscard]] DubRecorder& dubRecorder() { return *m_dubRecorder; }
    // The one player: the own-voice sheet plays its recording on it.
    [[nodiscard]] LocalStreamPlayer& player() { return *m_player; }

    // Reading's stop, and the user's skip.
    void stop() override;
    void skipCurrent() override;

private:
    std::unique_ptr<Pronunciation> m_pronunciation;
    std::unique_ptr<AudioOutput> m_output;
    std::unique_ptr<VoiceLoudness> m_loudness;
    std::unique_ptr<DubRecorder> m_dubRecorder;  // the player's tap: made before it, gone after it
    std::unique_ptr<LocalStreamPlayer> m_player;
    std::unique_ptr<LocalVoiceEngineService> m_local;
    std::unique_ptr<GeminiSpeech> m_gemini;
    std::unique_ptr<CloudSynth> m_cloudSynth;
    std::unique_ptr<CloudVoices> m_cloudVoices;
    std::unique_ptr<RemoteTTS> m_remote;
    std::unique_ptr<UsageMeter> m_usage;
    std::unique_ptr<SpeechEngine> m_engine;
    std::unique_ptr<VoiceCatalog> m_catalog;
    std::unique_ptr<VoiceListLoader> m_voiceLists;
    std::unique_ptr<KeyTester> m_keyTester;
};

}  // namespace tolveramin
