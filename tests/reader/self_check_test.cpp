// The self-check: each row's verdict and text from what its step found, and the hub's run
// over a fake desktop (capture, recognition, volume) with its order, its log line and a
// start while it runs.
#include "reader/check_rows.h"
#include "reader/subtitle_reader.h"
#include "reader/zone_reader.h"

#include "core/diagnostics.h"
#include "core/user_defaults.h"
#include "fakes/fake_capture_backend.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_reading_services.h"
#include "fakes/fake_text_recognizer.h"
#include "platform/output_volume.h"
#include "support/qt_print.h"
#include "support/wait.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using testing::waitUntil;

// Tests the self-check at two levels. The first tests call the CheckRows functions directly with
// made-up facts and compare the state and text of each row that comes back. The later tests drive
// SubtitleReader over in-memory capture, recognition and volume: a test arranges the fakes, calls
// makeReader, starts a run, waits until checking() turns false, then reads the result rows and the
// diagnostics log. That log lies in a temporary directory named by XDG_DATA_HOME, which is set
// before the reader is built. This identity translation leaves the Russian source texts as they
// are, so they can be compared literally.
QString same(const QString& text) { return text; }

// ---- the rows ---------------------------------------------------------------------------

struct RowCase {
    const char* name;
    // Called inside the loop, not while the table is built. The lambdas that capture by reference
    // use locals of the test body, which outlive the table.
    std::function<std::optional<CheckItem>()> make;
    std::optional<CheckState> state;  // none: the row is left out
    QString detail;                   // empty: not compared
};

// Facts for the local voices in which what is installed is the sole thing that varies. The Russian
// and Ukrainian voices follow the engine flag together, while the second engine has a flag of its
// own, so Spanish can be tried with the engine present and the second one absent (true, false).
CheckFacts localFacts(DubLanguage language, bool installed, bool zonos)
{
    CheckFacts f;
    f.dubLanguage = language;
    f.engineInstalled = installed;
    f.hasRussian = installed;
    f.hasUkrainian = installed;
    f.hasZonos = zonos;
    // Ready, so that a failing voice row comes from the installed flags and not from the state of
    // the engine.
    f.engine = CheckEngineState::Ready;
    return f;
}

