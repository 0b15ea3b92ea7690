/*
 * Tests the model behind the video panel: the settings it edits, the export names it proposes, the
 * cues it saves, the readiness rows and the list of windows. Settings go both ways, so the tests
 * write through the model and read VideoSettings and the stored defaults, then write VideoSettings
 * and expect the model to follow and signal. Cues and the window label are pulled through
 * callbacks instead, and new cues are noticed on refresh(). The row wording, the export names and
 * the window filter are static functions, tested with plain values.
 */
#include "ui/video/video_panel_model.h"

#include "core/user_defaults.h"
#include "fakes/temporary_voice_settings.h"
#include "features/l10n.h"
#include "video/video_language.h"
#include "video/video_settings.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

class VideoPanelModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected texts are Russian and the language is one static setting, so it is set here
        // for each test and does not depend on what ran before.
        L10n::setUkrainian(false);
        VideoPanelModel::Parts parts;
        parts.video = &m_video;
        parts.settings = &m_voice.settings;
        // Read when asked, so a test only changes m_cues or m_label. No recorder and no speech
        // engine are set in the parts, which is why the dub track can't be saved and speech
        // recognition shows as missing.
        parts.cues = [this] { return m_cues; };
        parts.sourceLabel = [this] { return m_label; };
        m_model = std::make_unique<VideoPanelModel>(std::move(parts));
    }

    TemporaryVoiceSettings m_voice;
    // Shares m_voice.defaults, so a value set through the model can be read from the store.
    // m_voice must be declared first; m_model comes last because it points to both.
    VideoSettings m_video{m_voice.defaults};
    QList<VideoCue> m_cues;
    QString m_label = u"Player — Trailer"_s;
    std::unique_ptr<VideoPanelModel> m_model;
};

// The method is the stored setting, both ways, and the explanation follows it.
TEST_F(VideoPanelModelTest, MethodIsTheStoredSettingAndTheNoteFollowsIt)
{
    QSignalSpy changed(m_model.get(), &VideoPanelModel::methodChanged);
    m_model->setMethod(u"subtitles"_s);
    EXPECT_EQ(m_video.method(), VideoMethod::Subtitles);
    EXPECT_EQ(m_voice.defaults.stringValue(VideoSettings::kMethodKey), u"subtitles"_s);
    EXPECT_TRUE(m_model->methodNote().startsWith(u"Приложение читает субтитры в рамке"_s));
    EXPECT_EQ(changed.count(), 1);

    m_video.setMethod(VideoMethod::Speech);  // from elsewhere: the header's menu, a restart
    EXPECT_EQ(m_model->method(), u"speech"_s);
    EXPECT_TRUE(m_model->methodNote().startsWith(u"Для видео без субтитров"_s));
    // The second change came from VideoSettings, not from the model's setter, and must be
    // signalled just the same.
    EXPECT_EQ(changed.count(), 2);

    m_model->setMethod(u"shouting"_s);  // not a method: nothing changes
    EXPECT_EQ(m_video.method(), VideoMethod::Speech);
}

// The speech method's picker is the language table by row; subtitles are always detected.
TEST_F(VideoPanelModelTest, LanguagePickerIsTheTableAndSubtitlesAreDetected)
{
    const QList<VideoLanguage>& all = VideoLanguage::all();
    // Rows and table entries match by position, so the picker's index is an index into all(); row
    // 0 is "auto".
    ASSERT_EQ(m_model->languageTitles().size(), all.size());
    EXPECT_EQ(m_model->languageTitles().first(), u"Определять сам"_s);

    QSignalSpy changed(m_model.get(), &VideoPanelModel::languageChanged);
    m_model->setLanguageIndex(2);
    EXPECT_EQ(m_video.source(), all[2].code);
    EXPECT_EQ(m_voice.defaults.stringValue(VideoSettings::kSourceKey), all[2].code);
    EXPECT_EQ(changed.count(), 1);
    m_model->setLanguageIndex(0);
    EXPECT_EQ(m_video.source(), u"auto"_s);
    m_model->setLanguageIndex(int(all.size()));  // past the table: kept
    m_model->setLanguageIndex(-1);
    EXPECT_EQ(m_video.source(), u"auto"_s);
    m_video.setSource(u"de"_s);
    EXPECT_EQ(all[m_model->languageIndex()].code, u"de"_s);
    m_video.setSource(u"xx"_s);  // a code the table lacks shows as English
    // languageIndex() is used as an index straight away, so it must be a valid row even for an
    // unknown code.
    EXPECT_EQ(all[m_model->languageIndex()].code, u"en"_s);

    m_model->setMethod(u"subtitles"_s);
    EXPECT_EQ(m_model->detectedText(), u"Определяется сам"_s);
    // The heard language is added to the text only while one is known; nullopt takes it off again.
    m_video.setHeard(u"de"_s);
    EXPECT_EQ(m_model->detectedText(), u"Определяется сам · немецкий"_s);
    m_video.setHeard(std::nullopt);
    EXPECT_EQ(m_model->detectedText(), u"Определяется сам"_s);
}

