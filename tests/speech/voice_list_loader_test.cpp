/*
 * Checks how a voice list is loaded into the settings and how the voice slots for each gender are
 * then filled. The loader asks the catalogue for the chosen provider's list and writes the voices,
 * or an error text, into VoiceSettings, where the tests read them. The fixture's catalogue answers
 * from its own fields, with a delay or a failure if a test sets one. The last test builds its
 * objects itself, because it must stop the key store before the keys are read.
 */
#include "speech/voice_list_loader.h"

#include "fakes/fake_local_engine_control.h"
#include "fakes/fake_secret_store.h"
#include "fakes/temporary_voice_settings.h"
#include "speech/voice_catalog.h"
#include "speech_test_support.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using test::run;

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// The id doubles as the name, so the rules about child, old and own voices can be tested by the id
// alone.
RemoteVoice voice(const char* id, Gender gender) { return RemoteVoice{u(id), u(id), gender, {}, {}, {}, {}}; }

// Settings over a temporary defaults file, with a catalogue whose lists the test sets and
// whose answers the test may hold back.
class VoiceListLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Must come before TemporaryVoiceSettings is made, so that whatever it looks up under the
        // data directory lands in the temporary one.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path()));
        m_store = std::make_unique<TemporaryVoiceSettings>();
        // A plain pointer into m_store, valid until TearDown resets that.
        settings = &m_store->settings;
        // Both sources read the fixture's fields when they are called, so a test can change lists,
        // delay and failure after SetUp. The second is a coroutine whose captures live in the
        // lambda object, so the catalogue that keeps it must outlive a running load.
        catalog = std::make_unique<VoiceCatalog>(VoiceCatalog::Sources{
            [this](DubLanguage) -> Result<QList<RemoteVoice>> { return localVoices; },
            [this](VoiceProvider p, QString, DubLanguage, QString) -> QCoro::Task<Result<QList<RemoteVoice>>> {
                // The delay is read when the source is entered, but the failure and the voices
                // after the wait. Overlapping loads can therefore have different delays.
                const int delay = cloudDelayMs;
                if (delay > 0) co_await QCoro::sleepFor(std::chrono::milliseconds(delay));
                if (cloudFailure) co_return *cloudFailure;
                co_return cloudVoices.value(p);
            }});
        loader = std::make_unique<VoiceListLoader>(*settings, *catalog);
        // The keys are read in the background. Waiting here and then handling the events lets the
        // settings take in the result before a test saves keys of its own.
        ASSERT_TRUE(m_store->keys.waitIdle(10000));
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The loader refers to the settings inside m_store, so it has to go first.
        loader.reset();
        m_store.reset();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TemporaryVoiceSettings> m_store;  // made once XDG_DATA_HOME points into m_dir
    VoiceSettings* settings = nullptr;
    std::unique_ptr<VoiceCatalog> catalog;
    std::unique_ptr<VoiceListLoader> loader;
    QList<RemoteVoice> localVoices;
    QHash<VoiceProvider, QList<RemoteVoice>> cloudVoices;
    std::optional<Failure> cloudFailure;
    int cloudDelayMs = 0;
};

TEST_F(VoiceListLoaderTest, LocalSlotsGetTheMainVoicesOfTheLanguage)
{
    // The first female voice is not the expected one, so taking the first match would fail. After
    // the change to Spanish the Ukrainian voices are still in the list, yet the slots move to that
    // language's main voices.
    localVoices = {voice("female_soft", Gender::Female), voice("ua_f02", Gender::Female),
                   voice("ua_m03", Gender::Male), voice("female_warm", Gender::Female), voice("male_deep", Gender::Male)};
    settings->setDubLanguage(DubLanguage::Ukrainian);
    run(loader->loadVoices());
    EXPECT_EQ(settings->voiceID(Gender::Female), u("ua_f02"));
    EXPECT_EQ(settings->voiceID(Gender::Male), u("ua_m03"));
    settings->setDubLanguage(DubLanguage::Spanish);
    run(loader->loadVoices());
    EXPECT_EQ(settings->voiceID(Gender::Female), u("female_warm"));
    EXPECT_EQ(settings->voiceID(Gender::Male), u("male_deep"));
    EXPECT_FALSE(settings->isLoadingVoices());
}

TEST_F(VoiceListLoaderTest, AutomaticChoiceKeepsWhatFitsAndNeverPicksOwnChildOrOldVoices)
{
    struct Case {
        const char* name;
        QList<RemoteVoice> list;
        // The female slot before the choice; none leaves it empty.
        std::optional<const char*> storedFemale;
        std::optional<const char*> female;  // after the choice; none: slot stays empty
    };
    const Case cases[] = {
        {"stored female became male: replaced",
         {voice("a", Gender::Male), voice("b", Gender::Female)}, "a", "b"},
        {"no female voice at all: the stored one stays", {voice("a", Gender::Male), voice("c", Gender::Male)}, "a", "a"},
        {"unknown gender always stays", {voice("u", Gender::Unknown), voice("b", Gender::Female)}, "u", "u"},
        {"only own voices: nothing chosen", {voice("custom_ab12", Gender::Female), voice("custom_cd34", Gender::Male)},
         std::nullopt, std::nullopt},
        {"child and old are skipped for the exact gender, then any gender",
         {voice("girl_child", Gender::Female), voice("granny_old", Gender::Female), voice("m1", Gender::Male)},
         std::nullopt, "m1"},
        {"a stored own voice stays", {voice("custom_ab12", Gender::Female), voice("f1", Gender::Female)}, "custom_ab12",
         "custom_ab12"},
    };
    // With the local provider the slots would follow the language's main voices; a cloud provider
    // brings the general rules into play.
    settings->setProvider(VoiceProvider::OpenAI);
    for (const auto& c : cases) {
        // Clears both slots, so a choice made in one case cannot pass for a stored voice in the
        // next.
        settings->setVoiceIDs({});
        if (c.storedFemale) settings->setVoice(u(*c.storedFemale), Gender::Female);
        settings->setVoices(c.list);
        loader->autoPickVoices();
        const auto female = settings->voiceID(Gender::Female);
        EXPECT_EQ(female.has_value(), c.female.has_value()) << c.name;
        // The line above has already reported a slot that is filled on one side only; this guard
        // just keeps the empty optional from being read.
        if (female && c.female) {
            EXPECT_EQ(*female, u(*c.female)) << c.name;
        }
    }
}

