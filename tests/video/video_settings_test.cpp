/*
 * Checks how VideoSettings reads and writes its UserDefaults store and what it works out from the
 * stored choices. A getter gives the stored value, or its default when the text is missing or
 * unknown; a setter writes straight to the store, and a change made in the store itself reaches a
 * living VideoSettings and its signals. The source language and the recogniser in force follow
 * from the method, the language and the choice together. Each test has a temporary store of its
 * own.
 */
#include "video/video_settings.h"

#include "core/user_defaults.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace tolveramin {
namespace {

class VideoSettingsTest : public ::testing::Test {
protected:
    // Can be called again and again over the same store, like restarting the app on its old
    // settings. The settings use the fixture's store, so they must not outlive it.
    std::unique_ptr<VideoSettings> make() { return std::make_unique<VideoSettings>(defaults); }

    // Declared before the store, whose file path is built from it.
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
};

TEST_F(VideoSettingsTest, AnEmptyStoreGivesTheAsymmetricDefaults)
{
    const auto s = make();
    EXPECT_EQ(s->mode(), AppMode::Game);
    EXPECT_EQ(s->method(), VideoMethod::Speech);
    EXPECT_EQ(s->source(), QStringLiteral("en"));
    EXPECT_EQ(s->recognizer(), VideoRecognizer::System);
    // A missing key does not simply mean false: separate voices and web translation are on by
    // default, recording the dub is off.
    EXPECT_TRUE(s->separateVoices());
    EXPECT_FALSE(s->recordDub());
    EXPECT_EQ(s->translator(), TranslatorChoice::Auto);
    EXPECT_EQ(s->gameTranslator(), TranslatorChoice::Auto);
    EXPECT_EQ(s->gameSubtitles(), QStringLiteral("auto"));
    EXPECT_TRUE(s->webTranslation());
    EXPECT_FALSE(s->heard().has_value());
    EXPECT_TRUE(defaults.keys().isEmpty()) << "reading the settings wrote the store";
}

TEST_F(VideoSettingsTest, StoredTextsAreReadExactlyAndAnythingElseIsTheDefault)
{
    // Case counts: "openAI" is taken and "openai" gives Auto. The columns for the settings that
    // were not stored show that one bad or good text leaves the others at their defaults.
    const struct {
        const char* key;
        const char* stored;
        const char* mode;
        const char* method;
        TranslatorChoice translator;
    } cases[] = {
        {"videoMethod", "subtitles", "game", "subtitles", TranslatorChoice::Auto},
        {"videoMethod", "SUBTITLES", "game", "speech", TranslatorChoice::Auto},
        {"videoMethod", "nonsense", "game", "speech", TranslatorChoice::Auto},
        {"appMode", "video", "video", "speech", TranslatorChoice::Auto},
        {"appMode", "Video", "game", "speech", TranslatorChoice::Auto},
        {"videoTranslator", "openAI", "game", "speech", TranslatorChoice::OpenAI},
        {"videoTranslator", "openai", "game", "speech", TranslatorChoice::Auto},
        {"videoTranslator", "deepl", "game", "speech", TranslatorChoice::Auto},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
        // Empties the store, so the single key written next is all that can differ from the
        // defaults.
        for (const QString& key : defaults.keys()) defaults.remove(key);
        defaults.setString(QString::fromLatin1(c.key), QString::fromLatin1(c.stored));
        const auto s = make();
        EXPECT_EQ(s->modeText(), QString::fromLatin1(c.mode));
        EXPECT_EQ(s->methodText(), QString::fromLatin1(c.method));
        EXPECT_EQ(s->translator(), c.translator);
    }
}

TEST_F(VideoSettingsTest, SourceAndRecognizerFollowTheMethodAndTheLanguage)
{
    // Subtitles turn the source into "auto" and the recogniser into Whisper, whatever was chosen.
    // For speech the language stays as set, and System is kept for German but gives way to Whisper
    // for Russian, Ukrainian, Polish and Turkish.
    const struct {
        VideoMethod method;
        const char* source;
        VideoRecognizer chosen;
        const char* effectiveSource;
        VideoRecognizer picked;
    } cases[] = {
        {VideoMethod::Subtitles, "de", VideoRecognizer::System, "auto", VideoRecognizer::Whisper},
        {VideoMethod::Speech, "de", VideoRecognizer::System, "de", VideoRecognizer::System},
        {VideoMethod::Speech, "de", VideoRecognizer::Whisper, "de", VideoRecognizer::Whisper},
        {VideoMethod::Speech, "ru", VideoRecognizer::System, "ru", VideoRecognizer::Whisper},
        {VideoMethod::Speech, "uk", VideoRecognizer::System, "uk", VideoRecognizer::Whisper},
        {VideoMethod::Speech, "pl", VideoRecognizer::System, "pl", VideoRecognizer::Whisper},
        {VideoMethod::Speech, "tr", VideoRecognizer::System, "tr", VideoRecognizer::Whisper},
        // Not in the language table: read as English.
        {VideoMethod::Speech, "xx", VideoRecognizer::System, "xx", VideoRecognizer::System},
    };
    // One object serves all the rows, so each row sets all three values and nothing is carried
    // over from the row before.
    const auto s = make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        s->setMethod(c.method);
        s->setSource(QString::fromLatin1(c.source));
        s->setRecognizer(c.chosen);
        EXPECT_EQ(s->effectiveSource(), QString::fromLatin1(c.effectiveSource));
        EXPECT_EQ(s->chosenRecognizer(), c.picked);
        // There is no streaming system recogniser here: the local model listens, and says so.
        EXPECT_EQ(s->effectiveRecognizer(), VideoRecognizer::Whisper);
        // The note appears just when Whisper stands in for System: German speech with System has
        // one, while Russian speech, where Whisper is already the pick, has none.
        EXPECT_EQ(s->recognizerNote().isEmpty(), c.picked == VideoRecognizer::Whisper);
    }
}