TEST_F(VideoPanelModelTest, ExportNamesFollowTheWindowAndTheDubbingLanguage)
{
    struct Case {
        QString label;
        DubLanguage language;
        QString extension;
        QString name;
    };
    // The name is label, dash, language code and extension. A "/" would split the name into
    // folders, so it becomes "-": a/b/c in Spanish gives a-b-c — ES.m4a.
    const Case cases[] = {
        {u"Player — Trailer"_s, DubLanguage::Ukrainian, u".srt"_s, u"Player — Trailer — UA.srt"_s},
        {u"Player — A/B"_s, DubLanguage::Russian, u".srt"_s, u"Player — A-B — RU.srt"_s},  // only "/" changes
        {u"a/b/c"_s, DubLanguage::Spanish, u".m4a"_s, u"a-b-c — ES.m4a"_s},
        {u"Весь экран"_s, DubLanguage::Portuguese, u".m4a"_s, u"Весь экран — PT.m4a"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VideoPanelModel::exportName(c.label, c.language, c.extension), c.name) << c.label.toStdString();

    QSignalSpy names(m_model.get(), &VideoPanelModel::namesChanged);
    m_voice.settings.setDubLanguage(DubLanguage::Ukrainian);
    EXPECT_GE(names.count(), 1);
    EXPECT_EQ(m_model->subtitleName(), u"Player — Trailer — UA.srt"_s);
    EXPECT_EQ(m_model->dubTrackName(), u"Player — Trailer — UA.m4a"_s);
}

// The count and the save read the cues video mode voiced; without a recorder there is no track.
TEST_F(VideoPanelModelTest, SavesTheVoicedCuesAndCountsThem)
{
    QTemporaryDir out;
    const QString path = out.filePath(u"phrases.srt"_s);
    EXPECT_EQ(m_model->cueCount(), 0);
    m_model->saveSubtitles(QUrl::fromLocalFile(path));  // nothing voiced: no file
    EXPECT_FALSE(QFile::exists(path));

    QSignalSpy availability(m_model.get(), &VideoPanelModel::availabilityChanged);
    m_cues = {VideoCue{1.0, 2.5, u"Hello"_s, u"Привет"_s}, VideoCue{3.0, 4.0, u"Bye"_s, u"Пока"_s},
              VideoCue{5.0, 6.0, u"Yes"_s, u"Да"_s}};
    // The model learns of the three cues only from refresh(), and signals when its answer changed:
    // one signal for the first call, none for the second.
    m_model->refresh();
    EXPECT_EQ(m_model->cueCount(), 3);
    EXPECT_EQ(availability.count(), 1);
    m_model->refresh();  // nothing new
    EXPECT_EQ(availability.count(), 1);
    EXPECT_FALSE(m_model->canSaveDubTrack());

    m_model->saveSubtitles(QUrl::fromLocalFile(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The saved text is the translation, Привет and not Hello, with entries numbered from 1.
    // Seconds become SRT times with a comma before the milliseconds: 2.5 gives 00:00:02,500.
    EXPECT_TRUE(text.startsWith(u"1\n00:00:01,000 --> 00:00:02,500\nПривет\n"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"3\n00:00:05,000 --> 00:00:06,000\nДа"_s));
}

TEST_F(VideoPanelModelTest, RecordDubIsTheStoredSwitch)
{
    QSignalSpy changed(m_model.get(), &VideoPanelModel::recordDubChanged);
    m_model->setRecordDub(true);
    EXPECT_TRUE(m_video.recordDub());
    EXPECT_EQ(m_voice.defaults.boolValue(VideoSettings::kRecordDubKey), true);
    m_video.setRecordDub(false);
    EXPECT_FALSE(m_model->recordDub());
    EXPECT_EQ(changed.count(), 2);
}

// The readiness rows: recognition only with the speech method, then always the translation,
// with each answer's line and outcome; an answer not yet in, or one the system cannot tell,
// keeps the row checking.
TEST(VideoPanelReadinessRows, EachStateHasItsLineAndOutcome)
{
    L10n::setUkrainian(false);
    using Outcome = VideoPanelModel::Outcome;
    using Recognition = VideoPanelModel::Recognition;
    struct Case {
        QString translation;
        QString text;
        Outcome outcome;
    };
    // Missing marks the states in which nothing can be translated yet or at all; the detours by
    // way of Russian or the game's translator still count as Ready.
    const Case translations[] = {
        {u"same"_s, u"Перевод не нужен — язык видео совпадает с озвучкой"_s, Outcome::Ready},
        {u"ready"_s, u"Перевод готов (без интернета)"_s, Outcome::Ready},
        {u"gameModel"_s, u"Перевод — тот же, что в игре (RU → UA)"_s, Outcome::Ready},
        {u"viaRussian"_s, u"Перевод через русский + переводчик из игры (RU → UA)"_s, Outcome::Ready},
        {u"needsDownload"_s, u"Нужно установить языки перевода — пакет Apertium этой пары"_s, Outcome::Missing},
        {u"unsupported"_s, u"Эта пара языков не переводится"_s, Outcome::Missing},
        {u"auto"_s, u"Язык каждой фразы определяется сам; перевод — на этом компьютере"_s, Outcome::Ready},
        {u"unknown"_s, u"Проверяю перевод…"_s, Outcome::Checking},
        {QString(), u"Проверяю перевод…"_s, Outcome::Checking},
    };
    for (const Case& c : translations) {
        SCOPED_TRACE(c.translation.toStdString());
        // Recognition::NoEngine is passed on purpose: with the first argument false it must not
        // add a row or change the outcome.
        const QList<VideoPanelModel::ReadinessRow> rows =
            VideoPanelModel::readinessRows(false, Recognition::NoEngine, c.translation);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0], (VideoPanelModel::ReadinessRow{u"translation"_s, c.text, c.outcome}));
    }
    struct Heard {
        Recognition recognition;
        QString text;
        Outcome outcome;
    };
    const Heard recognitions[] = {
        {Recognition::Ready, u"Распознавание речи готово (без интернета)"_s, Outcome::Ready},
        {Recognition::NeedsModel, u"Нужна модель распознавания речи — установите пакет pocketsphinx-en-us."_s,
         Outcome::Missing},
        {Recognition::NoEngine, u"Распознаванию речи нужны голоса на компьютере — сначала установите их"_s,
         Outcome::Missing},
    };
    for (const Heard& c : recognitions) {
        // The translation is fixed at ready, so only the speech row changes; it comes first, and
        // the panel test below relies on that order.
        const QList<VideoPanelModel::ReadinessRow> rows = VideoPanelModel::readinessRows(true, c.recognition, u"ready"_s);
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(rows[0], (VideoPanelModel::ReadinessRow{u"speech"_s, c.text, c.outcome}));
        EXPECT_EQ(rows[1].name, u"translation"_s);
    }
    // In Ukrainian the lines are the pairs'.
    L10n::setUkrainian(true);
    EXPECT_EQ(VideoPanelModel::readinessRows(false, Recognition::Ready, u"unsupported"_s)[0].text,
              u"Ця пара мов не перекладається"_s);
    // Put back, because the language outlives this test and the other texts here are expected in
    // Russian.
    L10n::setUkrainian(false);
}

// The panel's rows follow the method and the engine: with subtitles no recognition row, with
// speech the engine's state read when asked.
TEST_F(VideoPanelModelTest, ReadinessRowsFollowTheMethod)
{
    m_video.setMethod(VideoMethod::Subtitles);
    QVariantList rows = m_model->readinessRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toMap()["name"], u"translation"_s);
    // No translation answer has come in, so the row is still checking.
    EXPECT_EQ(rows[0].toMap()["outcome"], u"checking"_s);
    QSignalSpy changed(m_model.get(), &VideoPanelModel::readinessChanged);
    m_video.setMethod(VideoMethod::Speech);
    EXPECT_GE(changed.count(), 1);
    // The list is a copy taken when asked, so it has to be read again after the method changes.
    rows = m_model->readinessRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toMap()["name"], u"speech"_s);
    EXPECT_EQ(rows[0].toMap()["outcome"], u"missing"_s);
}

