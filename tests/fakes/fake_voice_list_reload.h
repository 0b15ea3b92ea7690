#pragma once

#include "speech/voice_list_reload.h"

namespace tolveramin {

// Counts the voice-list loads it was asked for.
class FakeVoiceListReload final : public VoiceListReload {
public:
    void reloadVoices() override { ++reloads; }
    int reloads = 0;
};

}  // namespace tolveramin
