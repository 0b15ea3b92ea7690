#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace tolveramin {

class VideoSettings;

// The header's two-button switch between game and video mode. Choosing the mode that is
// already on does nothing; choosing the other one first stops reading when it runs, then
// stores the new mode in the video settings, then tells the hub (which picks a capture
// source that suits the mode and resets the status line). A running session never carries
// over into the other mode. Main thread.
class AppModeSwitchModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The hub (SubtitleReader) whose reading the switch stops and tells.
    Q_PROPERTY(QObject* reader READ reader WRITE setReader NOTIFY readerChanged)
    Q_PROPERTY(QString mode READ mode NOTIFY modeChanged)
    // The buttons, left to right: {id, title, icon, current}.
    Q_PROPERTY(QVariantList modes READ modes NOTIFY modeChanged)
    // The same in both modes.
    Q_PROPERTY(QString help READ help CONSTANT)

public:
    // What the switch needs of the hub.
    struct Reading {
        std::function<bool()> isRunning;
        std::function<void()> stop;
        std::function<void()> appModeChanged;
    };

    // On the program's video settings; the hub comes through `reader`.
    explicit AppModeSwitchModel(QObject* parent = nullptr);
    AppModeSwitchModel(VideoSettings& video, Reading reading, QObject* parent = nullptr);

    [[nodiscard]] QObject* reader() const { return m_reader; }
    void setReader(QObject* reader);
    [[nodiscard]] QString mode() const;
    [[nodiscard]] QVariantList modes() const;
    [[nodiscard]] static QString help();

    // A press of the button of `mode` ("game" or "video"; anything else is ignored).
    Q_INVOKABLE void choose(const QString& mode);

signals:
    void readerChanged();
    void modeChanged();

private:
    VideoSettings& m_video;
    Reading m_reading;
    QPointer<QObject> m_reader;
};

}  // namespace tolveramin
