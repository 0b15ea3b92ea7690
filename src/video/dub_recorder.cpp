/*
 * Records rendered stereo sound into an .m4a file whose timeline follows the clock, with silence
 * where no sound came. rendered() copies samples into preallocated chunks, and a writer thread
 * started by start() encodes them and hands the chunks back. finish() clears the recording flag,
 * joins that thread and only then touches the session, pads the tail and closes the file. The path
 * and length of the last good recording are kept under a lock for readers.
 */
#include "video/dub_recorder.h"

#include "core/diagnostics.h"
#include "localtts/spsc_ring.h"
#include "video/aac_file_writer.h"

#include <QDir>
#include <QUuid>

#include <algorithm>
#include <array>
#include <vector>

namespace tolveramin {

namespace {
constexpr std::size_t kChunkFrames = 1024;
constexpr std::size_t kChunks = 256;  // about 5 s of sound in flight
}  // namespace

// Chunks go from the I/O thread to the writer through `filled` and come back through `free`.
struct DubRecorder::Ring {
    struct Chunk {
        std::array<float, kChunkFrames * 2> samples{};
        std::size_t frames = 0;
        Clock::time_point at;
    };
    std::vector<Chunk> chunks = std::vector<Chunk>(kChunks);
    // Each ring has 512 slots for the 256 chunk pointers that exist, so returning or queuing a
    // chunk doesn't run out of room.
    SpscRing<Chunk*, kChunks * 2> free, filled;
    Ring()
    {
        for (Chunk& chunk : chunks) free.push(&chunk);
    }
};

// One recording, owned by the writer thread while it runs.
struct DubRecorder::Session {
    QString path;
    Clock::time_point started;
    AacFileWriter writer;
    bool open = false;
    // Once set, append() ignores later chunks, but the writer thread still recycles them.
    bool failed = false;
    std::int64_t written = 0;
    std::vector<float> silence = std::vector<float>(std::size_t(kSilenceBlock) * 2, 0.0f);

