// The fast voices' offer and the Russian engine choice over a real engine whose installed
// parts are dictionary files in a temporary espeak-ng folder.
#include "ui/voices/ru_engine_picker_model.h"

#include "fakes/temporary_voice_settings.h"
#include "localtts/local_voice_engine.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

class RuEnginePickerModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // QFile does not create missing folders, so the dictionaries could not be written without
        // this one.
        QDir().mkpath(dir.filePath(u"espeak"_s));
    }

    // Empty files will do, since the forms below change with a dictionary's presence alone. The
    // ASSERT leaves only this helper: the calling test runs on after a failure here.
    void installDictionaries(const QStringList& languages)
    {
        for (const QString& lang : languages) {
            QFile f(dir.filePath(u"espeak/%1_dict"_s.arg(lang)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }

    // Nothing ever creates "none", so the engine finds neither a program nor a recognition model,
    // and each setting it asks for comes back as its own fallback. Without a script the download
    // is disabled; with one it is enabled, as the last two tests show.
    std::unique_ptr<LocalVoiceEngine> makeEngine(const QString& fastScript = {})
    {
        LocalVoiceEngine::Options options;
        options.paths.base = dir.filePath(u"LocalTTS"_s);
        options.paths.program = dir.filePath(u"none"_s);
        options.paths.espeakData = dir.filePath(u"espeak"_s);
        options.paths.recognitionModel = dir.filePath(u"none"_s);
        options.setting = [](const QString&, const QString& fallback) { return fallback; };
        options.fastScript = fastScript;
        return std::make_unique<LocalVoiceEngine>(options);
    }

    QTemporaryDir dir;
    TemporaryVoiceSettings temp;
};

// What the block shows, by the voice service, the dub language, what is on disk and the view.
TEST_F(RuEnginePickerModelTest, ShowsTheOfferTheNoteOrThePickerByServiceLanguageAndDisk)
{
    struct Case {
        const char* name;
        VoiceProvider provider;
        DubLanguage language;
        QStringList onDisk;
        bool expert;
        const char* form;
        const char* offerTitle;
    };
    // "ru" on disk stands for the local service's own voice, "es" and "pt" together for the fast
    // engine. For a Russian dub {"ru"} gives the offer; adding the other two gives the picker in
    // the expert view and nothing in the simple one. Without "ru" even the expert view stays
    // empty.
    const QList<Case> cases{
        {"cloud service", VoiceProvider::OpenAI, DubLanguage::Russian, {"ru", "uk", "es", "pt"}, true, "none", ""},
        {"Ukrainian dub", VoiceProvider::Local, DubLanguage::Ukrainian, {"ru", "uk"}, true, "none", ""},
        {"Russian, no fast engine", VoiceProvider::Local, DubLanguage::Russian, {"ru"}, false, "offer",
         "Быстрый русский голос"},
        {"Spanish, no fast engine", VoiceProvider::Local, DubLanguage::Spanish, {"ru"}, false, "offer",
         "Голоса для этого языка"},
        {"Portuguese, fast engine", VoiceProvider::Local, DubLanguage::Portuguese, {"ru", "es", "pt"}, false, "note", ""},
        {"Russian, both, simple view", VoiceProvider::Local, DubLanguage::Russian, {"ru", "es", "pt"}, false, "none", ""},
        {"Russian, both, expert view", VoiceProvider::Local, DubLanguage::Russian, {"ru", "es", "pt"}, true, "picker", ""},
        {"not installed, expert view", VoiceProvider::Local, DubLanguage::Russian, {"es", "pt"}, true, "none", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one folder. The "es" and "pt" left by the first row would otherwise make
        // the fast engine look installed in "Russian, no fast engine", and its offer would not
        // appear.
        for (const QString& f : QDir(dir.filePath(u"espeak"_s)).entryList(QDir::Files))
            QFile::remove(dir.filePath(u"espeak/"_s + f));
        installDictionaries(c.onDisk);
        // Declared before the model, which gets a bare pointer to it, so the engine is destroyed
        // after the model.
        auto engine = makeEngine();
        temp.settings.setProvider(c.provider);
        temp.settings.setDubLanguage(c.language);
        temp.defaults.setBool(u"expertUI"_s, c.expert);
        RuEnginePickerModel model({engine.get(), &temp.settings, &temp.defaults});
        EXPECT_EQ(model.form(), QString::fromUtf8(c.form));
        if (*c.offerTitle) EXPECT_EQ(model.offerTitle(), QString::fromUtf8(c.offerTitle));
    }
}

// The picker writes the setting, shows the note only on the fast engine, ignores other values,
// and redraws when the expert view is switched elsewhere.
TEST_F(RuEnginePickerModelTest, PickerWritesTheSettingAndFollowsTheExpertView)
{
    installDictionaries({"ru", "es", "pt"});
    auto engine = makeEngine();
    temp.settings.setProvider(VoiceProvider::Local);
    temp.settings.setDubLanguage(DubLanguage::Russian);
    temp.settings.setRuEngine(u"qwen"_s);
    RuEnginePickerModel model({engine.get(), &temp.settings, &temp.defaults});
    QSignalSpy changed(&model, &RuEnginePickerModel::changed);
    EXPECT_EQ(model.form(), "none");
    // Written straight to the defaults, past the model, which therefore has to notice the change
    // itself.
    temp.defaults.setBool(u"expertUI"_s, true);
    // A lower bound: the model may signal more than once for one switch.
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(model.form(), "picker");
    EXPECT_FALSE(model.fastNoteShown());

    model.setRuEngine(u"zonos"_s);
    EXPECT_EQ(temp.settings.ruEngine(), "zonos");
    // Reads the stored value as well, so a choice kept only in memory would fail.
    EXPECT_EQ(temp.defaults.stringValue(u"ruEngine"_s).value_or(QString()), "zonos");
    EXPECT_TRUE(model.fastNoteShown());
    model.setRuEngine(u"piper"_s);
    EXPECT_EQ(temp.settings.ruEngine(), "zonos");
}

// The built-in installer's digests are placeholders: its download is not offered.
TEST_F(RuEnginePickerModelTest, APlaceholderDigestDisablesTheDownloadAndSaysWhy)
{
    installDictionaries({"ru"});
    auto engine = makeEngine();
    temp.settings.setProvider(VoiceProvider::Local);
    RuEnginePickerModel model({engine.get(), &temp.settings, &temp.defaults});
    ASSERT_EQ(model.form(), "offer");
    EXPECT_FALSE(model.downloadEnabled());
    EXPECT_FALSE(model.unpinnedNote().isEmpty());
    // Called although the button would be disabled: the model itself must refuse. The check right
    // after it needs no wait, because a download that does start reports itself at once, as the
    // next test expects.
    model.download();
    EXPECT_FALSE(engine->zonosInstalling());
}

// A Russian dub switches to the fast voices when their installation succeeds; a failed one
// shows its message and leaves the choice alone.
TEST_F(RuEnginePickerModelTest, ASuccessfulInstallSwitchesTheRussianDubToTheFastVoices)
{
    installDictionaries({"ru"});
    const QString espeak = dir.filePath(u"espeak"_s);
    // Acts as the installer: prints a step, makes four empty model files under the folder it gets
    // as $1 and adds the two missing dictionaries. The adjacent literals join before arg() runs,
    // so both %1 take the espeak path, while $1 and $m are left to the shell.
    const QString ok = u"echo 'STEP: Скачиваю'; mkdir -p \"$1/fast/models\"; "
                       u"for m in backbone codec speaker steer; do : > \"$1/fast/models/$m.onnx\"; done; "
                       u": > '%1/es_dict'; : > '%1/pt_dict'"_s.arg(espeak);
    struct Case {
        const char* name;
        QString script;
        const char* engineAfter;
        bool error;
    };
    // The failing row must come first. The succeeding one leaves "es" and "pt" in the shared
    // folder, after which the form is no longer "offer" and the ASSERT below would stop the test.
    const QList<Case> cases{
        {"fails", u"echo 'ERROR: Нет связи'; exit 2"_s, "qwen", true},
        {"succeeds", ok, "zonos", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto engine = makeEngine(c.script);
        temp.settings.setProvider(VoiceProvider::Local);
        temp.settings.setDubLanguage(DubLanguage::Russian);
        // Set again for each row, so that "zonos" can only come from the installation and "qwen"
        // shows that a failure changed nothing.
        temp.settings.setRuEngine(u"qwen"_s);
        RuEnginePickerModel model({engine.get(), &temp.settings, &temp.defaults});
        ASSERT_EQ(model.form(), "offer");
        ASSERT_TRUE(model.downloadEnabled());
        model.download();
        // Must hold as soon as download() returns; otherwise the wait below could end before
        // anything had run.
        EXPECT_TRUE(model.installing());
        // The wait keeps the event loop turning, which the engine needs to learn that its script
        // has ended. Nothing waits after it, so the setting and the error must be in place once
        // the engine stops reporting an installation.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !engine->zonosInstalling(); }, 60000));
        EXPECT_EQ(temp.settings.ruEngine(), QString::fromUtf8(c.engineAfter));
        EXPECT_EQ(!model.installError().isEmpty(), c.error);
    }
}

}  // namespace
}  // namespace tolveramin
