/*
 * Holds the dubbing decisions that need no media library: finding speech segments, grouping
 * phrases into speakers, giving them voices, placing clips and mixing them over the lowered movie
 * sound. The planning functions depend only on their arguments. Mixer alone keeps state between
 * calls, so process() has to get the sound in playing order and without gaps.
 */
#include "video/file_dub_stages.h"

#include <cmath>
#include <numeric>

namespace tolveramin::FileDubStages {

// ---- speech segments ----

std::vector<Segment> segments(const std::vector<float>& p)
{
    // Hysteresis: raw segments as inclusive frame pairs.
    std::vector<std::pair<std::int64_t, std::int64_t>> raw;
    bool inSpeech = false;
    std::int64_t start = 0;
    std::int64_t silence = 0;
    const auto n = std::int64_t(p.size());
    for (std::int64_t i = 0; i < n; ++i) {
        const float v = p[std::size_t(i)];
        if (!inSpeech) {
            if (v > 0.5f) {
                inSpeech = true;
                start = i;
                silence = 0;
            }
            continue;
        }
        // Values from 0.35 to 0.5 neither reset the silence nor add to it, so a wavering score
        // does not chop up a phrase.
        if (v > 0.5f) silence = 0;
        else if (v < 0.35f) ++silence;
        // If speech ends at frame 50 and silence follows without a break, silence is n at frame 50
        // + n, so the segment's end comes out as 50.
        if (double(silence) * kFrameSeconds > 0.6) {
            raw.emplace_back(start, i - silence);
            inSpeech = false;
        }
    }
    if (inSpeech) raw.emplace_back(start, n - 1);

    std::vector<Segment> out;
    // Because of these margins, neighbouring segments may overlap, and the last one may end after
    // the final frame.
    const auto keep = [&out](double from, double to) {
        out.push_back(Segment{std::max(from - 0.15, 0.0), to + 0.2});
    };
    for (auto [s, e] : raw) {
        while (e - s >= 438) {
            // An overlong segment is cut at its lowest value, the earliest on a tie. For s = 0
            // frames 187 to 437 are searched; the loop condition guarantees they lie before e, so
            // the rest, starting after the cut, is never empty.
            std::int64_t cut = s + 187;
            for (std::int64_t f = s + 188; f <= s + 437; ++f)
                if (p[std::size_t(f)] < p[std::size_t(cut)]) cut = f;
            keep(double(s) * kFrameSeconds, double(cut) * kFrameSeconds);
            s = cut + 1;
        }
        if (double(e - s) * kFrameSeconds >= 0.4) keep(double(s) * kFrameSeconds, double(e + 1) * kFrameSeconds);
    }
    return out;
}

// ---- speakers ----

namespace {

std::vector<float> normalized(const std::vector<float>& v)
{
    float sum = 0;
    for (float x : v) sum += x * x;
    // The lower bound avoids a division by zero; an all-zero vector stays zero and has similarity
    // 0 to everything.
    const float length = std::max(std::sqrt(sum), 0.000001f);
    std::vector<float> out(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) out[i] = v[i] / length;
    return out;
}

// For vectors from normalized() the dot product is the cosine of their angle. Different sizes
// cannot be compared and count as unrelated.
float similarity(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size()) return 0;
    float dot = 0;
    for (std::size_t i = 0; i < a.size(); ++i) dot += a[i] * b[i];
    return dot;
}

void addMember(Speaker& speaker, const Heard& phrase, int position)
{
    const double d = phrase.end - phrase.start;
    speaker.members.push_back(position);
    speaker.seconds += d;
    speaker.femaleSum += d * double(phrase.female);
}

}  // namespace

