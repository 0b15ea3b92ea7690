#pragma once

#include "core/enum_text.h"
#include "translation/translator_choice.h"

#include <QObject>
#include <QString>

#include <optional>

namespace tolveramin {

class UserDefaults;

enum class AppMode { Game, Video };
enum class VideoMethod { Subtitles, Speech };
// `System` is a streaming system recogniser; `Whisper` the local model of our voice server.
enum class VideoRecognizer { System, Whisper };

// The choices outside plain game mode, and the translators: the program's mode ("appMode"),
// how a video is dubbed ("videoMethod"), the video's language ("videoSourceLanguage"), the
// speech recogniser ("videoRecognizer"), separate voices per video speaker
// ("videoSeparateVoices"), recording the dub ("videoRecordDub"), the translator of video
// phrases ("videoTranslator") and of game lines ("gameTranslator"), the language of the game's
// subtitles ("gameSubtitles"), and whether an offline translator may hand a line it cannot
// translate to the free web service ("webTranslation").
//
// Note the defaults: an unknown or missing "videoMethod" is the speech method, while a missing
// "appMode" is game mode and a missing "videoRecognizer" the system recogniser. Every write
// stores its key at once (the same value again writes again); a key changed in the store from
// elsewhere is read back and published. The one owner of these keys: everything else reads
// and writes them here. Main thread.
class VideoSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString mode READ modeText WRITE setModeText NOTIFY modeChanged)
    Q_PROPERTY(QString method READ methodText WRITE setMethodText NOTIFY methodChanged)
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool separateVoices READ separateVoices WRITE setSeparateVoices NOTIFY separateVoicesChanged)
    Q_PROPERTY(bool recordDub READ recordDub WRITE setRecordDub NOTIFY recordDubChanged)
    Q_PROPERTY(QString gameSubtitles READ gameSubtitles WRITE setGameSubtitles NOTIFY gameSubtitlesChanged)
    Q_PROPERTY(bool webTranslation READ webTranslation WRITE setWebTranslation NOTIFY webTranslationChanged)
    Q_PROPERTY(QString recognizerNote READ recognizerNote NOTIFY recognizerChanged)

public:
    static inline const QString kModeKey = QStringLiteral("appMode");
    static inline const QString kMethodKey = QStringLiteral("videoMethod");
    static inline const QString kSourceKey = QStringLiteral("videoSourceLanguage");
    static inline const QString kRecognizerKey = QStringLiteral("videoRecognizer");
    static inline const QString kSeparateVoicesKey = QStringLiteral("videoSeparateVoices");
    static inline const QString kRecordDubKey = QStringLiteral("videoRecordDub");
    static inline const QString kTranslatorKey = QStringLiteral("videoTranslator");
    static inline const QString kGameTranslatorKey = QStringLiteral("gameTranslator");
    static inline const QString kGameSubtitlesKey = QStringLiteral("gameSubtitles");
    static inline const QString kWebTranslationKey = QStringLiteral("webTranslation");

    // The program's instance, on the program's store; made on first use, never released.
    static VideoSettings& shared();
    explicit VideoSettings(UserDefaults& defaults, QObject* parent = nullptr);

    [[nodiscard]] AppMode mode() const { return m_mode; }
    void setMode(AppMode mode);
    [[nodiscard]] VideoMethod method() const { return m_method; }
    void setMethod(VideoMethod method);
    [[nodiscard]] const QString& source() const { return m_source; }
    void setSource(const QString& code);
    [[nodiscard]] VideoRecognizer recognizer() const { return m_recognizer; }
    void setRecognizer(VideoRecognizer recognizer);
    [[nodiscard]] bool separateVoices() const { return m_separateVoices; }
    void setSeparateVoices(bool on);
    [[nodiscard]] bool recordDub() const { return m_recordDub; }
    void setRecordDub(bool on);
    [[nodiscard]] TranslatorChoice translator() const { return m_translator; }
    void setTranslator(TranslatorChoice choice);
    [[nodiscard]] TranslatorChoice gameTranslator() const { return m_gameTranslator; }
    void setGameTranslator(TranslatorChoice choice);
    [[nodiscard]] const QString& gameSubtitles() const { return m_gameSubtitles; }
    void setGameSubtitles(const QString& code);
    [[nodiscard]] bool webTranslation() const { return m_webTranslation; }
    void setWebTranslation(bool on);
    // The language last heard in the video's phrases; not stored.
    [[nodiscard]] const std::optional<QString>& heard() const { return m_heard; }
    void setHeard(std::optional<QString> code);

    // "auto" when dubbing from subtitles (always detected), else `source`.
    [[nodiscard]] QString effectiveSource() const;
    // The local model for automatic detection and for Russian, Ukrainian, Polish and Turkish;
    // else the recogniser chosen. This machine has no streaming system recogniser, so that
    // choice resolves to the local model too; recognizerNote then says so.
    [[nodiscard]] VideoRecognizer effectiveRecognizer() const;
    // The video's language (or automatic detection) is one only the local model hears.
    [[nodiscard]] bool onlyLocalHears() const;
    // The recogniser the rules above pick, before this machine's limits.
    [[nodiscard]] VideoRecognizer chosenRecognizer() const;
    [[nodiscard]] QString recognizerNote() const;

    [[nodiscard]] QString modeText() const;
    void setModeText(const QString& text);
    [[nodiscard]] QString methodText() const;
    void setMethodText(const QString& text);

signals:
    void modeChanged();
    void methodChanged();
    void sourceChanged();
    void recognizerChanged();
    void separateVoicesChanged();
    void recordDubChanged();
    void translatorChanged();
    void gameTranslatorChanged();
    void gameSubtitlesChanged();
    void webTranslationChanged();
    void heardChanged();

private:
    void load(const QString& key);

    UserDefaults& m_defaults;
    bool m_writing = false;
    AppMode m_mode = AppMode::Game;
    VideoMethod m_method = VideoMethod::Speech;
    QString m_source = QStringLiteral("en");
    VideoRecognizer m_recognizer = VideoRecognizer::System;
    bool m_separateVoices = true;
    bool m_recordDub = false;
    TranslatorChoice m_translator = TranslatorChoice::Auto;
    TranslatorChoice m_gameTranslator = TranslatorChoice::Auto;
    QString m_gameSubtitles = QStringLiteral("auto");
    bool m_webTranslation = true;
    std::optional<QString> m_heard;
};

}  // namespace tolveramin