TEST(CheckRowsTest, VerdictsAndTextsFollowTheThresholds)
{
    // An hour past the clock's zero leaves room to subtract 599 s and 600 s without going below
    // it.
    const SteadyTime now = SteadyTime{} + std::chrono::hours(1);
    // The letter changes exactly at the cut: 70 times one letter, then 30 times another. A cut at
    // 71 would let the second letter into the shown text and break the comparison.
    const QString hundred = QString(70, u'а') + QString(30, u'б');
    CheckFacts eleven;
    eleven.localProvider = false;
    eleven.providerTitle = QStringLiteral("ElevenLabs");
    // This and the next object hold the same default facts. Whether a row is for a game or a video
    // is decided by the flag passed to the row function, not by the facts.
    CheckFacts russianGame;
    CheckFacts russianVideo;
    CheckFacts aiWithoutKey;
    // Spanish keeps this case apart from Russian dubbing in game mode, whose translation row is
    // Info.
    aiWithoutKey.dubLanguage = DubLanguage::Spanish;
    aiWithoutKey.translatorChoice = CheckTranslator::Gemini;
    // The choice and the translator in effect differ on purpose: Gemini was asked for, the offline
    // one works. That mismatch is what the warning row reports.
    aiWithoutKey.translatorInEffect = CheckTranslator::Offline;

    // Most cases stand in pairs on both sides of a limit: a zone 0.04 high passes and 0.039 fails,
    // volume 15 passes and 14 warns, a restart 599 s ago warns and one 600 s ago gives no row. The
    // zone ending at 0.29 is tried in both modes because the 0.30 limit holds for video alone. The
    // flags of gameSound are, in order, video mode, reading started and sound taken, so (false,
    // true, false) is a running game whose sound was not taken.
    const QList<RowCase> cases = {
        {"zone 0.00–0.04 in game mode", [] { return CheckRows::zone(0.0, 0.04, false, same); }, CheckState::Ok, {}},
        {"zone 0.00–0.039 is too narrow", [] { return CheckRows::zone(0.0, 0.039, false, same); }, CheckState::Fail, {}},
        {"video zone ending at 0.29", [] { return CheckRows::zone(0.10, 0.29, true, same); }, CheckState::Warn, {}},
        {"video zone ending at 0.30", [] { return CheckRows::zone(0.10, 0.30, true, same); }, CheckState::Ok, {}},
        {"game zone ending at 0.29", [] { return CheckRows::zone(0.10, 0.29, false, same); }, CheckState::Ok, {}},
        {"zone detail", [] { return CheckRows::zone(0.72, 0.9, false, same); }, CheckState::Ok,
         QStringLiteral("Стоит на 72–90% высоты окна.")},
        {"volume 14", [] { return CheckRows::volume(OutputVolumeReading{14, false}, same); }, CheckState::Warn,
         QStringLiteral("Звук системы очень тихий (14%).")},
        {"volume 15", [] { return CheckRows::volume(OutputVolumeReading{15, false}, same); }, CheckState::Ok,
         QStringLiteral("15%.")},
        {"volume 0", [] { return CheckRows::volume(OutputVolumeReading{0, false}, same); }, CheckState::Fail, {}},
        {"muted at 80", [] { return CheckRows::volume(OutputVolumeReading{80, true}, same); }, CheckState::Fail, {}},
        {"volume unread", [] { return CheckRows::volume(std::nullopt, same); }, CheckState::Info,
         QStringLiteral("Громкость не прочитана: звуковой сервер не ответил.")},
        {"100 characters show their first 70", [&] { return CheckRows::text(hundred, false, same); }, CheckState::Ok,
         QStringLiteral("Читается: «") + QString(70, u'а') + QStringLiteral("»")},
        {"no text in game mode", [] { return CheckRows::text({}, false, same); }, CheckState::Warn, {}},
        {"restart 599 s ago", [&] { return CheckRows::stability(now - std::chrono::seconds(599), now, same); },
         CheckState::Warn, {}},
        {"restart 600 s ago", [&] { return CheckRows::stability(now - std::chrono::seconds(600), now, same); },
         std::nullopt, {}},
        {"no restart yet", [&] { return CheckRows::stability(kDistantPast, now, same); }, std::nullopt, {}},
        // The self-check's tooltip promises translation and sound rows; in game mode with
        // Russian dubbing neither was shown.
        {"game mode, Russian dubbing", [&] { return CheckRows::translation(russianGame, false, same); }, CheckState::Info,
         QStringLiteral("Русские субтитры звучат без перевода; английские переводит переводчик без интернета.")},
        {"game sound before start", [&] { return CheckRows::gameSound(russianGame, false, false, false, same); },
         CheckState::Info, QStringLiteral("Проверится после «Начать».")},
        {"game sound taken", [&] { return CheckRows::gameSound(russianGame, false, true, true, same); }, CheckState::Ok, {}},
        {"game sound not taken", [&] { return CheckRows::gameSound(russianGame, false, true, false, same); },
         CheckState::Warn, {}},
        {"game sound left whole by choice", [&] {
             // Works on a copy, since the other game cases read the same facts by reference. With
             // the same flags as the case before it, turning the ducking off changes the verdict
             // from Warn to Info.
             CheckFacts quiet = russianGame;
             quiet.duckOriginal = false;
             return CheckRows::gameSound(quiet, false, true, false, same);
         }, CheckState::Info, {}},
        {"no game sound row in video mode", [&] { return CheckRows::gameSound(russianVideo, true, true, true, same); },
         std::nullopt, {}},
        {"video mode, Russian dubbing", [&] { return CheckRows::translation(russianVideo, true, same); }, CheckState::Ok,
         QStringLiteral("Без интернета.")},
        {"AI chosen without a key", [&] { return CheckRows::translation(aiWithoutKey, false, same); }, CheckState::Warn, {}},
        {"ElevenLabs without a key", [&] { return CheckRows::voice(eleven, same); }, CheckState::Fail,
         QStringLiteral("Для ElevenLabs нужен API-ключ — «Голоса» → «Добавить».")},
        {"Spanish without the second engine",
         [] { return CheckRows::voice(localFacts(DubLanguage::Spanish, true, false), same); }, CheckState::Fail,
         QStringLiteral("Для испанского и португальского нужно скачать голоса — «Игра» → «Язык озвучки» → «Скачать».")},
        {"Spanish without the engine",
         [] { return CheckRows::voice(localFacts(DubLanguage::Spanish, false, false), same); }, CheckState::Fail,
         QStringLiteral("Локальные голоса для этого языка не установлены — «Голоса» → «Установить».")},
        {"video sound before start", [] { return CheckRows::videoSound(true, false, false, same); }, CheckState::Info, {}},
        {"no video sound row in game mode", [] { return CheckRows::videoSound(false, true, true, same); }, std::nullopt, {}},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<CheckItem> item = c.make();
        // Presence is compared before either optional is dereferenced. A mismatch ends the test
        // here, so the cases after it are not run.
        ASSERT_EQ(item.has_value(), c.state.has_value());
        // Both sides agree by now, so a missing row was an expected one and c.state holds nothing
        // to compare either.
        if (!item) continue;
        EXPECT_EQ(item->state, *c.state);
        if (!c.detail.isEmpty()) {
            EXPECT_EQ(item->detail, c.detail);
        }
    }
}

