#pragma once

#include "core/clock.h"
#include "speech/voice_provider.h"

#include <QString>

#include <functional>

namespace tolveramin {

class UserDefaults;

// Characters each cloud speech service has spoken per calendar month, and the ElevenLabs
// credits they cost: one dictionary per month under "usage.<yyyy>-<mm>" (members
// "elevenLabs", "openAI", "azure", "gemini", "cartesia", "miniMax", "elevenCredits").
// Old months stay. Main thread: each count is one read-modify-write of the setting.
class UsageMeter {
public:
    // `openAISpeech` reports OpenAI characters to the journal's credits meter (it returns at
    // once); none: not reported.
    explicit UsageMeter(UserDefaults& defaults, const Clock& clock = Clock::system(),
                        std::function<void(int)> openAISpeech = {});

    // Nothing for the local engine or for 0 characters or fewer.
    void add(VoiceProvider provider, int characters, const QString& elevenModel);

    // The key of the month of `time` in the local calendar: "usage.2026-05".
    [[nodiscard]] static QString monthKey(WallTime time);
    // Credits per character of an ElevenLabs model: half for "flash" and "turbo" models.
    [[nodiscard]] static double creditFactor(const QString& elevenModel);

private:
    UserDefaults& m_defaults;
    const Clock& m_clock;
    std::function<void(int)> m_openAISpeech;
};

}  // namespace tolveramin