// The recogniser row: the stored choice both ways; a language only the local model hears
// locks it with its own note, whatever is stored; else the note speaks of the choice.
TEST_F(VideoPanelModelTest, TheRecognizerRowKeepsTheStoredChoiceAndTheLanguageCanLockIt)
{
    m_video.setMethod(VideoMethod::Speech);
    // The lock does not touch the stored choice: with Russian and "system" the row is locked, yet
    // recognizer() still gives "system", so the choice is kept for a language that does not lock.
    // With English the lock goes and the note follows the choice.
    const struct {
        const char* language;
        const char* stored;
        bool locked;
        QString note;
    } rows[] = {
        {"ru", "system", true, u"Этот язык (и «Определять сам») распознаёт только «Точное»."_s},
        {"auto", "whisper", true, u"Этот язык (и «Определять сам») распознаёт только «Точное»."_s},
        {"en", "whisper", false, u"«Точное» — модель на компьютере: слышит любой язык и сама его определяет."_s},
        {"en", "system", false, u"Системного распознавания речи на этом компьютере нет: речь слушает локальная модель."_s},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.language) + " " + row.stored);
        m_video.setSource(QString::fromLatin1(row.language));
        m_model->setRecognizer(QString::fromLatin1(row.stored));
        EXPECT_EQ(m_model->recognizer(), QString::fromLatin1(row.stored));
        EXPECT_EQ(m_video.recognizer() == VideoRecognizer::Whisper, QByteArray(row.stored) == "whisper");
        EXPECT_EQ(m_model->recognizerLocked(), row.locked);
        EXPECT_EQ(m_model->recognizerNote(), row.note);
    }
    QSignalSpy changed(m_model.get(), &VideoPanelModel::recognizerChanged);
    // The last row left English, so going to Russian turns the lock on; the recogniser signal has
    // to follow a change of the language.
    m_video.setSource(u"ru"_s);
    EXPECT_GE(changed.count(), 1);
}

