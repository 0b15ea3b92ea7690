/*
 * Checks the voice settings object together with its stores and fakes: values go in through
 * setters, properties or the user defaults and are read back from the object, from the store or
 * after a simulated restart. Tests arrange the defaults and fakes, call make(), act, and call
 * settle() before looking at what arrives through the key worker or the event queue. Table tests
 * build a new object per row over the same defaults, so what one row stores is there for the next
 * unless it is overwritten or removed.
 */
#include "speech/voice_settings.h"

#include "core/diagnostics.h"
#include "core/user_defaults.h"
#include "fakes/fake_local_engine_control.h"
#include "fakes/fake_secret_store.h"
#include "fakes/fake_voice_list_reload.h"
#include "speech/api_key_store.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tolveramin {
namespace {

// For literals with Cyrillic letters or arrows, which QLatin1String would read byte by byte into
// wrong characters.
QString text(const char* utf8) { return QString::fromUtf8(utf8); }

// A settings object over a user-defaults file in a temporary folder, a fake key store and
// recording fakes of the local engine and the voice-list load.
class VoiceSettingsTest : public ::testing::Test {
protected:
    // The environment variable is set before any settings object exists, so that data paths
    // resolved through it land in the temporary folder and not in the user's own. encodeName gives
    // the path in the byte encoding the file system expects.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/data")));
        m_defaults = std::make_unique<UserDefaults>(defaultsPath());
    }
    void TearDown() override
    {
        // The settings object was built with a reference to the key store, so it has to go first.
        m_settings.reset();
        m_keys.reset();
    }

    QString defaultsPath() const { return m_dir.path() + QStringLiteral("/defaults.json"); }

    // Replaces the settings object and its key store but keeps m_defaults and the fakes, so values
    // a test put there beforehand are what the new object finds. The returned reference dies with
    // the next make() or makeAfterRestart().
    VoiceSettings& make()
    {
        // The old pair is torn down before the new one is built, so two settings objects never
        // share the defaults and the engine fake. Plain assignment alone would build the new key
        // store while the old settings object still referred to the old one.
        m_settings.reset();
        m_keys.reset();
        m_keys = std::make_unique<ApiKeyStore>(m_secrets, m_dir.path() + QStringLiteral("/keys.json"));
        m_settings = std::make_unique<VoiceSettings>(*m_defaults, *m_keys, m_engine);
        // Attached only after the constructor has returned, so the fake counts requests that are
        // carried out from here on.
        m_settings->setVoiceListReload(&m_reload);
        return *m_settings;
    }
    // A new store reading the file, as the next run of the program does.
    VoiceSettings& makeAfterRestart()
    {
        // Both objects go before m_defaults is replaced, since the settings object holds a
        // reference to the old store. The resets inside make() then find null pointers and do
        // nothing.
        m_settings.reset();
        m_keys.reset();
        // The new store is constructed before the assignment destroys the old one, so a value that
        // the old store would write only in its destructor could be missed here.
        m_defaults = std::make_unique<UserDefaults>(defaultsPath());
        return make();
    }
    // Lets the key store's worker and the queued calls run.
    void settle()
    {
        // A failed ASSERT leaves only settle(), not the calling test, which runs on with the
        // failure recorded. The worker is waited for first, because its results may be what gets
        // posted to this thread; the repeated passes give follow-up calls their turn.
        ASSERT_TRUE(m_keys->waitIdle(10000));
        for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
    }

    // Declaration order matters: members are destroyed in reverse, so the settings object would go
    // before the key store, and both before the fakes, the defaults and the folder they use.
    QTemporaryDir m_dir;
    std::unique_ptr<UserDefaults> m_defaults;
    FakeSecretStore m_secrets;
    FakeLocalEngineControl m_engine;
    FakeVoiceListReload m_reload;
    std::unique_ptr<ApiKeyStore> m_keys;
    std::unique_ptr<VoiceSettings> m_settings;
};

// One writable property of the settings object. The key serves twice, as the Qt property name and
// as the name in the user defaults, so renaming a property without moving its stored value fails
// the table test.
struct SettingRow {
    const char* key;
    QVariant byDefault;
    QVariant other;        // assigned, then read back after a restart
    QJsonValue storedAs;   // what the user defaults hold after the assignment
    QJsonValue wrongType;  // a stored value that must read as the default
};

// Wraps the slots in their own type, so that the QVariant compares equal to what the voiceIDs
// property returns. An empty list gives the default, no chosen voices.
QVariant slotsVariant(std::initializer_list<std::pair<QString, QString>> entries)
{
    VoiceSlots chosen;
    for (const auto& [k, v] : entries) chosen.insert(k, v);
    return QVariant::fromValue(chosen);
}

