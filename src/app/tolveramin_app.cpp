#include "app/tolveramin_app.h"

#include "app/check_facts.h"
#include "app/browser_captions_link.h"
#include "app/console_watch.h"
#include "app/frame_log.h"
#include "app/item_log.h"
#include "app/game_profiles_link.h"
#include "app/file_dub_link.h"
#include "app/game_voice_link.h"
#include "app/instance_channel.h"
#include "app/qt_translations.h"
#include "app/reading_links.h"
#include "app/speech_stack.h"
#include "app/studio_link.h"
#include "ui/studio/voice_studio_model.h"
#include "app/translation_stack.h"
#include "app/local_engine_link.h"
#include "core/file_notices.h"
#include "core/quit_signals.h"
#include "cloudtts/voice_presets.h"
#include "core/data_folder.h"
#include "core/clock.h"
#include "core/diagnostics.h"
#include "core/user_defaults.h"
#include "textfix/pronunciation.h"
#include "ui/game/game_tab.h"
#include "ui/characters/characters_tab.h"
#include "speakers/local_engine_voices.h"
#include "speech/voice_catalog.h"
#include "translation/ai_chat.h"
#include "features/l10n.h"
#include "features/ui_locale.h"
#include "journal/credits_meter.h"
#include "journal/session_journal.h"
#include "localtts/local_voice_engine.h"
#include "platform/linux/desktop_entry_launcher.h"
#include "platform/linux/freedesktop_desktop_services.h"
#include "platform/linux/hunspell_spell_checker.h"
#include "platform/linux/libsecret_secret_store.h"
#include "platform/linux/pulse_audio_router.h"
#include "platform/linux/pulse_output_volume.h"
#include "platform/linux/sys_thermal_state.h"
#include "platform/linux/tesseract_text_recognizer.h"
#include "platform/linux/xcb_frontmost_watch.h"
#include "platform/linux/xcb_capture_backend.h"
#include "platform/linux/xcb_global_hot_keys.h"
#include "account/account_sign_in.h"
#include "account/account_store.h"
#include "app/account_link.h"
#include "ui/onboarding/onboarding_model.h"
#include "ui/shell/about_model.h"
#include "reader/game_audio_capture.h"
#include "reader/game_audio_ducker.h"
#include "reader/live_preview.h"
#include "reader/ps5_link.h"
#include "reader/sleeper.h"
#include "reader/streaming_app.h"
#include "reader/subtitle_reader.h"
#include "speakers/character_library.h"
#include "speakers/wav_pitch.h"
#include "speech/api_key_store.h"
#include "speech/speech_engine.h"
#include "speech/speech_settings.h"
#include "speech/voice_list_loader.h"
#include "speech/voice_settings.h"
#include "ui/design/character_palette.h"
#include "ui/design/dark_palette.h"
#include "ui/design/design_rules.h"
#include "ui/design/window_motion.h"
#include "ui/main/streaming_clients_model.h"
#include "video/browser_captions.h"
#include "video/video_settings.h"
#include "video/dub_recorder.h"
#include "video/video_translator.h"
#include "video/video_activity.h"
#include "video/video_language.h"
#include "video/video_mode_reading.h"
#include "video/video_speakers.h"
#include "video/game_audio_route.h"
#include "video/system_speech_listener.h"
#include "video/whisper_listener.h"
#include "ui/voices/local_engine_section_model.h"
#include "ui/voices/ru_engine_picker_model.h"
#include "ui/voices/voices_panel_model.h"
#include "ui/video/file_dub_card_model.h"
#include "ui/video/video_panel_model.h"
#include "ui/sound/detection_panel_model.h"
#include "ui/sound/rate_panel_model.h"
#include "ui/sound/sound_tab.h"
#include "ui/sound/translator_choice_model.h"
#include "ui/sound/voice_filter_panel_model.h"
#include "voicing/line_voicer.h"
#include "voicing/program_voicing.h"

#include <QIcon>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScreen>

namespace tolveramin {

namespace {
const QString kShellModule = QStringLiteral("qrc:/Tolveramin/Shell/");
}

TolveraminApp::TolveraminApp(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("TOLVERAMIN"));
    setApplicationVersion(QStringLiteral(TOLVERAMIN_VERSION));
    setDesktopFileName(QStringLiteral("tolveramin"));
    setWindowIcon(QIcon(QStringLiteral(":/tolveramin/icons/tolveramin.svg")));
    // The program keeps running without a window (tray mode); only "quit" ends it.
    setQuitOnLastWindowClosed(false);
    // Standard controls (menus, switches, sliders, dialogs) in the dark look of the window.
    setPalette(darkPalette());
}

