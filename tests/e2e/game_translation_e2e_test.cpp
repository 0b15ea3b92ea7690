// The program translates game subtitles end to end: `tolveramin` itself reads a two-speaker
// dialogue from the fixture window and speaks every line once, in order, in the dubbing
// language: Russian subtitles in Ukrainian and English ones in Spanish and Portuguese on this
// machine alone (Apertium and the local voice server), English ones in Russian through the
// free web service and through a chat model, both answered by loopback fakes; with the web
// service down, the status says why and nothing is spoken. Runs under scripts/test-env.
#include "fakes/fake_chat_service.h"
#include "fakes/fake_my_memory.h"
#include "game_mode_session.h"
#include "session_keys.h"

#include <QDate>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using testing::GameModeSession;

struct Line {
    const char* speaker;
    const char* text;
};

QStringList voiced(const GameModeSession& session) { return session.logWith(QStringLiteral("game voice: ")); }

// The fixture posing as a streaming client, the program started and reading, and a first
// line (`warmUp`, in the subtitles' language) voiced so recognition, the translator and the
// voice server are warm.
void startReading(GameModeSession& session, const QJsonObject& settings, const QString& warmUp)
{
    ASSERT_TRUE(session.prepare(settings));
    ASSERT_TRUE(session.startFixture({QStringLiteral("--name-color"), QStringLiteral("#ffcc33"), QStringLiteral("--font-size"),
                                      QStringLiteral("30"), QStringLiteral("--text-rect"), QStringLiteral("0,0.55,1,0.35")}));
    ASSERT_TRUE(session.startProgram());
    ASSERT_TRUE(session.startReading()) << "reading did not start:\n" << session.file("program.out").toStdString();
    ASSERT_TRUE(session.show(QString()).has_value());
    GameModeSession::pause(3000);
    ASSERT_TRUE(session.show(warmUp).has_value());
    ASSERT_TRUE(testing::waitUntil([&] { return !voiced(session).isEmpty(); }, 180000))
        << "reading never voiced a line:\n" << session.log().join(QLatin1Char(10)).toStdString();
    GameModeSession::pause(2000);
    ASSERT_TRUE(session.show(QString()).has_value());
    GameModeSession::pause(2000);
}

// Shows each line until it is voiced (or `patience` ms pass), then clears the zone. Gives
// the "game voice" lines written for the dialogue.
QStringList playDialogue(GameModeSession& session, std::initializer_list<Line> lines, int patience = 60000)
{
    const qsizetype before = voiced(session).size();
    for (const Line& line : lines) {
        const qsizetype now = voiced(session).size();
        EXPECT_TRUE(session.show(QString::fromUtf8(line.speaker) + QStringLiteral(": ") + QString::fromUtf8(line.text)));
        (void)testing::waitUntil([&] { return voiced(session).size() > now; }, patience);
        GameModeSession::pause(2000);
        EXPECT_TRUE(session.show(QString()));
        GameModeSession::pause(1500);
    }
    return voiced(session).mid(before);
}

// "game voice: Марго · ua_f02 · Привіт, друже." → {speaker, voice, text}.
QStringList parts(const QString& line) { return line.mid(QStringLiteral("game voice: ").size()).split(QStringLiteral(" · ")); }

QString serverLog(const GameModeSession& session)
{
    return QString::fromUtf8(session.file(QStringLiteral("data/TOLVERAMIN/LocalTTS/server.log")));
}

struct Expected {
    const char* speaker;
    const char* contains;  // a word of the translation
};

void expectVoiced(const GameModeSession& session, const QStringList& lines, std::initializer_list<Expected> expected)
{
    ASSERT_EQ(lines.size(), qsizetype(expected.size())) << lines.join(u'\n').toStdString() << "\n"
                                                         << session.log().join(u'\n').toStdString();
    qsizetype i = 0;
    for (const Expected& e : expected) {
        const QStringList p = parts(lines.at(i++));
        ASSERT_EQ(p.size(), 3) << lines.at(i - 1).toStdString();
        EXPECT_EQ(p.at(0), QString::fromUtf8(e.speaker));
        EXPECT_TRUE(p.at(2).contains(QString::fromUtf8(e.contains), Qt::CaseInsensitive))
            << p.at(2).toStdString() << "\n" << session.logWith(QStringLiteral("game en>")).join(u'\n').toStdString();
    }
}

