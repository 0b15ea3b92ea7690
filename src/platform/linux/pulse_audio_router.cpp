/*
 * Finds an application's playback streams on the sound server and changes their volume, sends them
 * through a processor, or listens to one. The parts share a Core, which owns the connection and
 * the record of what was changed. A change follows a fixed order: list the streams, note how to
 * undo it, save that to disk, then touch the server. The server's stream-restore module remembers
 * such changes too, so its former entries are written back afterwards. The returned objects undo
 * their work when destroyed; undoLeftoverRouting does so from the file after a run that could not.
 */
#include "platform/linux/pulse_audio_router.h"

#include "core/data_folder.h"
#include "core/diagnostics.h"
#include "core/file_notices.h"
#include "platform/linux/audio_routing_state.h"
#include "platform/linux/proc_process_tree.h"
#include "platform/linux/pulse_context.h"

#include <pulse/ext-stream-restore.h>
#include <pulse/pulseaudio.h>

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>

namespace tolveramin {

namespace {

constexpr double kRate = 48000;
constexpr int kChannels = 2;
constexpr std::size_t kFrameBytes = sizeof(float) * kChannels;
// 10 ms blocks from the monitor and 40 ms queued towards the output: short enough that the
// routed sound stays in step with the picture, long enough not to break up on a busy machine.
constexpr std::uint32_t kFragmentBytes = std::uint32_t(kRate / 100) * kFrameBytes;
// One fragment is 480 frames of 8 bytes, 3840 bytes, so the playback target is 15360 bytes.
constexpr std::uint32_t kPlaybackBytes = 4 * kFragmentBytes;

const QString kNoAudioText = QStringLiteral("У приложения ещё нет звука — подключись к PS5 и нажми «Начать» снова.");

// The application plays nothing yet.
// A stream is changed only when the record that gives it back after a crash is on disk.
Failure restoreNotSaved(const QString& path)
{
    return Failure{FailureKind::Io, restoreNotSavedText(),
                   QStringLiteral("audio: routing state %1 not saved; the streams are left as they are").arg(path)};
}

Failure noStream()
{
    return Failure{FailureKind::NotFound, kNoAudioText, QStringLiteral("audio: the application has no stream")};
}
const QString kRouteText = QStringLiteral("Не удалось перехватить звук игры.");

// A copy of what the server listed for one playback stream. It is true for the moment of the
// listing only, which is why the methods below list again before they act.
struct SinkInput {
    AudioStreamInfo info;
    QString restoreName;  // its entry in the stream-restore database
    // The listing gives the sink as a number only; listInputs looks up the name and puts it in
    // info.sinkName.
    quint32 sinkIndex = PA_INVALID_INDEX;
    quint32 client = PA_INVALID_INDEX;
    pa_cvolume volume{};
};

QString prop(const pa_proplist* p, const char* key)
{
    // pa_proplist_gets gives null for a missing key and for a value that is not text; both become
    // an empty string.
    const char* v = pa_proplist_gets(p, key);
    return v ? QString::fromUtf8(v) : QString();
}

// The name under which module-stream-restore remembers a stream, found as the module finds it.
QString restoreNameOf(const pa_proplist* p)
{
    if (const QString id = prop(p, "module-stream-restore.id"); !id.isEmpty()) return id;
    // The first property present wins. A stream without a role but with the application id "a.b"
    // becomes "sink-input-by-application-id:a.b", whatever its names are. Another order would read
    // and restore an entry the module does not use for this stream.
    for (const auto& [key, kind] : {std::pair{PA_PROP_MEDIA_ROLE, "media-role"},
                                    std::pair{PA_PROP_APPLICATION_ID, "application-id"},
                                    std::pair{PA_PROP_APPLICATION_NAME, "application-name"},
                                    std::pair{PA_PROP_MEDIA_NAME, "media-name"}}) {
        const QString value = prop(p, key);
        if (!value.isEmpty()) return QStringLiteral("sink-input-by-%1:%2").arg(QLatin1String(kind), value);
    }
    return QString();
}

AudioRoutingState::StreamKey keyOf(const SinkInput& input)
{
    // The index alone does not identify a stream for long: a restarted server counts anew. The pid
    // and binary stored beside it tell a later stream with the same number apart.
    return {input.info.index, input.info.pid, input.info.binary};
}

bool sameStream(const SinkInput& input, const AudioRoutingState::StreamKey& key)
{
    return input.info.index == key.index && input.info.pid == key.pid && input.info.binary == key.binary;
}

pa_sample_spec floatSpec()
{
    return pa_sample_spec{PA_SAMPLE_FLOAT32LE, std::uint32_t(kRate), std::uint8_t(kChannels)};
}

}  // namespace

// What the router and the objects it hands out have in common, held by shared_ptr so that a
// volume, route or tap can outlive the router. Methods marked "lock held" expect the caller to
// have a PulseContext::Lock on the connection. context() is called before taking that lock, since
// it may replace the connection the lock belongs to.
struct PulseAudioRouter::Core {
    Options options;
    std::unique_ptr<PulseContext> pulse;
    AudioRoutingState state;

    QString statePath() const
    {
        return options.stateFile.isEmpty() ? DataFolder::file(QStringLiteral("audio-routing.json")) : options.stateFile;
    }

    // Set when a damaged state file could not be moved aside: it is kept as it is.
    bool stateFileDamaged = false;

    // Whether the state is on disk: a change to a stream is made only after its way back is.
    bool saveState()
    {
        // A false answer keeps setFactor and PulseRoute::start from touching streams they have not
        // recorded, so with a damaged file in place no new stream is changed.
        if (stateFileDamaged) return false;
        if (state.save(statePath())) return true;
        Diagnostics::write(QStringLiteral("audio: cannot write the routing state to %1").arg(statePath()));
        return false;
    }

    // A ready connection, made again when the server went away.
    Result<PulseContext*> context()
    {
        // The inner scope releases the lock before reset() below destroys the connection it refers
        // to. The pointer returned stays valid until a later call finds the connection no longer
        // ready; PulseRoute and PulseTap therefore compare it with the one they started on.
        if (pulse) {
            PulseContext::Lock lock(*pulse);
            if (pulse->isReady()) return pulse.get();
        }
        pulse.reset();
        Result<std::unique_ptr<PulseContext>> made = PulseContext::connect(options.clientName);
        if (!made) return made.failure();
        pulse = std::move(made.value());
        return pulse.get();
    }

