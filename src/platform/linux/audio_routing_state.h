#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace tolveramin {

// What this program has changed on the sound server and must give back: the volumes it set
// on other programs' streams and the streams it moved to its own output. Kept in a small
// JSON file that is rewritten atomically before each change, so that after a crash the next
// start can undo it.
struct AudioRoutingState {
    // A stream is known by its server index and, since indexes start again when the server
    // restarts, by the process and program that opened it.
    struct StreamKey {
        quint32 index = 0;
        qint64 pid = 0;
        QString binary;
        bool operator==(const StreamKey&) const = default;
    };
    struct Volume {
        StreamKey stream;
        QList<quint32> channels;  // the stream's own volume before we touched it, per channel
        bool operator==(const Volume&) const = default;
    };
    struct Move {
        StreamKey stream;
        QString sinkName;  // where it played before
        bool operator==(const Move&) const = default;
    };

    // What the sound server's stream-restore database held for a stream before we touched it
    // (it remembers volume and output changes for the program's next stream); given back
    // after each change, so the program's next stream never starts ducked or on our output.
    struct Remembered {
        QString name;                 // the database entry, "sink-input-by-application-name:…"
        bool existed = false;         // false: the entry is deleted again
        QString channelMap;           // as pa_channel_map_snprint writes it
        QList<quint32> channels;      // the volume per channel; empty when the entry had none
        QString device;
        bool mute = false;
        bool operator==(const Remembered&) const = default;
    };

    QList<Volume> volumes;
    QList<Move> moves;
    QList<Remembered> remembered;
    QList<QString> sinks;  // our own outputs (null sinks) by name
    // Set by load when the file could not be read and not be moved aside either: it must
    // not be written over.
    bool damagedInPlace = false;

    [[nodiscard]] bool isEmpty() const
    {
        return volumes.isEmpty() && moves.isEmpty() && sinks.isEmpty() && remembered.isEmpty();
    }
    bool operator==(const AudioRoutingState& o) const
    {
        return volumes == o.volumes && moves == o.moves && sinks == o.sinks && remembered == o.remembered;
    }

    // Reads the file; an absent file is an empty state. A file that cannot be read is moved
    // aside ("<name>.corrupt-<time>") and reads as empty, with `problem` telling why.
    [[nodiscard]] static AudioRoutingState load(const QString& path, QString* problem = nullptr);
    // Writes the state (temp file + rename); an empty state removes the file. False on failure.
    bool save(const QString& path) const;
};

}  // namespace tolveramin