// The window row keeps the whole screen and the windows of no streaming client: neither the
// client tiles nor a client's own window (known by its id or by its name).
TEST(VideoPanelWindows, TheRowLeavesOutTheStreamingClients)
{
    const auto source = [](QString id, std::optional<quint32> window, QString app, std::optional<QString> bundle) {
        CaptureSource s;
        s.id = std::move(id);
        s.windowID = window;
        s.appName = std::move(app);
        s.bundleID = std::move(bundle);
        return s;
    };
    // The whole screen and the "app:" tile both lack a window number, so a missing number alone
    // must not drop a source. The windows w2 and w4 have no bundle id and can be told only by
    // their names.
    const QList<CaptureSource> all{
        source(u"screen"_s, std::nullopt, u"Весь экран"_s, std::nullopt),
        source(u"app:steamLink"_s, std::nullopt, u"Steam Link"_s, std::nullopt),
        source(u"w1"_s, 1, u"Firefox"_s, u"firefox"_s),
        source(u"w2"_s, 2, u"Steam Link"_s, std::nullopt),
        source(u"w3"_s, 3, u"mpv"_s, u"mpv"_s),
        source(u"w4"_s, 4, u"PS Remote Play"_s, std::nullopt),
    };
    QStringList kept;
    for (const CaptureSource& s : VideoPanelModel::videoWindows(all)) kept << s.id;
    // Compared as a list, so the kept sources must also stay in their first order.
    EXPECT_EQ(kept, (QStringList{u"screen"_s, u"w1"_s, u"w3"_s}));
}

}  // namespace
}  // namespace tolveramin
