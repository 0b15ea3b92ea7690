#pragma once

#include <QString>

namespace tolveramin {

// What the voice settings ask of the local voice engine. Every call is made on the main
// thread and returns at once: the caller waits for nothing and sees no failure (progress
// and failures appear in the engine's own status).
class LocalEngineControl {
public:
    virtual ~LocalEngineControl() = default;

    // Starts the local voice server with this quality ("4bit" or "8bit"); nothing happens
    // when it already runs so (and not only for listening).
    virtual void start(const QString& quality, bool listenOnly) = 0;
    // Asks a running server to preload its first ("/prepare_qwen") or second
    // ("/prepare_zonos") Russian engine; nothing when the server is not running.
    virtual void prepareQwen() = 0;
    virtual void prepareZonos() = 0;
    // True when the second local engine is installed.
    [[nodiscard]] virtual bool hasZonos() const = 0;
};

}  // namespace tolveramin