    // Lock held.
    Result<QList<SinkInput>> listInputs(PulseContext& c)
    {
        struct Box {
            QList<SinkInput> inputs;
        } box;
        // The callback runs on the loop thread once for each stream and once more with eol set and
        // no info. The box lives on this stack frame, so the operation has to be awaited before
        // returning.
        pa_operation* op = pa_context_get_sink_input_info_list(
            c.context(),
            [](pa_context*, const pa_sink_input_info* i, int eol, void* userdata) {
                if (eol || !i) return;
                SinkInput input;
                input.info.index = i->index;
                input.sinkIndex = i->sink;
                input.client = i->client;
                input.volume = i->volume;
                input.restoreName = restoreNameOf(i->proplist);
                // PipeWire's server tells the pid it saw on the socket; the one the client
                // reports may be a sandbox's own.
                const QString securePid = prop(i->proplist, "pipewire.sec.pid");
                // A missing or unreadable pid becomes 0, which processTree passes over.
                input.info.pid = (securePid.isEmpty() ? prop(i->proplist, PA_PROP_APPLICATION_PROCESS_ID) : securePid).toLongLong();
                input.info.binary = prop(i->proplist, PA_PROP_APPLICATION_PROCESS_BINARY);
                input.info.appName = prop(i->proplist, PA_PROP_APPLICATION_NAME);
                // The id given by the sandbox portal comes before the one the program states about
                // itself.
                input.info.appId = prop(i->proplist, "pipewire.access.portal.app_id");
                if (input.info.appId.isEmpty()) input.info.appId = prop(i->proplist, PA_PROP_APPLICATION_ID);
                static_cast<Box*>(userdata)->inputs.push_back(input);
            },
            &box);
        // Awaited before box.inputs is read: until then the loop thread may still be adding to it.
        if (!c.await(op)) return c.failure(QStringLiteral("list sink inputs"));
        const QHash<quint32, QString> names = sinkNames(c);
        const quint32 own = pa_context_get_index(c.context());
        QList<SinkInput> others;
        for (SinkInput& input : box.inputs) {
            // Without this the route's own output could be taken for a stream of the application
            // and be sent back into the route.
            if (input.client == own && own != PA_INVALID_INDEX) continue;  // our own playback
            // A sink missing from the table leaves the name empty, which PulseRoute::start answers
            // with the default output.
            input.info.sinkName = names.value(input.sinkIndex);
            others.push_back(input);
        }
        return others;
    }

    // Lock held: sink index → name, and the owner module of each.
    QHash<quint32, QString> sinkNames(PulseContext& c, QHash<QString, quint32>* owners = nullptr)
    {
        // Both tables are filled from one listing. Owners are kept by name, because callers know
        // the sinks by name and need the module index to unload one. A failed listing is not
        // reported: callers get whatever was collected, possibly nothing.
        struct Box {
            QHash<quint32, QString> names;
            QHash<QString, quint32> owners;
        } box;
        pa_operation* op = pa_context_get_sink_info_list(
            c.context(),
            [](pa_context*, const pa_sink_info* i, int eol, void* userdata) {
                if (eol || !i) return;
                auto* b = static_cast<Box*>(userdata);
                b->names.insert(i->index, QString::fromUtf8(i->name));
                b->owners.insert(QString::fromUtf8(i->name), i->owner_module);
            },
            &box);
        c.await(op);
        if (owners) *owners = box.owners;
        return box.names;
    }

    // Lock held.
    QString defaultSinkName(PulseContext& c)
    {
        // Stays empty when the server does not answer or names no default; callers test for that.
        QString name;
        pa_operation* op = pa_context_get_server_info(
            c.context(),
            [](pa_context*, const pa_server_info* i, void* userdata) {
                if (i && i->default_sink_name) *static_cast<QString*>(userdata) = QString::fromUtf8(i->default_sink_name);
            },
            &name);
        c.await(op);
        return name;
    }

    // The application's process tree, read again from /proc only when a stream of a process
    // not seen before plays, the application is another one, or the last reading is 2 s old:
    // the volume is set every few milliseconds while it moves, and reading every process's
    // stat file each time would cost more than all the rest of reading.
    QSet<qint64> processTree(qint64 pid, const QList<SinkInput>& inputs)
    {
        const auto now = std::chrono::steady_clock::now();
        // The reading is kept while it is for the same pid, under 2 s old and knows each player.
        // With tree {100, 101} and outsiders {300}, streams of 101 and 300 keep it, while one of
        // 400 forces a new one. That way a child process started by the application is recognised
        // on its first sound.
        bool fresh = treeOf == pid && now - treeReadAt < std::chrono::seconds(2);
        for (const SinkInput& input : inputs)
            if (input.info.pid > 0 && !tree.contains(input.info.pid) && !outsiders.contains(input.info.pid)) fresh = false;
        if (!fresh) {
            tree = ProcProcessTree::selfAndDescendants(pid, options.procRoot);
            treeOf = pid;
            treeReadAt = now;
            // Other programs' players are noted too. Left out, any music player running alongside
            // would look new each time and force a reading on each volume step.
            outsiders.clear();
            for (const SinkInput& input : inputs)
                if (input.info.pid > 0 && !tree.contains(input.info.pid)) outsiders.insert(input.info.pid);
        }
        return tree;
    }
    QSet<qint64> tree;
    QSet<qint64> outsiders;  // players seen at the last reading that are not in the tree
    qint64 treeOf = 0;
    std::chrono::steady_clock::time_point treeReadAt{};

    // Lock held.
    Result<QList<SinkInput>> applicationInputs(PulseContext& c, const AudioApplication& app)
    {
        // An application without streams gives an empty list, not a failure, so a volume can stay
        // in place while the application is silent.
        Result<QList<SinkInput>> all = listInputs(c);
        if (!all) return all.failure();
        const QSet<qint64> tree = processTree(app.pid, all.value());
        QList<SinkInput> mine;
        for (const SinkInput& input : all.value())
            if (streamBelongsTo(input.info, app, tree)) mine.push_back(input);
        return mine;
    }

