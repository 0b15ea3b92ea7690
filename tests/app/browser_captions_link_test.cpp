// The caption endpoint as the program wires it: which translations are served, and how a
// request's language decides between the text as it is and the video translator.
#include "app/browser_captions_link.h"

#include "core/diagnostics.h"
#include "core/service_hosts.h"
#include "fakes/fake_chat_service.h"
#include "fakes/temporary_voice_settings.h"
#include "platform/linux/cld2_language_detector.h"
#include "support/browser_caption_post.h"
#include "support/run_task.h"
#include "video/browser_captions.h"
#include "video/video_translator.h"

#include <QEventLoop>
#include <QFile>
#include <QSet>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

// Marks its answer with the target language and notes the pair, so a test can tell a translated
// text from one passed through and see whether translation was tried at all.
class ScriptedOnDevice final : public OnDeviceTranslator {
public:
    QSet<QString> ready;  // "en>ru"
    QStringList calls;
    Readiness readiness(const QString& from, const QString& to) const override
    {
        return ready.contains(from + u'>' + to) ? Readiness::Ready : Readiness::Unsupported;
    }
    QString installHint(const QString&, const QString&) const override { return {}; }
    QCoro::Task<Result<QString>> translate(QString text, QString from, QString to) override
    {
        calls << from + u'>' + to;
        co_return u"[%1] %2"_s.arg(to, text);
    }
};

class BrowserCaptionsLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
        // Port 0 lets the system choose a free port, which is why requests take the number from
        // endpoint.port().
        qputenv("TOLVERAMIN_BROWSER_CAPTIONS_PORT", "0");
        onDevice.ready = {u"en>ru"_s};
        VideoTranslator::Parts parts;
        parts.settings = &voice.settings;
        parts.onDevice = &onDevice;
        parts.detector = &detector;
        // With the web refused, a pair that is not in onDevice.ready has no other way to be
        // translated unless a key is saved.
        parts.webAllowed = [] { return false; };
        translator = std::make_unique<VideoTranslator>(std::move(parts));
        BrowserCaptionsLink::Parts link;
        link.translator = translator.get();
        link.detector = &detector;
        link.settings = &voice.settings;
        m_link = std::make_unique<BrowserCaptionsLink>(link);
    }
    void TearDown() override { qunsetenv("TOLVERAMIN_BROWSER_CAPTIONS_PORT"); }

    // The translator and the link hold plain pointers to the members declared before them. Members
    // are destroyed in reverse order, so the link goes first, then the translator, then what they
    // point to; keep this order.
    QTemporaryDir m_data;
    TemporaryVoiceSettings voice;
    Cld2LanguageDetector detector;
    ScriptedOnDevice onDevice;
    std::unique_ptr<VideoTranslator> translator;
    std::unique_ptr<BrowserCaptionsLink> m_link;
};

TEST_F(BrowserCaptionsLinkTest, TheLanguageOfTheContextOrTextDecidesWhetherToTranslate)
{
    ASSERT_EQ(voice.settings.dubLanguage(), DubLanguage::Russian);
    const QString english = u"Where are you going so late at night, my old friend?"_s;
    const QString russian = u"Куда ты идёшь так поздно ночью, мой старый друг?"_s;
    // The context decides the language when there is one, otherwise the text itself does. "друг"
    // inside a Russian phrase comes back as it is, with no call, while "friend" inside an English
    // one is translated. Text too short to tell counts as English. German is recognised, but de>ru
    // is not ready, so there is no result and translate() is not called.
    struct Case {
        const char* name;
        QString text;
        std::optional<QString> context;
        std::optional<QString> result;
        QStringList calls;
    } cases[] = {
        {"English", english, std::nullopt, u"[ru] "_s + english, {u"en>ru"_s}},
        {"already Russian", russian, std::nullopt, russian, {}},
        {"a word in a Russian phrase", u"друг"_s, russian, u"друг"_s, {}},
        {"a word in an English phrase", u"friend"_s, english, u"[ru] friend"_s, {u"en>ru"_s}},
        {"too short to tell: English", u"ok"_s, std::nullopt, u"[ru] ok"_s, {u"en>ru"_s}},
        {"a pair this machine lacks", u"Wohin gehst du so spät in der Nacht, mein alter Freund?"_s, std::nullopt,
         std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The translator lives through the whole table, so calls from earlier rows have to go.
        onDevice.calls.clear();
        EXPECT_EQ(testing::runTask(m_link->translate(c.text, c.context)), c.result);
        EXPECT_EQ(onDevice.calls, c.calls);
    }
    // The missing result alone would not show which language was detected; the pair in the log
    // line does.
    QFile log(Diagnostics::logPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("browser translate FAIL de>ru "));
}

// A caption has no speaker of its own: it is translated for the default gender of the voices.
TEST_F(BrowserCaptionsLinkTest, ACaptionIsTranslatedForTheDefaultGender)
{
    FakeChatService gemini{FakeChatService::Kind::Gemini};
    ASSERT_TRUE(ServiceHosts::setOverride(gemini.serviceId(), gemini.baseUrl()).ok());
    // The saved key brings Gemini into play, although the on-device translator is ready for en>ru
    // as well; the request count below confirms that Gemini was asked.
    voice.settings.saveKey(u"test-key"_s, VoiceProvider::Gemini);
    gemini.setText(u"Я устала."_s);
    for (const Gender gender : {Gender::Female, Gender::Male}) {
        SCOPED_TRACE(kGenderText.rawValue(gender).toStdString());
        voice.settings.setDefaultGender(gender);
        // Both rounds send the same English text, and each must add one request: an answer made
        // for one gender must not be reused for the other.
        const qsizetype before = gemini.asked().size();
        EXPECT_EQ(testing::runTask(m_link->translate(u"I am so tired of waiting for you every night."_s, std::nullopt)),
                  u"Я устала."_s);
        ASSERT_EQ(gemini.asked().size(), before + 1);
        EXPECT_TRUE(gemini.asked().last().system.contains(
            u"Speaker gender: "_s + kGenderText.rawValue(gender) + u" — "_s))
            << gemini.asked().last().system.toStdString();
    }
    // Overrides are set through static functions and outlive the fixture, so later tests in this
    // process would still be sent to this service.
    ServiceHosts::clearOverrides();
}

TEST_F(BrowserCaptionsLinkTest, TranslationsAreServedOnceTheExtensionIsWrittenOut)
{
    BrowserCaptions& endpoint = m_link->endpoint();
    ASSERT_TRUE(endpoint.listening());
    const QByteArray body = R"({"text":"Where are you going so late at night?"})";
    // Body and token are the same as in the request that gets 200 below, so revealExtension() is
    // the one thing that turns the refusal into an answer.
    EXPECT_EQ(testing::postToCaptions(endpoint.port(), "/translate", body, endpoint.token()), 503) << "no extension, not video mode";
    endpoint.revealExtension();
    EXPECT_EQ(testing::postToCaptions(endpoint.port(), "/translate", body, endpoint.token()), 200);
    // A caption is accepted with 204 even when nobody reads it.
    EXPECT_EQ(testing::postToCaptions(endpoint.port(), "/caption", R"({"text":"no reader"})", endpoint.token()), 204);
}

}  // namespace
}  // namespace tolveramin