// A text that looks like a number: a lenient conversion would turn it into 7 or true, so the
// numeric and boolean rows also show that stored texts are not converted. These two constants must
// stay above kSettings, which copies them during static initialization in order of definition.
const QJsonValue kText(QStringLiteral("7"));
const QJsonValue kNumber(7);

// Each row gives key, default, another value, its stored form and a value of the wrong type.
// Enumerations are stored as their raw text, and a float is widened, so rate is expected as
// double(0.9f), about 0.89999998, and not as 0.9. For the whole number duckSmoothness the wrong
// value is 2.5, a number with a fraction, which must give the default 1 instead of being rounded.
const std::vector<SettingRow> kSettings = {
    {"provider", QVariant::fromValue(VoiceProvider::Local), QVariant::fromValue(VoiceProvider::OpenAI),
     QStringLiteral("openAI"), kNumber},
    {"localQuality", QStringLiteral("4bit"), QStringLiteral("8bit"), QStringLiteral("8bit"), kNumber},
    // With the second local engine installed (see the test).
    {"ruEngine", QStringLiteral("zonos"), QStringLiteral("qwen"), QStringLiteral("qwen"), kNumber},
    {"dubLanguage", QVariant::fromValue(DubLanguage::Russian),
     QVariant::fromValue(DubLanguage::Ukrainian), QStringLiteral("ukrainian"), kNumber},
    {"uniqueVoices", true, false, false, kText},
    {"autoDesignVoices", false, true, true, kText},
    {"heroVoiceCreate", true, false, false, kText},
    {"rate", 0.48f, 0.9f, double(0.9f), kText},
    {"speedUp", 0.1, 0.3, 0.3, kText},
    {"elevenModel", QStringLiteral("eleven_flash_v2_5"), QStringLiteral("eleven_multilingual_v2"),
     QStringLiteral("eleven_multilingual_v2"), kNumber},
    {"azureRegion", QStringLiteral("westeurope"), QStringLiteral("eastus"), QStringLiteral("eastus"), kNumber},
    {"defaultGender", QVariant::fromValue(Gender::Male), QVariant::fromValue(Gender::Female),
     QStringLiteral("female"), kNumber},
    {"duckOriginal", true, false, false, kText},
    {"duckSpeechOnly", true, false, false, kText},
    {"removeVoice", false, true, true, kText},
    {"dubFit", true, false, false, kText},
    {"sceneVolume", true, false, false, kText},
    {"autoStart", true, false, false, kText},
    {"phoneEffect", true, false, false, kText},
    {"roomEffect", true, false, false, kText},
    {"levelVoices", true, false, false, kText},
    {"clarityVoices", true, false, false, kText},
    {"evenVoices", true, false, false, kText},
    {"styleVoices", true, false, false, kText},
    {"spreadVoices", true, false, false, kText},
    {"duckSmoothness", 1, 3, 3, QJsonValue(2.5)},
    {"duckLevel", 0.15, 0.4, 0.4, kText},
    {"useAudioDetection", true, false, false, kText},
    {"subtitleTop", 0.7, 0.5, 0.5, kText},
    {"subtitleBottom", 0.96, 0.9, 0.9, kText},
    {"showZone", true, false, false, kText},
    {"subtitleWidth", 0.7, 0.5, 0.5, kText},
    {"subtitleCenter", 0.5, 0.4, 0.4, kText},
    {"centeredOnly", true, false, false, kText},
    {"namedOnly", false, true, true, kText},
    {"autoPause", true, false, false, kText},
    {"globalHotkeys", true, false, false, kText},
    {"voiceIDs", slotsVariant({}), slotsVariant({{QStringLiteral("openAI.female"), QStringLiteral("nova")}}),
     QJsonObject{{QStringLiteral("openAI.female"), QStringLiteral("nova")}}, kText},
};

TEST_F(VoiceSettingsTest, EverySettingHasItsDefaultIsStoredUnderItsNameAndSurvivesARestart)
{
    // Counting starts at propertyOffset(), which skips the properties inherited from QObject, such
    // as objectName. Read-only properties are left out, since they have no stored value to check;
    // a new writable property makes the count differ until it gets a row.
    const QMetaObject* meta = &VoiceSettings::staticMetaObject;
    int stored = 0;
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        if (meta->property(i).isWritable()) ++stored;
    EXPECT_EQ(stored, int(kSettings.size())) << "a setting is missing from this table";
    // Without the second engine the ruEngine row would read qwen as its default instead of zonos.
    m_engine.zonosInstalled = true;

    for (const SettingRow& row : kSettings) {
        SCOPED_TRACE(row.key);
        VoiceSettings& fresh = make();
        EXPECT_EQ(fresh.property(row.key), row.byDefault);
        EXPECT_FALSE(m_defaults->contains(QLatin1String(row.key)));  // reading writes nothing

        const QMetaProperty property = meta->property(meta->indexOfProperty(row.key));
        // The spy takes the signal from the property itself, so a property declared with the wrong
        // NOTIFY signal fails here too.
        QSignalSpy notified(&fresh, property.notifySignal());
        // setProperty returns false for an unknown name or a value that cannot be converted; the
        // checks after it would then mean nothing.
        ASSERT_TRUE(fresh.setProperty(row.key, row.other));
        EXPECT_EQ(notified.count(), 1);
        EXPECT_EQ(m_defaults->value(QLatin1String(row.key)), row.storedAs);

        // This destroys the object behind fresh, so neither fresh nor its spy may be used from
        // here on.
        EXPECT_EQ(makeAfterRestart().property(row.key), row.other);

        // Goes straight into the store, past the setter, as a damaged or hand-edited file would.
        m_defaults->setValue(QLatin1String(row.key), row.wrongType);
        EXPECT_EQ(makeAfterRestart().property(row.key), row.byDefault);
        // Leaves the defaults empty for the next row, whose first checks expect the default value
        // and an absent key.
        m_defaults->remove(QLatin1String(row.key));
    }
}

