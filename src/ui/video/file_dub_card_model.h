#pragma once

#include "core/dub_language.h"
#include "core/result.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace tolveramin {

class DesktopServices;
class DubRecorder;
class FileDubber;
class VoiceSettings;

// The file tab's dubbing card over the file dubber: the movie to dub and where the dubbed one
// goes (proposed beside it as "Film — RU.mp4", following the dubbing language until the user
// types another), the level of the original sound, start and cancel, the run's step, progress
// and detail, and its end: the finished movie to show or open, or the failure. It also saves
// the last run's subtitles and the last recorded dub track where the user chooses.
// It keeps nothing of a run itself: everything shown is read from the dubber. Main thread.
class FileDubCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(QString input READ input WRITE setInput NOTIFY pathsChanged)
    Q_PROPERTY(QString output READ output WRITE setOutput NOTIFY pathsChanged)
    Q_PROPERTY(bool canStart READ canStart NOTIFY pathsChanged)
    Q_PROPERTY(QString languageName READ languageName NOTIFY languageChanged)
    // "idle", "running", "done" or "failed": which form the card shows.
    Q_PROPERTY(QString state READ state NOTIFY stageChanged)
    Q_PROPERTY(bool running READ running NOTIFY stageChanged)
    // While running: "Шаг 2 из 4 · Распознавание речи".
    Q_PROPERTY(QString stepText READ stepText NOTIFY stageChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString percentText READ percentText NOTIFY progressChanged)
    Q_PROPERTY(QString detail READ detail NOTIFY detailChanged)
    Q_PROPERTY(double originalVolume READ originalVolume WRITE setOriginalVolume NOTIFY originalVolumeChanged)
    Q_PROPERTY(QString volumeText READ volumeText NOTIFY originalVolumeChanged)
    // "Готово: Film — RU.mp4" when done, else empty.
    Q_PROPERTY(QString doneText READ doneText NOTIFY stageChanged)
    Q_PROPERTY(QString failureText READ failureText NOTIFY stageChanged)
    // A problem that did not fail the run (the subtitle file beside the movie).
    Q_PROPERTY(QString warningText READ warningText NOTIFY warningChanged)
    // A problem of the card's own actions (the movie could not be shown or opened).
    Q_PROPERTY(QString actionProblem READ actionProblem NOTIFY actionProblemChanged)
    Q_PROPERTY(bool needsRecognizer READ needsRecognizer NOTIFY availabilityChanged)
    Q_PROPERTY(bool canSaveSubtitles READ canSaveSubtitles NOTIFY availabilityChanged)
    Q_PROPERTY(bool canSaveDubTrack READ canSaveDubTrack NOTIFY availabilityChanged)
    Q_PROPERTY(QString subtitleName READ subtitleName NOTIFY availabilityChanged)
    Q_PROPERTY(QString dubTrackName READ dubTrackName NOTIFY availabilityChanged)
    Q_PROPERTY(QUrl folder READ folder NOTIFY pathsChanged)

public:
    using ChoosePath = std::function<std::optional<QString>(const QString& suggested)>;
    struct Parts {
        FileDubber* dubber = nullptr;       // required
        VoiceSettings* settings = nullptr;  // required: the dubbing language and the run's voices
        DesktopServices* desktop = nullptr; // none: "Показать" does nothing
        const DubRecorder* recorder = nullptr;  // none: no dub track to save
        std::function<bool()> hasRecognizer;    // none: taken as present
        std::function<Result<void>(const QString& path)> openFile;  // the desktop's default application
        std::function<Result<void>(const QString& path)> trash;     // a replaced dub track goes here
    };

    static constexpr double kVolumeMax = 0.6;

    explicit FileDubCardModel(Parts parts, QObject* parent = nullptr);

    // The dubbed movie proposed for `input`: its folder, its base name, " — ", the language's
    // short code and ".mov" for a .mov input, ".mp4" for every other.
    [[nodiscard]] static QString proposedOutput(const QString& input, DubLanguage language);
    // "RU", "UA", "ES", "PT".
    [[nodiscard]] static QString shortCode(DubLanguage language);

    [[nodiscard]] const QString& input() const { return m_input; }
    // Also proposes the output, unless the user chose one of their own.
    void setInput(const QString& input);
    [[nodiscard]] const QString& output() const { return m_output; }
    void setOutput(const QString& output);
    [[nodiscard]] bool canStart() const;
    [[nodiscard]] QString languageName() const;
    [[nodiscard]] QString state() const;
    [[nodiscard]] bool running() const;
    [[nodiscard]] QString stepText() const;
    [[nodiscard]] double progress() const;
    [[nodiscard]] QString percentText() const;
    [[nodiscard]] QString detail() const;
    [[nodiscard]] double originalVolume() const;
    void setOriginalVolume(double volume);
    [[nodiscard]] QString volumeText() const;
    [[nodiscard]] QString doneText() const;
    [[nodiscard]] QString failureText() const;
    [[nodiscard]] QString warningText() const;
    [[nodiscard]] const QString& actionProblem() const { return m_actionProblem; }
    [[nodiscard]] bool needsRecognizer() const { return m_needsRecognizer; }
    [[nodiscard]] bool canSaveSubtitles() const;
    [[nodiscard]] bool canSaveDubTrack() const;
    [[nodiscard]] QString subtitleName() const;
    [[nodiscard]] QString dubTrackName() const;
    [[nodiscard]] QUrl folder() const;

    // A file chosen in the open or save dialog.
    Q_INVOKABLE void chooseInput(const QUrl& file);
    Q_INVOKABLE void chooseOutput(const QUrl& file);
    Q_INVOKABLE void start();
    Q_INVOKABLE void cancel();
    // The finished movie, selected in the file manager, or opened in its application.
    Q_INVOKABLE void reveal();
    Q_INVOKABLE void open();
    // Writes the last run's subtitles, or copies the last dub track, to the file the save
    // dialog gave.
    Q_INVOKABLE void saveSubtitles(const QUrl& file);
    Q_INVOKABLE void saveDubTrack(const QUrl& file);
    // Copies the recorder's last track to the file a save dialog gave (a replaced file goes
    // to `trash`; without one it is kept and the save fails); shared with the video panel.
    static void saveDubTrackTo(const DubRecorder& recorder, const QString& name, const QUrl& file,
                               const std::function<Result<void>(const QString& path)>& trash);
    // File addresses for the dialogs: a path, or a name in the input's folder.
    Q_INVOKABLE static QUrl fileUrl(const QString& path) { return QUrl::fromLocalFile(path); }
    Q_INVOKABLE QUrl besideInput(const QString& name) const;
    // Reads again what the card cannot follow by signals: the recogniser's model on disk and
    // the dub recorder's last recording. The view calls it when it is shown.
    Q_INVOKABLE void refresh();

signals:
    void pathsChanged();
    void languageChanged();
    void stageChanged();
    void progressChanged();
    void detailChanged();
    void originalVolumeChanged();
    void warningChanged();
    void actionProblemChanged();
    void availabilityChanged();

private:
    void onLanguageChanged();
    void setActionProblem(const QString& problem);
    [[nodiscard]] QString donePath() const;

    Parts m_parts;
    QString m_input;
    QString m_output;
    QString m_proposed;  // the output last proposed; the output follows it while they agree
    QString m_actionProblem;
    bool m_needsRecognizer = false;
    bool m_hasDubTrack = false;
    bool m_hadCues = false;
};

}  // namespace tolveramin
