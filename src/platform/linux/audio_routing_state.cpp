/*
 * Turns the record of borrowed sound-server state into JSON and back, so that it survives the
 * process. Loading handles damage at two levels: a document that is not a JSON object is moved
 * aside and gives an empty state, while a bad entry inside a good document is skipped or adjusted
 * and the rest is kept. Saving writes the whole state each time, and an empty state is represented
 * by having no file. A field added on one side has to be added on the other too, or it is lost
 * across a restart.
 */
#include "platform/linux/audio_routing_state.h"

#include "core/atomic_file.h"
#include "core/diagnostics.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace tolveramin {

namespace {

QJsonObject keyJson(const AudioRoutingState::StreamKey& key)
{
    // JSON integers are signed 64-bit here, so the unsigned index is widened first and 4294967295
    // stays positive.
    return {{QStringLiteral("index"), qint64(key.index)},
            {QStringLiteral("pid"), key.pid},
            {QStringLiteral("binary"), key.binary}};
}

std::optional<AudioRoutingState::StreamKey> keyFrom(const QJsonObject& o)
{
    const QJsonValue index = o.value(QStringLiteral("index"));
    // A missing index is not a number and is rejected here instead of being read as stream 0. The
    // range test has to come before the narrowing below, where 4294967296 would wrap to 0 and name
    // another stream.
    if (!index.isDouble() || index.toDouble() < 0 || index.toDouble() > 4294967295.0) return std::nullopt;
    AudioRoutingState::StreamKey key;
    key.index = quint32(index.toInteger());
    // These two are optional: when absent they read as 0 and an empty string, and the key is still
    // returned.
    key.pid = o.value(QStringLiteral("pid")).toInteger();
    key.binary = o.value(QStringLiteral("binary")).toString();
    return key;
}

}  // namespace

AudioRoutingState AudioRoutingState::load(const QString& path, QString* problem)
{
    AudioRoutingState state;
    QFile file(path);
    // No file is the normal case when nothing is borrowed, so this returns before the damage
    // handling and leaves problem untouched.
    if (!file.exists()) return state;
    QJsonParseError error{};
    const std::optional<QByteArray> bytes = AtomicFile::readCapped(path);
    // A failed read gives a null document, so unreadable bytes, broken JSON and a top-level array
    // all end in the branch below.
    const QJsonDocument doc = bytes ? QJsonDocument::fromJson(*bytes, &error) : QJsonDocument();
    if (!doc.isObject()) {
        const std::optional<QString> aside = AtomicFile::moveAside(path, QDateTime::currentDateTimeUtc());
        if (problem)
            *problem = aside ? QStringLiteral("unreadable routing state moved to %1").arg(QFileInfo(*aside).fileName())
                             : QStringLiteral("unreadable routing state %1 could not be moved aside").arg(path);
        state.damagedInPlace = !aside;
        return state;
    }
    const QJsonObject root = doc.object();
    for (const QJsonValue& v : root.value(QStringLiteral("volumes")).toArray()) {
        const std::optional<StreamKey> key = keyFrom(v.toObject());
        if (!key) continue;
        Volume volume{*key, {}};
        // Clamped as 64-bit before narrowing, so -5 becomes 0 and 5000000000 becomes 4294967295
        // instead of wrapping round.
        for (const QJsonValue& c : v.toObject().value(QStringLiteral("channels")).toArray())
            volume.channels.push_back(quint32(std::clamp<qint64>(c.toInteger(), 0, 0xFFFFFFFF)));
        // Without channel values there is no volume to give back, so the entry is dropped.
        if (!volume.channels.isEmpty()) state.volumes.push_back(volume);
    }
    for (const QJsonValue& v : root.value(QStringLiteral("moves")).toArray()) {
        const std::optional<StreamKey> key = keyFrom(v.toObject());
        if (key) state.moves.push_back(Move{*key, v.toObject().value(QStringLiteral("sink")).toString()});
    }
    for (const QJsonValue& v : root.value(QStringLiteral("remembered")).toArray()) {
        const QJsonObject o = v.toObject();
        Remembered r;
        r.name = o.value(QStringLiteral("name")).toString();
        // The name is what identifies a database entry, so one without it cannot be restored. An
        // empty channel list, by contrast, is valid here.
        if (r.name.isEmpty()) continue;
        r.existed = o.value(QStringLiteral("existed")).toBool();
        r.channelMap = o.value(QStringLiteral("channelMap")).toString();
        for (const QJsonValue& c : o.value(QStringLiteral("channels")).toArray())
            r.channels.push_back(quint32(std::clamp<qint64>(c.toInteger(), 0, 0xFFFFFFFF)));
        r.device = o.value(QStringLiteral("device")).toString();
        r.mute = o.value(QStringLiteral("mute")).toBool();
        state.remembered.push_back(r);
    }
    for (const QJsonValue& v : root.value(QStringLiteral("sinks")).toArray())
        if (!v.toString().isEmpty()) state.sinks.push_back(v.toString());
    return state;
}

bool AudioRoutingState::save(const QString& path) const
{
    // QFile::remove() returns false for an absent file, so existence is tested first: having
    // nothing to remove counts as success.
    if (isEmpty()) return !QFile::exists(path) || QFile::remove(path);
    QJsonArray volumesJson, movesJson, sinksJson;
    for (const Volume& v : volumes) {
        QJsonObject o = keyJson(v.stream);
        QJsonArray channelsJson;
        for (quint32 c : v.channels) channelsJson.push_back(qint64(c));
        o.insert(QStringLiteral("channels"), channelsJson);
        volumesJson.push_back(o);
    }
    for (const Move& m : moves) {
        QJsonObject o = keyJson(m.stream);
        o.insert(QStringLiteral("sink"), m.sinkName);
        movesJson.push_back(o);
    }
    for (const QString& s : sinks) sinksJson.push_back(s);
    QJsonArray rememberedJson;
    for (const Remembered& r : remembered) {
        QJsonArray channelsJson;
        for (quint32 c : r.channels) channelsJson.push_back(qint64(c));
        rememberedJson.push_back(QJsonObject{{QStringLiteral("name"), r.name},
                                             {QStringLiteral("existed"), r.existed},
                                             {QStringLiteral("channelMap"), r.channelMap},
                                             {QStringLiteral("channels"), channelsJson},
                                             {QStringLiteral("device"), r.device},
                                             {QStringLiteral("mute"), r.mute}});
    }
    const QJsonObject root{{QStringLiteral("volumes"), volumesJson},
                           {QStringLiteral("moves"), movesJson},
                           {QStringLiteral("sinks"), sinksJson},
                           {QStringLiteral("remembered"), rememberedJson}};
    const Result<void> written = AtomicFile::write(path, QJsonDocument(root).toJson(QJsonDocument::Indented));
    // Logged here because the caller gets only a bool, without the reason.
    if (!written) Diagnostics::write(QStringLiteral("audio routing: ") + written.failure().logText);
    return written.ok();
}

}  // namespace tolveramin