TEST_F(VoiceSettingsTest, AssigningTheSameValueWritesItButDoesNotNotify)
{
    VoiceSettings& settings = make();
    QSignalSpy notified(&settings, &VoiceSettings::duckLevelChanged);
    // 0.15 is already the default, but nothing is stored yet. The write still matters: it turns an
    // implied default into a stored value, and saveGame() keeps only stored values.
    settings.setDuckLevel(0.15);
    EXPECT_EQ(notified.count(), 0);
    EXPECT_EQ(m_defaults->doubleValue(QStringLiteral("duckLevel")), 0.15);
}

TEST_F(VoiceSettingsTest, TextsThatNameNoCaseReadAsTheDefault)
{
    m_defaults->setString(QStringLiteral("provider"), QStringLiteral("festival"));
    m_defaults->setString(QStringLiteral("dubLanguage"), QStringLiteral("klingon"));
    m_defaults->setString(QStringLiteral("defaultGender"), QString());
    // One entry that is not a text spoils the whole dictionary: the valid male_deep choice is
    // dropped together with the number 3.
    m_defaults->setDictionary(QStringLiteral("voiceIDs"),
                              QJsonObject{{QStringLiteral("local.ru.male"), QStringLiteral("male_deep")},
                                          {QStringLiteral("local.ru.female"), 3}});
    VoiceSettings& settings = make();
    EXPECT_EQ(settings.provider(), VoiceProvider::Local);
    EXPECT_EQ(settings.dubLanguage(), DubLanguage::Russian);
    EXPECT_EQ(settings.defaultGender(), Gender::Male);
    EXPECT_TRUE(settings.voiceIDs().isEmpty());  // not a dictionary of texts
}

TEST_F(VoiceSettingsTest, TheRussianEngineFollowsWhatIsInstalledUnlessQwenWasChosen)
{
    struct Row { std::optional<QString> stored; bool zonosInstalled; const char* expected; };
    // A stored zonos counts only while that engine is installed, so zonos without it reads as
    // qwen. A stored qwen wins even when zonos is there. The unknown name piper is treated like an
    // absent value, which with zonos installed gives zonos.
    const Row rows[] = {
        {std::nullopt, true, "zonos"},   {std::nullopt, false, "qwen"},
        {QStringLiteral("zonos"), false, "qwen"}, {QStringLiteral("qwen"), true, "qwen"},
        {QStringLiteral("piper"), true, "zonos"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored.value_or(QStringLiteral("(absent)")).toStdString());
        // The defaults outlive the row, so an absent value has to be made absent by removing what
        // the row before it stored.
        if (row.stored) m_defaults->setString(QStringLiteral("ruEngine"), *row.stored);
        else m_defaults->remove(QStringLiteral("ruEngine"));
        m_engine.zonosInstalled = row.zonosInstalled;
        EXPECT_EQ(make().ruEngine(), QLatin1String(row.expected));
    }
}

// --- the zone ------------------------------------------------------------------------------