std::vector<Speaker> speakers(const std::vector<Heard>& heard)
{
    std::vector<int> order(heard.size());
    std::iota(order.begin(), order.end(), 0);
    const auto duration = [&heard](int i) { return heard[std::size_t(i)].end - heard[std::size_t(i)].start; };
    // Long phrases come first, so speakers are founded on them before short ones are compared. The
    // stable sort keeps phrases of equal length in their given order, which makes the result
    // repeatable.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return duration(a) > duration(b); });

    std::vector<Speaker> list;
    std::vector<int> aside;
    for (int position : order) {
        const Heard& phrase = heard[std::size_t(position)];
        if (!phrase.embedding || phrase.embedding->empty()) {
            aside.push_back(position);
            continue;
        }
        const std::vector<float> v = normalized(*phrase.embedding);
        int best = -1;
        float bestSimilarity = 0;
        for (std::size_t k = 0; k < list.size(); ++k) {
            const float s = similarity(list[k].vector, v);
            if (best < 0 || s > bestSimilarity) {
                best = int(k);
                bestSimilarity = s;
            }
        }
        if (best >= 0 && bestSimilarity >= 0.55f) {
            Speaker& speaker = list[std::size_t(best)];
            const double d = duration(position);
            // The phrase weighs by its share of the speaking time: 2 s joining a speaker with 6 s
            // gets 0.25. addMember() must come afterwards, since it adds d to speaker.seconds.
            const float w = float(d / (d + speaker.seconds));
            const std::size_t n = std::min(speaker.vector.size(), v.size());
            std::vector<float> blended(n);
            for (std::size_t i = 0; i < n; ++i) blended[i] = (1 - w) * speaker.vector[i] + w * v[i];
            speaker.vector = normalized(blended);
            addMember(speaker, phrase, position);
            continue;
        }
        // A short phrase that resembles nobody is too little to found a speaker and waits for the
        // second pass. With no speaker yet, best is -1 and even a short one founds the first.
        if (best >= 0 && duration(position) < 1.5) {
            aside.push_back(position);
            continue;
        }
        Speaker founded;
        founded.vector = v;
        addMember(founded, phrase, position);
        list.push_back(std::move(founded));
    }

    // Leftover phrases go to a speaker of their own gender if there is one, else to anybody: the
    // most similar, or without an embedding the one who has spoken longest. They leave the
    // speaker's vector unchanged. If no phrase had an embedding, the list is empty and so is the
    // result.
    for (int position : aside) {
        if (list.empty()) break;
        const Heard& phrase = heard[std::size_t(position)];
        const bool female = phrase.female > 0.5f;
        std::vector<std::size_t> candidates;
        for (std::size_t k = 0; k < list.size(); ++k)
            if (list[k].isFemale() == female) candidates.push_back(k);
        if (candidates.empty())
            for (std::size_t k = 0; k < list.size(); ++k) candidates.push_back(k);
        std::size_t chosen = candidates.front();
        if (phrase.embedding && !phrase.embedding->empty()) {
            const std::vector<float> v = normalized(*phrase.embedding);
            float best = similarity(list[chosen].vector, v);
            for (std::size_t k : candidates) {
                const float s = similarity(list[k].vector, v);
                if (s > best) {
                    best = s;
                    chosen = k;
                }
            }
        } else {
            for (std::size_t k : candidates)
                if (list[k].seconds > list[chosen].seconds) chosen = k;
        }
        addMember(list[chosen], phrase, position);
    }

    // Members return to the order of `heard`. Sorting the speakers by speaking time fixes the
    // indices that assignVoices() uses as keys.
    for (Speaker& speaker : list) std::sort(speaker.members.begin(), speaker.members.end());
    std::stable_sort(list.begin(), list.end(), [](const Speaker& a, const Speaker& b) { return a.seconds > b.seconds; });
    return list;
}

QHash<int, QString> assignVoices(const std::vector<Speaker>& list, const QList<RemoteVoice>& library,
                                 const std::function<std::optional<QString>(Gender)>& preferred)
{
    QHash<int, QString> out;
    for (Gender gender : {Gender::Male, Gender::Female}) {
        const std::optional<QString> chosen = preferred ? preferred(gender) : std::nullopt;
        QStringList voices;
        // Placed first, the preferred voice goes to the first speaker of that gender in the list.
        // It need not be in the library, and the filter on ids below does not apply to it.
        if (chosen && !chosen->isEmpty()) voices.append(*chosen);
        for (const RemoteVoice& voice : library) {
            if (voice.gender != gender) continue;
            if (voice.id.startsWith(QLatin1String("custom_")) || voice.id.endsWith(QLatin1String("_child"))
                || voice.id.endsWith(QLatin1String("_old")))
                continue;
            if (chosen && voice.id == *chosen) continue;
            voices.append(voice.id);
        }
        if (voices.isEmpty()) continue;
        int n = 0;
        for (std::size_t k = 0; k < list.size(); ++k) {
            if ((list[k].isFemale() ? Gender::Female : Gender::Male) != gender) continue;
            // Voices are dealt in turn: with A and B, male speakers 0, 2 and 3 get A, B and A.
            out.insert(int(k), voices.at(n % voices.size()));
            ++n;
        }
    }
    return out;
}

// ---- placement ----

Placement place(double segmentStart, double roomEnd, double previousEnd, double clipSeconds)
{
    Placement placement;
    placement.start = std::max(segmentStart, previousEnd + 0.05);
    // Segment start 10, previous end 10.2, room until 12.25 and a clip of 2.4 s give start 10.25,
    // room 2 and speed 1.2. The minimum of 0.6 keeps the divisor positive when no room is left. A
    // clip is never slowed down, and one needing more than 1.35 runs past roomEnd.
    const double ratio = clipSeconds / std::max(roomEnd - placement.start, 0.6);
    placement.speed = ratio >= 1 ? float(std::min(ratio, 1.35)) : 1.0f;
    return placement;
}

