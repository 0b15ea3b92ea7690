#pragma once

namespace tolveramin {

// The voice-list load of the settings' current provider and dubbing language. The voice
// settings call it after the changes that make the list stale (provider, dubbing
// language, Azure region, a saved or cleared key, the interface language).
class VoiceListReload {
public:
    virtual ~VoiceListReload() = default;
    // Main thread; returns at once, the load runs as its own task and publishes its
    // result in the settings (`voices`, `voicesError`, `isLoadingVoices`).
    virtual void reloadVoices() = 0;
};

}  // namespace tolveramin
