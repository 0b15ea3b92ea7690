/*
 * Asks the caller where the last finished recording should go and copies it there, leaving the
 * recording itself in place for another save.
 */
#include "video/dub_track_saver.h"

#include "core/diagnostics.h"
#include "video/dub_recorder.h"

#include <QFile>
#include <QFileInfo>

namespace tolveramin {

void DubTrackSaver::save(const DubRecorder& recorder, const QString& name,
                         const std::function<std::optional<QString>(const QString&)>& choosePath,
                         const std::function<Result<void>(const QString&)>& trash)
{
    const std::optional<QString> recorded = recorder.lastPath();
    if (!recorded || !choosePath) return;
    const std::optional<QString> target = choosePath(name);
    if (!target || target->isEmpty()) return;
    // Choosing the recording itself must end here, or the next step would trash the very file that
    // is to be copied.
    if (QFileInfo(*target).absoluteFilePath() == QFileInfo(*recorded).absoluteFilePath()) return;
    // QFile::copy() does not overwrite, so an existing target has to go first; without a trash
    // callback the save fails instead.
    if (QFileInfo::exists(*target)) {
        const Result<void> moved = trash ? trash(*target) : Result<void>{Failure{FailureKind::Io, QString(), QStringLiteral("no trash")}};
        if (!moved) {
            Diagnostics::write(QStringLiteral("dub save FAIL ") + moved.failure().logText);
            return;
        }
    }
    if (!QFile::copy(*recorded, *target))
        Diagnostics::write(QStringLiteral("dub save FAIL cannot copy to ") + Diagnostics::escaped(*target));
}

}  // namespace tolveramin
