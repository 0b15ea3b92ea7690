#pragma once

#include "speech/voice_list_reload.h"

#include <QObject>
#include <QPointer>

#include <QCoroTask>

#include <functional>

namespace tolveramin {

class VoiceCatalog;
class VoiceSettings;

// Loads the voice list of the settings' current provider and dubbing language into the
// settings (`voices`, `voicesError`, `isLoadingVoices`), then chooses voices for the gender
// slots that have none that fits, and for ElevenLabs applies the built-in voice preset.
//
// Loads are neither queued nor cancelled: each applies its result only while the provider
// and the language are still the ones it was started for, and "loading" stays true until the
// last of several overlapping loads has ended.
//
// Main thread only.
class VoiceListLoader final : public QObject, public VoiceListReload {
public:
    VoiceListLoader(VoiceSettings& settings, const VoiceCatalog& catalog, QObject* parent = nullptr);

    // The built-in ElevenLabs preset step (the cloud voices folder's); none: no preset.
    void setApplyBundledPreset(std::function<QCoro::Task<void>()> apply) { m_applyPreset = std::move(apply); }

    void reloadVoices() override { loadVoices(); }
    QCoro::Task<void> loadVoices();

    // For each gender slot: keeps a stored voice that fits, otherwise stores the first
    // suitable voice of the list (never a user's own "custom_" voice, a "_child" or an "_old").
    void autoPickVoices();

    [[nodiscard]] int running() const { return m_running; }

private:
    VoiceSettings& m_settings;
    const VoiceCatalog& m_catalog;
    std::function<QCoro::Task<void>()> m_applyPreset;
    int m_running = 0;
};

}  // namespace tolveramin