    // Lock held. The application's streams; none is a failure.
    Result<QList<SinkInput>> audibleInputs(PulseContext& c, const AudioApplication& app)
    {
        Result<QList<SinkInput>> inputs = applicationInputs(c, app);
        // A route or a tap needs a stream to start from, so here an empty list becomes a failure.
        if (inputs && inputs->isEmpty()) return noStream();
        return inputs;
    }

    // Lock held.
    bool setVolume(PulseContext& c, quint32 index, const pa_cvolume& volume)
    {
        return c.await(pa_context_set_sink_input_volume(c.context(), index, &volume, nullptr, nullptr));
    }

    // Lock held.
    bool moveInput(PulseContext& c, quint32 index, const QString& sink)
    {
        struct Box {
            int success = 0;
        } box;
        pa_operation* op = pa_context_move_sink_input_by_name(
            c.context(), index, sink.toUtf8().constData(),
            [](pa_context*, int success, void* userdata) { static_cast<Box*>(userdata)->success = success; }, &box);
        // Two answers are needed: await tells that the operation came to its end, success that the
        // server agreed to the move.
        return c.await(op) && box.success;
    }

    // Lock held.
    bool unloadModule(PulseContext& c, quint32 module)
    {
        return c.await(pa_context_unload_module(c.context(), module, nullptr, nullptr));
    }

    // ---- the stream-restore database (lock held) ----

    // The entry as it is now; nothing when the server has no stream-restore module.
    std::optional<AudioRoutingState::Remembered> readRestoreEntry(PulseContext& c, const QString& name)
    {
        // There are three outcomes: nullopt when the database could not be read, existed == false
        // when it has no such entry, and existed == true with the values. The second matters for
        // undoing, because the entry our change creates must then be deleted and not overwritten.
        struct Box {
            QByteArray name;
            bool failed = false;
            AudioRoutingState::Remembered entry;
        } box;
        box.name = name.toUtf8();
        box.entry.name = name;
        pa_operation* op = pa_ext_stream_restore_read(
            c.context(),
            [](pa_context*, const pa_ext_stream_restore_info* info, int eol, void* userdata) {
                auto* b = static_cast<Box*>(userdata);
                if (eol < 0) b->failed = true;
                // The module lists its whole database, so the callback picks out the one entry by
                // name. A negative eol is an error, a positive one the end of the list.
                if (eol || !info || !info->name || b->name != info->name) return;
                b->entry.existed = true;
                char map[PA_CHANNEL_MAP_SNPRINT_MAX];
                b->entry.channelMap = QString::fromUtf8(pa_channel_map_snprint(map, sizeof map, &info->channel_map));
                // An entry can exist without a volume. Its channel list then stays empty, and
                // writeRestoreEntry writes it back without a volume as well.
                if (pa_cvolume_valid(&info->volume))
                    for (int ch = 0; ch < info->volume.channels; ++ch) b->entry.channels.push_back(info->volume.values[ch]);
                b->entry.device = info->device ? QString::fromUtf8(info->device) : QString();
                b->entry.mute = info->mute != 0;
            },
            &box);
        if (!c.await(op) || box.failed) return std::nullopt;
        return box.entry;
    }

    // Puts the entry back as it was before we touched the stream (or deletes it again).
    void writeRestoreEntry(PulseContext& c, const AudioRoutingState::Remembered& entry)
    {
        const QByteArray name = entry.name.toUtf8();
        if (!entry.existed) {
            // The delete call takes a list of names that ends with a null pointer.
            const char* names[] = {name.constData(), nullptr};
            c.await(pa_ext_stream_restore_delete(c.context(), names, nullptr, nullptr));
            return;
        }
        // A named variable, because info.device points into its bytes until the write below has
        // been sent; info.name relies on the array above in the same way.
        const QByteArray device = entry.device.toUtf8();
        pa_ext_stream_restore_info info{};
        info.name = name.constData();
        pa_channel_map_init(&info.channel_map);
        if (!entry.channelMap.isEmpty()) pa_channel_map_parse(&info.channel_map, entry.channelMap.toUtf8().constData());
        pa_cvolume_init(&info.volume);
        // The entry may come from the state file, so its length is checked: more than
        // PA_CHANNELS_MAX values would run past the fixed array in pa_cvolume.
        if (!entry.channels.isEmpty() && entry.channels.size() <= PA_CHANNELS_MAX) {
            info.volume.channels = std::uint8_t(entry.channels.size());
            for (qsizetype ch = 0; ch < entry.channels.size(); ++ch) info.volume.values[ch] = entry.channels[ch];
        }
        info.device = entry.device.isEmpty() ? nullptr : device.constData();
        info.mute = entry.mute;
        // PA_UPDATE_REPLACE overwrites the entry our change left. The 1 is the number of entries;
        // the 0 keeps the server from applying it to streams playing now, which would undo the
        // volume or move just made.
        c.await(pa_ext_stream_restore_write(c.context(), PA_UPDATE_REPLACE, &info, 1, 0, nullptr, nullptr));
    }

    // Before the first change to these streams: what the database holds for them, kept in
    // the state (saved by the caller before the change).
    void rememberEntries(PulseContext& c, const QList<SinkInput>& inputs)
    {
        for (const SinkInput& input : inputs) {
            if (input.restoreName.isEmpty()) continue;
            // The first reading is the one that counts. Once a stream has been changed the
            // database may hold our value, and reading again would save that as the original.
            // Several streams can also share one name and need one entry only.
            if (std::any_of(state.remembered.begin(), state.remembered.end(),
                            [&](const AudioRoutingState::Remembered& r) { return r.name == input.restoreName; }))
                continue;
            // An entry that could not be read is not recorded, so nothing is written back for it
            // later.
            if (std::optional<AudioRoutingState::Remembered> entry = readRestoreEntry(c, input.restoreName))
                state.remembered.push_back(*entry);
        }
    }

    // After each change: the database forgets it again.
    void giveEntriesBack(PulseContext& c)
    {
        // The entries stay in the state, because the next volume step or move makes the module
        // remember our values again and they are needed once more.
        for (const AudioRoutingState::Remembered& entry : state.remembered) writeRestoreEntry(c, entry);
    }