TEST_F(VoiceSettingsTest, TheZoneStaysAtLeastFivePercentHigh)
{
    enum Edge { Top, Bottom };
    struct Row { double top, bottom; Edge edge; double value; double expectTop, expectBottom; };
    // The edge that was set wins and the other gives way, until the picture ends. Setting the top
    // to 0.99 would need a bottom at 1.04; the bottom stops at 1.0, so the top comes back to 0.95.
    // Setting the bottom to 0.03 would need a top at -0.02; the top stops at 0.0 and the bottom
    // ends at 0.05.
    const Row rows[] = {
        {0.7, 0.8, Top, 0.9, 0.9, 0.95},      // the bottom is pushed down
        {0.5, 0.8, Bottom, 0.3, 0.25, 0.3},   // the top is pushed up
        {0.7, 0.96, Top, 0.95, 0.95, 1.0},
        {0.7, 0.96, Top, 0.99, 0.95, 1.0},    // the bottom stops at 1 and pulls the top back
        {0.7, 0.96, Bottom, 0.03, 0.0, 0.05}, // the top stops at 0 and pushes the bottom back
        {0.7, 0.96, Top, 0.2, 0.2, 0.96},     // far enough apart: nothing else moves
        {0.7, 0.96, Bottom, 0.75, 0.7, 0.75}, // exactly 0.05 apart is allowed
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.top << " " << row.bottom << " edge " << row.edge
                                        << " → " << row.value);
        // The starting edges are stored directly, so no setter moves one of them before the edge
        // under test is set.
        m_defaults->setDouble(QStringLiteral("subtitleTop"), row.top);
        m_defaults->setDouble(QStringLiteral("subtitleBottom"), row.bottom);
        VoiceSettings& settings = make();
        if (row.edge == Top) settings.setSubtitleTop(row.value);
        else settings.setSubtitleBottom(row.value);
        // Sums such as 0.9 + 0.05 are not exact in binary, hence the tolerance; the stored values
        // below must match the object's own to the last bit.
        EXPECT_NEAR(settings.subtitleTop(), row.expectTop, 1e-9);
        EXPECT_NEAR(settings.subtitleBottom(), row.expectBottom, 1e-9);
        // The edge that was pushed is written through as well.
        EXPECT_EQ(m_defaults->doubleValue(QStringLiteral("subtitleTop")), settings.subtitleTop());
        EXPECT_EQ(m_defaults->doubleValue(QStringLiteral("subtitleBottom")), settings.subtitleBottom());
    }
}

TEST_F(VoiceSettingsTest, TheZoneRectangleHasItsOriginAtTheLowerLeftAndStaysInThePicture)
{
    struct Row { double top, bottom, width, center; double midX; QRectF rect; };
    // The settings measure top and bottom downwards from the upper edge, the rectangle measures
    // upwards. The default zone gives y = 1 - 0.96 = 0.04, height 0.96 - 0.7 = 0.26 and x = 0.5 -
    // 0.7 / 2 = 0.15. With width 0.5 the centre may go no further than 1 - 0.25 = 0.75, so 0.95 is
    // pulled back. The thin zone keeps its lower edge at 0.08 and grows upwards from 0.02 to 0.05.
    const Row rows[] = {
        {0.7, 0.96, 0.7, 0.5, 0.5, {0.15, 0.04, 0.7, 0.26}},  // the default zone
        {0.7, 0.96, 0.1, 0.0, 0.1, {0.0, 0.04, 0.2, 0.26}},   // at least 0.2 wide
        {0.7, 0.96, 1.5, 0.2, 0.5, {0.0, 0.04, 1.0, 0.26}},   // at most the whole width
        {0.7, 0.96, 0.5, 0.95, 0.75, {0.5, 0.04, 0.5, 0.26}}, // the centre keeps it inside
        {0.9, 0.92, 0.7, 0.5, 0.5, {0.15, 0.08, 0.7, 0.05}},  // a thin stored zone: 0.05 high
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.top << " " << row.bottom << " " << row.width << " "
                                        << row.center);
        // Stored directly, because a setter would already widen a zone like 0.9 to 0.92; this way
        // the limits are checked where the rectangle is derived.
        m_defaults->setDouble(QStringLiteral("subtitleTop"), row.top);
        m_defaults->setDouble(QStringLiteral("subtitleBottom"), row.bottom);
        m_defaults->setDouble(QStringLiteral("subtitleWidth"), row.width);
        m_defaults->setDouble(QStringLiteral("subtitleCenter"), row.center);
        VoiceSettings& settings = make();
        EXPECT_NEAR(settings.subtitleMidX(), row.midX, 1e-9);
        const QRectF r = settings.subtitleROI();
        EXPECT_NEAR(r.x(), row.rect.x(), 1e-9);
        EXPECT_NEAR(r.y(), row.rect.y(), 1e-9);
        EXPECT_NEAR(r.width(), row.rect.width(), 1e-9);
        EXPECT_NEAR(r.height(), row.rect.height(), 1e-9);
    }
}

TEST_F(VoiceSettingsTest, AZoneChangeNotifiesTheDerivedRectangleOnce)
{
    VoiceSettings& settings = make();
    QSignalSpy zone(&settings, &VoiceSettings::zoneChanged);
    // The first call moves the centre from its default 0.5, the second repeats 0.3 and must stay
    // silent.
    settings.setSubtitleCenter(0.3);
    settings.setSubtitleCenter(0.3);
    EXPECT_EQ(zone.count(), 1);
}

// --- voice slots ---------------------------------------------------------------------------

