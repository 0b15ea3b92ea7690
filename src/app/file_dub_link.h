#pragma once

#include "reader/subtitle_reader.h"

#include <memory>

namespace tolveramin {

class FileDubber;
class GameDictionary;
class LocalVoiceEngine;
class TranslationStack;
class VideoSettings;
class VoiceSettings;

// The file dubber of the program over the local voice engine, the video translator, the user's
// line fixes and the desktop trash. A dub asked for on the command line reports its end on the
// terminal and in the diagnostic log; the program keeps running ("tolveramin --quit" ends it).
// Main thread.
class FileDubLink {
public:
    FileDubLink(VoiceSettings& settings, VideoSettings& video, LocalVoiceEngine& engine, TranslationStack& translation,
                const GameDictionary* dictionary);
    ~FileDubLink();

    [[nodiscard]] FileDubber& dubber() const { return *m_dubber; }
    // What ReaderServices::startFileDub calls.
    void start(const DubFileRequest& request);

private:
    VoiceSettings& m_settings;
    std::unique_ptr<FileDubber> m_dubber;
    bool m_fromCommandLine = false;
};

}  // namespace tolveramin
