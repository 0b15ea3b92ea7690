// The game tab's cards on screen under real clicks and keys: the dictionary adds with Return
// and its button only when both sides hold text; the card's switch and the subtitles picker
// write the settings. Screenshots in both interface languages go to <build>/artifacts/ui.
#include "fakes/fake_on_device_translator.h"
#include "fakes/temporary_voice_settings.h"
#include "features/ui_locale.h"
#include "support/quick_scene.h"
#include "textfix/game_dictionary.h"
#include "textfix/pronunciation.h"
#include "fakes/fake_clock.h"
#include "ui/game/game_tab.h"
#include "video/video_settings.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

Q_IMPORT_QML_PLUGIN(Tolveramin_GamePlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tolveramin_ControlsPlugin)

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

const QByteArray kScene = R"(
import QtQuick
import QtQuick.Layouts
import Tolveramin.Game
Rectangle {
    width: 760; height: 820
    color: "#2a2733"
    Row {
        x: 10; y: 10
        spacing: 20
        DubLanguageCard { width: 340; tab: gameTab; expert: true }
        PronunciationPanel { width: 340; model: gameTab.pronunciation }
    }
}
)";

class GameCardsView : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs scripts/test-env (no DISPLAY)";
        QDir().mkpath(kArtifacts);
        GameTab::Deps deps;
        deps.settings = &m_store.settings;
        deps.video = &m_video;
        deps.onDevice = &m_translator;
        deps.pronunciation = &m_pronunciation;
        deps.dictionary = &m_dictionary;
        deps.gameName = [] { return u"Основная"_s; };
        m_tab.reset(GameTab::make(deps, nullptr));
        m_view = testing::showQuickScene(m_store.dir.path(), kScene, {{u"gameTab"_s, m_tab.get()}});
        ASSERT_TRUE(m_view);
    }
    void TearDown() override
    {
        m_view.reset();
        UILocale::shared().setLanguage(UILocale::Russian);
    }
    QQuickItem* item(const QString& name) const { return testing::findShownItem(m_view->contentItem(), name); }
    void typeInto(const QString& name, const QString& text)
    {
        testing::clickShownItem(m_view.get(), name);
        type(text);
    }
    // Key events with the letters as text: the keyboard map has no Cyrillic keys.
    void type(const QString& text)
    {
        for (const QChar c : text) {
            QTest::sendKeyEvent(QTest::Press, m_view.get(), Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, m_view.get(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

    const QString kArtifacts = QStringLiteral(TOLVERAMIN_BINARY_DIR "/artifacts/ui");
    TemporaryVoiceSettings m_store;
    VideoSettings m_video{m_store.defaults};
    FakeOnDeviceTranslator m_translator;
    FakeClock m_clock;
    Pronunciation m_pronunciation{m_store.defaults, m_clock};
    GameDictionary m_dictionary{m_store.dir.filePath(u"dictionary"_s), m_pronunciation, m_clock};
    std::unique_ptr<GameTab> m_tab;
    std::unique_ptr<QQuickView> m_view;
};

TEST_F(GameCardsView, TheDictionaryAddsWithReturnOnlyWhenBothSidesHoldText)
{
    // A word and only blanks: the button is off and Return does nothing.
    typeInto(u"pronunciationFrom"_s, u"Тарвен"_s);
    typeInto(u"pronunciationTo"_s, u"   "_s);
    EXPECT_FALSE(item(u"pronunciationAdd"_s)->isEnabled());
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    EXPECT_TRUE(m_pronunciation.entries().isEmpty());

    // Both sides: Return in the second field adds, and both fields empty.
    type(u"Т+арвен"_s);
    EXPECT_TRUE(item(u"pronunciationAdd"_s)->isEnabled());
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    ASSERT_EQ(m_pronunciation.entries().size(), 1);
    EXPECT_EQ(m_pronunciation.entries().first().to, u"Т+арвен"_s);
    EXPECT_EQ(item(u"pronunciationFrom"_s)->property("text").toString(), QString());
    EXPECT_EQ(item(u"pronunciationTo"_s)->property("text").toString(), QString());
    EXPECT_TRUE(item(u"pronunciationEntry"_s));

    // The button adds as well; the entry's ✕ removes it.
    typeInto(u"pronunciationFrom"_s, u"Мира"_s);
    typeInto(u"pronunciationTo"_s, u"М+ира"_s);
    testing::clickShownItem(m_view.get(), u"pronunciationAdd"_s);
    ASSERT_EQ(m_pronunciation.entries().size(), 2);
    EXPECT_EQ(m_pronunciation.entries().first().from, u"Мира"_s);
    // The ✕ of the new entry, the top row, once the list has laid out both rows.
    const auto removeButtons = [&] {
        QList<QQuickItem*> shown;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (item->objectName() == u"pronunciationRemove"_s && item->isVisible() && item->width() > 0)
                shown << item;
            for (QQuickItem* child : item->childItems()) walk(child);
        };
        walk(m_view->contentItem());
        std::sort(shown.begin(), shown.end(), [](QQuickItem* a, QQuickItem* b) {
            return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
        });
        return shown;
    };
    // Laid out: the column places new rows on its next polish, until then they overlap.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QList<QQuickItem*> shown = removeButtons();
        return shown.size() == 2 && shown.at(1)->mapToScene(QPointF()).y() - shown.at(0)->mapToScene(QPointF()).y() >= shown.at(0)->height();
    }, 5000));
    QQuickItem* top = removeButtons().first();
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, top->mapToScene(QPointF(top->width() / 2, top->height() / 2)).toPoint());
    ASSERT_EQ(m_pronunciation.entries().size(), 1);
    EXPECT_EQ(m_pronunciation.entries().first().from, u"Тарвен"_s);
}

TEST_F(GameCardsView, TheSwitchAndThePickerWriteTheSettingsInBothLanguages)
{
    testing::clickShownItem(m_view.get(), u"dubLanguage-uk"_s);
    EXPECT_EQ(m_store.settings.dubLanguage(), DubLanguage::Ukrainian);
    // Ukrainian subtitles are offered now.
    testing::clickShownItem(m_view.get(), u"gameSubtitles-uk"_s);
    EXPECT_EQ(m_video.gameSubtitles(), u"uk"_s);
    testing::clickShownItem(m_view.get(), u"dubPreset-cloud"_s);
    EXPECT_EQ(m_store.settings.provider(), VoiceProvider::ElevenLabs);
    testing::clickShownItem(m_view.get(), u"dubPreset-local"_s);
    EXPECT_EQ(m_store.settings.provider(), VoiceProvider::Local);
    QTest::qWait(200);
    m_view->grabWindow().save(kArtifacts + u"/game-cards-ru.png"_s);

    UILocale::shared().setLanguage(UILocale::Ukrainian);
    QTest::qWait(200);
    EXPECT_EQ(item(u"gameSubtitlesNote"_s)->property("text").toString(),
              u"Українські субтитри озвучуються одразу, без перекладу — швидше й точніше."_s);
    m_view->grabWindow().save(kArtifacts + u"/game-cards-uk.png"_s);

    // Leaving Ukrainian takes the Ukrainian subtitles away and back to automatic.
    testing::clickShownItem(m_view.get(), u"dubLanguage-ru"_s);
    EXPECT_EQ(m_video.gameSubtitles(), u"auto"_s);
    EXPECT_FALSE(item(u"gameSubtitles-uk"_s));
}

}  // namespace
}  // namespace tolveramin