    // When nothing of ours is left on the streams.
    void dropEntriesIfIdle(PulseContext& c)
    {
        // A volume and a route can be active at once and share these entries, so they are dropped
        // only when neither has a record left. Dropping them earlier would leave the other without
        // the originals.
        if (state.remembered.isEmpty() || !state.volumes.isEmpty() || !state.moves.isEmpty()) return;
        giveEntriesBack(c);
        state.remembered.clear();
    }

    void forgetVolume(quint32 index)
    {
        // Matches by index alone, so it also removes an older record of a former stream that had
        // the same number.
        state.volumes.erase(std::remove_if(state.volumes.begin(), state.volumes.end(),
                                           [&](const AudioRoutingState::Volume& v) { return v.stream.index == index; }),
                            state.volumes.end());
    }
};

// ---- volume ---------------------------------------------------------------------------

namespace {

// Scales the application's streams relative to the volume each had when first seen. m_originals
// holds exactly the streams that may be changed: one enters it in setFactor and stays only if its
// record reached the disk. Streams that start later are picked up by the next setFactor call.
class PulseVolume final : public AudioVolume {
public:
    PulseVolume(std::shared_ptr<PulseAudioRouter::Core> core, AudioApplication app)
        : m_core(std::move(core)), m_app(std::move(app))
    {
    }

    ~PulseVolume() override
    {
        // If a new connection had to be made, the streams are looked up on that one. If no server
        // answers, no volume can be set, and only the records are dropped.
        Result<PulseContext*> c = m_core->context();
        if (c) {
            PulseContext::Lock lock(*c.value());
            Result<QList<SinkInput>> now = m_core->listInputs(*c.value());
            for (const auto& [index, original] : m_originals.asKeyValueRange()) {
                // A stream may have ended and its index gone to another one. The volume is set
                // only if index, pid and binary still match, so a stranger does not get this
                // stream's volume.
                const bool present = now && std::any_of(now->begin(), now->end(), [&](const SinkInput& i) {
                                         return sameStream(i, original.key);
                                     });
                if (present) m_core->setVolume(*c.value(), index, original.volume);
            }
            for (quint32 index : m_originals.keys()) m_core->forgetVolume(index);
            // Needed besides the next call: setting the volumes has just changed the database, and
            // dropEntriesIfIdle writes nothing back while a route still has moves recorded.
            m_core->giveEntriesBack(*c.value());
            m_core->dropEntriesIfIdle(*c.value());
        } else {
            for (quint32 index : m_originals.keys()) m_core->forgetVolume(index);
        }
        // Saved last, after the streams have their volume back; ending before this point leaves
        // the records for undoLeftoverRouting.
        m_core->saveState();
    }

    // Runs in four steps: note new streams, save the notes, send the scaled volumes, put the
    // database back. Success with no stream at all is possible, and a stream already noted costs
    // no disk write.
    Result<void> setFactor(double factor) override
    {
        Result<PulseContext*> c = m_core->context();
        if (!c) return c.failure();
        PulseContext& pulse = *c.value();
        PulseContext::Lock lock(pulse);
        Result<QList<SinkInput>> inputs = m_core->applicationInputs(pulse, m_app);
        if (!inputs) return inputs.failure();
        bool added = false;
        // The streams added by this call, the only ones to take back if saving fails.
        QSet<quint32> fresh;
        // Comes before saveState, so that the database entries and the volumes go to disk in one
        // write.
        m_core->rememberEntries(pulse, inputs.value());
        for (const SinkInput& input : inputs.value()) {
            if (m_originals.contains(input.info.index)) continue;
            // Written down before the first change, so a crash cannot keep it.
            m_originals.insert(input.info.index, Original{keyOf(input), input.volume});
            AudioRoutingState::Volume saved{keyOf(input), {}};
            for (int ch = 0; ch < input.volume.channels; ++ch) saved.channels.push_back(input.volume.values[ch]);
            // Keeps one record for each index: an older one with the same number would otherwise
            // be restored beside the new one.
            m_core->forgetVolume(input.info.index);
            m_core->state.volumes.push_back(saved);
            fresh.insert(input.info.index);
            added = true;
        }
        bool unsaved = false;
        if (added && !m_core->saveState()) {
            // Without its record a lowered stream could stay quiet after a crash: leave the new
            // ones as they are.
            for (const SinkInput& input : inputs.value()) {
                if (!fresh.contains(input.info.index)) continue;
                m_originals.remove(input.info.index);
                m_core->forgetVolume(input.info.index);
            }
            unsaved = true;
        }
        // The factor is linear, while PulseAudio volumes follow a cubic scale: 0.5 becomes about
        // 0.79 of PA_VOLUME_NORM, some 52016 of 65536. The clamp keeps a stream from getting
        // louder than it was.
        const pa_volume_t scale = pa_sw_volume_from_linear(std::clamp(factor, 0.0, 1.0));
        QList<pa_operation*> pending;
        for (const SinkInput& input : inputs.value()) {
            // Left out here are the streams whose record could not be saved; those recorded
            // earlier still follow the factor.
            if (!m_originals.contains(input.info.index)) continue;
            // Taken from the original and not from the current volume, so steps do not add up: 0.5
            // twice gives half, not a quarter. Scaling channel by channel keeps the balance
            // between left and right.
            pa_cvolume v = m_originals.value(input.info.index).volume;
            for (int ch = 0; ch < v.channels; ++ch) v.values[ch] = pa_sw_volume_multiply(v.values[ch], scale);
            // All requests are sent before the first is awaited, so several streams change nearly
            // together and cost about one round trip.
            pending.push_back(pa_context_set_sink_input_volume(pulse.context(), input.info.index, &v, nullptr, nullptr));
        }
        bool ok = true;
        // await stands before ok, so each operation is waited for even after one has failed; the
        // other order would skip the rest.
        for (pa_operation* op : pending) ok = pulse.await(op) && ok;
        // The database has just remembered the lowered volume for the program's next stream.
        m_core->giveEntriesBack(pulse);
        // A failed change is reported before a failed save. In both cases the streams that could
        // be changed keep their new volume.
        if (!ok) return pulse.failure(QStringLiteral("set sink input volume"), FailureKind::Io);
        if (unsaved) return restoreNotSaved(m_core->statePath());
        return {};
    }

private:
    struct Original {
        AudioRoutingState::StreamKey key;
        pa_cvolume volume{};
    };
    std::shared_ptr<PulseAudioRouter::Core> m_core;
    AudioApplication m_app;
    // Keyed by stream index. Entries of streams that have ended stay until the destructor, which
    // checks which ones are still there.
    QHash<quint32, Original> m_originals;
};

// ---- streams on the mainloop thread ------------------------------------------------------

// Waits (lock held) until a stream is ready or has failed.
bool awaitStream(PulseContext& c, pa_stream* s)
{
    // The callback only wakes the waiting thread; the state is read in the condition below. It
    // stays installed afterwards, and dropStream removes it.
    pa_stream_set_state_callback(
        s, [](pa_stream*, void* loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0); },
        c.mainloop());
    const bool settled = c.waitFor([&] {
        // A failed or terminated stream ends the wait as well, so a refusal is seen at once. The
        // return line tells the two apart.
        const pa_stream_state_t st = pa_stream_get_state(s);
        return st == PA_STREAM_READY || !PA_STREAM_IS_GOOD(st);
    });
    return settled && pa_stream_get_state(s) == PA_STREAM_READY;
}

// Lock held.
void dropStream(pa_stream*& s)
{
    if (!s) return;
    // Callbacks go first, so that neither the disconnect nor late data reaches the owner, which
    // may be in its destructor. The pointer is taken by reference and set to null, so a second
    // call does nothing.
    pa_stream_set_read_callback(s, nullptr, nullptr);
    pa_stream_set_state_callback(s, nullptr, nullptr);
    pa_stream_disconnect(s);
    pa_stream_unref(s);
    s = nullptr;
}

// Sends the application's sound through a null sink of ours. It plays into that sink, m_record
// reads the sink's monitor, the processor changes the samples, and m_play puts them out on the
// real device. start() may stop at any step; tearDown() then looks at what exists and undoes just
// that.
class PulseRoute final : public AudioRoute {
public:
    PulseRoute(std::shared_ptr<PulseAudioRouter::Core> core, AudioProcessor& processor)
        : m_core(std::move(core)), m_processor(processor)
    {
    }

