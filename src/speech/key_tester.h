#pragma once

#include "core/clock.h"
#include "core/dub_language.h"

#include <QString>

#include <QCoroTask>

#include <functional>

namespace tolveramin {

class LocalStreamPlayer;
class RemoteTTS;
class UsageMeter;
class VoiceListLoader;
class VoiceSettings;

// Tests the key of the chosen cloud provider from the voices panel: synthesises a short phrase
// in the dubbing language with one of that provider's voices and plays it. Never fails: the
// outcome is (ok, Russian message for the panel). Main thread.
class KeyTester {
public:
    struct Outcome {
        bool ok = false;
        QString message;
        friend bool operator==(const Outcome&, const Outcome&) = default;
    };

    KeyTester(VoiceSettings& settings, VoiceListLoader& loader, const RemoteTTS& remote, UsageMeter& usage,
              LocalStreamPlayer& player, const Clock& clock = Clock::system(),
              std::function<void(const QString&)> log = {});

    QCoro::Task<Outcome> run();

    // The test phrase of a dubbing language.
    [[nodiscard]] static QString phrase(DubLanguage language);

private:
    VoiceSettings& m_settings;
    VoiceListLoader& m_loader;
    const RemoteTTS& m_remote;
    UsageMeter& m_usage;
    LocalStreamPlayer& m_player;
    const Clock& m_clock;
    std::function<void(const QString&)> m_log;
};

}  // namespace tolveramin
