#pragma once

// The real settings object over a store in a temporary folder, its keys in an in-memory secret
// store and its local-engine requests recorded: what the tests of the settings' users need.
#include "core/user_defaults.h"
#include "fakes/fake_local_engine_control.h"
#include "fakes/fake_secret_store.h"
#include "speech/api_key_store.h"
#include "speech/voice_settings.h"

#include <QTemporaryDir>

namespace tolveramin {

struct TemporaryVoiceSettings {
    TemporaryVoiceSettings() = default;
    TemporaryVoiceSettings(const TemporaryVoiceSettings&) = delete;
    TemporaryVoiceSettings& operator=(const TemporaryVoiceSettings&) = delete;
    // The key store's worker finishes its writes before the store goes.
    ~TemporaryVoiceSettings() { keys.waitIdle(10000); }

    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    FakeSecretStore secrets;
    FakeLocalEngineControl engine;
    ApiKeyStore keys{secrets, dir.filePath(QStringLiteral("keys.json"))};
    VoiceSettings settings{defaults, keys, engine};
};

}  // namespace tolveramin
