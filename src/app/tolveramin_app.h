#pragma once

#include <QApplication>
#include <QPointer>

#include <memory>

class QQmlApplicationEngine;
class QQuickWindow;

namespace tolveramin {

class AccountLink;
class ApiKeyStore;
class BrowserCaptionsLink;
class AppLauncher;
class AudioRouter;
class OutputVolume;
class FileDubLink;
class CaptureBackend;
class GameAudioCapture;
class GameAudioDucker;
class GameVoiceLink;
class ParsedSpeakerLabels;
class QtTranslations;
class RecognitionRepair;
class TextRecognizer;
class ThermalState;
class GlobalHotKeys;
class VoiceReadingSettings;
class CharacterLibrary;
class ConsoleWatch;
class DesktopServices;
class VoicePresets;
class GameProfilesLink;
class FrontmostWatch;
class InstanceChannel;
class LocalEngineLink;
class SecretStore;
class SessionJournal;
class SpeechStack;
class StudioLink;
class TranslationStack;
class SubtitleReader;
class VoiceSettings;
class VideoActivity;
class GameAudioRoute;
class VideoModeReading;
class VideoSpeakers;
class VideoSettings;
class ProgramVoicing;
class CustomVoiceEngine;

// The application object: owns the one SubtitleReader for the whole run and the two windows,
// "main" and "about". Closing every window does not end the program (it lives on in the tray
// until the user quits).
class TolveraminApp : public QApplication {
    Q_OBJECT
    // The console link watch, shown by the stage's badge.
    Q_PROPERTY(QObject* consoleLink READ consoleLink CONSTANT)
    // The account store (AccountStore), for the account's views.
    Q_PROPERTY(QObject* account READ account CONSTANT)
    // Its sign-in operations (AccountSignIn), for the sign-in card and the e-mail links.
    Q_PROPERTY(QObject* accountSignIn READ accountSignIn CONSTANT)
public:
    TolveraminApp(int& argc, char** argv);
    ~TolveraminApp() override;

    // Builds the reader and shows the main window; false when the windows cannot be made.
    bool start();

    [[nodiscard]] SubtitleReader* reader() const { return m_reader.get(); }
    [[nodiscard]] QObject* consoleLink() const;
    [[nodiscard]] QObject* account() const;
    [[nodiscard]] QObject* accountSignIn() const;
    // The one way the program shows, opens and trashes files on the desktop.
    [[nodiscard]] DesktopServices* desktop() const { return m_desktop.get(); }

    Q_INVOKABLE void showMain();
    Q_INVOKABLE void openAbout();
    // A link of the program's URL scheme (an e-mail's sign-in link): the window comes forward
    // and the account takes the link.
    void openLink(const QString& link);
    Q_INVOKABLE void quitProgram();

private:
    QQuickWindow* loadWindow(const QString& file, const QVariantMap& properties);
    void onProfileChange(const QString& previous, const QString& next);
    // The game tab's view models, owned by the program.
    QObject* makeGameTab(VideoSettings& video, ProgramVoicing& voicing);
    // The characters tab's cards and the two game profiles bars, owned by the program.
    QObject* makeCharactersTab(ProgramVoicing& voicing);

    // Platform services first: the settings and the reader use them.
    std::unique_ptr<QtTranslations> m_qtTranslations;
    std::unique_ptr<SecretStore> m_secrets;
    std::unique_ptr<CaptureBackend> m_capture;
    std::unique_ptr<AppLauncher> m_launcher;
    std::unique_ptr<DesktopServices> m_desktop;
    std::unique_ptr<FrontmostWatch> m_frontmost;
    std::unique_ptr<ApiKeyStore> m_keys;
    std::unique_ptr<LocalEngineLink> m_localEngine;
    std::unique_ptr<VoiceSettings> m_settings;
    std::unique_ptr<CharacterLibrary> m_library;
    std::unique_ptr<GameProfilesLink> m_profiles;
    std::unique_ptr<CustomVoiceEngine> m_customVoices;  // the characters file's own voices
    std::unique_ptr<AudioRouter> m_audioRouter;
    std::unique_ptr<OutputVolume> m_volume;
    std::unique_ptr<GameAudioRoute> m_gameAudioRoute;  // outlives the game voices that fill it
    std::unique_ptr<GameVoiceLink> m_gameVoices;  // outlives the ducker that feeds it
    std::unique_ptr<VideoActivity> m_videoActivity;  // outlives the ducker that feeds it
    std::unique_ptr<GameAudioDucker> m_ducker;
    std::unique_ptr<SpeechStack> m_speech;
    std::unique_ptr<AccountLink> m_account;  // uses the pronunciation list of m_speech
    std::unique_ptr<VoicePresets> m_presets;
    std::unique_ptr<GameAudioCapture> m_gameAudio;
    std::unique_ptr<TextRecognizer> m_recognizer;
    std::unique_ptr<ThermalState> m_thermal;
    std::unique_ptr<VoiceReadingSettings> m_readingSettings;
    std::unique_ptr<TranslationStack> m_translation;
    std::unique_ptr<FileDubLink> m_fileDub;
    std::unique_ptr<RecognitionRepair> m_repair;
    std::unique_ptr<ParsedSpeakerLabels> m_labels;
    std::unique_ptr<GlobalHotKeys> m_hotKeys;
    std::unique_ptr<ConsoleWatch> m_console;
    std::unique_ptr<SessionJournal> m_journal;
    std::unique_ptr<VideoSpeakers> m_videoSpeakers;
    std::unique_ptr<VideoModeReading> m_videoReading;  // outlives the reader it serves
    std::unique_ptr<SubtitleReader> m_reader;
    std::unique_ptr<BrowserCaptionsLink> m_browserCaptions;  // goes before the reader it feeds
    std::unique_ptr<StudioLink> m_studio;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    InstanceChannel* m_channel = nullptr;
    QPointer<QQuickWindow> m_main;
    QPointer<QQuickWindow> m_about;
};

}  // namespace tolveramin
