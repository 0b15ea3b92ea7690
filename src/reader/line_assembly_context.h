#pragma once

#include "core/clock.h"
#include "core/dub_language.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tolveramin {

// How much of an interval of the game's sound was speech (from the pitch monitor).
struct SpeechShare {
    std::optional<double> share;  // none: the interval was not observed
    bool musicDominated = false;
};

// What line assembly reads of the reader, its settings and its services. The reader
// implements it over its own state; values are read fresh at every use, so a change of mode
// or setting applies from the next recognised text on. Main thread.
class LineAssemblyContext {
public:
    virtual ~LineAssemblyContext() = default;
    [[nodiscard]] virtual bool isRunning() const = 0;
    // The video settings' mode is "video" (anything else is game mode).
    [[nodiscard]] virtual bool videoMode() const = 0;
    // The language code of the game's subtitles chosen by the user: "en", "ru", "uk", "auto"…
    [[nodiscard]] virtual QString gameSubtitles() const = 0;
    // The video's effective source language code ("auto" while captions are read on screen).
    [[nodiscard]] virtual QString videoSource() const = 0;
    [[nodiscard]] virtual DubLanguage dubLanguage() const = 0;
    // Only lines with a speaker label are voiced.
    [[nodiscard]] virtual bool namedOnly() const = 0;
    [[nodiscard]] virtual bool useAudioDetection() const = 0;
    // The names of the characters of the current profile.
    [[nodiscard]] virtual QStringList characterNames() const = 0;
    // When video reading started; phrase times count from it.
    [[nodiscard]] virtual SteadyTime videoStartedAt() const = 0;
    [[nodiscard]] virtual SpeechShare speechShare(SteadyTime from, SteadyTime to) const = 0;
};

}  // namespace tolveramin
