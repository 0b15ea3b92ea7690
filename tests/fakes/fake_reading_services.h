/*
 * Test doubles for the reading code: most calls append a short string to the ReadingLog that the
 * fakes share by reference, and outcomes come from public fields the test sets beforehand.
 * FakeReading owns the log, the settings and the fakes, and services() hands out their addresses,
 * so it must stay alive and in place while a ReadingServices made from it is in use. Pitch
 * estimates and spoken lines are recorded in fields of their own instead of the log, so their
 * order against logged calls can't be read from it.
 */
#pragma once

// The services that reading calls, in memory. Each fake writes its calls into one shared log,
// so a test sees what happened and in which order ("journal.begin Весь экран", "audio.stop").

#include "core/result.h"
#include "reader/console_link_state.h"
#include "reader/dub_recording.h"
#include "reader/game_audio.h"
#include "reader/line_voicing.h"
#include "reader/pitch_monitor.h"
#include "reader/profile_voice_prints.h"
#include "reader/reading_journal.h"
#include "reader/reading_services.h"
#include "reader/reading_settings.h"
#include "reader/sleeper.h"
#include "reader/speech_output.h"
#include "reader/video_reading.h"
#include "speech/local_engine_control.h"

#include <QStringList>

#include <optional>

namespace tolveramin {

// Both lookups compare whole entries: after "audio.start 42", has("audio.start") is false. indexOf
// gives the first occurrence, or -1 when there is none, and -1 also sorts before every real index,
// so an order check needs has() for both calls as well.
struct ReadingLog {
    QStringList calls;
    [[nodiscard]] bool has(const QString& call) const { return calls.contains(call); }
    [[nodiscard]] qsizetype indexOf(const QString& call) const { return calls.indexOf(call); }
};

class FakeSpeechOutput final : public SpeechOutput {
public:
    explicit FakeSpeechOutput(ReadingLog& log) : m_log(log) {}
    void stop() override { m_log.calls << QStringLiteral("speech.stop"); }
    void skipCurrent() override { m_log.calls << QStringLiteral("speech.skipCurrent"); }

private:
    ReadingLog& m_log;
};

class FakeGameAudio final : public GameAudio {
public:
    explicit FakeGameAudio(ReadingLog& log) : m_log(log) {}
    // The call is logged before the possible suspension, so the entry is there even while the
    // start is still pending. Starting twice simply logs twice.
    QCoro::Task<Result<void>> start(SoundTarget target) override
    {
        m_log.calls << QStringLiteral("audio.start %1").arg(target.pid);
        if (yieldOnStart) co_await Sleeper::nextTurn();
        // Read after the suspension, so with yieldOnStart a test can still choose the outcome
        // while the start is pending.
        if (startFailure) co_return *startFailure;
        co_return Result<void>{};
    }
    // Three outcomes: no value when nothing was attached, a value holding a failure, or a value
    // holding success. A caller must look at the outer optional before the result inside it.
    QCoro::Task<std::optional<Result<void>>> startWhenStreaming(SoundTarget target) override
    {
        m_log.calls << QStringLiteral("audio.startWhenStreaming %1").arg(target.pid);
        if (!attachWhenStreaming) co_return std::nullopt;
        // Wrapped in a Result first, so that the optional has a value and the failure is not
        // mistaken for "not attached".
        if (attachFailure) co_return Result<void>(*attachFailure);
        co_return Result<void>{};
    }
    void stop() override { m_log.calls << QStringLiteral("audio.stop"); }

