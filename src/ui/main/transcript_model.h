#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tolveramin {

// The rules of the transcript: what one row of a voiced line shows, and the delay read-out of
// its header. Lines come as the reader publishes its history: maps with "id", "speaker" (or
// null), "gender", "source", "translated", "date" and "engine" (or null). Pure; main thread.
class TranscriptModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // Same: the spoken text is the subtitle. Corrected: one sentence that the program
    // repaired (similarity 0.5 or more), marked word by word. Translation: shown unmarked.
    enum class RowKind { Same, Corrected, Translation };
    Q_ENUM(RowKind)

    explicit TranscriptModel(QObject* parent = nullptr);

    [[nodiscard]] static RowKind rowKind(const QString& source, const QString& translated);
    // The delay's colour: green below 1.5 s, yellow below 3 s, red from 3 s.
    [[nodiscard]] static QColor latencyColor(double seconds);
    // "задержка 1.5 с".
    [[nodiscard]] static QString latencyText(double seconds);
    // The speaker's name, else "Она", "Он" or "Голос" by the gender.
    [[nodiscard]] static QString badge(const QVariant& speaker, const QString& gender);

    // {kind, badge, badgeColor, before, after (rich text), leftLabel, rightLabel, time,
    // replayIcon} of a history line; `latest` when it is the first of the history.
    Q_INVOKABLE QVariantMap row(const QVariantMap& line, bool latest) const;
    // {shown, text, color} for the reader's latency (null while there is none).
    Q_INVOKABLE QVariantMap latency(const QVariant& seconds) const;
};

}  // namespace tolveramin