TEST_F(VoiceSettingsTest, AChosenVoiceIsStoredUnderTheSlotOfProviderLanguageAndGender)
{
    struct Row { VoiceProvider provider; DubLanguage language; Gender gender; const char* slot; };
    // The slot carries a language code only for providers whose voices depend on the language;
    // elevenLabs and miniMax leave it out. The local provider has a slot for Ukrainian, and
    // Spanish falls back to ru. An unknown gender shares the male slot.
    const Row rows[] = {
        {VoiceProvider::Local, DubLanguage::Spanish, Gender::Unknown, "local.ru.male"},
        {VoiceProvider::Local, DubLanguage::Ukrainian, Gender::Female, "local.uk.female"},
        {VoiceProvider::Azure, DubLanguage::Portuguese, Gender::Female, "azure.pt.female"},
        {VoiceProvider::Cartesia, DubLanguage::Spanish, Gender::Male, "cartesia.es.male"},
        {VoiceProvider::ElevenLabs, DubLanguage::Ukrainian, Gender::Female, "elevenLabs.female"},
        {VoiceProvider::MiniMax, DubLanguage::Russian, Gender::Unknown, "miniMax.male"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.slot);
        // A slot left from the row before would stay in the dictionary, and the comparison below
        // covers the whole dictionary to show that exactly one slot was written.
        m_defaults->remove(QStringLiteral("voiceIDs"));
        VoiceSettings& settings = make();
        settings.setProvider(row.provider);
        settings.setDubLanguage(row.language);
        settings.setVoice(QStringLiteral("v1"), row.gender);
        EXPECT_EQ(m_defaults->dictionaryValue(QStringLiteral("voiceIDs")),
                  QJsonObject({{QLatin1String(row.slot), QStringLiteral("v1")}}));
        EXPECT_EQ(settings.voiceID(row.gender), QStringLiteral("v1"));
        // A provider other than the row's own: its slot was never filled, so the lookup must give
        // nothing and not the voice chosen for the current one.
        const VoiceProvider other =
            row.provider == VoiceProvider::OpenAI ? VoiceProvider::Gemini : VoiceProvider::OpenAI;
        EXPECT_EQ(settings.voiceID(row.gender, other), std::nullopt);
    }
}

TEST_F(VoiceSettingsTest, AnEmptyVoiceIdChangesNothing)
{
    VoiceSettings& settings = make();
    settings.setVoice(QStringLiteral("male_deep"), Gender::Male);
    QSignalSpy changed(&settings, &VoiceSettings::voiceIDsChanged);
    // An empty id does not clear the slot; the earlier choice stays and no signal goes out.
    settings.setVoice(QString(), Gender::Male);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(settings.voiceID(Gender::Male), QStringLiteral("male_deep"));
}

TEST_F(VoiceSettingsTest, AVoiceIsFoundByItsIdInTheList)
{
    VoiceSettings& settings = make();
    const RemoteVoice nova{QStringLiteral("nova"), QStringLiteral("Nova"), Gender::Female,
                           std::nullopt, std::nullopt, std::nullopt, QStringLiteral("young")};
    // The list is set by hand, so no provider has to be asked for it.
    settings.setVoices({nova});
    EXPECT_EQ(settings.voice(QStringLiteral("nova")), nova);
    EXPECT_EQ(settings.voice(QStringLiteral("onyx")), std::nullopt);
    // voice() accepts an absent id, so the result of voiceID() can be passed on without a check.
    EXPECT_EQ(settings.voice(std::nullopt), std::nullopt);
}

// --- the local engine and the voice list -------------------------------------------------

TEST_F(VoiceSettingsTest, TheLocalEngineIsStartedAtConstructionOnlyForTheLocalProvider)
{
    make();
    settle();
    EXPECT_EQ(m_engine.calls, QStringList{QStringLiteral("start 4bit")});

    // The recorded start of the first object would otherwise hide whether the second one, with a
    // cloud provider, starts the engine.
    m_engine.calls.clear();
    m_defaults->setString(QStringLiteral("provider"), QStringLiteral("openAI"));
    make();
    settle();
    EXPECT_TRUE(m_engine.calls.isEmpty());
}