    ~PulseRoute() override { tearDown(); }

    AudioFormat format() const override { return {kRate, kChannels}; }

    // The order matters throughout: the save comes before the sink, the output before the monitor,
    // and the streams move last, when the path already carries sound.
    Result<void> start(const AudioApplication& app)
    {
        Result<PulseContext*> c = m_core->context();
        if (!c) return c.failure();
        PulseContext& pulse = *c.value();
        // Set before the first step that can fail on this connection, since tearDown does nothing
        // while it is null.
        m_pulse = &pulse;
        PulseContext::Lock lock(pulse);
        Result<QList<SinkInput>> inputs = m_core->audibleInputs(pulse, app);
        if (!inputs) return inputs.failure();
        const QString duck = m_core->options.duckSinkName;
        QHash<QString, quint32> owners;
        m_core->sinkNames(pulse, &owners);
        // The first stream's device becomes the output for all of them. A stream still on our own
        // sink from an earlier run says nothing about the real device, so the default is taken
        // then.
        QString output = inputs->first().info.sinkName;
        if (output.isEmpty() || output == duck) output = m_core->defaultSinkName(pulse);
        // Playing into our own sink would feed its monitor with our output in an endless loop, so
        // without another device the route is refused.
        if (output.isEmpty() || output == duck)
            return Failure{FailureKind::NotFound, QStringLiteral("Не найдено устройство вывода звука."),
                           QStringLiteral("audio: no output besides our own")};

        // Written down before anything changes.
        if (!m_core->state.sinks.contains(duck)) m_core->state.sinks.push_back(duck);
        for (const SinkInput& input : inputs.value()) {
            // Each stream keeps its own way back: with the first on sink A and the second on sink
            // B, both are heard on A while routed but return to A and B. One already on our sink
            // has no other place on record and goes to the output.
            const QString back = input.info.sinkName == duck || input.info.sinkName.isEmpty() ? output : input.info.sinkName;
            m_moves.push_back(AudioRoutingState::Move{keyOf(input), back});
            m_core->state.moves.push_back(m_moves.back());
        }
        m_core->rememberEntries(pulse, inputs.value());
        if (!m_core->saveState()) return restoreNotSaved(m_core->statePath());  // tearDown takes the entries out

        // A sink of this name may already be there. It is taken over, as a second module would not
        // get the same name.
        if (!owners.contains(duck)) {
            const QByteArray arguments = QStringLiteral("sink_name=%1 rate=48000 channels=2 "
                                                        "sink_properties=device.description=TOLVERAMIN")
                                             .arg(duck).toUtf8();
            struct Box {
                quint32 index = PA_INVALID_INDEX;
            } box;
            pa_operation* op = pa_context_load_module(
                pulse.context(), "module-null-sink", arguments.constData(),
                [](pa_context*, std::uint32_t index, void* userdata) { static_cast<Box*>(userdata)->index = index; }, &box);
            // The server can answer and still refuse; the index is then PA_INVALID_INDEX. m_module
            // stays unset in that case, and tearDown unloads nothing.
            if (!pulse.await(op) || box.index == PA_INVALID_INDEX) return pulse.failure(QStringLiteral("load null sink"), FailureKind::Io);
            m_module = box.index;
        } else {
            m_module = owners.value(duck);  // left behind by a run that ended badly: ours to remove
        }

        // Before the streams connect, because process() is called on the mainloop thread as soon
        // as the monitor delivers.
        m_processor.prepare(format());
        const pa_sample_spec spec = floatSpec();
        m_play = pa_stream_new(pulse.context(), "TOLVERAMIN game sound", &spec, nullptr);
        m_record = pa_stream_new(pulse.context(), "TOLVERAMIN game sound monitor", &spec, nullptr);
        if (!m_play || !m_record) return pulse.failure(QStringLiteral("new stream"), FailureKind::Io);
        // The fields are maxlength, tlength, prebuf, minreq and fragsize. Playback is steered by
        // tlength; -1 leaves the others to the server.
        pa_buffer_attr playAttr{std::uint32_t(-1), kPlaybackBytes, std::uint32_t(-1), std::uint32_t(-1), std::uint32_t(-1)};
        const QByteArray outputName = output.toUtf8();
        // The output is connected first, since the monitor's callback writes into it.
        // PA_STREAM_DONT_MOVE keeps it on the chosen device; moved onto our own sink it would
        // close the loop ruled out above.
        if (pa_stream_connect_playback(m_play, outputName.constData(), &playAttr,
                                       pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE), nullptr, nullptr) < 0
            || !awaitStream(pulse, m_play))
            return pulse.failure(QStringLiteral("connect playback"), FailureKind::Io);
        // Installed before connecting, so the first fragment already sets m_flowing, which start()
        // waits for.
        pa_stream_set_read_callback(m_record, &PulseRoute::onRead, this);
        // For recording, fragsize is the field that counts: 3840 bytes, 10 ms at a time.
        pa_buffer_attr recordAttr{std::uint32_t(-1), 0, 0, 0, kFragmentBytes};
        const QByteArray monitor = (duck + QStringLiteral(".monitor")).toUtf8();
        if (pa_stream_connect_record(m_record, monitor.constData(), &recordAttr,
                                     pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE)) < 0
            || !awaitStream(pulse, m_record))
            return pulse.failure(QStringLiteral("connect monitor"), FailureKind::Io);
        // A null sink just made runs its first cycle at its default latency of seconds; the
        // game moves over only once our monitor delivers, or it would fall silent that long.
        if (!pulse.waitFor([&] { return m_flowing.load(std::memory_order_acquire); }))
            return pulse.failure(QStringLiteral("monitor delivers nothing"), FailureKind::TimedOut);

