#pragma once

#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace tolveramin {

// The rules of the stage, the large panel with the captured picture, the spoken line and the
// messages of the states in which nothing can be read. The stage keeps no state: the views
// ask here with the reader's published values and bind to the answers. Pure; main thread.
class StageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The state message, first rule that holds.
    enum class Message { None, Stall, Paused, VideoHint, GameHint };
    Q_ENUM(Message)

    explicit StageModel(QObject* parent = nullptr);

    // Where a picture of `image` size sits in the stage (aspect fit, centred); the whole
    // stage without a usable picture (either side below 1).
    [[nodiscard]] static QRectF imageFrame(QSizeF stage, QSizeF image);
    // The subtitle zone over the picture frame; `midX` is the settings' clamped centre.
    [[nodiscard]] static QRectF zoneRect(QRectF frame, double top, double bottom, double width, double midX);
    // The box of the subtitle line: at least 200 × 96 around the zone's centre, held 56 above
    // the stage's bottom.
    [[nodiscard]] static QRectF overlayRect(QRectF zone, double stageHeight);
    // Where, inside the line's `box`, the column of speaker and line of `columnHeight` begins:
    // centred, but never over the zone editor's `label` (stage coordinates; a null rectangle
    // when no label is shown), which it clears by 4 points.
    [[nodiscard]] static double lineTop(QRectF box, double columnHeight, QRectF label);
    [[nodiscard]] static Message message(bool captureStalled, bool autoPaused, bool pictureReady, bool screenAccess,
                                         bool videoMode);
    // The picture's opacity, 0 when none is shown.
    [[nodiscard]] static double pictureOpacity(bool pictureReady, bool running, bool windowChosen, bool hasPreview);
    [[nodiscard]] static bool editorShown(bool showZone, bool running, bool hasPreview, bool videoMode,
                                          bool speechMethod);
    // The speaker's name in capitals and the sign of the gender ("female", "male", else "?").
    [[nodiscard]] static QString speakerLine(const QString& speaker, const QString& gender);

    // For QML.
    Q_INVOKABLE QRectF frameFor(double stageWidth, double stageHeight, QSize image) const;
    Q_INVOKABLE QRectF zoneFor(QRectF frame, double top, double bottom, double width, double midX) const
    {
        return zoneRect(frame, top, bottom, width, midX);
    }
    Q_INVOKABLE QRectF overlayFor(QRectF zone, double stageHeight) const { return overlayRect(zone, stageHeight); }
    Q_INVOKABLE double lineTopFor(QRectF box, double columnHeight, QRectF label) const
    {
        return lineTop(box, columnHeight, label);
    }
    Q_INVOKABLE int messageFor(bool captureStalled, const QVariant& autoPaused, bool pictureReady, bool screenAccess,
                               bool videoMode) const;
    Q_INVOKABLE double opacityFor(bool pictureReady, bool running, bool windowChosen, bool hasPreview) const
    {
        return pictureOpacity(pictureReady, running, windowChosen, hasPreview);
    }
    Q_INVOKABLE bool showEditor(bool showZone, bool running, bool hasPreview, bool videoMode, bool speechMethod) const
    {
        return editorShown(showZone, running, hasPreview, videoMode, speechMethod);
    }
    // "Жду реплику…" while reading runs, else "Здесь появятся субтитры"; nothing while the
    // stage shows the game's picture, whose own subtitle it would cover.
    Q_INVOKABLE QString placeholder(bool running, bool hasPicture = false) const;
    Q_INVOKABLE QString speakerFor(const QVariant& speaker, const QString& gender) const;
    Q_INVOKABLE QString pausedTitle(const QVariant& reason) const;
};

}  // namespace tolveramin
