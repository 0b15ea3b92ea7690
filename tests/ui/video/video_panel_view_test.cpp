// The video panel on screen: the method switched under real mouse clicks changes its
// explanation and the language row, the controls lock while reading runs, the subtitle save
// waits for voiced phrases, and screenshots in both interface languages (<build>/artifacts/ui).
#include "features/ui_locale.h"
#include "fakes/temporary_voice_settings.h"
#include "support/quick_scene.h"
#include "ui/game/dub_language_switch_model.h"
#include "ui/video/video_panel_model.h"
#include "video/video_settings.h"

#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <functional>

#include <memory>

Q_IMPORT_QML_PLUGIN(Tolveramin_VideoPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_ControlsPlugin)

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

// The reader and the extension's captions as far as the panel reads them.
const QByteArray kScene = R"(
import QtQuick
import Tolveramin.Video
Rectangle {
    width: 420; height: 760
    color: "#2a2733"
    QtObject {
        id: captions
        property var lastAt: null
        property string revealProblem: ""
        function arrivingAt(now) { return false }
        function revealExtension() {}
    }
    QtObject { id: reader; objectName: "reader"; property bool isRunning: false; property string selectedSourceID: "screen" }
    VideoPanel {
        objectName: "videoPanel"
        width: 400
        captions: captions
        reader: reader
        model: panelModel
        dubSwitch: dubSwitchModel
        expert: true
        title: "Видео"
    }
}
)";

class VideoPanelView : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs scripts/test-env (no DISPLAY)";
        QDir().mkpath(kArtifacts);
        VideoPanelModel::Parts parts;
        parts.video = &m_video;
        parts.settings = &m_store.settings;
        parts.cues = [this] { return m_cues; };
        parts.sourceLabel = [] { return u"Player — Trailer"_s; };
        parts.sources = [this] { return m_sources; };
        parts.selectedSourceID = [this] {
            return m_view ? m_view->rootObject()->findChild<QObject*>(u"reader"_s)->property("selectedSourceID").toString()
                          : CaptureSource::kScreenID;
        };
        m_model = std::make_unique<VideoPanelModel>(std::move(parts));
        m_dubSwitch = std::make_unique<DubLanguageSwitchModel>(m_store.settings);
        load();
    }
    void TearDown() override
    {
        m_view.reset();
        UILocale::shared().setLanguage(UILocale::Russian);
    }
    void load()
    {
        m_view = testing::showQuickScene(m_store.dir.path(), kScene, {{u"panelModel"_s, m_model.get()}, {u"dubSwitchModel"_s, m_dubSwitch.get()}});
        ASSERT_TRUE(m_view);
    }
    QQuickItem* item(const QString& name) const { return testing::findShownItem(m_view->contentItem(), name); }
    QString text(const QString& name) const
    {
        QQuickItem* found = item(name);
        return found ? found->property("text").toString() : QString();
    }
    void click(const QString& name)
    {
        testing::clickShownItem(m_view.get(), name);
    }
    void settle() { QTest::qWait(200); }

    const QString kArtifacts = QStringLiteral(TOLVERAMIN_BINARY_DIR "/artifacts/ui");
    TemporaryVoiceSettings m_store;
    VideoSettings m_video{m_store.defaults};
    QList<VideoCue> m_cues;
    QList<CaptureSource> m_sources{CaptureSource::wholeScreen()};
    std::unique_ptr<VideoPanelModel> m_model;
    std::unique_ptr<DubLanguageSwitchModel> m_dubSwitch;
    std::unique_ptr<QQuickView> m_view;
};

TEST_F(VideoPanelView, SwitchingTheMethodChangesItsNoteAndTheLanguageRow)
{
    ASSERT_EQ(m_video.method(), VideoMethod::Speech);  // the default
    ASSERT_NE(item(u"videoLanguage"_s), nullptr);
    EXPECT_EQ(item(u"videoLanguageDetected"_s), nullptr);
    EXPECT_TRUE(text(u"videoMethodNote"_s).startsWith(u"Для видео без субтитров"_s));
    EXPECT_TRUE(m_view->grabWindow().save(kArtifacts + u"/video-panel-speech.png"_s));

    click(u"videoMethod-subtitles"_s);
    settle();
    EXPECT_EQ(m_video.method(), VideoMethod::Subtitles);
    EXPECT_TRUE(text(u"videoMethodNote"_s).startsWith(u"Приложение читает субтитры"_s));
    EXPECT_EQ(item(u"videoLanguage"_s), nullptr);
    EXPECT_NE(item(u"videoLanguageDetected"_s), nullptr);
    EXPECT_TRUE(m_view->grabWindow().save(kArtifacts + u"/video-panel-subtitles.png"_s));

    // While reading runs the method stays as it is.
    m_view->rootObject()->findChild<QObject*>(u"reader"_s)->setProperty("isRunning", true);
    settle();
    click(u"videoMethod-speech"_s);
    settle();
    EXPECT_EQ(m_video.method(), VideoMethod::Subtitles);
    m_view->rootObject()->findChild<QObject*>(u"reader"_s)->setProperty("isRunning", false);
    settle();
    click(u"videoMethod-speech"_s);
    settle();
    EXPECT_EQ(m_video.method(), VideoMethod::Speech);
}