    std::optional<Failure> startFailure;
    // While this is false startWhenStreaming gives no value and attachFailure is not looked at.
    bool attachWhenStreaming = false;
    std::optional<Failure> attachFailure;  // the outcome of the attachment
    bool yieldOnStart = false;  // the start ends on the event loop's next turn

private:
    ReadingLog& m_log;
};

class FakePitchMonitor final : public PitchMonitor {
public:
    explicit FakePitchMonitor(ReadingLog& log) : m_log(log) {}
    // Returns the preset pitch whatever the window is. The question is counted and its window kept
    // in mutable fields, because the method is const; the log stays free of these polls.
    [[nodiscard]] std::optional<float> estimate(double windowSeconds) const override
    {
        ++estimates;
        lastWindow = windowSeconds;
        return pitch;
    }
    void setRouteRecording(bool on) override { m_log.calls << (on ? QStringLiteral("pitch.route on") : QStringLiteral("pitch.route off")); }
    Result<void> restart(SoundTarget target) override
    {
        m_log.calls << QStringLiteral("pitch.restart %1").arg(target.pid);
        return {};
    }
    // Finishes without suspending, so awaiting it does not give the event loop a turn.
    QCoro::Task<void> stop() override
    {
        m_log.calls << QStringLiteral("pitch.stop");
        co_return;
    }

    // The same share is given for every span; the second member of the answer is always false.
    [[nodiscard]] SpeechShare speechShare(SteadyTime /*from*/, SteadyTime /*to*/) const override
    {
        return SpeechShare{speech, false};
    }

    std::optional<float> pitch;
    std::optional<double> speech;  // the share of speech in any span; none: not listened to
    mutable int estimates = 0;
    mutable double lastWindow = 0;

private:
    ReadingLog& m_log;
};

class FakeReadingJournal final : public ReadingJournal {
public:
    explicit FakeReadingJournal(ReadingLog& log) : m_log(log) {}
    void begin(const QString& label) override { m_log.calls << QStringLiteral("journal.begin ") + label; }
    void end() override { m_log.calls << QStringLiteral("journal.end"); }

private:
    ReadingLog& m_log;
};

class FakeProfileVoicePrints final : public ProfileVoicePrints {
public:
    explicit FakeProfileVoicePrints(ReadingLog& log) : m_log(log) {}
    void loadCurrentProfile() override { m_log.calls << QStringLiteral("voicePrints.load"); }

private:
    ReadingLog& m_log;
};

class FakeDubRecording final : public DubRecording {
public:
    explicit FakeDubRecording(ReadingLog& log) : m_log(log) {}
    void start() override
    {
        m_log.calls << QStringLiteral("dub.start");
        recording = true;
    }
    [[nodiscard]] bool isRecording() const override { return recording; }
    // Hands back the preset result even if start() was never called, and leaves it in place for
    // the next call.
    Finished finish() override
    {
        m_log.calls << QStringLiteral("dub.finish");
        recording = false;
        return finished;
    }

    bool recording = false;
    Finished finished;

private:
    ReadingLog& m_log;
};

class FakeVideoReading final : public VideoReading {
public:
    explicit FakeVideoReading(ReadingLog& log) : m_log(log) {}
    // Neither target is logged, only the fact of the start. A failed start is logged too, so
    // "video.start" alone does not prove success.
    QCoro::Task<Result<void>> start(CaptureTarget picture, SoundTarget) override
    {
        m_log.calls << QStringLiteral("video.start");
        if (failure) co_return *failure;
        co_return Result<void>{};
    }
    void stop() override { m_log.calls << QStringLiteral("video.stop"); }
    [[nodiscard]] bool paused() const override { return isPaused; }