// Uses upper-casing as the translation, because its effect shows in the title as well as in the
// detail while the number stays readable. Volume 10 is under the limit of 15, which selects the
// text with the percentage in it.
TEST(CheckRowsTest, TitlesAndDetailsPassThroughTheTranslation)
{
    const auto upper = [](const QString& text) { return text.toUpper(); };
    const CheckItem item = CheckRows::volume(OutputVolumeReading{10, false}, upper);
    EXPECT_EQ(item.title, QStringLiteral("ГРОМКОСТЬ СИСТЕМЫ"));
    EXPECT_EQ(item.detail, QStringLiteral("ЗВУК СИСТЕМЫ ОЧЕНЬ ТИХИЙ (10%)."));
    // The log names the translated title and the state's raw value.
    EXPECT_EQ(CheckRows::logLine({item, CheckRows::zone(0.0, 0.01, false, same)}),
              QStringLiteral("check: ГРОМКОСТЬ СИСТЕМЫ=warn, Рамка субтитров=fail"));
}

// ---- the run ----------------------------------------------------------------------------

class FixedVolume final : public OutputVolume {
public:
    // Sixty percent and not muted gives an Ok row, so the volume stays out of the way of what the
    // run tests look at.
    std::optional<OutputVolumeReading> reading = OutputVolumeReading{60, false};
    std::optional<OutputVolumeReading> read() override { return reading; }
};

// Holds every recognition until the test lets it go.
class HeldZoneReader final : public ZoneReader {
public:
    // Keeps the result box and the callback and returns without calling either, which leaves the
    // run waiting at its text step.
    void launch(QImage, ZoneRecognitionParams, std::shared_ptr<RecognitionBox> box, std::function<void()> done) override
    {
        m_box = std::move(box);
        m_done = std::move(done);
    }
    // True from a launch until its release, so a test can wait for the run to reach the
    // recognition.
    [[nodiscard]] bool holding() const { return bool(m_done); }
    // Needs a launch that is still held: with an empty callback the call below would throw
    // std::bad_function_call.
    void release(const QString& text)
    {
        // The reading goes into the box before the callback runs, so whoever the callback wakes
        // finds it there.
        m_box->put(ZoneReading{text, std::nullopt});
        // The member is emptied before the callback is called. During the call holding() is
        // already false, and a launch made from inside it would not be wiped out afterwards.
        std::exchange(m_done, nullptr)();
    }

private:
    std::shared_ptr<RecognitionBox> m_box;
    std::function<void()> m_done;
};

