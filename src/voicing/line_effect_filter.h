#pragma once

#include "core/clock.h"
#include "localtts/voice_fx.h"
#include "voicing/voicing_services.h"

#include <QHash>
#include <QString>

#include <optional>

namespace tolveramin {

// The radio or phone effect of a line: a bracketed note («[по рации]», «(по телефону)») or an
// answering machine's set phrase puts it on, and it stays with the speaker while the call goes
// on, that is while the speaker's lines come less than 15 s apart. Main thread.
class LineEffectFilter {
public:
    static constexpr double kCallSeconds = 15;

    LineEffectFilter(const Clock& clock, VoicingLog log);

    // `raw`: the line as read, labels and notes still in it.
    VoiceFX::Line filter(const QString& raw, const std::optional<QString>& speaker);

private:
    struct Call {
        VoiceFX::Line line;
        SteadyTime until;
    };

    const Clock& m_clock;
    VoicingLog m_log;
    QHash<QString, Call> m_callUntil;
};

}  // namespace tolveramin
