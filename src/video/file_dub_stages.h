#pragma once

#include "core/gender.h"
#include "core/result.h"
#include "speech/remote_voice.h"

#include <QHash>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tolveramin {

// The stages of dubbing a movie file, as plain functions of plain values: finding speech in
// the per-frame speech probabilities, grouping phrases into speakers and giving them voices,
// placing and speeding up the voiced phrases, and the mix of the dub over the movie's sound.
// Pure unless said otherwise; callable from any thread.
namespace FileDubStages {

// Frames of the speech probabilities are 0.032 s of the 16 kHz track.
inline constexpr double kFrameSeconds = 0.032;
inline constexpr double kMixRate = 48000;

struct Segment {
    double start = 0;  // seconds
    double end = 0;
    friend bool operator==(const Segment&, const Segment&) = default;
};

// Speech segments: opened above 0.5, closed after more than 0.6 s below 0.35; pieces of at
// most 14 s cut at the quietest frame; widened by 0.15 s before and 0.2 s after.
[[nodiscard]] std::vector<Segment> segments(const std::vector<float>& probabilities);

// One recognised phrase of the movie.
struct Heard {
    int index = 0;  // its segment's number
    double start = 0;
    double end = 0;
    QString text;
    QString language;
    std::optional<std::vector<float>> embedding;
    float female = 0;
};

// One speaker found by the clustering: unit-length voice vector, the positions of its phrases
// in the phrase list, its speaking time and the female-weighted time.
struct Speaker {
    std::vector<float> vector;
    std::vector<int> members;
    double seconds = 0;
    double femaleSum = 0;
    [[nodiscard]] bool isFemale() const { return femaleSum / std::max(seconds, 0.001) > 0.5; }
};

// Speakers ordered by speaking time, most first.
[[nodiscard]] std::vector<Speaker> speakers(const std::vector<Heard>& heard);
// Speaker position → voice id: the preferred voice of each gender (when there is one) to its
// longest speaker, then the library's plain voices of that gender in library order, repeating.
[[nodiscard]] QHash<int, QString> assignVoices(const std::vector<Speaker>& speakers, const QList<RemoteVoice>& library,
                                               const std::function<std::optional<QString>(Gender)>& preferred);

// Where a voiced phrase goes and how fast it plays: it starts at the segment's start, at least
// 0.05 s after the previous clip; it is sped up (at most 1.35×, never slowed) when it would
// run past the room's end (the next segment's start), a room counted as at least 0.6 s.
struct Placement {
    double start = 0;
    float speed = 1;
};
[[nodiscard]] Placement place(double segmentStart, double roomEnd, double previousEnd, double clipSeconds);

// A clip's samples at 48 kHz mono played `speed` times faster at the same pitch, trailing
// silence trimmed (never below half the expected length). Empty in, empty out.
[[nodiscard]] Result<std::vector<float>> render(const std::vector<float>& samples, double rate, float speed);

// One voiced phrase on the movie's time line, mono at 48 kHz. A long movie's clips wait on
// disk until the mix: their samples are then empty and `stored` says where they are.
struct Clip {
    double start = 0;
    double end = 0;
    std::vector<float> samples;
    std::int64_t stored = -1;  // the first sample's place in the store, -1 when held here
    std::size_t count = 0;     // samples in the store
};
// Gives a stored clip's samples back; fewer than its count when they cannot be read.
using ClipLoader = std::function<std::vector<float>(const Clip&)>;

// The lowering of the movie's sound around one clip, in 48 kHz frames [from, to).
struct DuckWindow {
    std::int64_t from = 0;
    std::int64_t to = 0;
};
[[nodiscard]] std::vector<DuckWindow> duckWindows(const std::vector<Clip>& clips);
// The movie's level at frame p: 1 outside every window, falling over the 0.25 s before a clip
// and rising over the 0.4 s after it, the lowest window counting. `duck` is clamped to 0…1.
[[nodiscard]] float gain(std::int64_t p, const std::vector<DuckWindow>& windows, float duck);

// The mix of the dub over the movie's 48 kHz stereo sound, chunk after chunk: the movie is
// lowered to gain g in the dialogue band of its centre and half as much elsewhere, and the
// clip under each frame is added; every sample clamped to −1…1.
class Mixer {
public:
    Mixer(const std::vector<Clip>& clips, float duck, ClipLoader loader = {});
    // Interleaved stereo in, interleaved stereo out (same length, an odd last float dropped).
    void process(const float* in, std::size_t floats, std::vector<float>& out);
    [[nodiscard]] std::int64_t frames() const { return m_frames; }
    // A stored clip came back short: the mix must not go on with silence in its place.
    [[nodiscard]] bool failed() const { return m_failed; }

private:
    [[nodiscard]] float dubAt(std::int64_t p);

    const std::vector<Clip>& m_clips;
    ClipLoader m_loader;
    std::vector<float> m_loaded;  // the stored samples of the clip under the cursor
    std::size_t m_loadedFor = SIZE_MAX;
    bool m_failed = false;
    std::vector<DuckWindow> m_windows;
    float m_duck;
    std::int64_t m_frames = 0;
    std::size_t m_cursor = 0;
    float m_x1 = 0, m_x2 = 0, m_y1 = 0, m_y2 = 0;
};

}  // namespace FileDubStages

}  // namespace tolveramin