TEST_F(VoiceListLoaderTest, FailedLoadEmptiesTheListAndShowsTheMessage)
{
    settings->saveKey(u("g-key"), VoiceProvider::Gemini);
    settings->setProvider(VoiceProvider::Gemini);
    // An old entry is put in first, so the empty list below shows that the failed load cleared it.
    settings->setVoices({voice("old", Gender::Male)});
    cloudFailure = Failure{FailureKind::HttpStatus, u("Gemini: для этого ключа нет моделей озвучки (TTS)."), {}};
    run(loader->loadVoices());
    EXPECT_TRUE(settings->voices().isEmpty());
    EXPECT_EQ(settings->voicesError(), u("Gemini: для этого ключа нет моделей озвучки (TTS)."));

    // cloudFailure is still set, yet the message is now about the key: a missing key is noticed
    // before the source is asked.
    settings->saveKey(std::nullopt, VoiceProvider::Gemini);
    run(loader->loadVoices());
    EXPECT_EQ(settings->voicesError(), u("Добавь API-ключ Gemini."));
}

// Loads overlap freely: a late result for a provider no longer chosen is dropped, and the
// list counts as loading until the last load has ended.
TEST_F(VoiceListLoaderTest, OverlappingLoadsKeepLoadingUntilTheLastEndsAndDropStaleResults)
{
    settings->saveKey(u("k"), VoiceProvider::Azure);
    settings->saveKey(u("k"), VoiceProvider::Cartesia);
    cloudVoices[VoiceProvider::Azure] = {voice("az", Gender::Female)};
    cloudVoices[VoiceProvider::Cartesia] = {voice("ca", Gender::Female)};
    settings->setProvider(VoiceProvider::Azure);
    settings->setVoices({voice("before", Gender::Female)});
    cloudDelayMs = 200;
    // A QCoro task starts running at once, so this load takes the delay of 200 ms before the lines
    // below change the provider and the delay. Dropping the returned task does not stop it.
    loader->loadVoices();                 // slow, for Azure
    settings->setProvider(VoiceProvider::Cartesia);
    cloudDelayMs = 20;
    loader->loadVoices();                 // quick, for Cartesia
    // qWaitFor keeps the event loop going, which the timers in the sources need. The quick load
    // ends after about 20 ms, while the slow one still has most of its 200 ms to go.
    ASSERT_TRUE(QTest::qWaitFor([&] { return settings->voices().value(0).id == u("ca"); }, 5000));
    EXPECT_TRUE(settings->isLoadingVoices()) << "the Azure load still runs";
    ASSERT_TRUE(QTest::qWaitFor([&] { return loader->running() == 0; }, 5000));
    EXPECT_FALSE(settings->isLoadingVoices());
    EXPECT_EQ(settings->voices().value(0).id, u("ca")) << "the Azure result came for a provider no longer chosen";
}

// While the secret store still reads the keys, a cloud provider's list says that the keys
// are loading, not that a key must be added; then the key is there.
TEST(VoiceListLoaderKeys, WhileTheKeysLoadTheListSaysSoAndNotAddAKey)
{
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    // Written before the settings are built, so that they start with a cloud provider.
    defaults.setString(QStringLiteral("provider"), QStringLiteral("elevenLabs"));
    FakeSecretStore secrets;
    secrets.put(ApiKeyStore::kService, QStringLiteral("elevenLabs"), "xi-key");
    // Must come before the ApiKeyStore is made: the read then stays open, and the settings see
    // keys that are neither there nor known to be missing.
    secrets.hold();
    FakeLocalEngineControl engine;
    ApiKeyStore keys(secrets, dir.filePath(QStringLiteral("keys.json")));
    VoiceSettings settings(defaults, keys, engine);
    VoiceCatalog catalog(VoiceCatalog::Sources{
        [](DubLanguage) -> Result<QList<RemoteVoice>> { return QList<RemoteVoice>{}; },
        [](VoiceProvider, QString, DubLanguage, QString) -> QCoro::Task<Result<QList<RemoteVoice>>> {
            co_return QList<RemoteVoice>{};
        }});
    VoiceListLoader loader(settings, catalog);
    ASSERT_EQ(settings.provider(), VoiceProvider::ElevenLabs);

    run(loader.loadVoices());
    EXPECT_EQ(settings.voicesError(), ApiKeyStore::keysLoadingText());
    EXPECT_EQ(settings.keyStatusText(), ApiKeyStore::keysLoadingText());

    secrets.release();
    ASSERT_TRUE(keys.waitIdle(10000));
    // Events posted to this thread wait for an event loop; these calls deliver them by hand, so
    // the settings can take in the keys before the checks.
    for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
    EXPECT_EQ(settings.apiKey(VoiceProvider::ElevenLabs), QStringLiteral("xi-key"));
    EXPECT_TRUE(settings.keyStatusText().isEmpty());
}

}  // namespace
}  // namespace tolveramin