TolveraminApp::~TolveraminApp()
{
    // Windows go before the reader they bind to.
    m_engine.reset();
    WindowMotion::shared().setFrontmostWatch(nullptr);
    m_browserCaptions.reset();
    m_reader.reset();
    m_videoReading.reset();
    m_videoSpeakers.reset();
    m_console.reset();
    m_repair.reset();
    m_translation.reset();
    m_journal.reset();
    m_hotKeys.reset();
    m_account.reset();
    m_speech.reset();
    m_presets.reset();
    m_gameAudio.reset();
    m_ducker.reset();
    m_videoActivity.reset();
    m_gameVoices.reset();
    m_profiles.reset();
    m_library.reset();
    m_settings.reset();
}

bool TolveraminApp::start()
{
    // The interface language is known before any text is shown.
    UILocale& locale = UILocale::shared();
    // Qt's own dialogs and texts follow it.
    m_qtTranslations = std::make_unique<QtTranslations>(locale);

    m_secrets = std::make_unique<LibsecretSecretStore>();
    m_keys = std::make_unique<ApiKeyStore>(*m_secrets, DataFolder::file(QStringLiteral("keys.json")));
    LocalVoiceEngine::shared().setMeasures(&WavPitch::median, &L10n::tr);
    m_localEngine = std::make_unique<LocalEngineLink>(LocalVoiceEngine::shared());
    m_settings = std::make_unique<VoiceSettings>(UserDefaults::standard(), *m_keys, *m_localEngine);
    connect(&locale, &UILocale::uiLanguageChanged, m_settings.get(), &VoiceSettings::onUiLanguageChanged);

    // The backdrop holds still while a streaming client is in front.
    m_frontmost = std::make_unique<XcbFrontmostWatch>();
    WindowMotion::shared().setFrontmostWatch(m_frontmost.get());

    m_capture = std::make_unique<XcbCaptureBackend>();
    m_launcher = std::make_unique<DesktopEntryLauncher>();
    m_desktop = std::make_unique<FreedesktopDesktopServices>();
    CharacterLibrary::Options libraryOptions;
    libraryOptions.translate = &L10n::tr;
    m_library = std::make_unique<CharacterLibrary>(libraryOptions);
    m_library->onProfileChange = [this](const QString& previous, const QString& next) {
        onProfileChange(previous, next);
    };
    m_profiles = std::make_unique<GameProfilesLink>(*m_library);
    // Problems with the user's files reach the window once each (the settings post theirs).
    FileNotices& notices = FileNotices::shared();
    notices.post(m_library->fileProblem());
    connect(m_library.get(), &CharacterLibrary::fileProblemChanged, &notices,
            [library = m_library.get(), &notices] { notices.post(library->fileProblem()); });

    // A crashed run may have left the game quiet or rerouted: give that back first.
    m_audioRouter = std::make_unique<PulseAudioRouter>();
    m_audioRouter->undoLeftoverRouting();
    m_ducker = std::make_unique<GameAudioDucker>(*m_audioRouter, Clock::system());
    m_ducker->setSettingsSource([settings = m_settings.get()] {
        return DuckSettings{settings->duckOriginal(), settings->duckLevel(), settings->duckSpeechOnly(),
                            settings->removeVoice(), settings->duckSmoothness()};
    });
    connect(this, &QCoreApplication::aboutToQuit, m_ducker.get(), [ducker = m_ducker.get()] { ducker->stop(); });
    m_gameAudio = std::make_unique<GameAudioCapture>(*m_ducker, Clock::system());
    m_gameAudio->setVideoMode([] { return VideoSettings::shared().mode() == AppMode::Video; });
    // The game's own voices: pitch, loudness and speech heard in its sound, and voice prints.
    m_gameVoices = std::make_unique<GameVoiceLink>(*m_audioRouter, *m_library, Clock::system(), DataFolder::path());
    // The last 20 s of the game's sound, from the ducker or the pitch monitor's own copy.
    m_gameAudioRoute = std::make_unique<GameAudioRoute>();
    m_gameVoices->setRoute(m_gameAudioRoute.get());
    m_gameAudio->setPitch(m_gameVoices.get(), m_gameVoices->listener(),
                          [settings = m_settings.get()] { return settings->useAudioDetection(); });

    // The credits meter lives on the main thread; every cloud chat request is priced there.
    CreditsMeter& credits = CreditsMeter::shared();
    AIChat::setUsageRecorder([](VoiceProvider provider, qint64 input, qint64 output) {
        CreditsMeter::shared().recordText(provider, input, output);
    });

    m_thermal = std::make_unique<SysThermalState>();
    m_speech = std::make_unique<SpeechStack>(*m_settings, m_thermal.get());
    notices.post(m_speech->pronunciation().problemText());
    // The account keeps the pronunciation list in step with the user's account; it starts here
    // (restoring a stored session) so the list is synced whichever window shows first.
    m_account = std::make_unique<AccountLink>(*m_secrets, m_speech->pronunciation(), UserDefaults::standard());
    m_account->store().start();
    // The shipped ElevenLabs preset is applied once after an ElevenLabs voice list loads.
    VoicePresets::Options presetOptions;
    presetOptions.settings = m_settings.get();
    presetOptions.defaults = &UserDefaults::standard();
    presetOptions.desktop = m_desktop.get();
    presetOptions.bundled = VoicePresets::readBundled();
    m_presets = std::make_unique<VoicePresets>(std::move(presetOptions));
    m_speech->voiceLists().setApplyBundledPreset([presets = m_presets.get()] { return presets->applyBundledPreset(); });

    m_recognizer = std::make_unique<TesseractTextRecognizer>();
    VideoSettings& video = VideoSettings::shared();
    m_readingSettings = std::make_unique<VoiceReadingSettings>(*m_settings, video);
    m_translation = std::make_unique<TranslationStack>(*m_settings, video, LocalVoiceEngine::shared());
    m_repair = std::make_unique<RecognitionRepair>(&m_translation->english());
    m_labels = std::make_unique<ParsedSpeakerLabels>();

    // Every session's voiced lines: opened and closed by reading, written by line delivery.
    m_journal = std::make_unique<SessionJournal>(SessionJournal::defaultDirectory());

    // Line voicing is handed to reading now and attached to the reader once that exists.
    ProgramVoicing::Parts voicingParts;
    voicingParts.settings = m_settings.get();
    voicingParts.library = m_library.get();
    voicingParts.defaults = &UserDefaults::standard();
    voicingParts.speech = &m_speech->engine();
    voicingParts.pronunciation = &m_speech->pronunciation();
    voicingParts.spelling = std::make_shared<HunspellSpellChecker>();
    voicingParts.localEngine = &LocalVoiceEngine::shared();
    voicingParts.reading = m_readingSettings.get();
    voicingParts.english = &m_translation->english();
    voicingParts.translator = &m_translation->translator();
    voicingParts.ukrainian = &m_translation->ukrainian();
    voicingParts.gameTranslator = [&video] { return video.gameTranslator(); };
    voicingParts.webAllowed = [&video] { return video.webTranslation(); };
    voicingParts.localReady = [translation = m_translation.get()] { return translation->localReady(); };
    voicingParts.pitch = &m_gameVoices->monitor();
    voicingParts.journal = m_journal.get();
    voicingParts.tint = [](const QString& name, Gender gender) -> std::optional<quint32> {
        const auto tint = CharacterPalette::tint(name, gender);
        return tint ? std::optional<quint32>(*tint) : std::nullopt;
    };
    voicingParts.presetHeroVoice = [presets = m_presets.get()](const QString& name) {
        return presets->presetHeroVoice(name);
    };
    // Video mode: captions and heard phrases are voiced by the video translator's road.
    m_videoActivity = std::make_unique<VideoActivity>(Clock::system());
    m_videoSpeakers = std::make_unique<VideoSpeakers>();
    voicingParts.video.video = &video;
    voicingParts.video.speakers = m_videoSpeakers.get();
    voicingParts.video.translate = [translator = &m_translation->translator()](
                                       QString text, QString from, DubLanguage to, Gender gender,
                                       VideoPhraseVoicing::Context context) -> QCoro::Task<Result<QString>> {
        co_return co_await translator->translate(std::move(text), std::move(from), to, gender, std::move(context),
                                                 std::nullopt);
    };
    voicingParts.video.detect = [detector = &m_translation->detector()](const QString& text) {
        return VideoLanguage::detect(*detector, text);
    };
    voicingParts.video.hardPaused = [this] { return m_videoReading && m_videoReading->hardPaused(); };
    voicingParts.video.startedAt = [this] { return m_videoReading ? m_videoReading->startedAt() : Clock::system().now(); };
    auto* voicing = new ProgramVoicing(std::move(voicingParts), this);
    VideoModeReading::Parts videoParts;
    videoParts.video = &video;
    videoParts.gameAudio = m_gameAudio.get();
    videoParts.activity = m_videoActivity.get();
    videoParts.speakers = m_videoSpeakers.get();
    // The speech method's listener: the local model over the program's voice server (this
    // desktop has no streaming system recogniser, so the effective choice is the local one).
    videoParts.makeListener = [settings = &video](const QString& localQuality) -> std::unique_ptr<VideoListener> {
        if (settings->effectiveRecognizer() == VideoRecognizer::System) return std::make_unique<SystemSpeechListener>();
        return std::make_unique<WhisperListener>(WhisperListener::engineOf(LocalVoiceEngine::shared()), localQuality);
    };
    videoParts.localQuality = [settings = m_settings.get()] { return settings->localQuality(); };
    videoParts.onStart = [voicing] {
        if (VideoPhraseVoicing* v = voicing->videoVoicing()) v->reset();
    };
    videoParts.dropQueue = [voicing, engine = &m_speech->engine()] {
        if (VideoPhraseVoicing* v = voicing->videoVoicing()) v->cancel();
        engine->dropQueue();
    };
    m_videoReading = std::make_unique<VideoModeReading>(std::move(videoParts));
    m_gameAudio->setVideoSamples(m_videoReading->soundSink());

    m_fileDub = std::make_unique<FileDubLink>(*m_settings, video, LocalVoiceEngine::shared(), *m_translation,
                                              voicing->dictionary());
    ReaderServices services;
    services.startFileDub = [link = m_fileDub.get()](const DubFileRequest& request) { link->start(request); };
    services.reading.voicing = voicing;
    services.profiles = m_profiles.get();
    services.ducker = m_ducker.get();
    services.reading.settings = m_readingSettings.get();
    services.reading.recognizer = m_recognizer.get();
    services.reading.thermal = m_thermal.get();
    services.reading.repair = m_repair.get();
    services.reading.labels = m_labels.get();
    services.reading.gameAudio = m_gameAudio.get();
    services.reading.pitch = m_gameVoices.get();
    services.reading.voicePrints = m_gameVoices.get();
    services.reading.localEngine = m_localEngine.get();
    services.reading.speech = m_speech.get();
    services.reading.dubRecorder = &m_speech->dubRecorder();
    services.reading.journal = m_journal.get();
    services.reading.video = m_videoReading.get();
    services.reading.startNewInstance = [] {
        return QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
    };
    services.reading.quit = [this] { quitProgram(); };
    services.writeZone = [settings = m_settings.get()](double top, double bottom, double width, double center) {
        // Bottom first: the height rule then keeps the found top where it belongs.
        settings->setSubtitleBottom(bottom);
        settings->setSubtitleTop(top);
        settings->setSubtitleWidth(width);
        settings->setSubtitleCenter(center);
    };
    services.capture = m_capture.get();
    m_console = std::make_unique<ConsoleWatch>(*m_capture);
    services.reading.console = &m_console->link();
    services.launcher = m_launcher.get();
    m_hotKeys = std::make_unique<XcbGlobalHotKeys>();
    services.hotKeys = m_hotKeys.get();
    services.hotKeysWanted = [settings = m_settings.get()] { return settings->globalHotkeys(); };
    services.nextDubLanguage = [settings = m_settings.get()] {
        settings->setDubLanguage(nextDubLanguage(settings->dubLanguage()));
    };
    // The self-check reads the settings and the local engine afresh at every run.
    m_volume = std::make_unique<PulseOutputVolume>();
    services.volume = m_volume.get();
    services.translate = &L10n::tr;
    services.checkFacts = [settings = m_settings.get(), &video] {
        return gatherCheckFacts(*settings, video, LocalVoiceEngine::shared());
    };
    services.speakTest = [voicing](Gender gender) {
        if (LineVoicer* voicer = voicing->voicer()) voicer->voices().speakTest(gender);
    };
    m_reader = std::make_unique<SubtitleReader>(UserDefaults::standard(), Clock::system(), arguments(),
                                                std::move(services));
    m_speech->connectTo(*m_reader);
    m_videoReading->attach(*m_reader);
    // The browser extension's captions and translation requests, on loopback.
    BrowserCaptionsLink::Parts captionParts;
    captionParts.reader = m_reader.get();
    captionParts.translator = &m_translation->translator();
    captionParts.detector = &m_translation->detector();
    captionParts.settings = m_settings.get();
    captionParts.video = &video;
    captionParts.desktop = m_desktop.get();
    m_browserCaptions = std::make_unique<BrowserCaptionsLink>(captionParts);
    // The header's mode switch stops reading, stores the mode and then tells the reader.
    voicing->attach(*m_reader);
    // The shortcuts follow their switch from wherever it is flipped.
    m_reader->updateHotKeys();
    connect(m_settings.get(), &VoiceSettings::globalHotkeysChanged, m_reader.get(), &SubtitleReader::updateHotKeys);
    // A client's sound is taken once its picture streams: the preview is live and moving.
    m_gameAudio->setStreamIsLive([reader = m_reader.get()] {
        LivePreview* live = reader->live();
        return live && live->isLive() && live->motion().stillSeconds() < 2.0;
    });

    // A logout, `kill` or Ctrl+C quits as the menu does: reading stops and the game's
    // sound is given back before the program ends.
    auto* quitSignals = new QuitSignals(this);
    connect(quitSignals, &QuitSignals::received, this, [this](int number) {
        Diagnostics::write(QStringLiteral("app: signal %1 received").arg(number));
        quitProgram();
    });

    m_channel = new InstanceChannel(this);
    QString channelError;
    if (!m_channel->listen(&channelError))
        Diagnostics::write(QStringLiteral("instance channel: %1").arg(channelError));
    connect(m_channel, &InstanceChannel::dubRequested, this, [this](const QString& input, const QString& output) {
        m_fileDub->start(DubFileRequest{input, output}, FileDubLink::Origin::SecondLaunch);
    });
    connect(m_channel, &InstanceChannel::linkReceived, this, &TolveraminApp::openLink);
    connect(m_channel, &InstanceChannel::commandReceived, this, [this](InstanceChannel::Command c) {
        switch (c) {
        case InstanceChannel::Command::Show: showMain(); break;
        case InstanceChannel::Command::About: openAbout(); break;
        case InstanceChannel::Command::Quit: quitProgram(); break;
        }
    });

    // On a software rasteriser every frame of the window costs whole cores: the views'
    // transitions snap there (the live preview and the backdrop slow down by themselves).
    if (probeSoftwareRasteriser()) {
        DesignRules::setSoftwareRenderer(true);
        Diagnostics::write(QStringLiteral("window: software renderer, transitions snap"));
    }
    m_engine = std::make_unique<QQmlApplicationEngine>();
    // Our QML modules are compiled in under the resource root (Qt 6.4 does not look there).
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The client tiles of the main window ask the launcher whether each client is installed.
    auto* clients = new StreamingClientsModel(m_launcher.get(), this);
    VoicesPanelModel::Parts voicesParts;
    voicesParts.settings = m_settings.get();
    voicesParts.sleeper = &Sleeper::real();
    voicesParts.presets = m_presets.get();
    voicesParts.characters = [library = m_library.get()] { return library->characters(); };
    voicesParts.keyTester = &m_speech->keyTester();
    voicesParts.speakTest = [reader = m_reader.get()](Gender gender) {
        reader->speakTest(gender == Gender::Female ? QStringLiteral("female") : QStringLiteral("male"));
    };
    voicesParts.crowd = voicing->voicer() ? &voicing->voicer()->crowdVoices() : nullptr;
    voicesParts.library = m_library.get();
    voicesParts.loadVoices = [lists = &m_speech->voiceLists()] { return lists->loadVoices(); };
    // The local engine's block of the voices tab, over the shared engine.
    LocalEngineSectionModel::Parts localParts;
    localParts.engine = &LocalVoiceEngine::shared();
    localParts.settings = m_settings.get();
    localParts.desktop = m_desktop.get();
    localParts.loadVoices = voicesParts.loadVoices;
    localParts.ruEngine = new RuEnginePickerModel(
        RuEnginePickerModel::Parts{&LocalVoiceEngine::shared(), m_settings.get(), &UserDefaults::standard()}, this);
    voicesParts.localEngine = new LocalEngineSectionModel(std::move(localParts), this);
    auto* voices = new VoicesPanelModel(std::move(voicesParts), this);
    // The characters tab's voice studio with its own-voice sheet.
    m_studio = std::make_unique<StudioLink>(
        StudioLink::Parts{m_settings.get(), m_library.get(), voicing, m_speech.get(), m_translation.get()}, this);
    // The file tab's dubbing card over the file dubber.
    FileDubCardModel::Parts fileDubParts;
    fileDubParts.dubber = &m_fileDub->dubber();
    fileDubParts.settings = m_settings.get();
    fileDubParts.desktop = m_desktop.get();
    fileDubParts.recorder = &m_speech->dubRecorder();
    fileDubParts.hasRecognizer = [] { return LocalVoiceEngine::shared().hasWhisper(); };
    fileDubParts.openFile = [](const QString& path) -> Result<void> {
        if (QDesktopServices::openUrl(QUrl::fromLocalFile(path))) return {};
        return Failure{FailureKind::Io, L10n::tr(QStringLiteral("Не удалось открыть видео.")),
                       QStringLiteral("file dub: open refused ") + Diagnostics::escaped(path)};
    };
    fileDubParts.trash = [desktop = m_desktop.get()](const QString& path) { return desktop->moveToTrash(path); };
    auto* fileDubCard = new FileDubCardModel(std::move(fileDubParts), this);
    // The video tab's card: method, language, and the saving of what video mode voiced.
    VideoPanelModel::Parts videoPanelParts;
    videoPanelParts.video = &video;
    videoPanelParts.settings = m_settings.get();
    videoPanelParts.cues = [voicing] {
        VideoPhraseVoicing* v = voicing->videoVoicing();
        return v ? v->cues() : QList<VideoCue>{};
    };
    videoPanelParts.sourceLabel = [reader = m_reader.get()] { return reader->selectedSource().label(); };
    videoPanelParts.recorder = &m_speech->dubRecorder();
    videoPanelParts.trash = [desktop = m_desktop.get()](const QString& path) { return desktop->moveToTrash(path); };
    videoPanelParts.readiness = &m_translation->readiness();
    videoPanelParts.sources = [reader = m_reader.get()] { return reader->sources(); };
    videoPanelParts.selectedSourceID = [reader = m_reader.get()] { return reader->selectedSourceID(); };
    videoPanelParts.engineInstalled = [] { return LocalVoiceEngine::shared().isInstalled(); };
    videoPanelParts.hasRecognizer = [] { return LocalVoiceEngine::shared().hasWhisper(); };
    auto* videoPanel = new VideoPanelModel(std::move(videoPanelParts), this);
    connect(&LocalVoiceEngine::shared(), &LocalVoiceEngine::statusChanged, videoPanel, &VideoPanelModel::readinessChanged);
    // The cues grow with each voiced phrase, which the stage shows; the track comes at the stop.
    // Queued: a phrase reaches the stage and the history just before its cue is kept.
    for (auto changed : {&SubtitleReader::translatedTextChanged, &SubtitleReader::historyChanged,
                         &SubtitleReader::isRunningChanged, &SubtitleReader::selectedSourceChanged,
                         &SubtitleReader::selectedSourceIDChanged, &SubtitleReader::dubTrackReadyChanged,
                         &SubtitleReader::sourcesChanged})
        connect(m_reader.get(), changed, videoPanel, &VideoPanelModel::refresh, Qt::QueuedConnection);
    // The game tab's cards over the voice and video settings, the ducker and the dictionaries.
    auto* game = makeGameTab(video, *voicing);
    auto* characters = makeCharactersTab(*voicing);
    // The sound tab: the sound of the dub with its samples, the speech rate, gender detection
    // and the translator of the current mode.
    auto* translatorChoice = new TranslatorChoiceModel(*m_settings, video, &m_translation->readiness());
    translatorChoice->setLocalReady([translation = m_translation.get()] { return translation->localReady(); });
    connect(&LocalVoiceEngine::shared(), &LocalVoiceEngine::statusChanged, translatorChoice,
            &TranslatorChoiceModel::refresh);
    auto* sound = new SoundTab(
        new VoiceFilterPanelModel(*m_settings,
                                  [voicing](VoiceFX::Line line) {
                                      if (LineVoicer* voicer = voicing->voicer()) voicer->voices().speakFilterSample(line);
                                  }),
        new RatePanelModel(*m_settings), new DetectionPanelModel(*m_settings), translatorChoice, this);
    // The dub language card's translator row (the game's) and the video panel's (the video's).
    auto* gameTranslator = new TranslatorChoiceModel(*m_settings, video, &m_translation->readiness(),
                                                     TranslatorChoiceModel::Scope::Game);
    gameTranslator->setLocalReady([translation = m_translation.get()] { return translation->localReady(); });
    connect(&LocalVoiceEngine::shared(), &LocalVoiceEngine::statusChanged, gameTranslator,
            &TranslatorChoiceModel::refresh);
    sound->setScopedTranslators(gameTranslator,
                                new TranslatorChoiceModel(*m_settings, video, &m_translation->readiness(),
                                                          TranslatorChoiceModel::Scope::Video));
    // The first-run wizard's check marks, read from the reader, the settings and the engine.
    auto* onboarding = new OnboardingModel(
        [reader = m_reader.get(), settings = m_settings.get()] {
            const LocalVoiceEngine& engine = LocalVoiceEngine::shared();
            OnboardingModel::Facts facts;
            facts.screenAccess = reader->hasScreenAccess();
            facts.windowChosen = reader->selectedSource().windowID.has_value();
            facts.hasPicture = !reader->preview().isNull();
            facts.localVoices = settings->provider() == VoiceProvider::Local;
            facts.hasRussian = engine.hasRussian();
            facts.hasUkrainian = engine.hasUkrainian();
            facts.hasZonos = engine.hasZonos();
            facts.language = settings->dubLanguage();
            facts.accessRefusal = reader->accessRefusal();
            facts.waylandOnly = !facts.screenAccess && qEnvironmentVariableIsEmpty("DISPLAY")
                                && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
            facts.engineInstalled = engine.isInstalled();
            facts.installing = engine.isInstalling();
            facts.installStep = engine.installStep();
            facts.installProgress = engine.installProgress();
            facts.installError = engine.installError();
            facts.zonosInstalling = engine.zonosInstalling();
            facts.zonosStep = engine.zonosStep();
            facts.zonosProgress = engine.zonosProgress();
            facts.zonosError = engine.zonosError();
            return facts;
        },
        [settings = m_settings.get()](DubLanguage language) { settings->setDubLanguage(language); }, this);
    {
        LocalVoiceEngine& engine = LocalVoiceEngine::shared();
        OnboardingModel::Engine actions;
        actions.install = [&engine](const QStringList& ru, bool uk) { engine.install(ru, uk); };
        actions.installZonos = [&engine] { engine.installZonos(); };
        actions.cancelInstall = [&engine] { engine.cancelInstall(); };
        actions.cancelZonos = [&engine] { engine.cancelZonos(); };
        actions.useInstalled = [&engine, settings = m_settings.get(), lists = &m_speech->voiceLists()] {
            engine.start(settings->localQuality());
            lists->reloadVoices();
        };
        onboarding->setEngine(std::move(actions));
        for (auto changed : {&LocalVoiceEngine::statusChanged, &LocalVoiceEngine::installChanged,
                             &LocalVoiceEngine::zonosChanged})
            connect(&engine, changed, onboarding, &OnboardingModel::refresh);
    }
    m_main = loadWindow(QStringLiteral("MainWindow.qml"),
                        {{QStringLiteral("reader"), QVariant::fromValue<QObject*>(m_reader.get())},
                         {QStringLiteral("clients"), QVariant::fromValue<QObject*>(clients)},
                         {QStringLiteral("live"), QVariant::fromValue<QObject*>(m_reader->live())},
                         {QStringLiteral("settings"), QVariant::fromValue<QObject*>(m_settings.get())},
                         {QStringLiteral("notices"), QVariant::fromValue<QObject*>(&FileNotices::shared())},
                         {QStringLiteral("voices"), QVariant::fromValue<QObject*>(voices)},
                         {QStringLiteral("journal"), QVariant::fromValue<QObject*>(m_journal.get())},
                         {QStringLiteral("captions"), QVariant::fromValue<QObject*>(&m_browserCaptions->endpoint())},
                         {QStringLiteral("credits"), QVariant::fromValue<QObject*>(&credits)},
                         {QStringLiteral("fileDub"), QVariant::fromValue<QObject*>(fileDubCard)},
                         {QStringLiteral("videoPanel"), QVariant::fromValue<QObject*>(videoPanel)},
                         {QStringLiteral("game"), QVariant::fromValue<QObject*>(game)},
                         {QStringLiteral("sound"), QVariant::fromValue<QObject*>(sound)},
                         {QStringLiteral("studio"), QVariant::fromValue<QObject*>(m_studio->studio())},
                         {QStringLiteral("characters"), QVariant::fromValue<QObject*>(characters)},
                         {QStringLiteral("onboarding"), QVariant::fromValue<QObject*>(onboarding)},
                         {QStringLiteral("app"), QVariant::fromValue<QObject*>(this)}});
    if (!m_main) return false;
    FrameLog::fromEnvironment(m_main, this);
    ItemLog::fromEnvironment(m_main, this);
    showMain();
    // The console link is watched from the moment the window is first shown.
    m_console->link().start();
    // TOLVERAMIN_SELFTEST (any value): five fixed lines through the speaking engine.
    if (SpeechEngine::selfTestRequested())
        m_speech->engine().selfTest(SpeechSettings::from(*m_settings, UserDefaults::standard()));
    // TOLVERAMIN_LOCAL_SELFCHECK (any value): the local engine's self-check at start; its rows
    // go to the diagnostic log (the same check runs from LocalVoiceEngine::runSelfCheck).
    if (qEnvironmentVariableIsSet("TOLVERAMIN_LOCAL_SELFCHECK"))
        // The quality the settings start the engine with, so the check does not start it at
        // another one only to have it replaced.
        LocalVoiceEngine::shared().runSelfCheck(m_settings->localQuality());
    return true;
}