TEST(GameTranslationEndToEnd, RussianSubtitlesAreDubbedInUkrainianOnThisMachineAlone)
{
    if (const QString why = GameModeSession::missing(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    GameModeSession session;
    ASSERT_NO_FATAL_FAILURE(startReading(session, {{"dubLanguage", "ukrainian"}, {"gameSubtitles", "ru"},
                                                   {"gameTranslator", "offline"}, {"webTranslation", false}},
                                         QStringLiteral("Диктор: Проверка связи, начинаем.")));
    const QStringList lines = playDialogue(session, {{"Марго", "Привет друг."}, {"Борис", "Где ты был вчера?"}}, 90000);
    ASSERT_NO_FATAL_FAILURE(expectVoiced(session, lines, {{"Марго", "Привіт"}, {"Борис", "Де ти був"}}));
    // The locally translated lines keep their ending, so neither waits for the next one.
    EXPECT_TRUE(parts(lines.at(0)).at(2).endsWith(u'.')) << lines.at(0).toStdString();
    EXPECT_TRUE(parts(lines.at(1)).at(2).endsWith(u'?')) << lines.at(1).toStdString();
    // Ukrainian voices, and the voice server was asked for Ukrainian speech.
    for (const QString& line : lines) EXPECT_TRUE(parts(line).at(1).startsWith(QStringLiteral("ua_"))) << line.toStdString();
    EXPECT_GE(serverLog(session).count(QStringLiteral("speak lang=uk voice=ua_")), 2) << serverLog(session).toStdString();
    EXPECT_TRUE(session.logWith(QStringLiteral("status: Не удалось перевести")).isEmpty());
}

TEST(GameTranslationEndToEnd, EnglishSubtitlesAreDubbedInSpanishAndPortugueseOnThisMachineAlone)
{
    if (const QString why = GameModeSession::missing(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    const struct {
        const char* language;
        const char* code;
        std::initializer_list<Expected> expected;
    } runs[] = {
        {"spanish", "es", {{"Margo", "Dónde"}, {"Boris", "casa"}}},
        {"portuguese", "pt", {{"Margo", "Onde"}, {"Boris", "casa"}}},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.language);
        GameModeSession session;
        ASSERT_NO_FATAL_FAILURE(startReading(session, {{"dubLanguage", run.language}, {"gameSubtitles", "en"},
                                                       {"gameTranslator", "offline"}, {"webTranslation", false}},
                                             QStringLiteral("Narrator: Testing the link, here we go.")));
        const QStringList lines = playDialogue(session, {{"Margo", "Where are you going?"}, {"Boris", "I am going home."}}, 90000);
        ASSERT_NO_FATAL_FAILURE(expectVoiced(session, lines, run.expected));
        EXPECT_GE(serverLog(session).count(QStringLiteral("speak lang=%1").arg(QLatin1String(run.code))), 2)
            << serverLog(session).toStdString();
    }
}

TEST(GameTranslationEndToEnd, EnglishSubtitlesInRussianThroughTheWebServiceAndAChatModel)
{
    if (const QString why = GameModeSession::missing(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    FakeMyMemory web;
    web.setReply([](const QString& q) {
        if (q.contains(QStringLiteral("home"))) return FakeMyMemory::translation(QStringLiteral("Я иду домой."));
        if (q.contains(QStringLiteral("going"))) return FakeMyMemory::translation(QStringLiteral("Куда ты идёшь?"));
        return FakeMyMemory::translation(QStringLiteral("Проверка связи, начинаем."));
    });
    {
        SCOPED_TRACE("web service");
        GameModeSession session;
        session.setEnvironment(QStringLiteral("TOLVERAMIN_HOST_MYMEMORY"), web.baseUrl().toString());
        ASSERT_NO_FATAL_FAILURE(startReading(session, {{"gameSubtitles", "en"}, {"gameTranslator", "offline"}},
                                             QStringLiteral("Narrator: Testing the link, here we go.")));
        const QStringList lines = playDialogue(session, {{"Margo", "Where are you going?"}, {"Boris", "I am going home."}});
        ASSERT_NO_FATAL_FAILURE(expectVoiced(session, lines, {{"Margo", "Куда"}, {"Boris", "домой"}}));
        QStringList pairs;
        for (const FakeHttpRequest& r : web.server().requests())
            pairs << r.query.queryItemValue(QStringLiteral("langpair"), QUrl::FullyDecoded);
        EXPECT_TRUE(pairs.contains(QStringLiteral("en|ru"))) << pairs.join(u' ').toStdString();

        const qsizetype voicedBefore = voiced(session).size();
        // The service goes down: the next line is not spoken, the status says why and stays.
        web.setReply([](const QString&) { return FakeHttpAnswer::json("{}", 503); });
        const QStringList none = playDialogue(session, {{"Margo", "We have to leave right now."}}, 20000);
        EXPECT_TRUE(none.isEmpty()) << none.join(u'\n').toStdString();
        const QStringList statuses = session.logWith(QStringLiteral("status: "));
        ASSERT_FALSE(statuses.isEmpty());
        EXPECT_EQ(statuses.last(), QStringLiteral("status: Строка с английского не озвучена. Перевод EN → RU не удался: "
                                                  "MyMemory: ошибка 503."))
            << statuses.join(u'\n').toStdString();
        EXPECT_EQ(voiced(session).size(), voicedBefore) << "a line was spoken after all";
    }
    {
        SCOPED_TRACE("chat model");
        FakeChatService openAI(FakeChatService::Kind::OpenAI, QStringLiteral("e2e-test-key"));
        openAI.setReply([](const FakeChatService::Asked& asked) {
            return asked.prompt.contains(QStringLiteral("going")) ? QStringLiteral("«Куда ты идёшь?»")
                                                                  : QStringLiteral("Проверка связи.");
        });
        // The key lies in this session's keyring for the run only.
        testing::SessionKeys keys;
        ASSERT_TRUE(keys.save(QStringLiteral("openAI"), QByteArrayLiteral("e2e-test-key")));
        GameModeSession session;
        session.setEnvironment(QStringLiteral("TOLVERAMIN_HOST_OPENAI"), openAI.baseUrl().toString());
        session.setEnvironment(QStringLiteral("TOLVERAMIN_HOST_MYMEMORY"), web.baseUrl().toString());
        ASSERT_NO_FATAL_FAILURE(startReading(session, {{"gameSubtitles", "en"}, {"gameTranslator", "auto"}},
                                             QStringLiteral("Narrator: Testing the link, here we go.")));
        const QStringList lines = playDialogue(session, {{"Margo", "Where are you going?"}});
        ASSERT_NO_FATAL_FAILURE(expectVoiced(session, lines, {{"Margo", "Куда ты идёшь?"}}));
        ASSERT_GE(openAI.asked().size(), 1);
        const FakeChatService::Asked last = openAI.asked().last();
        EXPECT_TRUE(last.system.contains(QStringLiteral("natural spoken Russian,")));
        EXPECT_EQ(last.prompt, QStringLiteral("New piece (en):\nWhere are you going?"));
        EXPECT_FALSE(session.logWith(QStringLiteral("OpenAI translate ")).isEmpty());
        // Every chat request is priced into the month record of the credits meter.
        const QString month = QString::asprintf("credits.%04d-%02d", QDate::currentDate().year(), QDate::currentDate().month());
        const QJsonObject record = QJsonDocument::fromJson(session.file(QStringLiteral("config/TOLVERAMIN/defaults.json")))
                                       .object().value(month).toObject();
        EXPECT_GT(record.value(QStringLiteral("cost.openAI.text")).toDouble(), 0) << QJsonDocument(record).toJson().toStdString();
    }
}

}  // namespace
}  // namespace tolveramin
