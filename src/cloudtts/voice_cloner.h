#pragma once

#include "core/gender.h"
#include "core/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QCoroTask>

namespace tolveramin {

// Makes a new ElevenLabs voice from recordings of one speaker: one multipart upload to
// "/v1/voices/add" with the user's key, answered by the new voice's id. Holds no state;
// runs on the thread that awaits it (the main thread).
class VoiceCloner {
public:
    // The recordings are read whole before anything is sent: an unreadable one ends the
    // clone with its reading error. A status outside 200…299 is the service's fixed message
    // (RemoteTTS::check); a good answer without a string "voice_id" is a failure too.
    static QCoro::Task<Result<QString>> create(QString name, Gender gender, QStringList files, QString apiKey);

    // The request as sent, with the given multipart boundary (create() makes a new one each
    // time: "TOLVERAMIN-" and an upper-case UUID).
    [[nodiscard]] static Result<QByteArray> body(const QString& name, Gender gender, const QStringList& files,
                                                 const QByteArray& boundary);
    [[nodiscard]] static QByteArray newBoundary();
    // The MIME type sent for a recording, from its extension; "audio/mpeg" when unknown.
    [[nodiscard]] static QByteArray mimeType(const QString& file);
    // The new voice's id from the service's answer.
    [[nodiscard]] static Result<QString> voiceID(const QByteArray& answer);
};

}  // namespace tolveramin
