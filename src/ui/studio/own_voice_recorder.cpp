/*
 * Records the user's voice into a single WAV file in a private temporary folder and plays it back.
 * start() opens a recorder, the timer then polls it for level and length, and stop() takes the
 * samples and writes the file, whether the user or the length limit ended the take. Each start()
 * removes the previous file, so at most one recording exists.
 */
#include "ui/studio/own_voice_recorder.h"

#include "core/diagnostics.h"
#include "core/pcm16_wav.h"
#include "features/l10n.h"
#include "platform/voice_input.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace tolveramin {

using namespace Qt::StringLiterals;

OwnVoiceRecorder::OwnVoiceRecorder(VoiceInput& input, std::function<void(QByteArray)> play, QObject* parent)
    : QObject(parent), m_input(input), m_play(std::move(play)),
      // QTemporaryDir makes its folder readable by the user alone.
      m_folder(QDir::tempPath() + u"/tolveramin-own-voice-XXXXXX"_s)
{
    m_timer.setInterval(kTickMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &OwnVoiceRecorder::tick);
}

OwnVoiceRecorder::~OwnVoiceRecorder() = default;

// Empty when the temporary folder could not be made; start() refuses to record in that case.
QString OwnVoiceRecorder::path() const
{
    return m_folder.isValid() ? m_folder.filePath(u"tolveramin-own-voice.wav"_s) : QString();
}

// Maps -50 dB and below to 0, -25 dB to 0.5 and 0 dB and above to 1.
double OwnVoiceRecorder::levelFor(double powerDb) { return std::clamp((powerDb + 50.0) / 50.0, 0.0, 1.0); }

// Returns nullopt on success, else a message for the user; the technical reason goes to the log.
std::optional<QString> OwnVoiceRecorder::start()
{
    if (m_recording) stop();
    // Removed before recording begins, so a failed start does not leave the old take to be played
    // as the new one.
    QFile::remove(path());
    if (!m_folder.isValid()) {
        Diagnostics::write(u"own voice: no private folder for the recording"_s);
        return L10n::tr(u"Не удалось начать запись."_s);
    }
    // The limit in frames is the same one at which tick() stops.
    auto made = m_input.record(kSampleRate, std::size_t(kSampleRate) * kLongestSeconds);
    if (!made) {
        Diagnostics::write(u"own voice: recording not started: "_s + made.failure().logText);
        return L10n::tr(u"Не удалось начать запись."_s);
    }
    m_recorder = std::move(*made);
    m_recording = true;
    m_seconds = 0;
    m_level = 0;
    m_peakLevel = 0;
    m_timer.start();
    Diagnostics::write(u"own voice: recording"_s);
    emit changed();
    return std::nullopt;
}

void OwnVoiceRecorder::tick()
{
    if (!m_recorder) return;
    m_level = levelFor(m_recorder->powerDb());
    m_peakLevel = std::max(m_peakLevel, m_level);
    // Kept in a local because a slot connected to changed() may call stop(), which destroys the
    // recorder.
    const std::size_t frames = m_recorder->frames();
    m_seconds = double(frames) / kSampleRate;
    emit changed();
    if (frames >= std::size_t(kSampleRate) * kLongestSeconds) stop();
}

void OwnVoiceRecorder::stop()
{
    m_timer.stop();
    if (m_recorder) {
        m_seconds = double(m_recorder->frames()) / kSampleRate;
        // The samples must be taken before the recorder is destroyed.
        const QByteArray samples = m_recorder->finish();
        m_recorder.reset();
        // QSaveFile puts the file in place only on commit(), so a failed write leaves no partial
        // recording under the path.
        QSaveFile file(path());
        if (!file.open(QIODevice::WriteOnly) || file.write(pcm16Wav(samples, kSampleRate)) < 0 || !file.commit())
            Diagnostics::write(u"own voice: the recording could not be written"_s);
        else
            Diagnostics::write(u"own voice: recorded %1s, loudest meter %2"_s.arg(m_seconds, 0, 'f', 1).arg(m_peakLevel, 0, 'f', 2));
    }
    // Read before the fields are cleared, so a second stop() in a row emits nothing.
    const bool was = m_recording || m_level != 0;
    m_recording = false;
    m_level = 0;
    if (was) emit changed();
}

void OwnVoiceRecorder::reset()
{
    stop();
    QFile::remove(path());
    // stop() keeps the length of the take for display, so it is cleared here, with a signal only
    // if there was one.
    if (m_seconds == 0) return;
    m_seconds = 0;
    emit changed();
}

void OwnVoiceRecorder::play()
{
    QFile file(path());
    // Without a callback or a recorded file this does nothing.
    if (!m_play || !file.open(QIODevice::ReadOnly)) return;
    m_play(file.readAll());
}

}  // namespace tolveramin
