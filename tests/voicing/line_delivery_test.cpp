// Line delivery: which text stage a line takes (with its log lines, engine label and calls), the
// cloud pause, the stops while a stage waits, and the voicing stage (stage colour, transcript,
// the speaking job, the journal line and the working status).
#include "voicing/line_delivery.h"

#include "core/text.h"
#include "reader/subtitle_filters.h"
#include "speakers/hero_preset.h"
#include <QCoroTask>
#include "textfix/game_dictionary.h"
#include "textfix/pronunciation.h"
#include "voicing/character_budget.h"
#include "voicing/crowd_voices.h"
#include "voicing/speaker_resolver.h"
#include "voicing/voice_choice.h"
#include "voicing_fixture.h"

namespace tolveramin {
namespace {

using test::voice;

// Sends single lines through LineDelivery and checks the text that is spoken and everything
// recorded along the way. A line first takes one text stage (game dictionary, cloud or offline
// repair, trim or translation) and then the voicing stage, which sets the stage colour, shows the
// transcript line, writes the journal and hands a job to the speaking engine. The resolver, crowd
// voices, voice choice and budget are real; texts, hub, journal, speech and clock are fakes that
// the tests script and read. The table of StageCase covers the choice of stage, and the tests
// after it cover the cloud pause, stops and voicing.
class LineDeliveryTest : public test::VoicingFixture {
protected:
    void SetUp() override
    {
        VoicingFixture::SetUp();
        // Without fitting there is no character budget, so lines are neither trimmed nor logged as
        // too long unless a test switches it on.
        m_settings->setDubFit(false);
        m_settings->setProvider(VoiceProvider::Local);
        // The dictionary takes a reference to the pronunciation rules, so they are built first.
        m_pronunciation = std::make_unique<Pronunciation>(*m_defaults, m_clock);
        m_dictionary = std::make_unique<GameDictionary>(m_dir.filePath("dictionary"), *m_pronunciation, m_clock);
    }
    // Builds the chain on first use, so a test can prepare settings and fakes beforehand. Later
    // calls return the same object, which lets state such as the cloud pause carry over from one
    // line to the next.
    LineDelivery& delivery()
    {
        if (!m_delivery) {
            VoicingServices& s = wire();
            // `s` refers to the fixture's own services, so the dictionary stays set for everything
            // built from it below.
            s.dictionary = m_dictionary.get();
            // An empty callback: hero lines are not passed on to HeroVoices here.
            m_resolver = std::make_unique<SpeakerResolver>(s, SpeakerResolver::HeroLine{});
            m_crowd = std::make_unique<CrowdVoices>(s);
            m_voices = std::make_unique<VoiceChoice>(s);
            m_budget = std::make_unique<CharacterBudget>(s);
            m_delivery = std::make_unique<LineDelivery>(s, *m_resolver, *m_crowd, *m_voices, *m_budget);
        }
        return *m_delivery;
    }
    void deliver(const QString& line, Gender gender = Gender::Male)
    {
        DeliveryRequest request;
        request.line = line;
        request.gender = gender;
        deliver(request);
    }
    // Blocks until the coroutine has finished, so the checks that follow see the final state.
    void deliver(DeliveryRequest request) { QCoro::waitFor(delivery().deliver(std::move(request))); }

