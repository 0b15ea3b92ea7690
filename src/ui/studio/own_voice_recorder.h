#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace tolveramin {

class VoiceInput;
class VoiceRecording;

// Records the user's voice from the microphone into one WAV file (24000 Hz, mono, 16-bit),
// publishes whether it records, how many seconds it has and a live input level for the meter,
// and plays the recording back. Every recording replaces the previous one. The file lies in a
// folder of this recorder's own that only the user can open (0700), made when the recorder is,
// removed with it. Main thread; the meter is read every 0.1 s.
class OwnVoiceRecorder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(bool recording READ recording NOTIFY changed)
    Q_PROPERTY(double seconds READ seconds NOTIFY changed)
    Q_PROPERTY(double level READ level NOTIFY changed)

public:
    static constexpr int kSampleRate = 24000;
    static constexpr int kLongestSeconds = 25;
    static constexpr int kTickMilliseconds = 100;

    // `play` plays a whole WAV file's bytes; none: play() does nothing.
    explicit OwnVoiceRecorder(VoiceInput& input, std::function<void(QByteArray)> play = {}, QObject* parent = nullptr);
    ~OwnVoiceRecorder() override;

    [[nodiscard]] bool recording() const { return m_recording; }
    [[nodiscard]] double seconds() const { return m_seconds; }
    [[nodiscard]] double level() const { return m_level; }
    // The one recording file: "tolveramin-own-voice.wav" in the private folder.
    [[nodiscard]] QString path() const;

    // None when recording has begun, else the message to show. The old file is gone either way.
    std::optional<QString> start();
    // Ends a running recording (the file is then complete) and the metering; safe at any time.
    Q_INVOKABLE void stop();
    // Stops, removes the recording and sets seconds to 0: a fresh recorder for a new sheet.
    void reset();
    // Plays the recording from its start; nothing when there is none.
    Q_INVOKABLE void play();

    // The meter's level for a mean power in dBFS: −50 dB or less reads 0, full scale 1.
    [[nodiscard]] static double levelFor(double powerDb);

signals:
    void changed();

private:
    void tick();

    VoiceInput& m_input;
    std::function<void(QByteArray)> m_play;
    QTemporaryDir m_folder;
    std::unique_ptr<VoiceRecording> m_recorder;
    QTimer m_timer;
    bool m_recording = false;
    double m_seconds = 0;
    double m_level = 0;
    double m_peakLevel = 0;  // of the running or last recording, for the log
};

}  // namespace tolveramin
