#pragma once

#include "core/dub_language.h"
#include "core/result.h"
#include "reader/capture_source.h"
#include "video/video_cue.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace tolveramin {

class DubRecorder;
class VideoBackdropPickerModel;
class TranslationReadiness;
class VideoSettings;
class VoiceSettings;

// The video tab's settings card over the video settings: the method (subtitles or speech)
// and its explanation, the video's language (a choice for speech, detected for subtitles),
// the dub recording switch, and the saving of the phrases video mode voiced as subtitles and
// of the last recorded dub track, both named after the chosen window and the dubbing
// language ("Player — Trailer — UA.srt"), and the readiness rows under the settings: whether
// speech recognition (with the speech method) and the translation from the video's language
// into the dubbing language work here without the internet. It keeps no setting itself.
// Main thread.
class VideoPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    // "subtitles" or "speech".
    Q_PROPERTY(QString method READ method WRITE setMethod NOTIFY methodChanged)
    Q_PROPERTY(QString methodNote READ methodNote NOTIFY methodChanged)
    Q_PROPERTY(QStringList languageTitles READ languageTitles CONSTANT)
    // The row of the language table the speech method listens for.
    Q_PROPERTY(int languageIndex READ languageIndex WRITE setLanguageIndex NOTIFY languageChanged)
    // With subtitles: "Определяется сам", and " · " with the heard language when known.
    Q_PROPERTY(QString detectedText READ detectedText NOTIFY languageChanged)
    Q_PROPERTY(bool recordDub READ recordDub WRITE setRecordDub NOTIFY recordDubChanged)
    Q_PROPERTY(int cueCount READ cueCount NOTIFY availabilityChanged)
    Q_PROPERTY(bool canSaveDubTrack READ canSaveDubTrack NOTIFY availabilityChanged)
    Q_PROPERTY(QString subtitleName READ subtitleName NOTIFY namesChanged)
    Q_PROPERTY(QString dubTrackName READ dubTrackName NOTIFY namesChanged)
    // The windows the panel offers to dub, in the reader's order: {id, label} of the whole
    // screen and of every window that belongs to no streaming client (those are games).
    Q_PROPERTY(QVariantList windowChoices READ windowChoices NOTIFY windowsChanged)
    // The row of windowChoices that is being dubbed; the whole screen's (0) when the chosen
    // source is not among them. Told after windowChoices, so a picker given the new list
    // shows the chosen row again.
    Q_PROPERTY(int windowIndex READ windowIndex NOTIFY windowIndexChanged)
    // The expert recogniser choice with speech: "system" or "whisper", as stored (it keeps
    // showing the stored choice when the language overrides it).
    Q_PROPERTY(QString recognizer READ recognizer WRITE setRecognizer NOTIFY recognizerChanged)
    // The video's language is one only the local model hears: the choice cannot be made.
    Q_PROPERTY(bool recognizerLocked READ recognizerLocked NOTIFY recognizerChanged)
    Q_PROPERTY(QString recognizerNote READ recognizerNote NOTIFY recognizerChanged)
    // The readiness rows in order: maps of "name" ("speech", "translation"), "text" and
    // "outcome" ("checking", "ready" or "missing").
    Q_PROPERTY(QVariantList readinessRows READ readinessRows NOTIFY readinessChanged)
    // The picker of the video backdrop's own picture.
    Q_PROPERTY(QObject* backdrop READ backdrop CONSTANT)

