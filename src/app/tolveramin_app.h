#pragma once

#include <QApplication>
#include <QPointer>

#include <memory>

class QQmlApplicationEngine;
class QQuickWindow;

namespace tolveramin {

class ApiKeyStore;
class AppLauncher;
class AudioRouter;
class CaptureBackend;
class GameAudioCapture;
class GameAudioDucker;
class ParsedSpeakerLabels;
class RecognitionRepair;
class TextRecognizer;
class ThermalState;
class GlobalHotKeys;
class VoiceReadingSettings;
class CharacterLibrary;
class GameProfilesLink;
class FrontmostWatch;
class InstanceChannel;
class LocalEngineLink;
class SecretStore;
class SessionJournal;
class SpeechStack;
class SubtitleReader;
class VoiceSettings;

// The application object: owns the one SubtitleReader for the whole run and the two windows,
// "main" and "about". Closing every window does not end the program (it lives on in the tray
// until the user quits).
class TolveraminApp : public QApplication {
    Q_OBJECT
public:
    TolveraminApp(int& argc, char** argv);
    ~TolveraminApp() override;

    // Builds the reader and shows the main window; false when the windows cannot be made.
    bool start();

    [[nodiscard]] SubtitleReader* reader() const { return m_reader.get(); }

    Q_INVOKABLE void showMain();
    Q_INVOKABLE void openAbout();
    Q_INVOKABLE void quitProgram();

private:
    QQuickWindow* loadWindow(const QString& file, const QVariantMap& properties);
    void onProfileChange(const QString& previous, const QString& next);

    // Platform services first: the settings and the reader use them.
    std::unique_ptr<SecretStore> m_secrets;
    std::unique_ptr<CaptureBackend> m_capture;
    std::unique_ptr<AppLauncher> m_launcher;
    std::unique_ptr<FrontmostWatch> m_frontmost;
    std::unique_ptr<ApiKeyStore> m_keys;
    std::unique_ptr<LocalEngineLink> m_localEngine;
    std::unique_ptr<VoiceSettings> m_settings;
    std::unique_ptr<CharacterLibrary> m_library;
    std::unique_ptr<GameProfilesLink> m_profiles;
    std::unique_ptr<AudioRouter> m_audioRouter;
    std::unique_ptr<GameAudioDucker> m_ducker;
    std::unique_ptr<SpeechStack> m_speech;
    std::unique_ptr<GameAudioCapture> m_gameAudio;
    std::unique_ptr<TextRecognizer> m_recognizer;
    std::unique_ptr<ThermalState> m_thermal;
    std::unique_ptr<VoiceReadingSettings> m_readingSettings;
    std::unique_ptr<RecognitionRepair> m_repair;
    std::unique_ptr<ParsedSpeakerLabels> m_labels;
    std::unique_ptr<GlobalHotKeys> m_hotKeys;
    std::unique_ptr<SessionJournal> m_journal;
    std::unique_ptr<SubtitleReader> m_reader;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    InstanceChannel* m_channel = nullptr;
    QPointer<QQuickWindow> m_main;
    QPointer<QQuickWindow> m_about;
};

}  // namespace tolveramin