        // The first failed move stops the others. The streams already moved are sent back by
        // tearDown, which goes by the sink each is on and not by this result.
        bool moved = true;
        for (const AudioRoutingState::Move& move : m_moves)
            moved = moved && m_core->moveInput(pulse, move.stream.index, duck);
        // The database has just remembered our output for the program's next stream.
        m_core->giveEntriesBack(pulse);
        if (!moved) return pulse.failure(QStringLiteral("move sink input"), FailureKind::Io);
        return {};
    }

private:
    // Mainloop thread: takes what the monitor has, runs it through the processor straight
    // into the output's own buffer. No lock, no allocation.
    static void onRead(pa_stream* record, std::size_t, void* userdata)
    {
        auto* self = static_cast<PulseRoute*>(userdata);
        // Only the first call finds false and wakes start(); the exchange spares the later ones
        // the signal.
        if (!self->m_flowing.exchange(true, std::memory_order_acq_rel)) self->m_pulse->signal();
        const void* data = nullptr;
        std::size_t bytes = 0;
        while (pa_stream_readable_size(record) > 0) {
            // Zero bytes mean there is nothing to take, and then there is nothing to drop either.
            // Bytes without data are a hole in the recording: it is skipped, and the drop below
            // moves past it.
            if (pa_stream_peek(record, &data, &bytes) < 0 || bytes == 0) return;
            if (data) self->forward(static_cast<const float*>(data), bytes / kFrameBytes);
            pa_stream_drop(record);
        }
    }

    // Passes one block on in as many pieces as the output lends room for. m_play's lock is held by
    // the mainloop thread that calls this, so none is taken.
    void forward(const float* in, std::size_t frames) noexcept
    {
        std::size_t done = 0;
        while (done < frames) {
            void* buffer = nullptr;
            std::size_t room = (frames - done) * kFrameBytes;
            float* out;
            // With no usable buffer lent, the samples go through m_spare, and pa_stream_write
            // copies them. Its 8192 floats hold 4096 frames, so 10000 frames would take pieces of
            // 4096, 4096 and 1808.
            if (pa_stream_begin_write(m_play, &buffer, &room) < 0 || !buffer || room < kFrameBytes) {
                out = m_spare.data();
                room = m_spare.size() * sizeof(float);
            } else {
                out = static_cast<float*>(buffer);
            }
            // The lent room can be larger or smaller than what is left, and the division rounds
            // down to whole frames. Both branches leave room for at least one, so the loop always
            // advances.
            const std::size_t n = std::min(frames - done, room / kFrameBytes);
            m_processor.process(in + done * kChannels, out, n);
            // On an error the rest of the block is given up, and the next callback starts afresh.
            if (pa_stream_write(m_play, out, n * kFrameBytes, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
                if (buffer) pa_stream_cancel_write(m_play);
                return;
            }
            done += n;
        }
    }

    // Undoes start() from any point it reached: unmade streams are null, the module index is
    // invalid, and moves that did not happen are recognised by the sink. Records are removed last,
    // so a crash in between still leaves them in the file.
    void tearDown()
    {
        if (!m_pulse) return;
        bool entriesGivenBack = false;
        Result<PulseContext*> c = m_core->context();
        // Another pointer means the connection of start() was replaced, and its streams must not
        // be touched through the new one.
        if (c && c.value() == m_pulse) {
            PulseContext& pulse = *m_pulse;
            PulseContext::Lock lock(pulse);
            // The monitor goes first: its callback is what writes into m_play.
            dropStream(m_record);
            dropStream(m_play);
            Result<QList<SinkInput>> now = m_core->listInputs(pulse);
            for (const AudioRoutingState::Move& move : m_moves) {
                // Only streams still on our sink are moved. One that the user has meanwhile sent
                // to another device stays there, and so does one that was never moved.
                const bool present = now && std::any_of(now->begin(), now->end(), [&](const SinkInput& i) {
                                         return sameStream(i, move.stream) && i.info.sinkName == m_core->options.duckSinkName;
                                     });
                // The former device may have been unplugged since; the current default then takes
                // the stream.
                if (present && !m_core->moveInput(pulse, move.stream.index, move.sinkName))
                    m_core->moveInput(pulse, move.stream.index, m_core->defaultSinkName(pulse));
            }
            // After the moves, because unloading the module takes the sink away from whatever
            // still plays on it.
            if (m_module != PA_INVALID_INDEX) m_core->unloadModule(pulse, m_module);
            m_core->giveEntriesBack(pulse);
            entriesGivenBack = true;
        }
        // The old connection is gone with the server: nothing left there to undo.
        auto& moves = m_core->state.moves;
        // Only this route's moves are taken out of the shared state.
        moves.erase(std::remove_if(moves.begin(), moves.end(),
                                   [&](const AudioRoutingState::Move& m) { return m_moves.contains(m); }),
                    moves.end());
        m_core->state.sinks.removeAll(m_core->options.duckSinkName);
        // With the connection lost, nothing was written back, so the entries stay recorded. A
        // volume still active needs them too.
        if (entriesGivenBack && m_core->state.volumes.isEmpty() && m_core->state.moves.isEmpty())
            m_core->state.remembered.clear();
        m_core->saveState();
        m_pulse = nullptr;
    }

    std::shared_ptr<PulseAudioRouter::Core> m_core;
    // A reference used on the mainloop thread, so the processor must outlive the route.
    AudioProcessor& m_processor;
    // Null until start() has a connection. Afterwards it also serves to tell that connection from
    // a newer one.
    PulseContext* m_pulse = nullptr;
    pa_stream* m_play = nullptr;
    pa_stream* m_record = nullptr;
    quint32 m_module = PA_INVALID_INDEX;
    QList<AudioRoutingState::Move> m_moves;
    std::atomic<bool> m_flowing{false};
    // Used only when the output cannot lend its own buffer.
    std::array<float, 8192> m_spare{};
};

