#pragma once

#include "core/clock.h"
#include "reader/display_statistics.h"
#include "reader/video_subtitle_settler.h"

#include <QSet>
#include <QString>

#include <optional>
#include <set>

namespace tolveramin {

class LineAssemblyContext;
class LineSink;
class SpeakerLabels;
class TextRepair;

// Turns the stream of recognised texts of the subtitle zone into stable subtitle lines.
// Recognition is noisy: the same subtitle comes back with small differences, a typed-out
// subtitle grows letter by letter, lines fade in and out and speakers are stacked. A text is
// accepted on its second similar read; in game mode a line is held until it settles (with
// complete sentences of a long typed-out line voiced ahead), split per speaker, stripped of
// interface text and handed to `LineSink::speakLine` with a deadline; in video mode confirmed
// captions go to video settling.
//
// The reader owns one and calls handle() for every recognition result and every empty zone.
// Main thread only; every collaborator is called synchronously and must outlive it.
class LineAssembler {
public:
    LineAssembler(const Clock& clock, const LineAssemblyContext& context, LineSink& sink,
                  TextRepair& repair, const SpeakerLabels& labels);

    // The text of one recognition, empty for an empty zone. `seenAt`: when the zone first
    // showed it (the frame whose zone changed), which a line's delay counts from; none: now.
    void handle(const QString& candidate, std::optional<SteadyTime> seenAt = std::nullopt);

    // Reading starts: the last line, the pending read, the line on screen and the known
    // speakers are forgotten.
    void startReading();
    // Reading stops: held and growing texts are dropped without being voiced.
    void stopReading();

    // Seconds a subtitle of `chars` characters is expected to stay on screen.
    [[nodiscard]] double expectedShowTime(qsizetype chars) const
    {
        return m_statistics.expectedShowTime(chars);
    }
    // English subtitles are expected: game mode with game subtitles "en" or "auto".
    [[nodiscard]] bool englishAllowed() const;
    // Names translation must keep: the speakers read from labels and the profile's characters.
    [[nodiscard]] QSet<QString> heroNames() const;

    // `newer` and `older` carry the same speaker label and the same line being retyped or
    // corrected at its end.
    [[nodiscard]] bool sameTypingLine(const QString& newer, const QString& older) const;

    // Game mode: when the held line is voiced if it neither grows nor leaves the zone; none
    // while nothing is held.
    [[nodiscard]] std::optional<SteadyTime> settlesAt() const;

    [[nodiscard]] const std::set<QString>& knownSpeakers() const { return m_knownSpeakers; }
    [[nodiscard]] const QString& lastRecognizedText() const { return m_lastRecognizedText; }
    // When the zone last showed more than 2 characters.
    [[nodiscard]] SteadyTime lastSeenText() const { return m_lastSeenText; }
    [[nodiscard]] const QString& gameHoldText() const { return m_gameHoldText; }
    [[nodiscard]] const DisplayStatistics& statistics() const { return m_statistics; }
    [[nodiscard]] const VideoSubtitleSettler& video() const { return m_video; }

private:
    // A held game line settles after this long without growing (ending a sentence or not),
    // and at the latest this long after its first read.
    static constexpr double kSettleEnded = 0.3;
    static constexpr double kSettleOpen = 1.0;
    static constexpr double kHoldLongest = 7.0;

    void confirm(const QString& candidate, SteadyTime now, SteadyTime seenAt, bool video);
    void flushGameHold();
    void flushGameSentences();
    void voiceGameCandidate(const QString& text, SteadyTime shownAt, bool partial);
    QString normalizeSpeakerPrefix(const QString& line);
    void prefetchEnglish(const QString& text);
    void recordShown(double seconds);

    const Clock& m_clock;
    const LineAssemblyContext& m_context;
    LineSink& m_sink;
    TextRepair& m_repair;
    const SpeakerLabels& m_labels;
    DisplayStatistics m_statistics;
    VideoSubtitleSettler m_video;

    QString m_lastRecognizedText;        // the last confirmed candidate, after repair
    QString m_pendingCandidate;          // read once, waiting for its confirming read
    SteadyTime m_pendingSince = kDistantPast;
    SteadyTime m_lastSeenText = kDistantPast;  // the last read of more than 2 characters
    QString m_gameHoldText;              // the confirmed game line held until it settles
    SteadyTime m_gameHoldStart = kDistantPast;  // its first read
    SteadyTime m_gameHoldLast = kDistantPast;   // when it last grew
    std::optional<SteadyTime> m_gameEmptySince; // since when the zone is empty under a hold
    QString m_gameHoldSent;              // the head of the held line already voiced ahead
    std::optional<SteadyTime> m_activeLineStart;  // first read of the subtitle on screen
    qsizetype m_activeLineChars = 0;
    std::set<QString> m_knownSpeakers;   // ordered, so that a choice among them is stable
};

}  // namespace tolveramin
