#pragma once

#include "core/clock.h"
#include "core/result.h"
#include "platform/capture_backend.h"
#include "reader/capture_source.h"
#include "reader/name_ink.h"

#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QString>

#include <optional>

namespace tolveramin {

// Counts of the scan step that the speed log reads and zeroes.
struct ScanCounters {
    int skipCount = 0;    // frames not recognised: empty, unchanged, too early, recogniser busy
    int emptyFrames = 0;  // frames judged empty
    int ocrCount = 0;     // recognition results
};

// What the scan loop reads and asks of the reader it scans for. The reader implements it;
// every call is made on the main thread.
class ScanHost {
public:
    virtual ~ScanHost() = default;
    [[nodiscard]] virtual bool isRunning() const = 0;
    [[nodiscard]] virtual CaptureSource selectedSource() const = 0;
    // Prepares the capture of the selected source again (its window found anew).
    virtual QCoro::Task<Result<void>> prepareCapture() = 0;
    // Why reading should pause by itself now, or none.
    [[nodiscard]] virtual std::optional<QString> autoPauseReason() = 0;
    [[nodiscard]] virtual std::optional<QString> autoPaused() const = 0;
    virtual void setAutoPaused(const std::optional<QString>& reason) = 0;
    virtual void setStatus(const QString& status) = 0;
    // The prepared picture; none while nothing is prepared.
    [[nodiscard]] virtual std::optional<CaptureTarget> captureTarget() const = 0;
    [[nodiscard]] virtual std::optional<quint32> capturedWindowID() const = 0;
    [[nodiscard]] virtual bool streamWindowVisible() const = 0;
    // Checks that the subtitle stream still delivers (it may ask for a fresh stream).
    virtual void checkCaptureHealth() = 0;
    // Attaches the game's sound once a streaming client's picture streams steadily.
    virtual QCoro::Task<void> startAudioWhenStreaming() = 0;
    // The live preview shows the window (then no still preview is needed).
    [[nodiscard]] virtual bool livePreviewIsLive() const = 0;
    // Takes a still picture of the prepared capture for the stage; a failure is ignored.
    virtual void refreshStillPreview() = 0;
    [[nodiscard]] virtual std::optional<float> detectedPitch() const = 0;
    virtual void setDetectedPitch(std::optional<float> pitch) = 0;
    // Hands a recognised text (empty: the zone is empty) to line assembly; `seenAt`: when
    // the zone first showed it (the first frame whose zone changed).
    virtual void handleCandidate(const QString& text, SteadyTime seenAt) = 0;
    // When line assembly's held line settles if the zone stays as it is (none: nothing held);
    // a still zone's text is handed on again then, so the line is voiced on time.
    [[nodiscard]] virtual std::optional<SteadyTime> settlesAt() const { return std::nullopt; }
    // Speaker-name colours measured by a recognition, in their order.
    virtual void addNameInks(const QList<NameInk>& inks) = 0;
    // The last line that line assembly confirmed (for the video-mode log).
    [[nodiscard]] virtual QString lastRecognizedText() const = 0;
    // The speed log; it reads the counters and zeroes them when it writes its line.
    virtual void logSpeed(ScanCounters& counters) = 0;
};

}  // namespace tolveramin