// Fixture for whole runs. Its defaults describe a desktop where the capture, zone, text, voice and
// volume rows come out Ok once the game window is selected; a test then spoils or replaces the one
// thing it is about.
class SelfCheckRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The environment belongs to the whole process, so each test points it at its own
        // directory. A log left by an earlier test would upset the counts of log lines.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/data")));
        m_capture.listed.displays = {CaptureDisplay{1, QRect(0, 0, 1920, 1080)}};
        CaptureWindow game;
        game.windowID = 21;
        game.appName = QStringLiteral("Witcher3");
        game.title = QStringLiteral("The Witcher 3");
        game.frame = QRect(0, 0, 1280, 720);
        m_capture.listed.windows = {game};
        // One even colour other than black is enough for the picture row to pass; the black case
        // further down fails on the same size.
        m_capture.screenshotImage = QImage(64, 36, QImage::Format_RGB32);
        m_capture.screenshotImage.fill(QColor(90, 120, 160));
        m_recognizer.answer({fakeLine(QStringLiteral("Держись ближе ко мне."), {0.2, 0.2, 0.8, 0.6})});
        m_facts = localFacts(DubLanguage::Russian, true, true);
        // The zone is 0.26 high and ends below 0.30 of the window's height, so its row is Ok in
        // game mode and in video mode alike.
        m_facts.subtitleTop = 0.7;
        m_facts.subtitleBottom = 0.96;
    }

    // Builds a new reader over the fixture's fakes and lists the sources, so whatever the listing
    // should see has to be arranged before the call. Without a zone reader the text goes through
    // m_recognizer, which records the images it was given. A second call replaces the reader
    // together with its results.
    void makeReader(ZoneReader* zoneReader = nullptr)
    {
        ReaderServices services;
        services.capture = &m_capture;
        services.reading = m_fakes.services();
        // Set after services() has filled the whole reading part; in the other order the
        // assignment would overwrite it.
        services.reading.recognizer = &m_recognizer;
        services.reading.zoneReader = zoneReader;
        services.volume = &m_volume;
        // Reads m_facts when the run asks for them, not when the reader is built.
        services.checkFacts = [this] { return m_facts; };
        m_reader = std::make_unique<SubtitleReader>(m_defaults, m_clock, QStringList{QStringLiteral("tolveramin")}, services);
        m_reader->refreshSources();
    }

    // Starts a run and reports whether it ended within the time limit, so callers wrap it in
    // ASSERT_TRUE before they look at rows.
    bool runs()
    {
        m_reader->runChecks();
        return waitUntil([&] { return !m_reader->checking(); }, 20000);
    }

    // The results in their order, written as title=state just as in the log line, so both can be
    // compared with the same kind of text.
    QStringList rows() const
    {
        QStringList out;
        for (const CheckItem& item : m_reader->checkResults())
            out.append(item.title + QStringLiteral("=") + kCheckStateText.rawValue(item.state));
        return out;
    }

    // Returns the matching lines from `start` onwards and drops what stands before it, so callers
    // can compare the rest exactly. The match may lie anywhere in the line, and a log that can't
    // be opened gives an empty list.
    QStringList logLines(const QString& start) const
    {
        QFile f(Diagnostics::logPath());
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList found;
        for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
            const qsizetype at = line.indexOf(start);
            if (at >= 0) found.append(line.mid(at));
        }
        return found;
    }

    // The order of the members matters. The directory comes first because the path of m_defaults
    // is taken from it, and m_reader comes last so that it is destroyed first, while the fakes it
    // points to still exist.
    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.path() + QStringLiteral("/defaults.json")};
    FakeClock m_clock;
    FakeCaptureBackend m_capture;
    FakeTextRecognizer m_recognizer;
    FakeReading m_fakes;
    FixedVolume m_volume;
    CheckFacts m_facts;
    std::unique_ptr<SubtitleReader> m_reader;
};

// Two rows are Info even though nothing is wrong: Russian dubbing in game mode has no plain
// translation verdict, and the game's sound can't be judged before reading starts.
TEST_F(SelfCheckRunTest, EverythingInOrderInGameModeGivesTheFullLogLine)
{
    makeReader();
    m_reader->setSelectedSourceID(QStringLiteral("21"));
    ASSERT_TRUE(runs());
    // Comparing the whole list also proves that the run wrote a single check line.
    EXPECT_EQ(logLines(QStringLiteral("check: ")),
              QStringList{QStringLiteral("check: Запись экрана=ok, Окно=ok, Картинка=ok, Рамка субтитров=ok, "
                                         "Текст в рамке=ok, Голос=ok, Перевод=info, Громкость системы=ok, Звук игры=info")});
    const QList<CheckItem>& results = m_reader->checkResults();
    EXPECT_EQ(results[1].detail, QStringLiteral("Найдено: ") + m_reader->selectedSource().label() + QStringLiteral("."));
    EXPECT_EQ(results[4].detail, QStringLiteral("Читается: «Держись ближе ко мне.»"));
    // The probe's own line names what it listed.
    EXPECT_EQ(logLines(QStringLiteral("capture=")).size(), 1);
    EXPECT_TRUE(logLines(QStringLiteral("capture=ok displays=1 windows=1")).size() == 1);
    // The text check read the zone alone, not the whole picture.
    ASSERT_EQ(m_recognizer.images().size(), 1);
    // The zone from 0.70 to 0.96 of a picture 36 pixels high is about 9 pixels, well below the
    // full height.
    EXPECT_LT(m_recognizer.images().first().height(), m_capture.screenshotImage.height());
}

