#pragma once

#include "core/dub_language.h"
#include "core/gender.h"
#include "speech/voice_provider.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace tolveramin {

// One voiced game line as the session journal keeps it.
struct JournalLine {
    QUuid id = QUuid::createUuid();
    QDateTime date = QDateTime::currentDateTimeUtc();
    std::optional<QString> speaker;
    Gender gender = Gender::Unknown;
    QString source;   // as read
    QString spoken;   // as voiced
    DubLanguage language = DubLanguage::Russian;
    VoiceProvider provider = VoiceProvider::Local;
    std::optional<QString> elevenModel;  // only for ElevenLabs with a saved key

    bool operator==(const JournalLine&) const = default;
};

// Where line delivery writes each voiced line. Main thread; returns at once. Without an open
// session the line is dropped.
class LineJournal {
public:
    virtual ~LineJournal() = default;
    virtual void add(const JournalLine& line) = 0;
};

}  // namespace tolveramin
