/*
 * Answers each query straight from a public field, so a test can change one input without touching
 * the others. Nothing is computed or locked, and the only query that leaves a trace is
 * speechShare().
 */
#pragma once

#include "core/clock.h"
#include "reader/line_assembly_context.h"

#include <utility>
#include <vector>

namespace tolveramin {

// The reader's state for line assembly as plain fields a test sets.
class FakeLineAssemblyContext final : public LineAssemblyContext {
public:
    bool isRunning() const override { return running; }
    bool videoMode() const override { return video; }
    QString gameSubtitles() const override { return subtitles; }
    QString videoSource() const override { return source; }
    DubLanguage dubLanguage() const override { return language; }
    bool namedOnly() const override { return onlyNamed; }
    bool useAudioDetection() const override { return audioDetection; }
    QStringList characterNames() const override { return characters; }
    SteadyTime videoStartedAt() const override { return videoStart; }
    SpeechShare speechShare(SteadyTime from, SteadyTime to) const override
    {
        // The span is logged in call order, repeats included, but does not affect the result:
        // `heard` is returned for any span, so a test checks the requested times through
        // `shareAsked`.
        shareAsked.push_back({from, to});
        return heard;
    }

    bool running = true;
    bool video = false;
    QString subtitles = QStringLiteral("ru");
    QString source = QStringLiteral("auto");
    DubLanguage language = DubLanguage::Russian;
    bool onlyNamed = false;
    bool audioDetection = false;
    QStringList characters;
    SteadyTime videoStart = kDistantPast;
    SpeechShare heard;
    // Mutable because speechShare() is const and still has to append here.
    mutable std::vector<std::pair<SteadyTime, SteadyTime>> shareAsked;
};

}  // namespace tolveramin
