#pragma once

#include <functional>

namespace tolveramin {

class ConsoleLinkState;
class DubRecording;
class GameAudio;
class LineVoicing;
class LocalEngineControl;
class PitchMonitor;
class ProfileVoicePrints;
class ReadingJournal;
class ReadingSettings;
class Sleeper;
class SpeakerLabels;
class SpeechOutput;
class TextRecognizer;
class TextRepair;
class ThermalState;
class VideoReading;
class ZoneReader;

// What reading (start, stop, capture, the scan loop) uses beyond the capture backend. Each
// may be absent: the reader then goes without it (no sound capture, no journal…) and says
// so where the user would miss it. All are used on the main thread and must outlive the
// reader.
struct ReadingServices {
    const ReadingSettings* settings = nullptr;   // none: the settings' defaults
    TextRecognizer* recognizer = nullptr;        // none: nothing is recognised
    ZoneReader* zoneReader = nullptr;            // none: the recogniser on a pool thread
    Sleeper* sleeper = nullptr;                  // none: event-loop timers
    ThermalState* thermal = nullptr;             // none: never hot
    TextRepair* repair = nullptr;                // none: texts pass unchanged
    const SpeakerLabels* labels = nullptr;       // none: no speaker labels are read
    LineVoicing* voicing = nullptr;
    SpeechOutput* speech = nullptr;
    GameAudio* gameAudio = nullptr;
    PitchMonitor* pitch = nullptr;
    ReadingJournal* journal = nullptr;
    ProfileVoicePrints* voicePrints = nullptr;
    LocalEngineControl* localEngine = nullptr;
    DubRecording* dubRecorder = nullptr;
    VideoReading* video = nullptr;
    ConsoleLinkState* console = nullptr;
    // A large window of the program is on screen, and the program is the active one. None:
    // the program's own windows are asked.
    std::function<bool()> mainWindowVisible;
    std::function<bool()> applicationActive;
    // Starts a new instance of the program (true when it started), and quits this one.
    std::function<bool()> startNewInstance;
    std::function<void()> quit;
};

}  // namespace tolveramin
