#pragma once

#include "core/gender.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace tolveramin {

// One line of the transcript.
struct SubtitleLine {
    QUuid id = QUuid::createUuid();
    std::optional<QString> speaker;
    Gender gender = Gender::Unknown;
    QString source;      // as read
    QString translated;  // as spoken
    QDateTime date = QDateTime::currentDateTimeUtc();
    bool byVoice = false;  // heard from speech rather than read
    std::optional<QString> engine;  // the translator that made `translated`
    // `translated` is the line in another language, not the same line repaired: the transcript
    // shows it as original → translation, never as a fix of the subtitle.
    bool isTranslation = false;
};

}  // namespace tolveramin