// Listens to one stream without changing it. Volume and device stay as they are, so nothing goes
// into the state file and undoing means dropping the record stream.
class PulseTap final : public AudioTap {
public:
    PulseTap(std::shared_ptr<PulseAudioRouter::Core> core, AudioTapSink& sink) : m_core(std::move(core)), m_sink(sink) {}

    ~PulseTap() override
    {
        if (!m_pulse) return;
        Result<PulseContext*> c = m_core->context();
        // m_record belongs to the connection it was made on and is dropped only if that one is
        // still in use.
        if (c && c.value() == m_pulse) {
            PulseContext::Lock lock(*m_pulse);
            dropStream(m_record);
        }
    }

    AudioFormat format() const override { return {kRate, kChannels}; }

    Result<void> start(const AudioApplication& app)
    {
        Result<PulseContext*> c = m_core->context();
        if (!c) return c.failure();
        PulseContext& pulse = *c.value();
        m_pulse = &pulse;
        PulseContext::Lock lock(pulse);
        Result<QList<SinkInput>> inputs = m_core->audibleInputs(pulse, app);
        if (!inputs) return inputs.failure();
        // One stream is tapped: the server's per-stream monitor follows one sink input.
        const SinkInput& first = inputs->first();
        const pa_sample_spec spec = floatSpec();
        m_record = pa_stream_new(pulse.context(), "TOLVERAMIN game sound tap", &spec, nullptr);
        if (!m_record) return pulse.failure(QStringLiteral("new stream"), FailureKind::Io);
        // Has to be set before connecting. It narrows the monitor of the whole sink down to this
        // one stream, so the sounds of other programs on the same device are not heard.
        pa_stream_set_monitor_stream(m_record, first.info.index);
        pa_stream_set_read_callback(m_record, &PulseTap::onRead, this);
        pa_buffer_attr attr{std::uint32_t(-1), 0, 0, 0, kFragmentBytes};
        // The monitor must be that of the sink this stream plays on, hence the name from the same
        // listing.
        const QByteArray monitor = (first.info.sinkName + QStringLiteral(".monitor")).toUtf8();
        if (pa_stream_connect_record(m_record, monitor.constData(), &attr, PA_STREAM_ADJUST_LATENCY) < 0
            || !awaitStream(pulse, m_record))
            return pulse.failure(QStringLiteral("connect tap"), FailureKind::Io);
        return {};
    }

private:
    static void onRead(pa_stream* record, std::size_t, void* userdata)
    {
        auto* self = static_cast<PulseTap*>(userdata);
        const void* data = nullptr;
        std::size_t bytes = 0;
        while (pa_stream_readable_size(record) > 0) {
            if (pa_stream_peek(record, &data, &bytes) < 0 || bytes == 0) return;
            // The span points into libpulse's buffer, which pa_stream_drop takes back, so the
            // samples hold for the length of the call. The count is in floats: 3840 bytes are 960
            // samples, or 480 frames. Holes are skipped.
            if (data)
                self->m_sink.samplesArrived(std::span<const float>(static_cast<const float*>(data), bytes / sizeof(float)),
                                            AudioFormat{kRate, kChannels});
            pa_stream_drop(record);
        }
    }

    std::shared_ptr<PulseAudioRouter::Core> m_core;
    // Called on the mainloop thread and held by reference, so it must outlive the tap.
    AudioTapSink& m_sink;
    PulseContext* m_pulse = nullptr;
    pa_stream* m_record = nullptr;
};

}  // namespace

// ---- the router --------------------------------------------------------------------------

PulseAudioRouter::PulseAudioRouter() : PulseAudioRouter(Options{}) {}

// Does not connect yet: the first method that needs the server does so through context().
PulseAudioRouter::PulseAudioRouter(Options options) : m_core(std::make_shared<Core>())
{
    m_core->options = std::move(options);
}

// Volumes, routes and taps still in use keep the Core and its connection alive.
PulseAudioRouter::~PulseAudioRouter() = default;

QString PulseAudioRouter::stateFile() const { return m_core->statePath(); }

Result<QList<AudioStreamInfo>> PulseAudioRouter::applicationStreams(const AudioApplication& app)
{
    Result<PulseContext*> c = m_core->context();
    if (!c) return c.failure();
    PulseContext::Lock lock(*c.value());
    Result<QList<SinkInput>> inputs = m_core->applicationInputs(*c.value(), app);
    if (!inputs) return inputs.failure();
    QList<AudioStreamInfo> streams;
    for (const SinkInput& input : inputs.value()) streams.push_back(input.info);
    return streams;
}