// ---- ducking and the mix ----

std::vector<DuckWindow> duckWindows(const std::vector<Clip>& clips)
{
    std::vector<DuckWindow> windows;
    windows.reserve(clips.size());
    for (const Clip& clip : clips)
        windows.push_back(DuckWindow{std::int64_t((clip.start - 0.25) * kMixRate), std::int64_t((clip.end + 0.4) * kMixRate)});
    return windows;
}

float gain(std::int64_t p, const std::vector<DuckWindow>& windows, float duck)
{
    duck = std::clamp(std::isfinite(duck) ? duck : 1.0f, 0.0f, 1.0f);
    float g = 1;
    for (const DuckWindow& w : windows) {
        if (p < w.from || p >= w.to) continue;
        // The ramps match the margins of duckWindows(): 0.25 s down, so full ducking is reached as
        // the clip starts, and 0.4 s back up from its end. With duck 0.2, 6000 samples into the
        // window r is 0.5 and the gain 0.6.
        const float r = std::min({float(p - w.from) / 12000.0f, float(w.to - p) / 19200.0f, 1.0f});
        // Overlapping windows take the lowest gain instead of multiplying, so close phrases do not
        // duck the sound twice.
        g = std::min(g, 1 - (1 - duck) * r);
    }
    return g;
}

Mixer::Mixer(const std::vector<Clip>& clips, float duck, ClipLoader loader)
    : m_clips(clips), m_loader(std::move(loader)), m_windows(duckWindows(clips)), m_duck(std::clamp(std::isfinite(duck) ? duck : 1.0f, 0.0f, 1.0f))
{
}

float Mixer::dubAt(std::int64_t p)
{
    while (m_cursor < m_clips.size() && std::int64_t(m_clips[m_cursor].end * kMixRate) <= p) ++m_cursor;
    // The cursor only moves forward, so p must not decrease between calls and the clips have to be
    // in order of time.
    if (m_cursor == m_clips.size()) return 0;
    const Clip& clip = m_clips[m_cursor];
    const auto from = std::int64_t(clip.start * kMixRate);
    if (p < from) return 0;
    const auto offset = std::size_t(p - from);
    if (clip.stored < 0) return offset < clip.samples.size() ? clip.samples[offset] : 0.0f;
    // A stored clip is loaded when its first sample is needed and replaces the one before, so only
    // one is held here. m_loadedFor is set even after a failure, or the load would be repeated for
    // every sample.
    if (m_loadedFor != m_cursor) {
        m_loaded = m_loader ? m_loader(clip) : std::vector<float>{};
        m_loadedFor = m_cursor;
        if (m_loaded.size() < clip.count) m_failed = true;
    }
    return offset < m_loaded.size() ? m_loaded[offset] : 0.0f;
}

void Mixer::process(const float* in, std::size_t floats, std::vector<float>& out)
{
    const std::size_t n = floats / 2;
    out.resize(n * 2);
    float g = 1;
    for (std::size_t j = 0; j < n; ++j) {
        const std::int64_t p = m_frames + std::int64_t(j);
        // gain() walks through all windows, so it runs once per 256 frames, about 5 ms, and at the
        // start of each block.
        if (j % 256 == 0) g = gain(p, m_windows, m_duck);
        const float l = in[2 * j];
        const float r = in[2 * j + 1];
        const float mid = (l + r) * 0.5f;
        const float side = (l - r) * 0.5f;
        // A band-pass filter on the mid signal: the two input terms cancel for a steady level, so
        // that fades out of bp. The shifts below must follow this line, as it needs the old
        // values.
        const float bp = 0.22299032f * mid - 0.22299032f * m_x2 + 1.5379374f * m_y1 - 0.5540194f * m_y2;
        m_x2 = m_x1;
        m_x1 = mid;
        m_y2 = m_y1;
        m_y1 = bp;
        const float gs = 1 - (1 - g) * 0.5f;
        // The filtered band is lowered to g, everything else only halfway. For g = 0.2, gs is 0.6:
        // where bp equals mid, 0.2 of it remains, where bp is 0, 0.6 does. With g = 1 the movie's
        // sound passes unchanged.
        const float m = gs * mid - (gs - g) * bp;
        const float s = gs * side;
        const float d = dubAt(p);
        out[2 * j] = std::clamp(m + s + d, -1.0f, 1.0f);
        out[2 * j + 1] = std::clamp(m - s + d, -1.0f, 1.0f);
    }
    // Clip and window positions count from the movie's start, so the next block must continue from
    // here.
    m_frames += std::int64_t(n);
}

}  // namespace tolveramin::FileDubStages
