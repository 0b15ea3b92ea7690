#pragma once

#include "core/clock.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tolveramin {

class DisplayStatistics;
class LineAssemblyContext;
class LineSink;

// Turns the confirmed captions of a video player into phrases for dubbing: cleans caption
// clutter, follows a caption while it grows, drops the words that repeat the end of the
// previous caption, and gathers settled pieces into one phrase until a sentence ends or the
// phrase is long. Owned and driven by the line assembler. Main thread.
class VideoSubtitleSettler {
public:
    VideoSubtitleSettler(const Clock& clock, const LineAssemblyContext& context, LineSink& sink,
                         const DisplayStatistics& statistics);

    // Before confirmation of every recognised text (empty: the zone is empty): settles a
    // caption that stopped growing and releases a held phrase that waited long enough.
    void timingStep(bool candidateEmpty);
    // A confirmed caption, first read at `firstRead`.
    void grow(const QString& confirmed, SteadyTime firstRead);
    // The zone has shown no text for a while: a caption shown again is new text, not a
    // repetition.
    void forgetFlushed() { m_flushedText.clear(); }
    // Reading stopped: the growing caption and the held phrase are dropped unvoiced.
    void drop();

    [[nodiscard]] const QString& growText() const { return m_growText; }
    [[nodiscard]] const QString& heldText() const { return m_heldText; }
    [[nodiscard]] const QString& flushedText() const { return m_flushedText; }

    // A caption cleaned of sound notes in brackets, note signs, leading quote marks and
    // bullets, chevron runs, and "l" or "|" misread for the pronoun I.
    [[nodiscard]] static QString clean(const QString& caption);
    // How many leading words of `next` repeat the end of `previous` (the largest such
    // count), or none.
    [[nodiscard]] static std::optional<int> overlap(const QString& previous,
                                                    const QStringList& next);
    // The number of leading words of `next` up to the last one where its letters so far end
    // like the last 16 letters of `previous`; 0 when none does.
    [[nodiscard]] static int afterAnchor(const QString& previous, const QStringList& next);

private:
    void flushGrowing();
    void releaseHeld();

    const Clock& m_clock;
    const LineAssemblyContext& m_context;
    LineSink& m_sink;
    const DisplayStatistics& m_statistics;

    QString m_growText;                  // the cleaned caption still growing
    SteadyTime m_growStart = kDistantPast;
    SteadyTime m_growLast = kDistantPast;
    QString m_flushedText;               // the whole caption settled last
    QString m_heldText;                  // settled pieces gathered into one phrase
    SteadyTime m_heldStart = kDistantPast;
    SteadyTime m_heldSince = kDistantPast;
    bool m_heldContinues = false;
};

}  // namespace tolveramin