TEST_F(VideoSettingsTest, EveryWriteIsStoredAtOnceAndAChangeFromElsewhereIsPublished)
{
    {
        const auto s = make();
        s->setSeparateVoices(false);
        s->setGameSubtitles(QStringLiteral("en"));
        s->setGameTranslator(TranslatorChoice::Offline);
        s->setMode(AppMode::Video);
        s->setWebTranslation(false);
    }
    // A second store on the same path reads the file itself. The first store is still alive, so
    // the values must have been written by the setters and not on its closing.
    UserDefaults reread(dir.filePath(QStringLiteral("defaults.json")));
    EXPECT_EQ(reread.boolValue(QStringLiteral("videoSeparateVoices")), false);
    // Choices are stored as texts, so these exact spellings are what a later start has to find.
    EXPECT_EQ(reread.stringValue(QStringLiteral("gameSubtitles")), QStringLiteral("en"));
    EXPECT_EQ(reread.stringValue(QStringLiteral("gameTranslator")), QStringLiteral("offline"));
    EXPECT_EQ(reread.stringValue(QStringLiteral("appMode")), QStringLiteral("video"));
    const VideoSettings again(reread);
    EXPECT_FALSE(again.separateVoices());
    EXPECT_FALSE(again.webTranslation());
    EXPECT_EQ(again.mode(), AppMode::Video);

    const auto s = make();
    QSignalSpy mode(s.get(), &VideoSettings::modeChanged);
    // Written past the settings object, straight into the store. The mode was left at video above,
    // so this is a real change and gives one signal.
    defaults.setString(QStringLiteral("appMode"), QStringLiteral("game"));
    EXPECT_EQ(s->mode(), AppMode::Game);
    EXPECT_EQ(mode.count(), 1);
    // The same value again writes again, but publishes nothing new.
    s->setMode(AppMode::Game);
    EXPECT_EQ(mode.count(), 1);
}

}  // namespace
}  // namespace tolveramin
