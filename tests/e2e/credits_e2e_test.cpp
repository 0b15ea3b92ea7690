// The credits meter in the program itself: `tolveramin` voices a line of the fixture window
// with OpenAI (a loopback fake, its key in the test session's keyring), the month record in
// the settings file grows by the price of the characters the service was sent, and the side
// column's credits panel shows the OpenAI bar against the budget beside the quota that the
// ElevenLabs fake reports for its saved key. Runs under scripts/test-env.
#include "fakes/fake_cloud_speech.h"
#include "game_mode_session.h"
#include "platform/linux/libsecret_secret_store.h"
#include "speech/api_key_store.h"

#include <QDate>
#include <QJsonObject>
#include <QTextBoundaryFinder>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using testing::GameModeSession;

qsizetype graphemes(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0) ++count;
    return count;
}

QJsonObject monthRecord(const GameModeSession& session)
{
    const QString key = QString::asprintf("credits.%04d-%02d", QDate::currentDate().year(), QDate::currentDate().month());
    return QJsonDocument::fromJson(session.file(QStringLiteral("config/TOLVERAMIN/defaults.json"))).object().value(key).toObject();
}

TEST(CreditsEndToEnd, ALineVoicedWithOpenAIIsPricedIntoTheMonthAndShownInTheCreditsPanel)
{
    if (const QString why = GameModeSession::missing(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    const QByteArray tone = fakeMp3Tone(0.4);
    if (tone.isEmpty()) GTEST_SKIP() << "ffmpeg is needed to make the MP3 the fake answers with";
    FakeOpenAISpeech openAI("e2e-test-key", tone);
    LibsecretSecretStore keyring;
    ASSERT_TRUE(keyring.store(ApiKeyStore::kService, QStringLiteral("openAI"), QStringLiteral("e2e"),
                              QByteArrayLiteral("e2e-test-key"))
                    .ok());
    // ElevenLabs reports its own quota: its key is saved too, though OpenAI speaks.
    FakeElevenLabs eleven("el-e2e-key");
    eleven.setSubscription({{"character_count", 2500}, {"character_limit", 10000}});
    ASSERT_TRUE(keyring.store(ApiKeyStore::kService, QStringLiteral("elevenLabs"), QStringLiteral("e2e"),
                              QByteArrayLiteral("el-e2e-key"))
                    .ok());
    struct Forget {
        LibsecretSecretStore& keyring;
        ~Forget()
        {
            (void)keyring.remove(ApiKeyStore::kService, QStringLiteral("openAI"));
            (void)keyring.remove(ApiKeyStore::kService, QStringLiteral("elevenLabs"));
        }
    } forget{keyring};

    GameModeSession session;
    session.setEnvironment(QStringLiteral("TOLVERAMIN_HOST_OPENAI"), openAI.server.baseUrl().toString());
    session.setEnvironment(QStringLiteral("TOLVERAMIN_HOST_ELEVENLABS"), eleven.server.baseUrl().toString());
    // Russian lines voiced in Russian: nothing to translate. The characters' tab shows the
    // credits panel; a budget of a fifth of a cent makes one line's cost visible as a bar.
    ASSERT_TRUE(session.prepare({{"provider", "openAI"}, {"gameTranslator", "offline"}, {"webTranslation", false},
                                 {"sideTab", "characters"}, {"budget.openAI", 0.002}}));
    ASSERT_TRUE(session.startFixture({QStringLiteral("--name-color"), QStringLiteral("#ffcc33"), QStringLiteral("--font-size"),
                                      QStringLiteral("30"), QStringLiteral("--text-rect"), QStringLiteral("0,0.55,1,0.35")}));
    ASSERT_TRUE(session.startProgram());
    // The client's picture has to move for reading to start on its own: a row of blocks that
    // come and go every half second (no letters: nothing to read).
    bool started = false;
    for (int i = 0; i < 60 && !started; ++i) {
        ASSERT_TRUE(session.show(i % 2 ? QStringLiteral("■ ").repeated(16) : QString()).has_value());
        GameModeSession::pause(500);
        started = !session.logWith(QStringLiteral("auto start: ")).isEmpty();
        ASSERT_TRUE(session.programRunning()) << session.file("program.out").toStdString();
    }
    ASSERT_TRUE(started) << session.log().join(u'\n').toStdString();
    ASSERT_TRUE(session.show(QString()).has_value());
    GameModeSession::pause(1500);

    ASSERT_TRUE(session.show(QStringLiteral("Марго: Мы уходим прямо сейчас, собирай вещи и не оглядывайся.")).has_value());
    ASSERT_TRUE(testing::waitUntil([&] { return openAI.served() > 0; }, 60000))
        << "no line reached OpenAI:\n" << session.log().join(u'\n').toStdString();
    ASSERT_TRUE(testing::waitUntil([&] { return monthRecord(session).contains(QStringLiteral("cost.openAI.voice")); }, 10000))
        << session.file("config/TOLVERAMIN/defaults.json").toStdString();
    GameModeSession::pause(1000);  // a second synthesis of the line, if any, is counted too

    qsizetype sent = 0;
    for (const FakeHttpRequest& r : openAI.server.requests())
        sent += graphemes(QJsonDocument::fromJson(r.body).object().value(QStringLiteral("input")).toString());
    ASSERT_GT(sent, 20);
    const QJsonObject record = monthRecord(session);
    const double cost = sent * 15.0 / 1'000'000.0;
    EXPECT_NEAR(record.value(QStringLiteral("cost.openAI.voice")).toDouble(), cost, 1e-9);
    EXPECT_NEAR(record.value(QStringLiteral("cost.openAI")).toDouble(), cost, 1e-9);
    EXPECT_EQ(record.value(QStringLiteral("cost.openAI.text")).toDouble(), 0) << "nothing was translated";

    // The side column's credits panel: the ElevenLabs quota (75 % left) and the OpenAI bar
    // with what is left of the budget.
    const QString window = GameModeSession::windowTitled(QStringLiteral("TOLVERAMIN"));
    ASSERT_FALSE(window.isEmpty());
    const int percent = int(std::lround((1.0 - cost / 0.002) * 100.0));
    std::optional<QRect> left;
    for (int i = 0; i < 10 && !left; ++i) {
        const QImage image = GameModeSession::shot(window, QStringLiteral("credits-panel"));
        // The top of the side column, where the panel stands first on this tab.
        const QRect side(image.width() * 7 / 10, image.height() / 8, image.width() * 3 / 10, image.height() * 3 / 8);
        const QList<GameModeSession::Word> found = GameModeSession::words(image, side);
        left = GameModeSession::find(found, QStringLiteral("осталось"));
        if (left) {
            EXPECT_TRUE(GameModeSession::find(found, QStringLiteral("Остаток"))) << "the panel's heading";
            EXPECT_TRUE(GameModeSession::find(found, QStringLiteral("$0.002"))) << "the budget in the bar's detail";
            EXPECT_TRUE(GameModeSession::find(found, QStringLiteral("75%"))) << "the ElevenLabs quota";
            EXPECT_TRUE(GameModeSession::find(found, QStringLiteral("кредитов"))) << "the ElevenLabs detail";
            EXPECT_TRUE(GameModeSession::find(found, QStringLiteral("%1%").arg(percent)))
                << "expected " << percent << "% left";
        } else {
            GameModeSession::pause(500);
        }
    }
    EXPECT_TRUE(left) << "the credits panel is not on build/artifacts/credits-panel.png";
}

}  // namespace
}  // namespace tolveramin
