#pragma once

#include <QObject>
#include <QSizeF>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace tolveramin {

class UserDefaults;
class VideoSettings;

// The main window's own choices and the rules of its layout: the stored tab ("sideTab"), the
// simple or expert view ("expertUI"), the finished first-run wizard ("onboardingDone"), and the
// program's mode ("game" or "video") with the video method ("subtitles" or "speech"), read and
// written through the video settings, which pick the tabs and the side column's panels. Every
// write is stored at once; a change of one of these keys from elsewhere shows at once. Main
// thread.
class MainWindowModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(QString shownTab READ shownTab NOTIFY shownTabChanged)
    Q_PROPERTY(bool expert READ expert WRITE setExpert NOTIFY expertChanged)
    Q_PROPERTY(bool onboardingDone READ onboardingDone WRITE setOnboardingDone NOTIFY onboardingDoneChanged)
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(QString method READ method NOTIFY methodChanged)
    Q_PROPERTY(bool videoMode READ videoMode NOTIFY modeChanged)
    // The three tabs of the mode, left to right: {id, title, icon}.
    Q_PROPERTY(QVariantList tabs READ tabs NOTIFY modeChanged)
    // The shown tab's panels, top to bottom: {id, title, natural, available}.
    Q_PROPERTY(QVariantList panels READ panels NOTIFY panelsChanged)
    // TOLVERAMIN_SCENE_ONLY: only the backdrop and its dark layer.
    Q_PROPERTY(bool sceneOnly READ sceneOnly CONSTANT)

public:
    struct Columns {
        QSizeF stage;
        double side = 1;
        bool operator==(const Columns&) const = default;
    };
    struct Panel {
        QString id;
        bool natural = false;  // keeps its own height instead of filling the column
        bool operator==(const Panel&) const = default;
    };

    // On the program's store and video settings.
    explicit MainWindowModel(QObject* parent = nullptr);
    // On another store, with video settings of its own on that store.
    MainWindowModel(UserDefaults& defaults, QObject* parent = nullptr);
    ~MainWindowModel() override;

    [[nodiscard]] QString tab() const;
    void setTab(const QString& tab);
    [[nodiscard]] QString shownTab() const { return shownTab(tab(), mode()); }
    [[nodiscard]] bool expert() const;
    void setExpert(bool expert);
    [[nodiscard]] bool onboardingDone() const;
    void setOnboardingDone(bool done);
    [[nodiscard]] QString mode() const;
    void setMode(const QString& mode);
    [[nodiscard]] QString method() const;
    [[nodiscard]] bool videoMode() const { return mode() == QLatin1String("video"); }
    [[nodiscard]] QVariantList tabs() const;
    [[nodiscard]] QVariantList panels() const;
    [[nodiscard]] bool sceneOnly() const { return m_sceneOnly; }

    // {stageWidth, stageHeight, side} for the middle area's size.
    Q_INVOKABLE QVariantMap columnsFor(double width, double height) const;
    Q_INVOKABLE void toggleExpert() { setExpert(!expert()); }

    // The rules, as plain functions.
    // The stage keeps 16:9 and leaves at least 300 to the side column; an area not larger than
    // 400 × 300 (or not a number) gets 1 × 1 and 1.
    [[nodiscard]] static Columns columns(double width, double height);
    // The tabs of a mode: game, characters, sound; or video, file, sound.
    [[nodiscard]] static QStringList modeTabs(const QString& mode);
    // A stored tab that the mode does not list shows as the mode's first tab.
    [[nodiscard]] static QString shownTab(const QString& stored, const QString& mode);
    [[nodiscard]] static QList<Panel> sidePanels(const QString& shownTab, const QString& mode,
                                                 const QString& method, bool expert);
    // The Russian title of a tab or a panel.
    [[nodiscard]] static QString title(const QString& id);

signals:
    void tabChanged();
    void shownTabChanged();
    void expertChanged();
    void onboardingDoneChanged();
    void modeChanged();
    void methodChanged();
    void panelsChanged();

private:
    void onStored(const QString& key);
    void publish();

    MainWindowModel(UserDefaults& defaults, VideoSettings* video, QObject* parent);

    UserDefaults& m_defaults;
    std::unique_ptr<VideoSettings> m_ownVideo;
    VideoSettings* m_video;
    bool m_sceneOnly = false;
    // What was shown last, so that signals fire only on a real change.
    QString m_tab, m_shownTab, m_mode, m_method;
    bool m_expert = false, m_onboardingDone = false;
    QList<Panel> m_panels;
};

}  // namespace tolveramin