// When the listing fails, the rows that need a picture (window, picture and text) are left out,
// while the zone, voice, translation and volume rows are still worked out.
TEST_F(SelfCheckRunTest, RefusedAccessLeavesTheCaptureAlone)
{
    // Set before makeReader, which already lists the sources.
    m_capture.listFailure = Failure{FailureKind::WaylandOnly, QStringLiteral("нет X"), QStringLiteral("no X server")};
    // Video mode changes the end of the list: the translation row is Ok instead of Info, and the
    // last row is about the video's sound.
    m_fakes.settings.video = true;
    makeReader();
    ASSERT_TRUE(runs());
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("Запись экрана=fail"), QStringLiteral("Рамка субтитров=ok"),
                                   QStringLiteral("Голос=ok"), QStringLiteral("Перевод=ok"),
                                   QStringLiteral("Громкость системы=ok"), QStringLiteral("Звук видео=info")}));
    EXPECT_FALSE(m_reader->hasScreenAccess());
    EXPECT_EQ(m_capture.screenshots(), 0);
    EXPECT_TRUE(m_reader->checkResults().first().detail.contains(QStringLiteral("X11")));
    EXPECT_EQ(logLines(QStringLiteral("capture=FAIL kind=waylandOnly desc=no X server")).size(), 1);
}

// No source is selected here, so the whole screen is checked and the window row is a warning in
// each case.
TEST_F(SelfCheckRunTest, WholeScreenAndPictureOutcomes)
{
    struct Case {
        const char* name;
        QColor fill;  // invalid: no picture comes
        // The leading rows alone; the ones after them are not compared.
        QStringList first;
        QString pictureDetail;
    };
    const QList<Case> cases = {
        {"capture works", QColor(90, 120, 160), {QStringLiteral("Запись экрана=ok"), QStringLiteral("Окно=warn"),
                                                  QStringLiteral("Картинка=ok")}, {}},
        {"no picture", QColor(), {QStringLiteral("Запись экрана=ok"), QStringLiteral("Окно=warn"),
                                   QStringLiteral("Окно=fail"), QStringLiteral("Рамка субтитров=ok")}, {}},
        {"black picture", QColor(Qt::black), {QStringLiteral("Запись экрана=ok"), QStringLiteral("Окно=warn"),
                                               QStringLiteral("Картинка=fail")}, QStringLiteral("Кадр чёрный")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A default-made QColor is invalid, and for it the backend gets a null image to hand out.
        m_capture.screenshotImage = c.fill.isValid() ? QImage(64, 36, QImage::Format_RGB32) : QImage();
        if (c.fill.isValid()) m_capture.screenshotImage.fill(c.fill);
        makeReader();
        ASSERT_TRUE(runs());
        EXPECT_EQ(rows().mid(0, c.first.size()), c.first);
        if (!c.pictureDetail.isEmpty()) {
            EXPECT_TRUE(m_reader->checkResults()[2].detail.startsWith(c.pictureDetail));
        }
        if (!c.fill.isValid()) {
            // With no picture the third row is a second window row with state fail, which takes
            // the place of the picture row, so the same index is read.
            EXPECT_TRUE(m_reader->checkResults()[2].detail.startsWith(QStringLiteral("Не удалось снять кадр: нет снимка")));
        }
    }
}

TEST_F(SelfCheckRunTest, AStartWhileARunIsInProgressIsIgnored)
{
    HeldZoneReader held;
    makeReader(&held);
    m_reader->setSelectedSourceID(QStringLiteral("21"));
    // Started directly and not through runs(), which would wait for an end that can't come before
    // the release below.
    m_reader->runChecks();
    // Waits until the text step has begun; before that the second start might not meet a run at
    // the intended place.
    ASSERT_TRUE(waitUntil([&] { return held.holding(); }));
    EXPECT_TRUE(m_reader->checking());
    const QStringList before = rows();
    m_reader->runChecks();
    EXPECT_EQ(rows(), before);  // not emptied by a second start
    held.release(QStringLiteral("Текст"));
    ASSERT_TRUE(waitUntil([&] { return !m_reader->checking(); }));
    // Both starts together give one result line, and the ignored one leaves a line of its own.
    EXPECT_EQ(logLines(QStringLiteral("check: Запись")).size(), 1);
    EXPECT_EQ(logLines(QStringLiteral("check: a run is in progress, start ignored")).size(), 1);
}

}  // namespace
}  // namespace tolveramin
