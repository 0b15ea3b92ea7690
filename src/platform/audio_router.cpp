#include "platform/audio_router.h"

namespace tolveramin {

bool streamBelongsTo(const AudioStreamInfo& stream, const AudioApplication& app, const QSet<qint64>& processTree)
{
    if (stream.pid > 0 && processTree.contains(stream.pid)) return true;
    if (app.flatpakId && !app.flatpakId->isEmpty() && stream.appId == *app.flatpakId) return true;
    // A sandboxed program reports the pid it has inside its sandbox, which means nothing out
    // here; a stream without a pid has only its program's name to go by.
    const bool pidUntrusted = stream.pid <= 0 || (app.flatpakId && !app.flatpakId->isEmpty());
    return pidUntrusted && !app.binary.isEmpty() && stream.binary == app.binary;
}

QString restoreNotSavedText()
{
    return QStringLiteral(
        "не удалось сохранить файл восстановления звука audio-routing.json (нет места на диске?), поэтому звук не тронут.");
}

}  // namespace tolveramin