    std::optional<Failure> failure;
    // Changed by the test alone: start() and stop() leave it as it is.
    bool isPaused = false;

private:
    ReadingLog& m_log;
};

// Control calls such as stop() go into the shared log, while what was to be voiced goes into the
// lists below, in call order.
class FakeLineVoicing final : public LineVoicing {
public:
    explicit FakeLineVoicing(ReadingLog& log) : m_log(log) {}
    void speakLine(const QString& line, SteadyTime, SteadyTime, bool) override { spoken << line; }
    void videoPhrase(const VideoPhrase& phrase) override
    {
        // The text alone makes for short comparisons; the whole phrase is kept beside it at the
        // same index for tests that need its other fields.
        phrases << phrase.text;
        videoPhrases << phrase;
    }
    void forgetSpokenLine() override { ++forgotten; }
    void startReading() override { m_log.calls << QStringLiteral("voicing.startReading"); }
    void stop() override { m_log.calls << QStringLiteral("voicing.stop"); }
    void runPendingDesigns() override { m_log.calls << QStringLiteral("voicing.runPendingDesigns"); }
    void replay(const QString& text, Gender gender, const std::optional<QString>& speaker) override
    {
        // The arguments are filled in together, so a "%2" inside the text is left alone. A replay
        // of "Привет" without a speaker ends in "|-".
        replayed << QStringLiteral("%1|%2|%3").arg(text, kGenderText.rawValue(gender), speaker.value_or(QStringLiteral("-")));
    }
    void applyFix(const SubtitleLine& line, const QString& text) override
    {
        // Joins the translation the line had with its replacement: "Да" fixed to "Нет" is recorded
        // as "Да → Нет".
        fixed << line.translated + QStringLiteral(" → ") + text;
    }

    QStringList spoken;
    QStringList phrases;
    QList<VideoPhrase> videoPhrases;
    QStringList replayed;
    QStringList fixed;
    int forgotten = 0;

private:
    ReadingLog& m_log;
};

// Takes no log: it is a plain state that the test flips through the field.
class FakeConsoleLink final : public ConsoleLinkState {
public:
    [[nodiscard]] bool consoleLost() const override { return lost; }
    bool lost = false;
};

class RecordingLocalEngine final : public LocalEngineControl {
public:
    explicit RecordingLocalEngine(ReadingLog& log) : m_log(log) {}
    void start(const QString& quality, bool listenOnly) override
    {
        // Quality "fast" gives "local.start fast", or "local.start fast listen" when only
        // listening, so a test must match the suffix too.
        m_log.calls << QStringLiteral("local.start ") + quality + (listenOnly ? QStringLiteral(" listen") : QString());
    }
    // The prepare calls leave no trace in the log, and hasZonos() always answers no.
    void prepareQwen() override {}
    void prepareZonos() override {}
    [[nodiscard]] bool hasZonos() const override { return false; }

private:
    ReadingLog& m_log;
};

// All of the above with plain settings, wired into ReadingServices.
struct FakeReading {
    // Stays the first member: the fakes below take a reference to it in their initialisers, and
    // members are built in this order and destroyed in reverse, so the log outlives them.
    ReadingLog log;
    PlainReadingSettings settings;
    FakeSpeechOutput speech{log};
    FakeGameAudio audio{log};
    FakePitchMonitor pitch{log};
    FakeReadingJournal journal{log};
    FakeProfileVoicePrints voicePrints{log};
    FakeDubRecording dub{log};
    FakeVideoReading video{log};
    FakeLineVoicing voicing{log};
    FakeConsoleLink console;
    RecordingLocalEngine local{log};
    bool windowVisible = false;
    bool active = true;
    int instancesStarted = 0;
    bool instanceStarts = true;
    int quits = 0;

    // Each call builds a new struct that points at the same fakes, so two results share one log
    // and one set of outcomes.
    ReadingServices services()
    {
        ReadingServices s;
        s.settings = &settings;
        s.speech = &speech;
        s.gameAudio = &audio;
        s.pitch = &pitch;
        s.journal = &journal;
        s.voicePrints = &voicePrints;
        s.dubRecorder = &dub;
        s.video = &video;
        s.voicing = &voicing;
        s.console = &console;
        s.localEngine = &local;
        // The callbacks capture this and read the fields when called, so a test can change
        // windowVisible or active after services() was handed over.
        s.mainWindowVisible = [this] { return windowVisible; };
        s.applicationActive = [this] { return active; };
        // The attempt is counted even when instanceStarts is false and the caller is told that it
        // failed.
        s.startNewInstance = [this] {
            ++instancesStarted;
            return instanceStarts;
        };
        // Only counts, so the test process goes on running.
        s.quit = [this] { ++quits; };
        return s;
    }
};

}  // namespace tolveramin