TEST_F(VideoPanelView, SubtitleSaveWaitsForVoicedPhrases)
{
    QQuickItem* save = item(u"saveVideoSubtitles"_s);
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(item(u"videoCueCount"_s), nullptr);
    EXPECT_EQ(item(u"saveVideoDubTrack"_s), nullptr);  // no dub track recorded

    m_cues = {VideoCue{1, 2, u"a"_s, u"а"_s}, VideoCue{3, 4, u"b"_s, u"б"_s}, VideoCue{5, 6, u"c"_s, u"в"_s}};
    m_model->refresh();
    settle();
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(text(u"videoCueCount"_s), u"Фраз: 3"_s);
    EXPECT_TRUE(m_view->grabWindow().save(kArtifacts + u"/video-panel-expert.png"_s));

    UILocale::shared().setLanguage(UILocale::Ukrainian);
    load();  // the window builds its content anew on a language change
    settle();
    EXPECT_TRUE(text(u"videoMethodNote"_s).startsWith(u"Для відео без субтитрів"_s));
    EXPECT_TRUE(m_view->grabWindow().save(kArtifacts + u"/video-panel-expert-uk.png"_s));
}

// Everything the expert panel shows stands inside the card's padding at the side column's
// narrowest width and in both languages: rows of chips, a detected language, the phrase count
// and the extension's text ran past the card's right edge and were cut.
TEST_F(VideoPanelView, EveryRowStaysInsideTheCardAtTheNarrowestWidth)
{
    m_cues = {VideoCue{1, 2, u"a"_s, u"а"_s}, VideoCue{3, 4, u"b"_s, u"б"_s}, VideoCue{5, 6, u"c"_s, u"в"_s}};
    for (const auto language : {UILocale::Russian, UILocale::Ukrainian}) {
        UILocale::shared().setLanguage(language);
        load();
        m_model->refresh();
        QQuickItem* panel = m_view->contentItem()->findChild<QQuickItem*>(u"videoPanel"_s);
        ASSERT_NE(panel, nullptr);
        panel->setWidth(300);
        settle();
        QStringList outside;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            for (QQuickItem* child : item->childItems()) {
                if (!child->isVisible() || child->opacity() == 0) continue;
                const QRectF r = child->mapRectToItem(panel, QRectF(0, 0, child->width(), child->height()));
                if (r.width() > 0 && r.height() > 0 && r.right() > panel->width() - 16 + 0.5)
                    outside << u"%1 %2 %3 right %4"_s.arg(QString::fromUtf8(child->metaObject()->className()),
                                                           child->objectName(), child->property("text").toString())
                                   .arg(r.right());
                walk(child);
            }
        };
        // The card's content: its glass layers fill the whole card by design.
        QQuickItem* content = nullptr;
        for (QQuickItem* i : panel->findChildren<QQuickItem*>())
            if (!content && i->inherits("QQuickColumnLayout")) content = i;
        ASSERT_NE(content, nullptr);
        walk(content);
        EXPECT_TRUE(m_view->grabWindow().save(kArtifacts + (language == UILocale::Russian ? u"/video-panel-narrow-ru.png"_s : u"/video-panel-narrow-uk.png"_s)));
        EXPECT_TRUE(outside.isEmpty()) << outside.join(u'\n').toStdString();
    }
}

// The window picker names the window being read, also after the list of windows comes anew
// (the reader refreshes it while reading runs) and after a refresh that changed nothing.
TEST_F(VideoPanelView, TheWindowPickerKeepsShowingTheChosenWindowAcrossRefreshes)
{
    QObject* reader = m_view->rootObject()->findChild<QObject*>(u"reader"_s);
    const auto shown = [&] { return item(u"videoWindow"_s)->property("currentText").toString().toStdString(); };
    ASSERT_NE(item(u"videoWindow"_s), nullptr);
    EXPECT_EQ(shown(), "Весь экран");

    const CaptureSource player{u"41"_s, 41, u"VideoPlayer"_s, u"Movie"_s, u"VideoPlayer"_s};
    const CaptureSource editor{u"42"_s, 42, u"Editor"_s, u"Notes"_s, u"Editor"_s};
    // The window is chosen before the panel's list holds it, as at start.
    reader->setProperty("selectedSourceID", player.id);
    m_sources = {CaptureSource::wholeScreen(), player};
    m_model->refresh();
    settle();
    EXPECT_EQ(shown(), player.label().toStdString());
    // Refreshes while reading (a voiced line, a new history row) keep it.
    m_model->refresh();
    settle();
    EXPECT_EQ(shown(), player.label().toStdString());
    // A new window comes into the list before the chosen one.
    m_sources = {CaptureSource::wholeScreen(), editor, player};
    m_model->refresh();
    settle();
    EXPECT_EQ(shown(), player.label().toStdString());
    // The chosen window closes: the whole screen is shown.
    reader->setProperty("selectedSourceID", CaptureSource::kScreenID);
    m_sources = {CaptureSource::wholeScreen(), editor};
    m_model->refresh();
    settle();
    EXPECT_EQ(shown(), "Весь экран");
}

// The dubbing-language switch on the panel writes the language under a real click, and the
// readiness rows under the settings follow the method: recognition only for speech.
TEST_F(VideoPanelView, TheSwitchWritesTheLanguageAndTheReadinessRowsFollowTheMethod)
{
    m_video.setMethod(VideoMethod::Speech);
    settle();
    ASSERT_NE(item(u"readiness_speech"_s), nullptr);
    ASSERT_NE(item(u"readiness_translation"_s), nullptr);
    EXPECT_EQ(item(u"readiness_translation"_s)->property("outcome").toString(), u"checking"_s);

    m_store.settings.setDubLanguage(DubLanguage::Russian);
    click(u"dubLanguage-es"_s);
    EXPECT_EQ(m_store.settings.dubLanguage(), DubLanguage::Spanish);

    click(u"videoMethod-subtitles"_s);
    settle();
    EXPECT_EQ(item(u"readiness_speech"_s), nullptr);
    EXPECT_NE(item(u"readiness_translation"_s), nullptr);
    EXPECT_TRUE(m_view->grabWindow().save(kArtifacts + u"/video-panel-readiness.png"_s));
}

}  // namespace
}  // namespace tolveramin