    // Position in the file for a moment in time; moments before the start count as frame 0.
    [[nodiscard]] std::int64_t frameAt(Clock::time_point at) const
    {
        const double seconds = std::max(0.0, std::chrono::duration<double>(at - started).count());
        return std::int64_t(seconds * kRate);
    }
    // Silence up to `target`, unless the gap is jitter.
    void pad(std::int64_t target)
    {
        // The gap is negative when more has been written than the clock calls for; nothing is cut
        // then, and the sound simply follows on.
        std::int64_t gap = target - written;
        if (gap <= kJitterFrames) return;
        while (gap > 0) {
            const std::int64_t block = std::min(gap, kSilenceBlock);
            (void)writer.write(silence.data(), std::size_t(block));  // a lost block of silence still counts
            written += block;
            gap -= block;
        }
    }
    void append(const Ring::Chunk& chunk)
    {
        if (failed) return;
        // The file is opened by the first chunk, so a recording that received no sound has none
        // and finish() returns an empty result.
        if (!open) {
            Result<void> opened = writer.open(path, kRate, kBitRate);
            if (!opened) {
                Diagnostics::write(QStringLiteral("dub recording FAIL ") + opened.failure().logText);
                failed = true;
                return;
            }
            open = true;
        }
        // Padding must precede the write, so that the chunk lands at its own time after a pause or
        // dropped blocks.
        pad(frameAt(chunk.at));
        Result<void> done = writer.write(chunk.samples.data(), chunk.frames);
        if (!done) {
            Diagnostics::write(QStringLiteral("dub recording FAIL ") + done.failure().logText);
            failed = true;
            return;
        }
        written += std::int64_t(chunk.frames);
    }
};

DubRecorder::DubRecorder() : DubRecorder(Options{}) {}
DubRecorder::DubRecorder(Options options) : m_options(std::move(options)), m_ring(std::make_unique<Ring>()) {}

// The thread uses the ring and the session, so it has to be joined before the members go.
DubRecorder::~DubRecorder()
{
    m_recording = false;
    stopWriter();
}

bool DubRecorder::isRecording() const { return m_recording.load(std::memory_order_acquire); }

void DubRecorder::stopWriter()
{
    m_stopWriter = true;
    if (m_writer.joinable()) m_writer.join();
    m_stopWriter = false;
}

void DubRecorder::start()
{
    m_recording = false;
    stopWriter();  // an unfinished recording is abandoned
    // A rendered() call already past its flag check can queue a chunk after the writer's last
    // pass. With the writer joined, this thread may take over its side of both rings.
    Ring::Chunk* chunk = nullptr;
    while (m_ring->filled.pop(chunk)) m_ring->free.push(chunk);
    m_dropped = 0;
    m_session = std::make_unique<Session>();
    const QString folder = m_options.folder.isEmpty() ? QDir::tempPath() : m_options.folder;
    m_session->path = QDir(folder).filePath(QStringLiteral("tolveramin-dub-")
                                             + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8)
                                             + QStringLiteral(".m4a"));
    m_session->started = now();
    Session* session = m_session.get();
    Ring* ring = m_ring.get();
    m_writer = std::thread([this, session, ring] {
        for (;;) {
            // The flag is read before draining, so everything queued before the stop request is
            // still written in this final pass. Read afterwards, a chunk arriving between the two
            // would be lost.
            const bool last = m_stopWriter.load();
            Ring::Chunk* c = nullptr;
            bool any = false;
            while (ring->filled.pop(c)) {
                session->append(*c);
                ring->free.push(c);
                any = true;
            }
            if (last) return;
            if (!any) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    m_recording.store(true, std::memory_order_release);
}

void DubRecorder::rendered(const float* interleaved, std::size_t frames, Clock::time_point at) noexcept
{
    if (!m_recording.load(std::memory_order_acquire)) return;
    std::size_t done = 0;
    while (done < frames) {
        Ring::Chunk* chunk = nullptr;
        // With no chunk free, the rest of this block is dropped rather than waited for, and
        // counted once.
        if (!m_ring->free.pop(chunk)) {
            m_dropped.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        const std::size_t n = std::min(kChunkFrames, frames - done);
        std::copy(interleaved + done * 2, interleaved + (done + n) * 2, chunk->samples.begin());
        chunk->frames = n;
        // Each piece gets its own time: a block of 2500 frames becomes 1024, 1024 and 452, stamped
        // 0, 1024 and 2048 frames after `at`.
        chunk->at = at + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(done) / kRate));
        m_ring->filled.push(chunk);
        done += n;
    }
}

DubRecording::Finished DubRecorder::finish()
{
    // The exchange makes a second call, or one without a start, return an empty result.
    if (!m_recording.exchange(false)) return {};
    stopWriter();  // the writer has written every block that arrived
    std::unique_ptr<Session> session = std::move(m_session);
    if (!session || !session->open || session->failed) return {};
    // Sound may have ended earlier, so silence fills the file up to the moment of stopping.
    session->pad(session->frameAt(now()));
    Result<void> closed = session->writer.finish();
    if (!closed) {
        Diagnostics::write(QStringLiteral("dub recording FAIL ") + closed.failure().logText);
        return {};
    }
    const double seconds = double(session->written) / kRate;
    {
        // Reached only after a clean close, so a failed recording leaves the previous path and
        // length in place.
        std::lock_guard lock(m_lastLock);
        m_lastPath = session->path;
        m_lastSeconds = seconds;
    }
    return Finished{seconds, true};
}

std::optional<QString> DubRecorder::lastPath() const
{
    std::lock_guard lock(m_lastLock);
    return m_lastPath;
}

double DubRecorder::lastSeconds() const
{
    std::lock_guard lock(m_lastLock);
    return m_lastSeconds;
}

}  // namespace tolveramin