void TolveraminApp::openLink(const QString& link)
{
    showMain();
    if (m_account) m_account->signIn().open(link);
}

QObject* TolveraminApp::account() const { return m_account ? &m_account->store() : nullptr; }
QObject* TolveraminApp::accountSignIn() const { return m_account ? &m_account->signIn() : nullptr; }

QObject* TolveraminApp::consoleLink() const { return m_console ? &m_console->link() : nullptr; }

QQuickWindow* TolveraminApp::loadWindow(const QString& file, const QVariantMap& properties)
{
    const int before = int(m_engine->rootObjects().size());
    m_engine->setInitialProperties(properties);
    m_engine->load(QUrl(kShellModule + file));
    const QList<QObject*> roots = m_engine->rootObjects();
    if (roots.size() <= before) {
        Diagnostics::write(QStringLiteral("app: cannot load %1").arg(file));
        return nullptr;
    }
    return qobject_cast<QQuickWindow*>(roots.last());
}

void TolveraminApp::onProfileChange(const QString& previous, const QString& next)
{
    m_settings->saveGame(previous);
    const bool restored = m_settings->applyGame(next);
    // A game's own window remembers its profile; a streaming client shows many games.
    if (m_reader) {
        const CaptureSource source = m_reader->selectedSource();
        if (source.windowID && !matchStreamingApp(source.bundleID, source.appName))
            UserDefaults::standard().setString(QStringLiteral("gameWindow.") + source.key(), next);
    }
    Diagnostics::write(profileChangeLogLine(m_library->profileName(), restored));
}

