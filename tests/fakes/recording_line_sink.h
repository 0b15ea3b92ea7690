/*
 * Keeps the calls made through the sink interface in public containers, in call order, so a test
 * can check both content and timing afterwards. Spoken lines and video phrases are stamped from
 * the clock given at construction, while recognised texts and forget requests carry no time. Two
 * helpers reduce the records to bare texts for short comparisons.
 */
#pragma once

#include "core/clock.h"
#include "reader/line_sink.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace tolveramin {

// Records what line assembly hands on, with the clock's time of each call.
class RecordingLineSink final : public LineSink {
public:
    struct Spoken {
        QString line;
        SteadyTime deadline;
        SteadyTime shownAt;
        bool stacked = false;
        SteadyTime calledAt;
    };

    explicit RecordingLineSink(const Clock& clock) : m_clock(clock) {}

    void speakLine(const QString& line, SteadyTime deadline, SteadyTime shownAt,
                   bool stacked) override
    {
        spoken.push_back({line, deadline, shownAt, stacked, m_clock.now()});
    }
    void videoPhrase(const VideoPhrase& phrase) override
    {
        phrases.push_back(phrase);
        // Grows in step with phrases: entry i is the time at which phrase i arrived.
        phraseTimes.push_back(m_clock.now());
    }
    void showRecognized(const QString& sourceText) override { shown << sourceText; }
    void forgetSpokenLine() override { ++forgotten; }

    [[nodiscard]] QStringList spokenLines() const
    {
        QStringList out;
        for (const Spoken& s : spoken) out << s.line;
        return out;
    }
    [[nodiscard]] QStringList phraseTexts() const
    {
        QStringList out;
        for (const VideoPhrase& p : phrases) out << p.text;
        return out;
    }

    std::vector<Spoken> spoken;
    std::vector<VideoPhrase> phrases;
    std::vector<SteadyTime> phraseTimes;
    QStringList shown;
    int forgotten = 0;

private:
    // Held by reference, so the clock must outlive the sink.
    const Clock& m_clock;
};

}  // namespace tolveramin
