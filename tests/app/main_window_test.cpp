// The main window for real: the program under the test environment's X server with a fixture
// game window beside it, driven with xdotool as a user would, and read back from screenshots
// (text found by Tesseract, the fixture's picture by its colour) and from the settings file.
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

const QString kProgram = QStringLiteral(TOLVERAMIN_BINARY_DIR "/bin/tolveramin");
const QString kFixture = QStringLiteral(TOLVERAMIN_BINARY_DIR "/bin/tolveramin-fixture-window");
const QString kArtifacts = QStringLiteral(TOLVERAMIN_BINARY_DIR "/artifacts");

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

void xdotool(const QStringList& args) { run(u"xdotool"_s, args); }

QStringList windowsTitled(const QString& title)
{
    const QString out = run(u"xdotool"_s, {u"search"_s, u"--onlyvisible"_s, u"--name"_s,
                                           u'^' + QRegularExpression::escape(title) + u'$'});
    return out.isEmpty() ? QStringList() : out.split(u'\n');
}

void pause(int ms) { testing::waitUntil([] { return false; }, ms); }

struct Word {
    QString text;
    QRect box;
};

// The words Tesseract finds in `image`. Interface text is small and light on dark: it is
// read in grey, inverted and scaled up three times.
QList<Word> words(const QImage& image, bool lightOnDark = true)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(u"ocr.png"_s);
    QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    if (lightOnDark) grey.invertPixels();
    grey.scaled(image.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(png);
    const QString tsv = run(u"tesseract"_s, {png, u"-"_s, u"-l"_s, u"rus+eng"_s, u"tsv"_s});
    QList<Word> out;
    for (const QString& line : tsv.split(u'\n')) {
        const QStringList f = line.split(u'\t');
        if (f.size() < 12 || f[0] != u"5"_s || f[11].trimmed().isEmpty()) continue;
        out.append({f[11].trimmed(), QRect(f[6].toInt() / 3, f[7].toInt() / 3, f[8].toInt() / 3, f[9].toInt() / 3)});
    }
    return out;
}

std::optional<QRect> find(const QList<Word>& found, const QString& text, QRect area = {})
{
    for (const Word& w : found)
        if (w.text.contains(text, Qt::CaseInsensitive) && (area.isNull() || area.contains(w.box.center()))) return w.box;
    return std::nullopt;
}

// Where the fixture's 16:9 picture is: the rows and columns that are mostly clearly green, the
// fixture's background (#00aa5a) dimmed by the stage. Small green marks elsewhere (the check
// of a chosen tile) stay out, as they fill no row or column.
QRect greenRegion(const QImage& image)
{
    auto green = [&](int x, int y) {
        const QRgb p = image.pixel(x, y);
        return qGreen(p) > 60 && qGreen(p) > qRed(p) + 40 && qGreen(p) > qBlue(p) + 25;
    };
    int top = -1, bottom = -1, left = -1, right = -1;
    for (int y = 0; y < image.height(); y += 2) {
        int count = 0;
        for (int x = 0; x < image.width(); x += 2) count += green(x, y);
        if (count * 2 > 200) {
            if (top < 0) top = y;
            bottom = y;
        }
    }
    for (int x = 0; x < image.width(); x += 2) {
        int count = 0;
        for (int y = 0; y < image.height(); y += 2) count += green(x, y);
        if (count * 2 > 150) {
            if (left < 0) left = x;
            right = x;
        }
    }
    // The stage darkens the picture's lower part under its spoken line, so the bottom is
    // found from the fixture's 16:9 instead.
    if (top < 0 || left < 0 || bottom <= top) return {};
    return QRect(left, top, right + 1 - left, (right + 1 - left) * 9 / 16);
}

QString configFile()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty()) config = QDir::homePath() + u"/.config"_s;
    return config + u"/TOLVERAMIN/defaults.json"_s;
}

QString storedText(const QString& key)
{
    QFile file(configFile());
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(key).toString();
}

// Writes one key into the settings file of a program that does not run.
void storeText(const QString& key, const QString& value)
{
    QFile file(configFile());
    QJsonObject all;
    if (file.open(QIODevice::ReadOnly)) all = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    all.insert(key, value);
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(QJsonDocument(all).toJson());
}

