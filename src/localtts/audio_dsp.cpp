/*
 * Turns settings given in hertz, decibels and seconds into per-sample coefficients, and runs the
 * compressor and the room reverb one sample at a time. The filter and the compressor need
 * configure() with the stream's rate before use, and it also clears their memory. The reverb
 * allocates its delay lines once in the constructor; load() then changes just the lengths used
 * within them and the feedback values. Levels pass between decibels and linear gain through
 * dbToGain().
 */
#include "localtts/audio_dsp.h"

#include <algorithm>
#include <complex>
#include <numbers>

namespace tolveramin::dsp {

void Biquad::configure(const EqBand& band, double rate)
{
    m_on = band.on;
    reset();
    if (!m_on) {
        m_b0 = 1, m_b1 = m_b2 = m_a1 = m_a2 = 0;
        return;
    }
    // Keeps the angle w0 strictly between 0 and π, so sinw stays above zero for the division
    // further down. At 48000 Hz the upper limit is 21600 Hz.
    const double f = std::clamp(double(band.frequency), 10.0, rate * 0.45);
    const double w0 = 2 * std::numbers::pi * f / rate;
    const double cosw = std::cos(w0), sinw = std::sin(w0);
    // The square root of the linear gain, hence 40 and not 20: the peaking band has A above and
    // 1/A below the fraction line, which multiply to A². For +6 dB, A is about 1.41 and the gain
    // at the centre about 2.
    const double A = std::pow(10.0, band.gain / 40.0);
    double b0 = 1, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
    switch (band.kind) {
    case EqBand::Kind::HighPass: {
        const double alpha = sinw / (2 * std::numbers::sqrt2 / 2);  // Q = 1/√2
        b0 = (1 + cosw) / 2, b1 = -(1 + cosw), b2 = (1 + cosw) / 2;
        a0 = 1 + alpha, a1 = -2 * cosw, a2 = 1 - alpha;
        break;
    }
    case EqBand::Kind::LowPass: {
        const double alpha = sinw / (2 * std::numbers::sqrt2 / 2);
        b0 = (1 - cosw) / 2, b1 = 1 - cosw, b2 = (1 - cosw) / 2;
        a0 = 1 + alpha, a1 = -2 * cosw, a2 = 1 - alpha;
        break;
    }
    case EqBand::Kind::Parametric: {
        // A bandwidth of zero would make alpha zero and put the poles on the unit circle, where
        // the filter rings without end.
        const double bw = std::max(double(band.bandwidth), 0.05);
        const double alpha = sinw * std::sinh(std::numbers::ln2 / 2 * bw * w0 / sinw);
        b0 = 1 + alpha * A, b1 = -2 * cosw, b2 = 1 - alpha * A;
        a0 = 1 + alpha / A, a1 = -2 * cosw, a2 = 1 - alpha / A;
        break;
    }
    case EqBand::Kind::HighShelf: {
        const double alpha = sinw / 2 * std::numbers::sqrt2;  // slope 1
        const double s = 2 * std::sqrt(A) * alpha;
        b0 = A * ((A + 1) + (A - 1) * cosw + s);
        b1 = -2 * A * ((A - 1) + (A + 1) * cosw);
        b2 = A * ((A + 1) + (A - 1) * cosw - s);
        a0 = (A + 1) - (A - 1) * cosw + s;
        a1 = 2 * ((A - 1) - (A + 1) * cosw);
        a2 = (A + 1) - (A - 1) * cosw - s;
        break;
    }
    }
    // Scaled so that a0 becomes 1; process() and responseDb() count on that and never see a0.
    m_b0 = b0 / a0, m_b1 = b1 / a0, m_b2 = b2 / a0, m_a1 = a1 / a0, m_a2 = a2 / a0;
}

double Biquad::responseDb(double frequency, double rate) const
{
    // Here z stands for a delay of one sample, so the transfer function is written with positive
    // powers. A band that is off gives 1/1, which is 0 dB.
    const std::complex<double> z = std::polar(1.0, -2 * std::numbers::pi * frequency / rate);
    const auto h = (m_b0 + m_b1 * z + m_b2 * z * z) / (1.0 + m_a1 * z + m_a2 * z * z);
    return 20 * std::log10(std::abs(h));
}

void Compressor::configure(const Settings& settings, double rate)
{
    m_settings = settings;
    // After the attack time the envelope has covered about 63 % of a jump in level. For 0.003 s at
    // 48000 Hz, which is 144 samples, the coefficient is about 0.9931.
    m_attack = float(std::exp(-1.0 / (settings.attackSeconds * rate)));
    m_release = float(std::exp(-1.0 / (settings.releaseSeconds * rate)));
    m_threshold = dbToGain(settings.thresholdDb);
    m_makeUp = dbToGain(settings.makeUpDb);
    reset();
}

float Compressor::curveDb(float in) const
{
    const float t = m_settings.thresholdDb, h = m_settings.headRoomDb;
    // The slope at the threshold is 1, so the curve has no corner there. With the default settings
    // an input of −16 dB gives −22 + 6·tanh(1), about −17.4 dB, and −10.4 dB after make-up. The
    // head room is a divisor and must not be zero.
    const float out = in <= t ? in : t + h * std::tanh((in - t) / h);
    return out + m_settings.makeUpDb;
}

float Compressor::process(float x)
{
    const float level = std::abs(x);
    const float coeff = level > m_envelope ? m_attack : m_release;
    m_envelope = level + coeff * (m_envelope - level);
    // Besides saving the logarithm, this keeps silence away from log10(0): the threshold gain is
    // above zero, so an empty envelope ends here.
    if (m_envelope <= m_threshold) return x * m_makeUp;
    const float inDb = 20.0f * std::log10(m_envelope);
    return x * dbToGain(curveDb(inDb) - inDb);
}

namespace {

// Delay lengths in samples at 44.1 kHz of the classic design; the right channel adds 23.
constexpr int kCombTuning[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int kAllpassTuning[4] = {556, 441, 341, 225};
constexpr int kStereoSpread = 23;

struct RoomShape {
    double size;     // scales the delay lengths
    float feedback;  // how long the room rings
    float damping;   // how fast its highs die
};
RoomShape shapeOf(ReverbRoom room)
{
    return room == ReverbRoom::Medium ? RoomShape{0.8, 0.84f, 0.35f} : RoomShape{0.45, 0.76f, 0.5f};
}

}  // namespace

RoomReverb::RoomReverb(double rate) : m_rate(rate)
{
    const double scale = rate / 44100.0;
    for (int i = 0; i < 8; ++i) {
        // Sized for a room of size 1 plus the right channel's spread, so load() never has to
        // allocate. At 48000 Hz the longest comb gets 1787 samples and the medium room uses 1428
        // of them. A room shape with a size above 1 would need larger buffers here.
        m_combL[i].buffer.assign(std::size_t((kCombTuning[i] + kStereoSpread) * scale) + 2, 0.0f);
        m_combR[i].buffer.assign(m_combL[i].buffer.size(), 0.0f);
    }
    for (int i = 0; i < 4; ++i) {
        m_allL[i].buffer.assign(std::size_t((kAllpassTuning[i] + kStereoSpread) * scale) + 2, 0.0f);
        m_allR[i].buffer.assign(m_allL[i].buffer.size(), 0.0f);
    }
    load(ReverbRoom::Small);
}

void RoomReverb::load(ReverbRoom room)
{
    m_room = room;
    const RoomShape shape = shapeOf(room);
    const double scale = m_rate / 44100.0 * shape.size;
    for (int i = 0; i < 8; ++i) {
        m_combL[i].length = std::max<std::size_t>(1, std::size_t(kCombTuning[i] * scale));
        m_combR[i].length = std::max<std::size_t>(1, std::size_t((kCombTuning[i] + kStereoSpread) * scale));
    }
    for (int i = 0; i < 4; ++i) {
        // The allpasses diffuse; they keep their lengths in both rooms.
        m_allL[i].length = std::size_t(kAllpassTuning[i] * m_rate / 44100.0);
        m_allR[i].length = std::size_t((kAllpassTuning[i] + kStereoSpread) * m_rate / 44100.0);
    }
    m_feedback = shape.feedback;
    m_damp1 = shape.damping;
    m_damp2 = 1.0f - shape.damping;
    // Without this, echoes of the previous room would sound on in the new one.
    reset();
}

void RoomReverb::reset()
{
    for (auto* combs : {&m_combL, &m_combR})
        for (Comb& c : *combs) {
            std::fill(c.buffer.begin(), c.buffer.end(), 0.0f);
            c.index = 0;
            c.store = 0;
        }
    for (auto* alls : {&m_allL, &m_allR})
        for (Allpass& a : *alls) {
            std::fill(a.buffer.begin(), a.buffer.end(), 0.0f);
            a.index = 0;
        }
}

void RoomReverb::process(float& left, float& right, float mix)
{
    // The combs sum eight copies: a small input gain keeps the wet signal near the dry level.
    const float input = (left + right) * 0.015f;
    float wetL = 0, wetR = 0;
    for (int i = 0; i < 8; ++i) {
        wetL += m_combL[i].tick(input, m_feedback, m_damp1, m_damp2);
        wetR += m_combR[i].tick(input, m_feedback, m_damp1, m_damp2);
    }
    // The combs run side by side on the same input; the allpasses follow one another, each fed by
    // the one before.
    for (int i = 0; i < 4; ++i) {
        wetL = m_allL[i].tick(wetL);
        wetR = m_allR[i].tick(wetR);
    }
    constexpr float kWetScale = 3.0f;
    // A crossfade, not a plain addition: a mix of 0.25 leaves 75 % of the dry sample.
    left += mix * (wetL * kWetScale - left);
    right += mix * (wetR * kWetScale - right);
}

PanGains PanGains::of(float pan)
{
    const float p = std::clamp(pan, -1.0f, 1.0f);
    // Maps −1 … 1 to 0 … π/2. Hard left gives √2 and 0, the centre 1 and 1; the squares of the two
    // gains add up to 2 at each position.
    const float angle = (p + 1.0f) * float(std::numbers::pi) / 4.0f;
    return {std::numbers::sqrt2_v<float> * std::cos(angle), std::numbers::sqrt2_v<float> * std::sin(angle)};
}

}  // namespace tolveramin::dsp
