#pragma once

#include "core/clock.h"
#include "core/gender.h"
#include "reader/name_ink.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace tolveramin {

// A voice given to an unnamed role (a passer-by) by line voicing, kept in the reader's crowd list.
struct CrowdVoice {
    QUuid id;
    QString role;
    Gender gender = Gender::Unknown;
    std::optional<float> hz;            // the speaker's pitch
    QString voiceID;
    SteadyTime lastUsed;
    std::optional<InkColour> color;     // the colour of the role's name when it was given
    int lines = 0;
    std::optional<std::vector<float>> print;
};

}  // namespace tolveramin
