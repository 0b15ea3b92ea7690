#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace tolveramin {

// The video backdrop picker: the user's own picture for the video-mode backdrop, stored as one
// JPEG file that the backdrop reads (its existence alone says a picture is set). Every change
// of the file is announced through VideoBackdrop, and every backdrop loads it again. Main thread.
class VideoBackdropPickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(bool custom READ custom NOTIFY changed)
    // The last failure to store a picture, translated; empty when none.
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    // `path`: the picture file (the backdrop's own by default).
    explicit VideoBackdropPickerModel(QString path = {}, QObject* parent = nullptr);

    [[nodiscard]] bool custom() const { return m_custom; }
    [[nodiscard]] const QString& error() const { return m_error; }
    [[nodiscard]] const QString& path() const { return m_path; }

    // Stores the picture of this file at its own size. A file that is no picture changes
    // nothing; a picture that cannot be written leaves the old one as it was and says so.
    Q_INVOKABLE void choose(const QUrl& file);
    // Removes the picture: the standard backdrop again.
    Q_INVOKABLE void reset();

signals:
    void changed();

private:
    QString m_path;
    bool m_custom = false;
    QString m_error;
};

}  // namespace tolveramin
