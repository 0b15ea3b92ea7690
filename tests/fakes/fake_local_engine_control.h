#pragma once

#include "speech/local_engine_control.h"

#include <QStringList>

namespace tolveramin {

// Records what the settings ask of the local voice engine, one text per call:
// "start 4bit", "start 8bit listen", "prepareQwen", "prepareZonos".
class FakeLocalEngineControl final : public LocalEngineControl {
public:
    void start(const QString& quality, bool listenOnly) override
    {
        calls << QStringLiteral("start ") + quality + (listenOnly ? QStringLiteral(" listen") : QString());
    }
    void prepareQwen() override { calls << QStringLiteral("prepareQwen"); }
    void prepareZonos() override { calls << QStringLiteral("prepareZonos"); }
    [[nodiscard]] bool hasZonos() const override { return zonosInstalled; }

    QStringList calls;
    bool zonosInstalled = false;
};

}  // namespace tolveramin