    std::unique_ptr<Pronunciation> m_pronunciation;
    std::unique_ptr<GameDictionary> m_dictionary;
    std::unique_ptr<SpeakerResolver> m_resolver;
    std::unique_ptr<CrowdVoices> m_crowd;
    std::unique_ptr<VoiceChoice> m_voices;
    std::unique_ptr<CharacterBudget> m_budget;
    // Declared last and so destroyed first, because it is built on references to the resolver,
    // crowd, voices and budget above.
    std::unique_ptr<LineDelivery> m_delivery;
};

// The kind and the last argument are the same for every failure; the tests look only for the text,
// which turns up in logs and statuses.
Failure failure(const char* text) { return Failure{FailureKind::ServiceUnreachable, QString::fromUtf8(text), QStringLiteral("x")}; }

// ---- the text stages ----------------------------------------------------------------------

struct StageCase {
    // The defaults describe a Russian line under Russian subtitles with the offline translator, so
    // a case names only what differs. Designated initialisers must follow the order of
    // declaration, so a moved field means reordering the cases that use it.
    const char* name;
    DubLanguage language = DubLanguage::Russian;
    const char* subtitles = "ru";
    bool video = false;
    TranslatorChoice choice = TranslatorChoice::Offline;
    std::optional<VoiceProvider> key;  // a saved key
    const char* line = "";
    const char* dictionaryFix = nullptr;
    bool cloudFails = false;
    const char* offlineGives = nullptr;    // the offline repair's answer
    bool translationFails = false;
    bool fromMemory = false;
    bool fit = false;                      // a budget exists
    // Expected.
    const char* spoken = nullptr;          // null: nothing voiced
    const char* engine = nullptr;          // the transcript line's label
    // Without the closing "game voice" line, which the test builds from `spoken` and checks
    // separately.
    std::vector<const char*> log;
    // Requests made to the text services, in order. An empty list, as for the dictionary fix,
    // means that none was asked.
    std::vector<const char*> calls;
    const char* status = nullptr;          // a status set before (or instead of) the working one
    const char* lastEngine = nullptr;
};

// The fixture is already a gtest Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class LineDeliveryStages : public LineDeliveryTest, public ::testing::WithParamInterface<StageCase> {};

// 75 characters, so the smallest budget is 75 × 6 / 10 = 45, the number in the expected log and
// call.
const char* const kLong = "Слушай, мне кажется, что нам нужно срочно уходить отсюда, пока нас не нашли";

TEST_P(LineDeliveryStages, TakesItsStage)
{
    const StageCase& c = GetParam();
    m_settings->setDubLanguage(c.language);
    m_subtitles = QString::fromUtf8(c.subtitles);
    m_videoMode = c.video;
    // Set before deliver() builds the chain, like the language, subtitles and video mode above.
    m_translator = c.choice;
    if (c.key) m_settings->saveKey(QStringLiteral("key-of-test"), *c.key);
    const QString line = QString::fromUtf8(c.line);
    // Stored under the original line and the code of the dubbing language, so the fix applies to
    // this language only.
    if (c.dictionaryFix) m_dictionary->set(line, languageCode(c.language), QString::fromUtf8(c.dictionaryFix));
    if (c.cloudFails) m_texts.cloud = [](const QString&) -> Result<QString> { return failure("таймаут"); };
    else m_texts.cloud = [](const QString& l) -> Result<QString> {
        // Repairs a single known typo and returns any other line as it came, which lets a case
        // tell a changed line from an unchanged one.
        return l.contains(QStringLiteral("Превет")) ? QString(l).replace(QStringLiteral("Превет"), QStringLiteral("Привет")) : l;
    };
    // Capturing by reference is fine: `c` refers to the test parameter, which outlives the call to
    // deliver().
    if (c.offlineGives) m_texts.offline = [&](const QString&, const QString&) { return QString::fromUtf8(c.offlineGives); };
    if (c.translationFails) {
        m_texts.english = [](const QString&) -> Result<LineTexts::English> { return failure("нет пакета"); };
        m_texts.latin = [](const QString&) -> Result<QString> { return failure("нет пакета"); };
        // This message ends with a full stop, while the one in the stop test below does not. Both
        // must give the same status, with a single stop before "Озвучиваю".
        m_texts.ukrainian = [](const QString&) -> Result<UkrainianTranslator::Answer> { return failure("сеть недоступна."); };
    } else if (c.fromMemory) {
        // `true` marks the answer as remembered. It only adds "(memory)" to the log; the spoken
        // text and the label match those of a fresh translation.
        m_texts.english = [](const QString& l) -> Result<LineTexts::English> { return LineTexts::English{QStringLiteral("[ru] ") + l, true}; };
    }
    if (c.fit) {
        m_settings->setDubFit(true);
        m_speech.charsPerSecond = 1;  // nothing fits: the budget is 60 % of the line
    }

    deliver(line);

    QStringList log;
    for (const char* l : c.log) log << QString::fromUtf8(l);
    QStringList calls;
    for (const char* l : c.calls) calls << QString::fromUtf8(l);
    // The voicing stage's own line comes last when the line is voiced.
    if (c.spoken) {
        ASSERT_FALSE(m_log.isEmpty());
        // Taken out so that the rest of the log can be compared exactly. The dash and "default"
        // stand where a speaker and a voice ID would be, and the text is cut to 60 characters,
        // which matters for the 75 of kLong.
        EXPECT_EQ(m_log.takeLast(), QStringLiteral("game voice: — · default · ") + text::graphemePrefix(QString::fromUtf8(c.spoken), 60));
    }
    EXPECT_EQ(m_log, log);
    EXPECT_EQ(m_texts.calls, calls);
    if (c.spoken) {
        ASSERT_EQ(m_speech.lines.size(), 1);
        EXPECT_EQ(m_speech.lines.at(0).text, QString::fromUtf8(c.spoken));
        ASSERT_EQ(m_hub.lines.size(), 1);
        // The transcript keeps the subtitle as read, not the repaired or translated text.
        EXPECT_EQ(m_hub.lines.at(0).source, line);
        // A line spoken just as it came has no label, even if the cloud looked at it:
        // CloudFitGivesTheLineBackUnchanged expects none here but still Gemini as the last engine.
        EXPECT_EQ(m_hub.lines.at(0).engine,
                  c.engine ? std::optional<QString>(QString::fromUtf8(c.engine)) : std::nullopt);
        EXPECT_EQ(m_journal.lines.size(), 1);
        // A voiced line ends with the working status, also one spoken untranslated (its
        // failure was shown first: see the statuses below).
        EXPECT_TRUE(m_hub.currentStatus.startsWith(QStringLiteral("Работает · "))) << m_hub.currentStatus.toStdString();
    } else {
        // A dropped line leaves no trace in speech, transcript or journal; only its log line and
        // status tell of it.
        EXPECT_TRUE(m_speech.lines.isEmpty());
        EXPECT_TRUE(m_hub.lines.isEmpty());
        EXPECT_TRUE(m_journal.lines.isEmpty());
    }
    if (c.status) {
        EXPECT_TRUE(m_hub.statuses.contains(QString::fromUtf8(c.status))) << m_hub.statuses.join(" | ").toStdString();
    }
    // Among these cases only a successful cloud answer or a Ukrainian translation sets this; a
    // failed cloud call, the offline repair and the other translations leave it empty.
    EXPECT_EQ(m_hub.lastTranslationEngine,
              c.lastEngine ? std::optional<QString>(QString::fromUtf8(c.lastEngine)) : std::nullopt);
}

const QString kTrimmable = QStringLiteral("Ну, нет нет нет, я туда больше никогда не пойду, и не проси меня");

// Times in the expected logs read 0.00s because nothing moves the fake clock during a delivery.
// The case names become test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineDeliveryStages,
    ::testing::Values(
        StageCase{.name = "DictionaryFixOfAnEnglishLineInSpanish", .language = DubLanguage::Spanish, .subtitles = "auto",
                  .line = "Hello there", .dictionaryFix = "Hola, amigo", .spoken = "Hola, amigo",
                  .engine = "Словарь игры", .log = {"game dictionary: Hello there → Hola, amigo"}},
        StageCase{.name = "FiveCharactersNeverGoToTheCloud", .choice = TranslatorChoice::Gemini,
                  .key = VoiceProvider::Gemini, .line = "Стой!", .spoken = "Стой!", .calls = {"offline ru Стой!"}},
        StageCase{.name = "CloudRepairChangesTheLine", .choice = TranslatorChoice::Auto, .key = VoiceProvider::Gemini,
                  .line = "Превет, как дела?", .spoken = "Привет, как дела?", .engine = "Gemini",
                  .log = {"game Gemini fix: Превет, как дела? → Привет, как дела?", "game Gemini fix 0.00s"},
                  .calls = {"fix Превет, как дела?"}, .lastEngine = "Gemini"},
        StageCase{.name = "CloudFitGivesTheLineBackUnchanged", .choice = TranslatorChoice::Gemini,
                  .key = VoiceProvider::Gemini, .line = kLong, .fit = true, .spoken = kLong,
                  .log = {"fit: 75 → ≤45 chars", "game Gemini fix 0.00s"}, .calls = {"fit 45 Слушай, мне кажется, что нам нужно срочно уходить отсюда, пока нас не нашли"},
                  .lastEngine = "Gemini"},
        StageCase{.name = "CloudFailureFallsBackOffline", .choice = TranslatorChoice::OpenAI,
                  .key = VoiceProvider::OpenAI, .line = "Превет, как дела?", .cloudFails = true,
                  .offlineGives = "Привет, как дела?", .spoken = "Привет, как дела?", .engine = "Проверка орфографии",
                  .log = {"game OpenAI fix FAIL, offline for 60 s", "game OpenAI fix 0.00s",
                          "game offline fix: Превет, как дела? → Привет, как дела?"},
                  .calls = {"fix Превет, как дела?", "offline ru Превет, как дела?"}},
        StageCase{.name = "CloudWithoutItsKeyIsNotTried", .choice = TranslatorChoice::OpenAI,
                  .key = VoiceProvider::Gemini, .line = "Превет, как дела?", .spoken = "Превет, как дела?",
                  .calls = {"offline ru Превет, как дела?"}},
        StageCase{.name = "EnglishInRussianDubbing", .subtitles = "auto", .line = "Where are you going?",
                  .spoken = "[ru] Where are you going?", .engine = "Перевод с английского",
                  .log = {"game en>ru 0.00s: Where are you going? → [ru] Where are you going?"},
                  .calls = {"en ru Where are you going?"}},
        StageCase{.name = "EnglishFromMemory", .subtitles = "en", .line = "Where are you going?", .fromMemory = true,
                  .spoken = "[ru] Where are you going?", .engine = "Перевод с английского",
                  .log = {"game en>ru 0.00s (memory): Where are you going? → [ru] Where are you going?"},
                  .calls = {"en ru Where are you going?"}},
        StageCase{.name = "EnglishFailureDropsTheLine", .language = DubLanguage::Ukrainian, .subtitles = "auto",
                  .line = "Where are you going?", .translationFails = true,
                  .log = {"game en>uk FAIL: нет пакета"}, .calls = {"en uk Where are you going?"},
                  .status = "Строка с английского не озвучена. нет пакета"},
        StageCase{.name = "EnglishLookingLineWithRussianSubtitlesIsRussian", .subtitles = "ru", .line = "OK, Rick",
                  .spoken = "OK, Rick", .calls = {"offline ru OK, Rick"}},
        StageCase{.name = "UkrainianSubtitleIsOnlySpellChecked", .language = DubLanguage::Ukrainian, .subtitles = "uk",
                  .line = "Привіт, друже", .offlineGives = "Привіт, друже!", .spoken = "Привіт, друже!",
                  .engine = "Проверка орфографии", .log = {"game offline fix uk: Привіт, друже → Привіт, друже!"},
                  .calls = {"offline uk Привіт, друже"}},
        StageCase{.name = "UkrainianSubtitleInVideoModeIsTranslated", .language = DubLanguage::Ukrainian,
                  .subtitles = "uk", .video = true, .line = "Привіт, друже", .spoken = "[uk] Привіт, друже",
                  .engine = "локально", .log = {"game ru>uk 0.00s by Apertium: Привіт, друже → [uk] Привіт, друже"},
                  .calls = {"uk Привіт, друже"}, .lastEngine = "локально"},
        StageCase{.name = "UkrainianFailureVoicesTheRussianLine", .language = DubLanguage::Ukrainian,
                  .line = "Пошли отсюда", .translationFails = true, .spoken = "Пошли отсюда",
                  .calls = {"uk Пошли отсюда"},
                  .status = "Не удалось перевести на украинский: сеть недоступна. Озвучиваю по-русски."},
        StageCase{.name = "PortugueseTranslation", .language = DubLanguage::Portuguese, .line = "Пошли отсюда",
                  .spoken = "[pt] Пошли отсюда", .engine = "Перевод",
                  .log = {"game ru>pt 0.00s: Пошли отсюда → [pt] Пошли отсюда"}, .calls = {"ru> pt Пошли отсюда"}},
        StageCase{.name = "SpanishFailureDropsTheLine", .language = DubLanguage::Spanish, .line = "Пошли отсюда",
                  .translationFails = true, .log = {"game ru>es FAIL: нет пакета"}, .calls = {"ru> es Пошли отсюда"},
                  .status = "Строка с русского не переведена и не озвучена. нет пакета"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LineDeliveryTest, TheQuickTrimShortensALineOverItsBudget)
{
    const QString trimmed = SubtitleFilters::quickTrim(kTrimmable);
    // If quickTrim ever left this line alone, the checks below would prove nothing, so the test
    // stops here.
    ASSERT_NE(trimmed, kTrimmable);
    m_settings->setDubFit(true);
    // So slow that far less than 60 % of the line would fit, which brings the budget to its lower
    // limit.
    m_speech.charsPerSecond = 1;
    deliver(kTrimmable);
    // Integer division cuts the fraction: 64 characters give 384 / 10 = 38.
    const int budget = int(text::graphemeCount(kTrimmable) * 6 / 10);
    m_log.removeLast();  // the voicing stage's line
    EXPECT_EQ(m_log, (QStringList{QStringLiteral("fit: %1 → ≤%2 chars").arg(text::graphemeCount(kTrimmable)).arg(budget),
                                  QStringLiteral("game quick trim (≤%1): ").arg(budget) + kTrimmable + QStringLiteral(" → ") + trimmed}));
    ASSERT_EQ(m_hub.lines.size(), 1);
    // The trim has a label of its own, distinct from the spelling check and the translations.
    EXPECT_EQ(m_hub.lines.at(0).engine, QStringLiteral("Укладка"));
    EXPECT_EQ(m_speech.lines.at(0).text, trimmed);
}

TEST_F(LineDeliveryTest, ACloudFailurePausesTheCloudFor60s)
{
    m_translator = TranslatorChoice::Gemini;
    m_settings->saveKey(QStringLiteral("k"), VoiceProvider::Gemini);
    // Fails on each call, so a line that reaches the cloud shows up as a "fix" call followed by
    // the offline repair of the same line.
    m_texts.cloud = [](const QString&) -> Result<QString> { return failure("таймаут"); };
    deliver(QStringLiteral("Первая строка"));
    // One second before the pause ends the second line goes straight to the offline repair, with
    // no "fix" call.
    m_clock.advance(59);
    deliver(QStringLiteral("Вторая строка"));
    // Exactly 60 s after the failure the cloud is asked again, so the end of the pause is not part
    // of it.
    m_clock.advance(1);
    deliver(QStringLiteral("Третья строка"));
    EXPECT_EQ(m_texts.calls, (QStringList{QStringLiteral("fix Первая строка"), QStringLiteral("offline ru Первая строка"),
                                          QStringLiteral("offline ru Вторая строка"), QStringLiteral("fix Третья строка"),
                                          QStringLiteral("offline ru Третья строка")}));
}

TEST_F(LineDeliveryTest, AStopWhileAStageWaitsVoicesNothing)
{
    struct Row {
        DubLanguage language;
        const char* subtitles;
        const char* line;
        bool fails;
        const char* status;  // the status left, or null
    };
    const Row rows[] = {
        {DubLanguage::Russian, "auto", "Where are you going?", false, nullptr},
        {DubLanguage::Spanish, "ru", "Пошли отсюда", false, nullptr},
        {DubLanguage::Ukrainian, "ru", "Пошли отсюда", false, nullptr},
        // The failure message stays when reading stopped during the translation.
        {DubLanguage::Ukrainian, "ru", "Пошли отсюда", true,
         "Не удалось перевести на украинский: сеть недоступна. Озвучиваю по-русски."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        m_settings->setDubLanguage(row.language);
        m_subtitles = QString::fromUtf8(row.subtitles);
        // Clears the lines, statuses and stop left by the previous row. Assigning to the same
        // object matters, because the delivery chain built in the first row still refers to this
        // hub.
        m_hub = FakeVoicingHub{};
        // A marker: finding it unchanged afterwards proves that no status was set.
        m_hub.currentStatus = QStringLiteral("до");
        // Both branches must have the same std::function type. The empty one undoes the failure of
        // an earlier row and brings back the fake's own answer.
        m_texts.ukrainian = row.fails ? std::function([](const QString&) -> Result<UkrainianTranslator::Answer> {
            return failure("сеть недоступна");
        }) : std::function<Result<UkrainianTranslator::Answer>(const QString&)>{};
        // Stops reading in the middle of the text stage, so a check made only before the call
        // would miss it and the line would be voiced.
        m_texts.onCall = [this] { m_hub.running = false; };
        deliver(QString::fromUtf8(row.line));
        EXPECT_TRUE(m_speech.lines.isEmpty());
        EXPECT_TRUE(m_hub.lines.isEmpty());
        EXPECT_TRUE(m_journal.lines.isEmpty());
        EXPECT_EQ(m_hub.currentStatus, row.status ? QString::fromUtf8(row.status) : QStringLiteral("до"));
        // The stopped delivery leaves the pipeline where it was and does not move it on to
        // voicing.
        EXPECT_EQ(m_hub.pipeline, Pipeline::Translating);
    }
}

// ---- the voicing stage --------------------------------------------------------------------

TEST_F(LineDeliveryTest, TheStageColourComesFromTheSpeakerTheInkOrTheGender)
{
    struct Row {
        std::optional<QString> speaker;
        std::optional<InkColour> ink;
        Gender gender;
        std::optional<quint32> tint;
    };
    // The speaker's palette colour wins over red ink, and ink wins over the gender colour.
    // Channels are limited to 0–1, multiplied by 255 and cut, not rounded: 0.5 gives 127.5 and so
    // 7F, and 0.999 gives 254.7 and so FE.
    const Row rows[] = {
        {QStringLiteral("Борис"), InkColour{1, 0, 0}, Gender::Male, 0x100005u},  // the palette's colour
        {std::nullopt, std::nullopt, Gender::Female, 0xF7A6D8u},
        {std::nullopt, std::nullopt, Gender::Male, 0x8EC8FFu},
        {std::nullopt, std::nullopt, Gender::Unknown, std::nullopt},
        {std::nullopt, InkColour{1.0f, 0.5f, 0.0f}, Gender::Male, 0xFF7F00u},
        {std::nullopt, InkColour{1.2f, -0.1f, 0.999f}, Gender::Male, 0xFF00FEu},  // limited, then cut
    };
    for (const Row& row : rows) {
        DeliveryRequest request;
        request.line = QStringLiteral("Пошли отсюда");
        request.speaker = row.speaker;
        // Either a speaker or a role is set, never both, so the rows without a speaker count as
        // passers-by.
        request.role = row.speaker ? std::nullopt : std::optional<QString>(QStringLiteral("охранник"));
        request.ink = row.ink;
        request.gender = row.gender;
        deliver(request);
        EXPECT_EQ(m_hub.tint, row.tint);
    }
}

TEST_F(LineDeliveryTest, TheJobCarriesVoiceEmotionPriorityMannerAndStageTimes)
{
    m_settings->setVoices({voice("m1", Gender::Male, "Борис-голос"), voice("m2", Gender::Male), voice("f1", Gender::Female)});
    // Registered without a voice; the check on voiceID below shows that delivery stores the chosen
    // voice in his record.
    const GameCharacter jason = m_library->registerSpeaker(QStringLiteral("Джейсон"), Gender::Male);
    const SteadyTime readAt = m_clock.now();
    // Separates the moment of reading from the start of delivery, so that the "read" and "text"
    // marks cannot be confused.
    m_clock.advance(0.25);
    const SteadyTime start = m_clock.now();

    DeliveryRequest request;
    request.line = QStringLiteral("Тише, они рядом.");
    request.readAt = readAt;
    request.speaker = QStringLiteral("Джейсон");
    request.gender = Gender::Male;
    request.deadline = start + fromSeconds(3);
    request.shownAt = readAt;
    request.filter = VoiceFX::Line::Radio;
    deliver(request);

    ASSERT_EQ(m_speech.lines.size(), 1);
    const SpeechLine& job = m_speech.lines.at(0);
    // Compared with the library and not with a fixed ID, so the test does not depend on which male
    // voice is chosen.
    EXPECT_EQ(job.voiceID, m_library->character(jason.id)->voice(QStringLiteral("local.ru")));
    EXPECT_TRUE(job.voiceID.has_value());
    EXPECT_EQ(job.emotion, Emotion::Whisper);  // the hush cue on neutral marks
    EXPECT_EQ(job.priority, kHeroPriority);
    // The request says nothing about manner; it follows from the speaker's name through the hero
    // presets.
    EXPECT_EQ(job.manner, manner(HeroPreset::Jason));
    EXPECT_EQ(job.speaker, QStringLiteral("Джейсон"));
    EXPECT_EQ(job.line, VoiceFX::Line::Radio);
    EXPECT_EQ(job.deadline, request.deadline);
    EXPECT_EQ(job.shownAt, readAt);
    EXPECT_FALSE(job.language.has_value());
    EXPECT_FALSE(job.provider.has_value());
    // The order matters too: reading comes first, then the start of the text stage, 0.25 s later.
    EXPECT_EQ(job.marks, (QList<StageMark>{{QStringLiteral("read"), readAt}, {QStringLiteral("text"), start}}));
    EXPECT_EQ(m_log.last(), QStringLiteral("game voice: Джейсон · ") + *job.voiceID + QStringLiteral(" · Тише, они рядом."));

    // A loud game voice turns the whisper into a shout; no read time, only the text mark.
    request.line = QStringLiteral("Тише, они рядом!!");
    // The words still contain the hush cue that gave a whisper above; the measured energy and the
    // stronger marks have to outweigh it.
    request.energy = 2.0;
    request.readAt.reset();
    m_hub.running = true;
    deliver(request);
    EXPECT_EQ(m_speech.lines.at(1).emotion, Emotion::Shout);
    EXPECT_EQ(m_speech.lines.at(1).marks.size(), 1);
}

TEST_F(LineDeliveryTest, PriorityFollowsSpeakerAndRoleCounts)
{
    DeliveryRequest passer;
    passer.line = QStringLiteral("Эй");
    passer.role = QStringLiteral("кассир");
    // This call also builds the chain. m_resolver is null until delivery() has run, so it has to
    // come before the direct calls to resolve().
    EXPECT_EQ(delivery().priority(passer), kCrowdPriority);
    (void)m_resolver->resolve(QStringLiteral("Кассир: Раз"));
    EXPECT_EQ(delivery().priority(passer), kCrowdPriority);  // seen once
    (void)m_resolver->resolve(QStringLiteral("Кассир: Два"));
    // The second line lifts the role out of the crowd. The resolver counted "Кассир" and the
    // request says "кассир", so the case of the letters does not matter.
    EXPECT_EQ(delivery().priority(passer), kOrdinaryPriority);
    // With neither speaker nor role the line is taken as ordinary, not as crowd.
    DeliveryRequest nobody;
    EXPECT_EQ(delivery().priority(nobody), kOrdinaryPriority);
    DeliveryRequest named;
    // A name alone gives the top priority; Борис is not registered in the library here.
    named.speaker = QStringLiteral("Борис");
    EXPECT_EQ(delivery().priority(named), kHeroPriority);
}

// A speaking engine that fails at once (a cloud voice without its key) has the last word: the
// working status goes up before the job, not over the failure.
TEST_F(LineDeliveryTest, ASpeechFailureAtOnceIsNotHiddenByTheWorkingStatus)
{
    const QString failure = QStringLiteral("Ошибка озвучки: Нет API-ключа для ElevenLabs.");
    // Runs inside the enqueue call, so a working status set after the job was handed over would
    // replace the failure.
    m_speech.onEnqueue = [&](const SpeechLine&) { m_hub.setStatus(failure); };
    DeliveryRequest request;
    request.line = QStringLiteral("Пошли отсюда");
    request.gender = Gender::Female;
    deliver(request);
    ASSERT_EQ(m_speech.lines.size(), 1);
    EXPECT_EQ(m_hub.currentStatus, failure);
    // The working status must still have been shown, only earlier.
    EXPECT_TRUE(m_hub.statuses.join(u'|').contains(QStringLiteral("Работает · ")));
}

TEST_F(LineDeliveryTest, TheWorkingStatusNamesLanguageProviderVoiceAndSpeaker)
{
    m_settings->setVoices({voice("m1", Gender::Male, "Борис-голос"), voice("f1", Gender::Female, "Анна")});
    m_settings->setVoice(QStringLiteral("f1"), Gender::Female);
    // Keeps the role in the second request from getting a crowd voice, so the status shows no
    // voice name there.
    m_settings->setUniqueVoices(false);

    DeliveryRequest request;
    request.line = QStringLiteral("Пошли отсюда");
    request.gender = Gender::Female;
    deliver(request);
    // Without a speaker the status names the chosen voice and its gender; with one, as in the last
    // request, the hero's name and gender sign take their place.
    EXPECT_EQ(m_hub.currentStatus, QStringLiteral("Работает · RU · Локальная · Анна · женский голос"));

    request.role = QStringLiteral("охранник");
    // Replaces the Female of the first request. With no known gender there is no default voice to
    // name and no stage colour.
    request.gender = Gender::Unknown;
    deliver(request);
    EXPECT_EQ(m_hub.tint, std::nullopt);
    EXPECT_EQ(m_hub.currentStatus, QStringLiteral("Работает · RU · Локальная · не определён голос"));

    request.role.reset();
    request.speaker = QStringLiteral("Борис");
    request.gender = Gender::Male;
    m_settings->setDubLanguage(DubLanguage::Ukrainian);
    // Ukrainian subtitles under Ukrainian dubbing are only spell-checked, so the text stays as it
    // is; otherwise the fake translation would put "[uk] " in front of it.
    m_subtitles = QStringLiteral("uk");
    deliver(request);
    EXPECT_EQ(m_hub.currentStatus, QStringLiteral("Работает · UA · Локальная · Борис ♂"));
    EXPECT_EQ(m_hub.currentSpeaker, QStringLiteral("Борис"));
    EXPECT_EQ(m_hub.translatedText, QStringLiteral("Пошли отсюда"));
}

TEST_F(LineDeliveryTest, TheJournalLineNamesTheModelOnlyForElevenLabsWithAKey)
{
    m_settings->setProvider(VoiceProvider::ElevenLabs);
    // Set for both deliveries, so the difference between the two journal lines comes from the
    // saved key alone.
    m_settings->setElevenModel(QStringLiteral("eleven_flash"));
    DeliveryRequest request;
    request.line = QStringLiteral("Пошли отсюда");
    request.speaker = QStringLiteral("Борис");
    request.gender = Gender::Male;
    deliver(request);
    // Saved between two deliveries of the same request, which also shows that the key is looked up
    // for each line and not once when the chain is built.
    m_settings->saveKey(QStringLiteral("k"), VoiceProvider::ElevenLabs);
    deliver(request);
    ASSERT_EQ(m_journal.lines.size(), 2);
    EXPECT_EQ(m_journal.lines.at(0).elevenModel, std::nullopt);
    EXPECT_EQ(m_journal.lines.at(1).elevenModel, QStringLiteral("eleven_flash"));
    const JournalLine& entry = m_journal.lines.at(1);
    EXPECT_EQ(entry.speaker, QStringLiteral("Борис"));
    EXPECT_EQ(entry.source, QStringLiteral("Пошли отсюда"));
    EXPECT_EQ(entry.spoken, QStringLiteral("Пошли отсюда"));
    EXPECT_EQ(entry.language, DubLanguage::Russian);
    EXPECT_EQ(entry.provider, VoiceProvider::ElevenLabs);
    // The same text delivered twice still gives two journal entries with IDs of their own.
    EXPECT_NE(m_journal.lines.at(0).id, entry.id);
}

}  // namespace
}  // namespace tolveramin
