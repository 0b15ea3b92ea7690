// The game subtitles picker over the real settings and a translator with the pairs each case
// gives it: the offered languages, the note, which pairs are asked and how each row reads.
#include "ui/game/game_subtitles_model.h"

#include "fakes/fake_on_device_translator.h"
#include "fakes/temporary_voice_settings.h"
#include "speech/voice_settings.h"
#include "video/video_settings.h"

#include <QVariantMap>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tolveramin {
namespace {

using Readiness = OnDeviceTranslator::Readiness;

// Sets the languages in real settings and the language pairs in a fake translator, then checks
// what the picker's model makes of them. The model hands out its options and rows as lists of
// maps, and values() pulls one key out of them so that a test can compare plain string lists.
// Where a test changes the translator's pairs, refresh() has to run before the rows are read,
// because that call is what asks the translator.
QStringList values(const QVariantList& list, const QString& key)
{
    QStringList out;
    // A map without the key adds an empty string, so the result has as many items as the list and
    // a missing key shows up in the comparison.
    for (const QVariant& v : list) out << v.toMap().value(key).toString();
    return out;
}

class GameSubtitlesModelTest : public ::testing::Test {
protected:
    TemporaryVoiceSettings m_voice;
    // Shares its stored values with m_voice, which must therefore be declared first.
    VideoSettings m_video{m_voice.defaults};
    FakeOnDeviceTranslator m_translator;
};

TEST_F(GameSubtitlesModelTest, RowsFollowTheDubbingAndSubtitleLanguages)
{
    // These answers hold for all the cases below: the translator belongs to the fixture, while
    // each case builds a new model.
    m_translator.setPair(u"en"_s, u"ru"_s, Readiness::NotInstalled);
    m_translator.setPair(u"ru"_s, u"es"_s, Readiness::Ready);
    m_translator.setPair(u"en"_s, u"es"_s, Readiness::Unsupported);
    m_translator.setPair(u"en"_s, u"pt-BR"_s, Readiness::Ready);
    // The pairs asked and the rows match one to one. Automatic subtitles with a Spanish dub ask
    // ru>es and en>es and give two rows; with a Russian dub only en>ru is left, as Russian lines
    // need no translation. Russian into Ukrainian asks nothing and has no row, though its note
    // speaks of translating.
    const struct {
        DubLanguage dub;
        const char* subtitles;
        QStringList asked;   // the pairs asked, in order
        QStringList states;  // one per row
        const char* note;    // how the note begins
    } cases[] = {
        {DubLanguage::Russian, "ru", {}, {}, "Русские субтитры озвучиваются как есть."},
        {DubLanguage::Russian, "auto", {u"en>ru"_s}, {u"needsInstall"_s}, "Язык каждой строки определяется по буквам: русские"},
        {DubLanguage::Ukrainian, "ru", {}, {}, "Русские субтитры переводятся на украинский"},
        {DubLanguage::Spanish, "auto", {u"ru>es"_s, u"en>es"_s}, {u"ready"_s, u"unsupported"_s}, "Субтитры переводятся на испанский"},
        {DubLanguage::Portuguese, "en", {u"en>pt-BR"_s}, {u"ready"_s}, "Субтитры переводятся на португальский"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subtitles);
        m_voice.settings.setDubLanguage(c.dub);
        m_video.setGameSubtitles(QString::fromLatin1(c.subtitles));
        GameSubtitlesModel model(m_voice.settings, m_video, &m_translator);
        // The translator's list of questions grows from case to case. Its length is taken after
        // the model is built, so mid(before) leaves just what this refresh() asked.
        const qsizetype before = m_translator.asked().size();
        model.refresh();
        EXPECT_EQ(m_translator.asked().mid(before), c.asked);
        EXPECT_EQ(values(model.rows(), u"state"_s), c.states);
        // Compares the beginning alone; the rest of the note may change without breaking the case.
        EXPECT_TRUE(model.note().startsWith(QString::fromUtf8(c.note))) << model.note().toStdString();
    }
}

TEST_F(GameSubtitlesModelTest, EnglishIntoUkrainianMayGoThroughRussian)
{
    m_voice.settings.setDubLanguage(DubLanguage::Ukrainian);
    m_video.setGameSubtitles(u"en"_s);
    GameSubtitlesModel model(m_voice.settings, m_video, &m_translator);
    // Asks the translator again before reading, so each expectation sees the pairs set just above
    // it.
    const auto stateNow = [&] {
        model.refresh();
        return values(model.rows(), u"state"_s);
    };
    m_translator.setPair(u"en"_s, u"uk"_s, Readiness::NotInstalled);
    EXPECT_EQ(stateNow(), QStringList{u"needsInstall"_s});  // the first answer is kept
    // The direct pair en>uk is still not installed here, yet the row becomes ready because English
    // into Russian is.
    m_translator.setPair(u"en"_s, u"ru"_s, Readiness::Ready);
    EXPECT_EQ(stateNow(), QStringList{u"ready"_s});
    EXPECT_EQ(values(model.rows(), u"text"_s), QStringList{u"Перевод с английского: готов (без интернета)"_s});
    // The other way round: the way through Russian is closed, and the direct pair is enough by
    // itself.
    m_translator.setPair(u"en"_s, u"ru"_s, Readiness::Unsupported);
    m_translator.setPair(u"en"_s, u"uk"_s, Readiness::Ready);
    EXPECT_EQ(stateNow(), QStringList{u"ready"_s});

    // A chat model translating with its key saved.
    m_voice.settings.saveKey(u"gm"_s, VoiceProvider::Gemini);
    // Read without another refresh(), so the row's text has to follow the saved key by itself.
    EXPECT_EQ(values(model.rows(), u"text"_s), QStringList{u"Перевод с английского: ИИ, без интернета — на этом компьютере"_s});
}

TEST_F(GameSubtitlesModelTest, UkrainianSubtitlesAreOfferedOnlyForAUkrainianDub)
{
    m_voice.settings.setDubLanguage(DubLanguage::Ukrainian);
    GameSubtitlesModel model(m_voice.settings, m_video, &m_translator);
    EXPECT_EQ(values(model.options(), u"value"_s), (QStringList{u"auto"_s, u"ru"_s, u"uk"_s, u"en"_s}));
    model.setSubtitles(u"uk"_s);
    // Looks at the stored value, not at the model, to show that the choice was written.
    EXPECT_EQ(m_voice.defaults.stringValue(u"gameSubtitles"_s), u"uk"_s);
    // Ukrainian lines for a Ukrainian dub need no translation, so there is no pair to show.
    EXPECT_TRUE(model.rows().isEmpty());
    EXPECT_EQ(model.note(), u"Украинские субтитры озвучиваются сразу, без перевода — быстрее и точнее."_s);

    // Leaving Ukrainian puts the subtitles back on automatic, stored.
    m_voice.settings.setDubLanguage(DubLanguage::Russian);
    // The dub language was changed on the settings, not through the model, and the same model
    // object must already offer the shorter list.
    EXPECT_EQ(values(model.options(), u"value"_s), (QStringList{u"auto"_s, u"ru"_s, u"en"_s}));
    EXPECT_EQ(model.subtitles(), u"auto"_s);
    EXPECT_EQ(m_voice.defaults.stringValue(u"gameSubtitles"_s), u"auto"_s);
    // And they cannot be chosen while they are not offered.
    model.setSubtitles(u"uk"_s);
    // German is in neither list of options above and is refused just like Ukrainian, leaving the
    // value on automatic.
    model.setSubtitles(u"de"_s);
    EXPECT_EQ(model.subtitles(), u"auto"_s);
}

TEST_F(GameSubtitlesModelTest, WithoutATranslatorEveryPairIsUnsupported)
{
    m_video.setGameSubtitles(u"en"_s);
    GameSubtitlesModel model(m_voice.settings, m_video, nullptr);
    // No refresh() has run: the row reads as unsupported from the start.
    EXPECT_EQ(values(model.rows(), u"state"_s), QStringList{u"unsupported"_s});
    EXPECT_EQ(values(model.rows(), u"text"_s), QStringList{u"Этот компьютер не переводит с английского на этот язык"_s});
    // Must return without touching the null translator, and leaves no progress or error text
    // behind.
    model.install(u"en"_s);
    EXPECT_TRUE(model.installText().isEmpty());
}

}  // namespace
}  // namespace tolveramin