TEST_F(VoiceSettingsTest, ChangesAskTheLocalEngineAndTheVoiceListAsTheyShould)
{
    VoiceSettings& s = make();
    // Lets the start requested at construction and the first key lookups finish, so that they are
    // not counted in the first step.
    settle();
    m_engine.calls.clear();
    // Engine calls are expected in exactly this order; reloads are counted as the increase during
    // the step.
    struct Step {
        const char* what;
        std::function<void()> change;
        QStringList engineCalls;
        int reloads;
    };
    const QString s4 = QStringLiteral("start 4bit"), s8 = QStringLiteral("start 8bit");
    // The steps build on each other, so their order is part of the test. Assigning the local
    // provider again restarts the engine although nothing changed. The quality set back to 4bit
    // under a cloud provider starts nothing, but it is why the later return to local starts 4bit
    // and not 8bit. Choosing zonos twice prepares it twice.
    const std::vector<Step> steps = {
        {"local again: restart, no reload", [&] { s.setProvider(VoiceProvider::Local); }, {s4}, 0},
        {"quality while local", [&] { s.setLocalQuality(QStringLiteral("8bit")); }, {s8}, 0},
        {"same quality", [&] { s.setLocalQuality(QStringLiteral("8bit")); }, {}, 0},
        {"to a cloud provider", [&] { s.setProvider(VoiceProvider::Azure); }, {}, 1},
        {"quality while cloud", [&] { s.setLocalQuality(QStringLiteral("4bit")); }, {}, 0},
        {"azure region", [&] { s.setAzureRegion(QStringLiteral("eastus")); }, {}, 1},
        {"same region", [&] { s.setAzureRegion(QStringLiteral("eastus")); }, {}, 0},
        {"dubbing language", [&] { s.setDubLanguage(DubLanguage::Spanish); }, {}, 1},
        {"same language", [&] { s.setDubLanguage(DubLanguage::Spanish); }, {}, 0},
        {"region while not azure", [&] { s.setProvider(VoiceProvider::OpenAI);
                                          // The two calls together may cause one reload, which the
                                          // change of provider already accounts for.
                                          s.setAzureRegion(QStringLiteral("westus")); }, {}, 1},
        {"back to local", [&] { s.setProvider(VoiceProvider::Local); }, {s4}, 1},
        {"zonos", [&] { s.setRuEngine(QStringLiteral("zonos")); }, {QStringLiteral("prepareZonos")}, 0},
        {"zonos again", [&] { s.setRuEngine(QStringLiteral("zonos")); }, {QStringLiteral("prepareZonos")}, 0},
        {"qwen", [&] { s.setRuEngine(QStringLiteral("qwen")); }, {QStringLiteral("prepareQwen")}, 0},
        {"interface language", [&] { s.onUiLanguageChanged(); }, {}, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        m_engine.calls.clear();
        const int before = m_reload.reloads;
        step.change();
        // Checked before settle(), because the engine has to be asked within the setter itself,
        // while a reload may arrive through the event queue.
        EXPECT_EQ(m_engine.calls, step.engineCalls);
        settle();
        EXPECT_EQ(m_reload.reloads - before, step.reloads);
    }
    // The log names a change of the Russian engine once per real change.
    QFile log(Diagnostics::logPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    // The second zonos step prepares the engine again but must not add another log line.
    EXPECT_EQ(logged.count(text("ru engine: qwen → zonos")), 1);
    EXPECT_EQ(logged.count(text("ru engine: zonos → qwen")), 1);
}

// --- per-game settings -------------------------------------------------------------------

TEST_F(VoiceSettingsTest, AGameKeepsItsZoneLanguageAndDuckingAcrossAProfileSwitch)
{
    VoiceSettings& settings = make();
    settings.setSubtitleTop(0.1);
    settings.setSubtitleBottom(0.3);
    settings.setSubtitleWidth(0.9);
    settings.setSubtitleCenter(0.4);
    settings.setDubLanguage(DubLanguage::Ukrainian);
    settings.setDuckOriginal(false);
    settings.setDuckLevel(0.5);
    settings.setNamedOnly(true);
    settings.saveGame(QStringLiteral("witcher"));
    // Only what was ever stored is kept: the untouched ducking flags are absent.
    EXPECT_EQ(m_defaults->dictionaryValue(QStringLiteral("gameSettings.witcher"))->keys(),
              (QStringList{QStringLiteral("dubLanguage"), QStringLiteral("duckLevel"),
                           QStringLiteral("duckOriginal"), QStringLiteral("namedOnly"),
                           QStringLiteral("subtitleBottom"), QStringLiteral("subtitleCenter"),
                           QStringLiteral("subtitleTop"), QStringLiteral("subtitleWidth")}));

    // Another game moves everything, the zone far below the stored one.
    settings.setSubtitleBottom(1.0);
    settings.setSubtitleTop(0.9);
    settings.setSubtitleWidth(0.3);
    settings.setSubtitleCenter(0.6);
    settings.setDubLanguage(DubLanguage::Russian);
    settings.setDuckOriginal(true);
    settings.setDuckLevel(0.1);
    settings.setNamedOnly(false);
    settle();
    // Taken after settle(), so that the switch to Russian just above is not counted against
    // applyGame().
    const int reloads = m_reload.reloads;

    // Every value differs from the saved one at this point, so a setting that is not restored
    // shows up in the checks below.
    EXPECT_TRUE(settings.applyGame(QStringLiteral("witcher")));
    EXPECT_DOUBLE_EQ(settings.subtitleTop(), 0.1);
    EXPECT_DOUBLE_EQ(settings.subtitleBottom(), 0.3);
    EXPECT_DOUBLE_EQ(settings.subtitleWidth(), 0.9);
    EXPECT_DOUBLE_EQ(settings.subtitleCenter(), 0.4);
    EXPECT_EQ(settings.dubLanguage(), DubLanguage::Ukrainian);
    EXPECT_FALSE(settings.duckOriginal());
    EXPECT_DOUBLE_EQ(settings.duckLevel(), 0.5);
    EXPECT_TRUE(settings.namedOnly());
    settle();
    EXPECT_EQ(m_reload.reloads - reloads, 1);  // the language changed
    // Restored values are written through like any change.
    EXPECT_EQ(makeAfterRestart().subtitleTop(), 0.1);
}

TEST_F(VoiceSettingsTest, RestoringAGameSkipsEntriesOfAnotherType)
{
    VoiceSettings& settings = make();
    // Written after make(), so applyGame() has to read the store when it is called. A text, a bool
    // in place of a number and the number 1 in place of a bool are all refused; klingon has the
    // right type but names no language.
    m_defaults->setDictionary(QStringLiteral("gameSettings.p"),
                              QJsonObject{{QStringLiteral("subtitleTop"), QStringLiteral("0.2")},
                                          {QStringLiteral("subtitleBottom"), 0.5},
                                          {QStringLiteral("subtitleWidth"), true},
                                          {QStringLiteral("subtitleCenter"), 0.45},
                                          {QStringLiteral("dubLanguage"), QStringLiteral("klingon")},
                                          {QStringLiteral("duckOriginal"), QStringLiteral("no")},
                                          {QStringLiteral("duckLevel"), 0.3},
                                          {QStringLiteral("namedOnly"), 1},
                                          {QStringLiteral("centeredOnly"), false}});
    // True means that a dictionary was found for the game, even though several of its entries are
    // skipped.
    EXPECT_TRUE(settings.applyGame(QStringLiteral("p")));
    // Applying the bottom 0.5 alone against the top 0.7 would push the top to 0.45, a zone nobody
    // had stored.
    EXPECT_DOUBLE_EQ(settings.subtitleTop(), 0.7);     // only one edge was a number: neither
    EXPECT_DOUBLE_EQ(settings.subtitleBottom(), 0.96);
    EXPECT_DOUBLE_EQ(settings.subtitleWidth(), 0.7);
    EXPECT_DOUBLE_EQ(settings.subtitleCenter(), 0.45);
    EXPECT_EQ(settings.dubLanguage(), DubLanguage::Russian);
    EXPECT_TRUE(settings.duckOriginal());
    EXPECT_DOUBLE_EQ(settings.duckLevel(), 0.3);
    EXPECT_FALSE(settings.namedOnly());
    EXPECT_FALSE(settings.centeredOnly());
}

TEST_F(VoiceSettingsTest, AGameWithNothingStoredChangesNothing)
{
    VoiceSettings& settings = make();
    m_defaults->setString(QStringLiteral("gameSettings.broken"), QStringLiteral("not a dictionary"));
    QSignalSpy zone(&settings, &VoiceSettings::zoneChanged);
    EXPECT_FALSE(settings.applyGame(QStringLiteral("never-played")));
    // A value that is not a dictionary counts as nothing stored, just like an absent one.
    EXPECT_FALSE(settings.applyGame(QStringLiteral("broken")));
    EXPECT_EQ(zone.count(), 0);
    // A refused game must not write the current defaults into the store either.
    EXPECT_FALSE(m_defaults->contains(QStringLiteral("subtitleTop")));
}

// --- API keys ------------------------------------------------------------------------------

TEST_F(VoiceSettingsTest, KeysOfTheSecretStoreBecomeSavedKeysButTheLocalEngineIsNeverAsked)
{
    // The keys are in place before make(), since the lookups belong to the start of a new key
    // store.
    m_secrets.put(ApiKeyStore::kService, QStringLiteral("openAI"), "sk-openai");
    m_secrets.put(ApiKeyStore::kService, QStringLiteral("gemini"), "g-key");
    VoiceSettings& settings = make();
    settle();
    EXPECT_EQ(settings.savedKeys(), (QSet<VoiceProvider>{VoiceProvider::OpenAI, VoiceProvider::Gemini}));
    EXPECT_EQ(settings.apiKey(VoiceProvider::OpenAI), QStringLiteral("sk-openai"));
    EXPECT_EQ(settings.apiKey(VoiceProvider::Azure), std::nullopt);
    EXPECT_EQ(m_secrets.lookups(QStringLiteral("local")), 0);
    // A provider without a key is asked as well, and only once.
    EXPECT_EQ(m_secrets.lookups(QStringLiteral("miniMax")), 1);
}

TEST_F(VoiceSettingsTest, TheMainThreadDoesNotWaitForTheSecretStore)
{
    m_secrets.put(ApiKeyStore::kService, QStringLiteral("openAI"), "sk-old");
    m_secrets.hold();  // every secret-store call now waits
    // With the store held, waiting for it in the constructor or in saveKey() would hang the test,
    // because release() comes later on this same thread.
    VoiceSettings& settings = make();
    settings.saveKey(QStringLiteral("sk-new"), VoiceProvider::OpenAI);
    // Answered while the store is still held, so the new key must come from memory.
    EXPECT_EQ(settings.apiKey(VoiceProvider::OpenAI), QStringLiteral("sk-new"));
    m_secrets.release();
    settle();
    // The lookup that ran after the save does not bring the old key back.
    EXPECT_EQ(settings.apiKey(VoiceProvider::OpenAI), QStringLiteral("sk-new"));
    EXPECT_EQ(m_secrets.item(ApiKeyStore::kService, QStringLiteral("openAI")), QByteArray("sk-new"));
}

TEST_F(VoiceSettingsTest, ClearingAKeyRemovesItEverywhereAndReloadsTheVoices)
{
    m_secrets.put(ApiKeyStore::kService, QStringLiteral("openAI"), "sk-openai");
    m_secrets.put(ApiKeyStore::kService, QStringLiteral("elevenLabs"), "xi-key");
    m_defaults->setBool(QStringLiteral("presetApplied.elevenLabs"), true);
    // Neither of the two keys cleared below belongs to the current provider, which the reload
    // count at the end relies on.
    m_defaults->setString(QStringLiteral("provider"), QStringLiteral("azure"));
    VoiceSettings& settings = make();
    settle();
    const int reloads = m_reload.reloads;
    QSignalSpy saved(&settings, &VoiceSettings::savedKeysChanged);

    // An empty text and an absent key both mean removal; each path is taken once.
    settings.saveKey(QString(), VoiceProvider::OpenAI);
    settings.saveKey(std::nullopt, VoiceProvider::ElevenLabs);
    settle();
    EXPECT_EQ(saved.count(), 2);
    EXPECT_TRUE(settings.savedKeys().isEmpty());
    EXPECT_EQ(settings.apiKey(VoiceProvider::OpenAI), std::nullopt);
    EXPECT_EQ(m_secrets.itemCount(), 0);  // deleted, not emptied
    // The mark that a preset was applied goes with the key.
    EXPECT_FALSE(m_defaults->contains(QStringLiteral("presetApplied.elevenLabs")));
    EXPECT_EQ(m_reload.reloads - reloads, 2);  // also for providers that are not current
}

TEST_F(VoiceSettingsTest, AKeyThatCannotBeStoredIsReportedAndStillServesThisSession)
{
    // Set before make(), so the first lookups meet the unavailable store as well as the save.
    m_secrets.setUnavailable(true);
    VoiceSettings& settings = make();
    QSignalSpy failed(&settings, &VoiceSettings::keySaveFailed);
    QSignalSpy status(&settings, &VoiceSettings::keyStatusChanged);
    settings.saveKey(QStringLiteral("sk-session"), VoiceProvider::OpenAI);
    settle();
    // Must stop the test on a mismatch, since at(0) below needs a recorded signal. Its arguments
    // are the provider and a message that may not be empty.
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).value<VoiceProvider>(), VoiceProvider::OpenAI);
    EXPECT_FALSE(failed.at(0).at(1).toString().isEmpty());
    // At least one, because the failing lookups may change the status as well as the failing save.
    EXPECT_GE(status.count(), 1);
    EXPECT_TRUE(settings.keyStatusText().contains(text("не будут запомнены")));
    EXPECT_EQ(settings.apiKey(VoiceProvider::OpenAI), QStringLiteral("sk-session"));
}

TEST_F(VoiceSettingsTest, AKeyArrivingAfterTheFirstListReloadsTheListOfTheCurrentProvider)
{
    m_secrets.put(ApiKeyStore::kService, QStringLiteral("elevenLabs"), "xi-key");
    m_defaults->setString(QStringLiteral("provider"), QStringLiteral("elevenLabs"));
    make();
    settle();
    // One key arrives for the current provider, so there is exactly one reload.
    EXPECT_EQ(m_reload.reloads, 1);

    m_reload.reloads = 0;
    // The elevenLabs key is still in the secret store and is found again by the new key store, but
    // now it belongs to a provider that is not current.
    m_defaults->setString(QStringLiteral("provider"), QStringLiteral("azure"));
    make();
    settle();
    EXPECT_EQ(m_reload.reloads, 0);  // the current provider's key did not change
}

}  // namespace
}  // namespace tolveramin