Result<std::unique_ptr<AudioVolume>> PulseAudioRouter::controlVolume(const AudioApplication& app)
{
    // Asked for separately because setFactor succeeds without streams, while a volume for a silent
    // application is to be refused here.
    Result<QList<AudioStreamInfo>> streams = applicationStreams(app);
    if (!streams) return streams.failure();
    if (streams->isEmpty()) return noStream();
    auto volume = std::make_unique<PulseVolume>(m_core, app);
    // The streams' way back goes to disk before the first line lowers them.
    Result<void> recorded = volume->setFactor(1.0);
    // On failure the volume is destroyed on return, and its destructor takes back what it had
    // recorded.
    if (!recorded) return recorded.failure();
    return std::unique_ptr<AudioVolume>(std::move(volume));
}

Result<std::unique_ptr<AudioRoute>> PulseAudioRouter::routeThrough(const AudioApplication& app, AudioProcessor& processor)
{
    auto route = std::make_unique<PulseRoute>(m_core, processor);
    Result<void> started = route->start(app);
    if (!started) return started.failure();  // the route's destructor has undone what it began
    return std::unique_ptr<AudioRoute>(std::move(route));
}

// Follows the pattern of routeThrough: a tap that failed to start cleans up in its destructor.
Result<std::unique_ptr<AudioTap>> PulseAudioRouter::tapApplication(const AudioApplication& app, AudioTapSink& sink)
{
    auto tap = std::make_unique<PulseTap>(m_core, sink);
    Result<void> started = tap->start(app);
    if (!started) return started.failure();
    return std::unique_ptr<AudioTap>(std::move(tap));
}

// Meant to run before a volume or route exists: it ends by replacing the shared state with an
// empty one, which would discard their records. Works from the file and from what the server shows
// now, and skips whatever no longer matches.
void PulseAudioRouter::undoLeftoverRouting()
{
    QString problem;
    const AudioRoutingState left = AudioRoutingState::load(m_core->statePath(), &problem);
    if (!problem.isEmpty()) {
        Diagnostics::write(QStringLiteral("audio: ") + problem);
        FileNotices::shared().post(left.damagedInPlace
            ? QStringLiteral("Файл восстановления звука audio-routing.json повреждён и не может быть отложен; "
                             "звук игры не приглушается, пока файл на месте.")
            : QStringLiteral("Файл восстановления звука audio-routing.json был повреждён и отложен; если звук игры "
                             "остался тихим после сбоя, верните громкость в настройках звука."));
    }
    // Set even when no server is found below, so that later saves leave the damaged file
    // untouched.
    m_core->stateFileDamaged = left.damagedInPlace;
    Result<PulseContext*> c = m_core->context();
    if (!c) {
        // Without a server nothing is left to undo now; the file waits for a start that has one.
        Diagnostics::write(c.failure().logText);
        return;
    }
    PulseContext& pulse = *c.value();
    PulseContext::Lock lock(pulse);
    QStringList ours = left.sinks;
    // Our sink is looked for even when the file does not mention it, for instance because it was
    // lost.
    if (!ours.contains(m_core->options.duckSinkName)) ours.push_back(m_core->options.duckSinkName);
    QHash<QString, quint32> owners;
    m_core->sinkNames(pulse, &owners);
    QString fallback = m_core->defaultSinkName(pulse);
    // The default device may itself be our leftover sink. Any other sink serves then; with none,
    // the fallback stays empty and streams without a usable record are not moved.
    if (ours.contains(fallback)) {
        fallback.clear();
        for (const QString& name : owners.keys())
            if (!ours.contains(name)) fallback = name;
    }
    Result<QList<SinkInput>> inputs = m_core->listInputs(pulse);
    if (!inputs) {
        Diagnostics::write(inputs.failure().logText);
        // The file is left as it is, so the next start can try again.
        return;
    }
    for (const AudioRoutingState::Volume& v : left.volumes) {
        for (const SinkInput& input : inputs.value()) {
            if (!sameStream(input, v.stream)) continue;
            pa_cvolume volume = input.volume;
            // The stream may have more channels than were saved; the last value then serves for
            // the rest. Saved 40000 and 50000 on a four-channel stream give 40000, 50000, 50000,
            // 50000.
            for (int ch = 0; ch < volume.channels; ++ch)
                volume.values[ch] = v.channels.value(std::min<qsizetype>(ch, v.channels.size() - 1));
            m_core->setVolume(pulse, input.info.index, volume);
            Diagnostics::write(QStringLiteral("audio: gave stream %1 (%2) its volume back")
                                   .arg(input.info.index).arg(Diagnostics::escaped(input.info.binary)));
        }
    }
    for (const SinkInput& input : inputs.value()) {
        // Goes by the sink and not by the records, so a stream that landed on our sink without a
        // record is moved off too.
        if (!ours.contains(input.info.sinkName)) continue;
        QString back = fallback;
        // The recorded device is used only if it still exists and is not one of ours; otherwise
        // the fallback stands.
        for (const AudioRoutingState::Move& m : left.moves)
            if (sameStream(input, m.stream) && owners.contains(m.sinkName) && !ours.contains(m.sinkName)) back = m.sinkName;
        if (!back.isEmpty() && m_core->moveInput(pulse, input.info.index, back))
            Diagnostics::write(QStringLiteral("audio: moved stream %1 (%2) back to %3")
                                   .arg(input.info.index).arg(Diagnostics::escaped(input.info.binary), Diagnostics::escaped(back)));
    }
    // The database forgets what a killed run left in it, for the program's next stream.
    for (const AudioRoutingState::Remembered& entry : left.remembered) {
        // After the volumes and moves above, since those change the database themselves.
        m_core->writeRestoreEntry(pulse, entry);
        Diagnostics::write(QStringLiteral("audio: gave the remembered entry %1 back").arg(Diagnostics::escaped(entry.name)));
    }
    for (const QString& sink : ours) {
        // A sink that is gone, or that no module owns, cannot be unloaded. This step comes after
        // the moves, so that streams have left the sink before it disappears.
        if (!owners.contains(sink) || owners.value(sink) == PA_INVALID_INDEX) continue;
        m_core->unloadModule(pulse, owners.value(sink));
        Diagnostics::write(QStringLiteral("audio: removed the leftover output %1").arg(Diagnostics::escaped(sink)));
    }
    // An empty state on disk keeps the next start from undoing the same things again.
    m_core->state = AudioRoutingState{};
    m_core->saveState();
}

}  // namespace tolveramin
