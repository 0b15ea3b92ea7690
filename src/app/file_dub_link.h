#pragma once

#include "reader/subtitle_reader.h"

#include <functional>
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
// terminal and in the diagnostic log; the program keeps running ("tolveramin --quit" ends it),
// except when the dub of its own command line fails: then there is nothing left for that launch
// to do and the program ends with a non-zero status. Main thread.
class FileDubLink {
public:
    FileDubLink(VoiceSettings& settings, VideoSettings& video, LocalVoiceEngine& engine, TranslationStack& translation,
                const GameDictionary* dictionary);
    ~FileDubLink();

    [[nodiscard]] FileDubber& dubber() const { return *m_dubber; }
    // Who asked for a dub: this process's own arguments, or a second launch through the
    // instance channel (whose failure must not end the copy that runs).
    enum class Origin { OwnArguments, SecondLaunch };
    // What ReaderServices::startFileDub calls.
    void start(const DubFileRequest& request, Origin origin = Origin::OwnArguments);
    // How a failed dub of the program's own command line ends the program (by default
    // QCoreApplication::exit).
    void setEndProgram(std::function<void(int)> end) { m_endProgram = std::move(end); }

private:
    VoiceSettings& m_settings;
    std::unique_ptr<FileDubber> m_dubber;
    bool m_fromCommandLine = false;
    bool m_endOnFailure = false;
    std::function<void(int)> m_endProgram;
};

}  // namespace tolveramin