QString programLog()
{
    QFile log(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/TOLVERAMIN/diagnostics.log"_s);
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

std::optional<double> storedNumber(const QString& key)
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty()) config = QDir::homePath() + u"/.config"_s;
    QFile file(config + u"/TOLVERAMIN/defaults.json"_s);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QJsonValue v = QJsonDocument::fromJson(file.readAll()).object().value(key);
    return v.isDouble() ? std::optional(v.toDouble()) : std::nullopt;
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs the test environment's X server";
        for (const char* tool : {"xdotool", "import", "tesseract"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is missing; run scripts/install-deps";
        QDir().mkpath(kArtifacts);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(u"QT_QPA_PLATFORM"_s);
        for (QProcess* p : {&m_fixture, &m_program}) {
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        }
    }
    void TearDown() override
    {
        if (m_program.state() != QProcess::NotRunning) {
            run(kProgram, {u"--quit"_s});
            if (!m_program.waitForFinished(5000)) m_program.kill();
            m_program.waitForFinished(5000);
        }
        if (m_fixture.state() != QProcess::NotRunning) {
            m_fixture.kill();
            m_fixture.waitForFinished(5000);
        }
    }
    QImage shot(const QString& name)
    {
        const QString path = kArtifacts + u"/main-"_s + name + u".png"_s;
        run(u"import"_s, {u"-window"_s, m_window, path});
        return QImage(path).convertToFormat(QImage::Format_RGB32);
    }
    void click(QPoint at)
    {
        xdotool({u"mousemove"_s, u"--window"_s, m_window, QString::number(at.x()), QString::number(at.y())});
        pause(150);
        xdotool({u"click"_s, u"1"_s});
        pause(400);
    }
    // Finds `text` on the window, or only inside `area`, within a few tries (the view may
    // still be settling).
    std::optional<QRect> waitForText(const QString& name, const QString& text, int tries = 10, QRect area = {},
                                     bool lightOnDark = true)
    {
        for (int i = 0; i < tries; ++i) {
            if (const auto box = find(words(shot(name), lightOnDark), text, area)) return box;
            pause(500);
        }
        return std::nullopt;
    }

    QProcess m_fixture;
    QProcess m_program;
    QString m_window;
};

TEST_F(MainWindowTest, ChoosesTheFixtureWindowMovesTheZoneByItsGripStartsWithSpaceAndShowsEveryTab)
{
    m_fixture.start(kFixture, {u"--title"_s, u"Fixture Game"_s, u"--background"_s, u"#00aa5a"_s,
                               u"--line"_s, u"Где ты была всю ночь?"_s});
    ASSERT_TRUE(m_fixture.waitForStarted(5000));
    ASSERT_TRUE(testing::waitUntil([&] { return !windowsTitled(u"Fixture Game"_s).isEmpty(); }, 10000));

    m_program.start(kProgram, {});
    ASSERT_TRUE(m_program.waitForStarted(5000));
    QStringList main;
    ASSERT_TRUE(testing::waitUntil([&] { return !(main = windowsTitled(u"TOLVERAMIN"_s)).isEmpty(); }, 20000));
    m_window = main.first();
    xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
    pause(1500);

    // The any-window tile lists the fixture; choosing it puts its picture on the stage.
    const auto tile = waitForText(u"start"_s, u"Другое"_s);
    ASSERT_TRUE(tile) << "the any-window tile is not on screen";
    click(tile->center());
    // The menu drops down under the tile: the plain windows, a separator, "Весь экран" and
    // "Обновить список окон". The fixture is the only plain window, so its row is the one
    // right above the separator (its long name does not read back reliably).
    const QRect menuArea(tile->left() - 200, tile->bottom(), 600, 160);
    const auto whole = waitForText(u"any-window-menu"_s, u"Весь"_s, 10, menuArea);
    ASSERT_TRUE(whole) << "the menu did not open";
    const std::optional<QRect> item = QRect(whole->left(), whole->top() - 29, whole->width(), whole->height());
    click(item->center());

    QRect picture;
    ASSERT_TRUE(testing::waitUntil([&] {
        picture = greenRegion(shot(u"chosen"_s));
        return picture.width() > 400 && picture.height() > 200;
    }, 15000)) << "the fixture's picture did not appear on the stage";

    // The zone's top grip sits at 70 % of the picture's height, in the middle.
    const double before = storedNumber(u"subtitleTop"_s).value_or(0.7);
    const QPoint grip(picture.center().x(), picture.top() + int(picture.height() * before));
    xdotool({u"mousemove"_s, u"--window"_s, m_window, QString::number(grip.x()), QString::number(grip.y())});
    pause(150);
    xdotool({u"mousedown"_s, u"1"_s});
    for (int step = 1; step <= 10; ++step) {
        xdotool({u"mousemove"_s, u"--window"_s, m_window, QString::number(grip.x()),
                 QString::number(grip.y() - step * 10)});
        pause(40);
    }
    xdotool({u"mouseup"_s, u"1"_s});
    std::optional<double> after;
    ASSERT_TRUE(testing::waitUntil([&] {
        after = storedNumber(u"subtitleTop"_s);
        return after && *after < before - 0.1;
    }, 5000)) << "the top grip did not move subtitleTop";
    EXPECT_NEAR(*after, before - 100.0 / picture.height(), 0.05);
    EXPECT_NEAR(storedNumber(u"subtitleBottom"_s).value_or(0.96), 0.96, 0.001) << "the drag moved the whole zone";
    shot(u"zone-moved"_s);

    // Screenshots of every tab in both modes. The mode switch is in the header; the tab bar
    // is the top of the side column, its three tabs of equal width.
    const QRect headerArea(0, 0, 1320, 80);
    // The fixture's picture has the stage's 16:9, so it shows the stage's top and right edge.
    const int sideLeft = picture.right() + 16, sideWidth = 1320 - 20 - sideLeft;
    auto tabAt = [&](int i) { return QPoint(sideLeft + sideWidth * (2 * i + 1) / 6, picture.top() + 27); };
    for (const QString& mode : {u"Игра"_s, u"Видео"_s}) {
        const auto modeButton = waitForText(u"mode"_s, mode, 10, headerArea);
        ASSERT_TRUE(modeButton) << mode.toStdString();
        click(modeButton->center());
        for (int i = 0; i < 3; ++i) {
            click(tabAt(i));
            for (const bool expert : {false, true}) {
                const auto view = waitForText(u"footer"_s, expert ? u"Все"_s : u"Простой"_s, 4, QRect(900, 800, 420, 60));
                if (view) click(view->center());
                shot(u"%1-tab%2-%3"_s.arg(mode == u"Игра"_s ? u"game"_s : u"video"_s).arg(i + 1)
                         .arg(expert ? u"expert"_s : u"simple"_s));
            }
        }
    }
    // Back in game mode on its first tab, in the simple view.
    click(waitForText(u"mode"_s, u"Игра"_s, 10, headerArea).value_or(QRect()).center());
    pause(500);
    click(tabAt(0));
    if (const auto simple = waitForText(u"footer"_s, u"Простой"_s, 2, QRect(900, 800, 420, 60))) click(simple->center());

    // The space bar starts reading: the status line says so ("Читаю субтитры: …", "Субтитры
    // читаются, но …" without the game's sound, "Работает · …" once a line was voiced).
    xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
    xdotool({u"key"_s, u"--window"_s, m_window, u"space"_s});
    const QRect statusArea(0, 790, 1000, 70);
    bool reading = false;
    for (int i = 0; i < 20 && !reading; ++i) {
        const QList<Word> found = words(shot(u"reading"_s));
        for (const QString& word : {u"Читаю"_s, u"читаются"_s, u"Работает"_s}) reading |= find(found, word, statusArea).has_value();
        if (!reading) pause(500);
    }
    EXPECT_TRUE(reading) << "space did not start reading";

    // The fixture's line, once voiced, shows on the stage and in the transcript.
    bool twice = false;
    testing::waitUntil([&] {
        int seen = 0;
        for (const Word& w : words(shot(u"reading-line"_s)))
            if (w.text.contains(u"ночь"_s)) ++seen;
        twice = seen >= 3;  // the fixture's own line in the picture, the stage's line, the transcript's row
        return twice;
    }, 30000);
    auto programLog = [] {
        QFile log(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/TOLVERAMIN/diagnostics.log"_s);
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    };
    if (!twice)
        ADD_FAILURE() << "the fixture's line was not voiced within 30 s; the program's log ends:\n"
                      << programLog().right(6000).toStdString();

    // The pause shortcut works while the game window has the focus.
    xdotool({u"windowactivate"_s, u"--sync"_s, windowsTitled(u"Fixture Game"_s).value(0)});
    xdotool({u"key"_s, u"ctrl+alt+p"_s});
    EXPECT_TRUE(testing::waitUntil([&] { return programLog().contains(u"hotkey 3\n"_s); }, 5000))
        << "Ctrl+Alt+P did not reach the program";
}

TEST_F(MainWindowTest, WithoutATrayMinimisingShowsTheMiniView)
{
    m_program.start(kProgram, {});
    ASSERT_TRUE(m_program.waitForStarted(5000));
    QStringList main;
    ASSERT_TRUE(testing::waitUntil([&] { return !(main = windowsTitled(u"TOLVERAMIN"_s)).isEmpty(); }, 20000));
    m_window = main.first();
    xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
    pause(1500);
    const auto button = waitForText(u"before-minimise"_s, u"Свернуть"_s);
    ASSERT_TRUE(button);
    click(button->center());
    QStringList mini;
    ASSERT_TRUE(testing::waitUntil([&] { return !(mini = windowsTitled(u"Мини-вид TOLVERAMIN"_s)).isEmpty(); }, 10000))
        << "the mini view did not appear";
    // The main window stays: with no tray there would be nothing else to come back by.
    EXPECT_EQ(windowsTitled(u"TOLVERAMIN"_s).size(), 1u);
    // It shows the reader's state: not reading, so paused.
    const QString miniWindow = mini.first();
    bool paused = false;
    for (int i = 0; i < 10 && !paused; ++i) {
        pause(500);
        const QString path = kArtifacts + u"/mini-view.png"_s;
        run(u"import"_s, {u"-window"_s, miniWindow, path});
        paused = find(words(QImage(path).convertToFormat(QImage::Format_RGB32)), u"Пауза"_s).has_value();
    }
    EXPECT_TRUE(paused) << "the mini view does not show its state";
}

TEST_F(MainWindowTest, TheHeadersVideoButtonStopsReadingStoresTheModeAndShowsTheVideoTabs)
{
    // Tesseract's OpenMP threads spin against the program's own on a busy machine; one
    // thread reads the header in a second.
    qputenv("OMP_THREAD_LIMIT", "1");
    storeText(u"appMode"_s, u"game"_s);
    const qsizetype logStart = programLog().size();
    m_program.start(kProgram, {});
    ASSERT_TRUE(m_program.waitForStarted(5000));
    QStringList main;
    ASSERT_TRUE(testing::waitUntil([&] { return !(main = windowsTitled(u"TOLVERAMIN"_s)).isEmpty(); }, 20000));
    m_window = main.first();
    xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
    pause(1500);
    auto logSinceStart = [&] { return programLog().mid(logStart); };

    // The video button of the header's switch, found before reading starts: while the
    // program recognises the whole screen, Tesseract here is too slow on a busy machine. Only
    // the header's row is read. It is aligned right, and "Стоп" is a little narrower than
    // "Начать": the button moves by a few points, well within its width.
    const QRect switchArea(0, 0, 1320, 80);
    std::optional<QRect> video;
    for (int i = 0; i < 10 && !video; ++i) {
        video = find(words(shot(u"mode-switch"_s).copy(switchArea)), u"Видео"_s);
        if (!video) pause(500);
    }
    ASSERT_TRUE(video) << "the mode switch is not in the header (see main-mode-switch.png)";

    // Reading the whole screen, started with the space bar.
    xdotool({u"key"_s, u"--window"_s, m_window, u"space"_s});
    ASSERT_TRUE(testing::waitUntil([&] { return logSinceStart().contains(u"status: Читаю субтитры"_s); }, 20000))
        << "space did not start reading; the log ends:\n" << logSinceStart().right(3000).toStdString();
    pause(1000);
    shot(u"mode-switch-reading"_s);
    click(video->translated(switchArea.topLeft()).center());

    EXPECT_TRUE(testing::waitUntil([] { return storedText(u"appMode"_s) == u"video"_s; }, 5000))
        << "appMode is " << storedText(u"appMode"_s).toStdString();
    // Reading stopped first, then the reader was told of the new mode: the video prompt
    // comes only once reading no longer runs.
    const QString stopped = u"status: Остановлено."_s;
    const QString prompt = u"status: Выберите окно с видео и нажмите «Начать»."_s;
    EXPECT_TRUE(testing::waitUntil([&] { return logSinceStart().contains(prompt); }, 5000))
        << "the log ends:\n" << logSinceStart().right(3000).toStdString();
    const QString log = logSinceStart();
    EXPECT_GT(log.indexOf(stopped), log.indexOf(u"status: Читаю субтитры"_s));
    EXPECT_GT(log.indexOf(prompt), log.indexOf(stopped));
    // The translation readiness of the video's pair was asked and answered at start.
    EXPECT_TRUE(log.contains(QRegularExpression(u"video translation readiness \\w+>[\\w-]+: \\w+\n"_s)))
        << "no readiness answer in the log";

    // The side column shows the video mode's tabs; only the tab bar is read, the whole
    // window is too slow for Tesseract on a busy machine.
    const QRect tabBar(990, 88, 320, 40);
    bool live = false;
    for (int i = 0; i < 10 && !live; ++i) {
        live = find(words(shot(u"video-mode"_s).copy(tabBar)), u"Вживую"_s).has_value();
        if (!live) pause(500);
    }
    EXPECT_TRUE(live) << "the video tabs are not shown (see main-video-mode.png)";
}

}  // namespace
}  // namespace tolveramin