void TolveraminApp::showMain()
{
    if (!m_main) return;
    // Each opening of the window loads a cloud service's voice list afresh (the local
    // engine's comes when the engine is ready).
    if (m_settings && m_settings->provider() != VoiceProvider::Local && !m_main->isVisible())
        m_settings->scheduleVoiceReload();
    m_main->show();
    m_main->raise();
    m_main->requestActivate();
}

void TolveraminApp::openAbout()
{
    if (!m_about) {
        auto* about = new AboutModel(
            [desktop = m_desktop.get()](const QString& folder) {
                Diagnostics::write(QStringLiteral("about: open folder %1").arg(folder));
                if (!desktop) return;
                if (const Result<void> opened = desktop->openFolder(folder); !opened)
                    Diagnostics::write(QStringLiteral("about: cannot open the folder: %1").arg(opened.failure().logText));
            },
            this);
        m_about = loadWindow(QStringLiteral("AboutWindow.qml"),
                             {{QStringLiteral("app"), QVariant::fromValue<QObject*>(this)},
                              {QStringLiteral("about"), QVariant::fromValue<QObject*>(about)}});
        if (!m_about) return;
        // Opened in the middle of the screen the main window is on.
        QScreen* screen = m_main ? m_main->screen() : primaryScreen();
        if (screen) {
            const QRect area = screen->availableGeometry();
            m_about->setPosition(area.center() - QPoint(m_about->width() / 2, m_about->height() / 2));
        }
    }
    m_about->show();
    m_about->raise();
    m_about->requestActivate();
}