public:
    struct Parts {
        VideoSettings* video = nullptr;     // required
        VoiceSettings* settings = nullptr;  // required: the dubbing language
        // The phrases video mode voiced in its last run. None: nothing to save.
        std::function<QList<VideoCue>()> cues;
        // The label of the window chosen to dub. None: no window.
        std::function<QString()> sourceLabel;
        const DubRecorder* recorder = nullptr;  // none: no dub track to save
        std::function<Result<void>(const QString& path)> trash;  // a replaced dub track goes here
        // The video pair's readiness. None: the translation row keeps checking.
        TranslationReadiness* readiness = nullptr;
        // Whether the local voice engine is installed, and whether it has its speech
        // recognition model. None: not installed.
        std::function<bool()> engineInstalled;
        std::function<bool()> hasRecognizer;
        // The reader's sources. None: the whole screen only.
        std::function<QList<CaptureSource>()> sources;
        // The id of the reader's chosen source. None: the whole screen.
        std::function<QString()> selectedSourceID;
        // The video backdrop's picture file. Empty: the backdrop's own.
        QString backdropPath;
    };

    // The sources the window row keeps.
    [[nodiscard]] static QList<CaptureSource> videoWindows(const QList<CaptureSource>& sources);

    enum class Outcome { Checking, Ready, Missing };
    struct ReadinessRow {
        QString name;
        QString text;  // translated
        Outcome outcome = Outcome::Checking;
        bool operator==(const ReadinessRow&) const = default;
    };
    // What the local speech recognition can do here.
    enum class Recognition { Ready, NeedsModel, NoEngine };
    // The rows for the method (speech or not), the recognition state and the translation
    // readiness's raw value ("" while it is being checked).
    [[nodiscard]] static QList<ReadinessRow> readinessRows(bool speech, Recognition recognition,
                                                           const QString& translation);

    explicit VideoPanelModel(Parts parts, QObject* parent = nullptr);

    // The source's label with every "/" as "-", " — ", the language's short code, `extension`.
    [[nodiscard]] static QString exportName(const QString& sourceLabel, DubLanguage language,
                                            const QString& extension);

    [[nodiscard]] QString method() const;
    void setMethod(const QString& method);
    [[nodiscard]] QString methodNote() const;
    [[nodiscard]] QStringList languageTitles() const;
    [[nodiscard]] int languageIndex() const;
    void setLanguageIndex(int index);
    [[nodiscard]] QString detectedText() const;
    [[nodiscard]] bool recordDub() const;
    void setRecordDub(bool on);
    [[nodiscard]] int cueCount() const { return m_cueCount; }
    [[nodiscard]] bool canSaveDubTrack() const { return m_hasDubTrack; }
    [[nodiscard]] QString subtitleName() const;
    [[nodiscard]] QString dubTrackName() const;
    [[nodiscard]] QVariantList readinessRows() const;
    [[nodiscard]] QVariantList windowChoices() const;
    [[nodiscard]] int windowIndex() const;
    [[nodiscard]] QObject* backdrop() const;
    [[nodiscard]] QString recognizer() const;
    void setRecognizer(const QString& recognizer);
    [[nodiscard]] bool recognizerLocked() const;
    [[nodiscard]] QString recognizerNote() const;

    // Write the cues, or copy the last dub track, to the file the save dialog gave.
    Q_INVOKABLE void saveSubtitles(const QUrl& file);
    Q_INVOKABLE void saveDubTrack(const QUrl& file);
    // A file of this name in the home folder, for the save dialogs.
    Q_INVOKABLE static QUrl inHome(const QString& name);
    // Reads again what the card cannot follow by signals: the cues, the last dub track, the
    // windows and the chosen window's label. Called when a phrase is voiced, reading starts or stops, or
    // the window changes.
    Q_INVOKABLE void refresh();
    // Asks the readiness again (when the panel is shown: a package installed meanwhile counts).
    Q_INVOKABLE void recheck();

signals:
    void methodChanged();
    void languageChanged();
    void recordDubChanged();
    void availabilityChanged();
    void namesChanged();
    void readinessChanged();
    void recognizerChanged();
    void windowsChanged();
    void windowIndexChanged();

private:
    Parts m_parts;
    VideoBackdropPickerModel* m_backdrop = nullptr;
    int m_cueCount = 0;
    bool m_hasDubTrack = false;
    QVariantList m_shownWindows;  // the windowChoices last told
};

}  // namespace tolveramin
