/*
 * SetUp builds the real objects in the order they depend on each other: defaults, key store,
 * settings, then the library. services() bundles raw pointers to them and to the fakes, with
 * callbacks that read the fixture's members when called, so a test can still change m_videoMode or
 * m_random afterwards. wire() stores such a bundle in m_wired for code that keeps a reference to
 * it.
 */
#pragma once

// Line voicing over real settings and a real character library in a fresh folder, with a fake
// clock, a recording hub, speaking engine and journal, scripted texts and a scripted local
// engine. Log lines are collected instead of written.
#include "core/user_defaults.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_hero_voice_engine.h"
#include "fakes/fake_line_texts.h"
#include "fakes/fake_local_engine_control.h"
#include "fakes/fake_secret_store.h"
#include "fakes/fake_voicing_hub.h"
#include "fakes/recording_line_journal.h"
#include "fakes/recording_voicing_speech.h"
#include "speakers/character_library.h"
#include "speech/api_key_store.h"
#include "speech/voice_settings.h"
#include "voicing/voicing_services.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace tolveramin::test {

inline RemoteVoice voice(const QString& id, Gender gender, const QString& name = {})
{
    RemoteVoice v;
    v.id = id;
    // Without a name the id doubles as the name: voice("m2", Gender::Male) is named m2.
    v.name = name.isEmpty() ? id : name;
    v.gender = gender;
    return v;
}

class VoicingFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Set before the objects are built, so that a path looked up through this variable lands
        // in the temporary folder. The variable belongs to the process and is not restored.
        qputenv("XDG_DATA_HOME", m_dir.filePath("xdg").toUtf8());
        m_defaults = std::make_unique<UserDefaults>(m_dir.filePath("config/defaults.json"));
        m_keys = std::make_unique<ApiKeyStore>(m_secrets, m_dir.filePath("keys.json"));
        m_settings = std::make_unique<VoiceSettings>(*m_defaults, *m_keys, m_engineControl);
        m_settings->setDefaultGender(Gender::Male);
        m_settings->setUniqueVoices(true);
        m_settings->setUseAudioDetection(false);
        m_library = makeLibrary();
    }
    void TearDown() override
    {
        m_library.reset();
        m_settings.reset();
        // m_keys is still null when SetUp stopped at its first assertion. Otherwise pending key
        // work gets a bounded time to finish before the store is destroyed.
        if (m_keys) m_keys->waitIdle(10000);
        m_keys.reset();
    }

    // Each call uses the same data folder, so a second library built in a test starts from what
    // the first one left there.
    std::unique_ptr<CharacterLibrary> makeLibrary()
    {
        CharacterLibrary::Options options;
        options.defaults = m_defaults.get();
        options.clock = &m_clock;
        options.dataFolder = m_dir.filePath("data");
        return std::make_unique<CharacterLibrary>(options);
    }

    VoicingServices services()
    {
        VoicingServices s;
        s.hub = &m_hub;
        s.settings = m_settings.get();
        s.library = m_library.get();
        s.speech = &m_speech;
        s.journal = &m_journal;
        s.texts = &m_texts;
        s.heroEngine = &m_engine;
        s.clock = &m_clock;
        s.log = [this](const QString& line) { m_log << line; };
        s.videoMode = [this] { return m_videoMode; };
        s.gameSubtitles = [this] { return m_subtitles; };
        s.gameTranslator = [this] { return m_translator; };
        // Gender is ignored and the name's length makes the value predictable: a five-letter name
        // gives 0x100005.
        s.tint = [](const QString& name, Gender) { return std::optional<quint32>(0x100000u + quint32(name.size())); };
        s.random = [this] {
            // Scripted values are used up from the front; once they run out, each call gives 0.0.
            if (m_random.empty()) return 0.0;
            const double r = m_random.front();
            m_random.pop_front();
            return r;
        };
        return s;
    }

    // The services kept in the fixture, for the parts that hold on to them.
    VoicingServices& wire()
    {
        m_wired = services();
        return m_wired;
    }

    // Lets queued calls and finished coroutines run.
    static void settle()
    {
        // Several passes, since handling one event can queue another.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<UserDefaults> m_defaults;
    FakeSecretStore m_secrets;
    FakeLocalEngineControl m_engineControl;
    std::unique_ptr<ApiKeyStore> m_keys;
    std::unique_ptr<VoiceSettings> m_settings;
    std::unique_ptr<CharacterLibrary> m_library;
    FakeClock m_clock;
    FakeVoicingHub m_hub;
    RecordingVoicingSpeech m_speech;
    RecordingLineJournal m_journal;
    FakeLineTexts m_texts;
    FakeHeroVoiceEngine m_engine;
    QStringList m_log;
    bool m_videoMode = false;
    QString m_subtitles = QStringLiteral("ru");
    TranslatorChoice m_translator = TranslatorChoice::Offline;
    std::deque<double> m_random;
    VoicingServices m_wired;
};

}  // namespace tolveramin::test