void TolveraminApp::quitProgram()
{
    Diagnostics::write(QStringLiteral("app: quit"));
    quit();
}

}  // namespace tolveramin

namespace tolveramin {

QObject* TolveraminApp::makeGameTab(VideoSettings& video, ProgramVoicing& voicing)
{
    GameTab::Deps deps;
    deps.settings = m_settings.get();
    deps.video = &video;
    deps.reader = m_reader.get();
    deps.onDevice = &m_translation->onDevice();
    deps.pronunciation = &m_speech->pronunciation();
    deps.dictionary = voicing.dictionary();
    deps.gameName = [library = m_library.get()] { return library->profileName(); };
    deps.speakSample = [&voicing](const QString& text) {
        if (LineVoicer* voicer = voicing.voicer()) voicer->voices().speakSample(text);
    };
    deps.applyDucking = [ducker = m_ducker.get(), reader = m_reader.get()] { ducker->updateDucking(reader->isSpeaking()); };
    return GameTab::make(deps, this);
}

}  // namespace tolveramin

namespace tolveramin {

QObject* TolveraminApp::makeCharactersTab(ProgramVoicing& voicing)
{
    m_customVoices = std::make_unique<LocalEngineVoices>(LocalVoiceEngine::shared(),
                                                         [settings = m_settings.get()] { return settings->localQuality(); });
    CharactersPanelModel::Parts parts;
    parts.library = m_library.get();
    parts.settings = m_settings.get();
    parts.localVoices = [](DubLanguage language) -> Result<QList<RemoteVoice>> {
        Result<QList<LocalVoice>> listed = LocalVoiceEngine::shared().voices(language);
        if (!listed) return listed.failure();
        return VoiceCatalog::fromLocal(*listed);
    };
    parts.assignVoices = [&voicing](const GameCharacter& c) {
        if (LineVoicer* voicer = voicing.voicer()) voicer->voices().assignVoices(c);
    };
    parts.speakTest = [&voicing](const GameCharacter& c) {
        if (LineVoicer* voicer = voicing.voicer()) voicer->voices().speakTest(c);
    };
    parts.speakTestIn = [&voicing](const GameCharacter& c, DubLanguage language) {
        if (LineVoicer* voicer = voicing.voicer()) voicer->voices().speakTest(c, language);
    };
    auto* panel = new CharactersPanelModel(std::move(parts));
    const HeroProfileBarModel::Parts bar{m_library.get(), m_customVoices.get(), {}};
    return new CharactersTab(panel, new HeroProfileBarModel(bar), new HeroProfileBarModel(bar), this);
}

}  // namespace tolveramin
