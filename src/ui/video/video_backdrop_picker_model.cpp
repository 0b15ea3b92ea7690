/*
 * Decodes the picture the user picks and stores it again as a JPEG at m_path, or deletes that
 * file. m_custom is read from disk once, at construction, and afterwards kept by choose() and
 * reset(). Backdrops are told through VideoBackdrop last, once the file is already in its new
 * state.
 */
#include "ui/video/video_backdrop_picker_model.h"

#include "core/diagnostics.h"
#include "features/l10n.h"
#include "ui/design/backdrop_pictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

namespace tolveramin {

using namespace Qt::StringLiterals;

VideoBackdropPickerModel::VideoBackdropPickerModel(QString path, QObject* parent)
    : QObject(parent), m_path(path.isEmpty() ? BackdropPictures::customVideoPath() : std::move(path))
{
    m_custom = QFileInfo::exists(m_path);
}

void VideoBackdropPickerModel::choose(const QUrl& file)
{
    if (!file.isLocalFile()) return;
    QImageReader reader(file.toLocalFile());
    // Only pixels are written out again, so a rotation held in the metadata has to be applied
    // while reading.
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull()) return;  // no picture: nothing to store
    // QSaveFile creates no folders, so the parent must exist before open().
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // Written beside and put in place whole: a failed write keeps the old picture.
    QSaveFile out(m_path);
    bool stored = out.open(QIODevice::WriteOnly);
    if (stored) {
        QImageWriter writer(&out, "jpeg");
        writer.setQuality(90);
        // JPEG holds no transparency, hence the opaque format. commit() runs only after a
        // successful write; without it the old file stays.
        stored = writer.write(picture.convertToFormat(QImage::Format_RGB32)) && out.commit();
    }
    if (!stored) {
        Diagnostics::write(u"video backdrop: the picture could not be written to "_s + Diagnostics::escaped(m_path));
        m_error = L10n::tr(u"Не удалось сохранить картинку."_s);
        emit changed();
        return;
    }
    m_custom = true;
    m_error.clear();
    emit changed();
    VideoBackdrop::shared().announceChange();
}

void VideoBackdropPickerModel::reset()
{
    QFile::remove(m_path);
    m_custom = false;
    emit changed();
    VideoBackdrop::shared().announceChange();
}

}  // namespace tolveramin
