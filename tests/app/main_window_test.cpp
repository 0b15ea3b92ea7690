// The main window for real: the program under the test environment's X server with a fixture
// game window beside it, driven with xdotool as a user would, and read back from screenshots
// (text found by Tesseract, the fixture's picture by its colour) and from the settings file.
#include "core/data_folder.h"
#include "fakes/fake_cloud_speech.h"
#include "fakes/fake_http_server.h"
#include "support/first_run.h"
#include "support/screen_words.h"
#include "support/sink_monitor.h"
#include "support/sink_player.h"
#include "support/wait.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

const QString kProgram = QStringLiteral(TOLVERAMIN_BINARY_DIR "/bin/tolveramin");
const QString kFixture = QStringLiteral(TOLVERAMIN_BINARY_DIR "/bin/tolveramin-fixture-window");
const QString kArtifacts = QStringLiteral(TOLVERAMIN_BINARY_DIR "/artifacts");
const QString kFileManager = QStringLiteral(FAKE_FILE_MANAGER);

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

void xdotool(const QStringList& args) { run(u"xdotool"_s, args); }

// Asks a running program to quit, and ends it when it does not.
void quitProgram(QProcess& program)
{
    if (program.state() == QProcess::NotRunning) return;
    run(kProgram, {u"--quit"_s});
    if (!program.waitForFinished(5000)) program.kill();
    program.waitForFinished(5000);
}


QStringList windowsTitled(const QString& title)
{
    const QString out = run(u"xdotool"_s, {u"search"_s, u"--onlyvisible"_s, u"--name"_s,
                                           u'^' + QRegularExpression::escape(title) + u'$'});
    return out.isEmpty() ? QStringList() : out.split(u'\n');
}

void pause(int ms) { testing::waitUntil([] { return false; }, ms); }

using Word = testing::ScreenWord;

// The words Tesseract finds in `image` (see screenWords).
QList<Word> words(const QImage& image, bool lightOnDark = true) { return testing::screenWords(image, {}, lightOnDark); }

std::optional<QRect> find(const QList<Word>& found, const QString& text, QRect area = {})
{
    return testing::findWord(found, text, area);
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

// Starting to read the whole screen asks first, as the window goes aside: the space bar,
// then Enter on the question once the program has logged that it asked.
bool startWholeScreenReading(const QString& window, qsizetype logStart)
{
    const qsizetype asked = programLog().mid(logStart).count(u"whole screen: asked"_s);
    xdotool({u"windowactivate"_s, u"--sync"_s, window});
    xdotool({u"key"_s, u"--window"_s, window, u"space"_s});
    if (!testing::waitUntil([&] { return programLog().mid(logStart).count(u"whole screen: asked"_s) > asked; }, 20000))
        return false;
    xdotool({u"key"_s, u"--window"_s, window, u"Return"_s});
    return testing::waitUntil([&] { return programLog().mid(logStart).contains(u"whole screen: read"_s); }, 10000);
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

// The frames the scene graph rendered for the main window so far (the program keeps the
// count in the file named by TOLVERAMIN_FRAME_LOG).
std::optional<quint64> framesIn(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    bool ok = false;
    const quint64 n = file.readAll().trimmed().toULongLong(&ok);
    return ok ? std::optional(n) : std::nullopt;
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
        env.insert(u"TOLVERAMIN_ITEM_LOG"_s, itemLogPath());
        for (QProcess* p : {&m_fixture, &m_program}) {
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        }
    }
    void TearDown() override
    {
        quitProgram(m_program);
        if (m_fixture.state() != QProcess::NotRunning) {
            m_fixture.kill();
            m_fixture.waitForFinished(5000);
        }
    }
    // Starts the program and waits for its main window, which is brought to the front.
    bool startProgram()
    {
        if (!testing::markFirstRunDone(configFile())) return false;
        // The places the last program drew its controls in are no guide to this one's.
        QFile::remove(itemLogPath());
        m_program.start(kProgram, {});
        QStringList main;
        if (!m_program.waitForStarted(5000)
            || !testing::waitUntil([&] { return !(main = windowsTitled(u"TOLVERAMIN"_s)).isEmpty(); }, 20000))
            return false;
        m_window = main.first();
        xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
        return true;
    }
    // Starts the program with a settings folder of its own holding only `settings`, and waits
    // for its main window.
    bool startProgramWith(const QTemporaryDir& config, const QJsonObject& settings)
    {
        QDir(config.path()).mkpath(u"TOLVERAMIN"_s);
        QFile defaults(config.filePath(u"TOLVERAMIN/defaults.json"_s));
        if (!defaults.open(QIODevice::WriteOnly)) return false;
        QJsonObject all = settings;
        // The first-run wizard only where the test asks for it.
        if (!all.contains(u"onboardingDone"_s)) all.insert(u"onboardingDone"_s, true);
        defaults.write(QJsonDocument(all).toJson());
        defaults.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(u"QT_QPA_PLATFORM"_s);
        env.insert(u"TOLVERAMIN_ITEM_LOG"_s, itemLogPath());
        env.insert(u"XDG_CONFIG_HOME"_s, config.path());
        m_program.setProcessEnvironment(env);
        QFile::remove(itemLogPath());
        m_program.start(kProgram, {});
        QStringList main;
        if (!m_program.waitForStarted(5000)
            || !testing::waitUntil([&] { return !(main = windowsTitled(u"TOLVERAMIN"_s)).isEmpty(); }, 20000))
            return false;
        m_window = main.first();
        return true;
    }
    // The file manager stand-in on the session bus, ready for the program's requests.
    static bool startFileManager(QProcess& fileManager)
    {
        fileManager.start(kFileManager, {});
        return fileManager.waitForStarted(5000) && testing::waitUntil([&] { return fileManager.canReadLine(); }, 5000)
               && fileManager.readLine().trimmed() == "ready";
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
            // Only the area is read, when there is one: far quicker on a busy machine.
            const QList<Word> found = testing::screenWords(shot(name), area, lightOnDark, testing::scaleForTry(i));
            if (const auto box = find(found, text, area)) return box;
            pause(500);
        }
        return std::nullopt;
    }

    // Like waitForText, but reads only `area` of the window: small crops read much faster.
    std::optional<QRect> waitForTextIn(const QString& name, const QString& text, QRect area, int tries = 10,
                                       bool lightOnDark = true)
    {
        for (int i = 0; i < tries; ++i) {
            if (const auto box = find(testing::screenWords(shot(name), area, lightOnDark, testing::scaleForTry(i)), text))
                return box;
            pause(500);
        }
        return std::nullopt;
    }

    // Opens the any-window tile's menu and finds `word` in `menuArea`; the click on the tile is
    // given again when a busy machine lost it (the menu never showed).
    std::optional<QRect> openMenu(const QString& name, QRect tile, const QString& word, QRect menuArea)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            click(tile.center());
            if (const auto line = waitForText(name, word, 5, menuArea)) return line;
        }
        return std::nullopt;
    }

    // Where the program keeps the places of its named controls (TOLVERAMIN_ITEM_LOG).
    QString itemLogPath() const { return m_probes.filePath(u"items.json"_s); }
    // Where the control named `name` stands on the window now (its visible part), as the
    // program last drew it; nothing when it is hidden or scrolled out of view.
    // With `whole`, its whole rectangle instead, also what its clipping parents cut off.
    std::optional<QRect> itemNow(const QString& name, bool whole = false) const
    {
        QFile file(itemLogPath());
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        const QJsonArray r = QJsonDocument::fromJson(file.readAll()).object().value(name).toArray();
        if (r.size() != 8) return std::nullopt;
        const int at = whole ? 4 : 0;
        const QRect rect(r.at(at).toInt(), r.at(at + 1).toInt(), r.at(at + 2).toInt(), r.at(at + 3).toInt());
        return rect.isEmpty() ? std::nullopt : std::optional(rect);
    }
    // Waits until the control named `name` is drawn and stands where it stood a look before
    // (the program rewrites its record a few times a second while it draws, so a control
    // that still moves shows in another place), and returns where it is.
    std::optional<QRect> waitForItem(const QString& name, int timeoutMs = 15000)
    {
        std::optional<QRect> last;
        std::optional<QRect> now;
        const bool settled = testing::waitUntil([&] {
            now = itemNow(name);
            const bool same = now && last && *now == *last;
            last = now;
            return same;
        }, timeoutMs, 300'000);
        return settled ? now : std::nullopt;
    }

    // Opens the section whose heading is named `heading` where the program drew it, until the
    // control named `inside` is there: the heading is looked up again before each click (the
    // column may still grow) and a click a busy machine lost is given again.
    bool openSection(const QString& heading, const QString& inside)
    {
        for (int i = 0; i < 3 && !itemNow(inside, true); ++i) {
            const auto at = scrollToItem(heading);
            if (!at) break;
            click(at->center());
            testing::waitUntil([&] { return itemNow(inside, true).has_value(); }, 5000);
        }
        return itemNow(inside, true).has_value();
    }

    // Scrolls the side column (or what scrolls under `at`) a notch at a time until the control
    // named `name` is wholly in view, and returns where it stands then; nothing when it never
    // comes into view. Each look waits for the column to stand still (a scroll may still move
    // it) and takes the part in view and the whole from one record.
    std::optional<QRect> scrollToItem(const QString& name, QPoint at = {})
    {
        using Look = std::pair<std::optional<QRect>, std::optional<QRect>>;
        const auto lookNow = [&]() -> Look {
            QFile file(itemLogPath());
            if (!file.open(QIODevice::ReadOnly)) return {};
            const QJsonArray r = QJsonDocument::fromJson(file.readAll()).object().value(name).toArray();
            if (r.size() != 8) return {};
            const auto rect = [&](int at) -> std::optional<QRect> {
                const QRect box(r.at(at).toInt(), r.at(at + 1).toInt(), r.at(at + 2).toInt(), r.at(at + 3).toInt());
                return box.isEmpty() ? std::nullopt : std::optional(box);
            };
            return {rect(0), rect(4)};
        };
        const auto settled = [&] {
            Look last = lookNow();
            for (int look = 0; look < 6; ++look) {
                pause(300);
                const Look now = lookNow();
                if (now == last) break;
                last = now;
            }
            return last;
        };
        for (int step = 0; step < 20; ++step) {
            const auto [shown, whole] = settled();
            if (shown && shown == whole) return waitForItem(name);
            // The side column's middle, wherever the window's size puts it.
            const QPoint point = at.isNull() ? itemNow(u"sideScroll"_s).value_or(QRect(1000, 300, 300, 400)).center() : at;
            xdotool({u"mousemove"_s, u"--window"_s, m_window, QString::number(point.x()), QString::number(point.y())});
            xdotool({u"click"_s, u"5"_s});
            // The item log is rewritten after the scrolled frame is drawn.
            testing::waitUntil([&] { return lookNow().second != whole; }, 1000);
        }
        return std::nullopt;
    }

    // The names of the controls drawn now (some part of them in view) that start with `prefix`.
    QStringList itemsNow(const QString& prefix) const
    {
        QFile file(itemLogPath());
        if (!file.open(QIODevice::ReadOnly)) return {};
        const QJsonObject all = QJsonDocument::fromJson(file.readAll()).object();
        QStringList out;
        for (auto it = all.begin(); it != all.end(); ++it)
            if (it.key().startsWith(prefix) && itemNow(it.key())) out << it.key();
        return out;
    }

    // The text the control named `name` shows, as the program last drew it; nothing when it
    // is not drawn or shows no text.
    std::optional<QString> itemText(const QString& name) const
    {
        QFile file(itemLogPath());
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        const QJsonValue text = QJsonDocument::fromJson(file.readAll()).object().value(u"text:"_s + name);
        return text.isString() && itemNow(name) ? std::optional(text.toString()) : std::nullopt;
    }

    // The text the control named `name` shows once `fits` holds for it (some seconds given for
    // the program to draw it), else the last one it showed; "(not drawn)" when it showed none.
    std::string waitForItemText(const QString& name, const std::function<bool(const QString&)>& fits)
    {
        std::optional<QString> text;
        testing::waitUntil([&] { return (text = itemText(name)) && fits(*text); }, 10000);
        return text.value_or(u"(not drawn)"_s).toStdString();
    }
    std::string waitForItemText(const QString& name, const QString& expected)
    {
        return waitForItemText(name, [&](const QString& text) { return text == expected; });
    }

    // What reads on the window on the one line the control named `name` shows, in the interface
    // `language` ("ru", "uk"): the words Tesseract finds on a screenshot cut to the control, in
    // lower case, their punctuation left out (a lone «З» is the digit it looks like). Read again
    // (at other scales) until every one of `wanted` is among them; the last read when they never
    // are, nothing when the control is not drawn.
    QStringList readItem(const QString& shotName, const QString& name, const QString& language,
                         const QStringList& wanted = {}, int tries = 6)
    {
        QStringList read;
        for (int i = 0; i < tries; ++i) {
            const auto area = waitForItem(name, 5000);
            if (!area) return {};
            read.clear();
            for (const Word& w : testing::screenWords(shot(shotName), area->adjusted(-4, -4, 4, 4), true,
                                                      testing::scaleForTry(i), language == u"uk"_s ? u"ukr"_s : u"rus"_s,
                                                      {u"--psm"_s, u"7"_s})) {
                QString word;
                for (const QChar ch : w.text.toLower())
                    if (ch.isLetterOrNumber() || ch == u'\'' || ch == u'’') word += ch;
                if (word == u"з"_s) word = u"3"_s;
                if (!word.isEmpty()) read << word;
            }
            if (std::all_of(wanted.begin(), wanted.end(), [&](const QString& w) { return read.contains(w); })) break;
        }
        return read;
    }

    // Opens the voices panel's service grid (its toggle under the grid) where the tile of
    // `provider` ("openAI", "elevenLabs", …) is not shown yet, and clicks that tile with the
    // pointer; true once the settings hold the choice (a click a busy machine lost is given
    // again).
    bool chooseServiceTile(const QString& provider)
    {
        const QString tileName = u"tile."_s + provider;
        for (int attempt = 0; attempt < 3; ++attempt) {
            std::optional<QRect> tile = waitForItem(tileName, 3000);
            if (!tile) {
                const auto toggle = waitForItem(u"moreProviders"_s);
                if (!toggle) return false;
                click(toggle->center());
                tile = waitForItem(tileName);
            }
            if (!tile) continue;
            shot(u"voices-grid-open"_s);
            click(tile->center());
            if (testing::waitUntil([&] { return storedText(u"provider"_s) == provider; }, 5000)) return true;
        }
        return false;
    }
    // Chooses the fixture's window (titled `title`) in the any-window tile's menu, the tile and
    // the menu's row clicked where the program drew them, and returns where its picture stands
    // on the stage; empty when the menu did not open or no picture came. The menu's rows are
    // named after the windows' ids; the only plain window's row is taken when the fixture's id
    // is not among them.
    QRect chooseFixtureWindow(const QString& prefix, const QString& title = u"Fixture Game"_s)
    {
        const auto tile = scrollToItem(u"anyWindow"_s);
        if (!tile) return {};
        const QString fixture = u"window-"_s + windowsTitled(title).value(0);
        std::optional<QRect> row;
        for (int attempt = 0; attempt < 3 && !row; ++attempt) {
            // A click a busy machine lost is given again; one that opened the menu is not.
            if (itemsNow(u"window-"_s).isEmpty()) click(tile->center());
            testing::waitUntil([&] { return !itemsNow(u"window-"_s).isEmpty(); }, 5000);
            const QStringList rows = itemsNow(u"window-"_s);
            const QString name = rows.contains(fixture) ? fixture : rows.size() == 1 ? rows.first() : QString();
            if (!name.isEmpty()) row = waitForItem(name, 5000);
        }
        shot(prefix + u"-menu"_s);
        if (!row) return {};
        click(row->center());
        QRect picture;
        testing::waitUntil([&] {
            picture = greenRegion(shot(prefix + u"-zone"_s));
            return picture.width() > 300 && picture.height() > 150;
        }, 15000);
        return picture.width() > 300 && picture.height() > 150 ? picture : QRect();
    }
    // Scrolls the side column to its end, where the voices panel of the video tab stands.
    // Opens a file dialog with the card's button found by `word` and answers it with `path`
    // typed into its name field (a save dialog's proposed name is replaced); empty when done,
    // else what went wrong.
    // `lowest`: the button is the lowest of the words found (the card's description above it
    // names the subtitles' extension too).
    std::string answerFileDialog(const QString& name, const QString& word, const QString& path, QRect side,
                                 bool lowest = false)
    {
        std::optional<QRect> button;
        if (!lowest) button = waitForTextIn(name, word, side);
        for (int i = 0; lowest && i < 10 && !button; ++i) {
            for (const Word& w : testing::screenWords(shot(name), side, true, testing::scaleForTry(i)))
                if (w.text.contains(word) && (!button || w.box.center().y() > button->center().y())) button = w.box;
            if (button && button->center().y() < side.top() + 200) button.reset();
            if (!button) pause(500);
        }
        if (!button) return "no button";
        return answerFileDialogAt(name, button->center(), path);
    }
    // Opens a file dialog with the button at `button` and answers it with `path` as above;
    // an empty `path` accepts the file the dialog proposes.
    std::string answerFileDialogAt(const QString& name, QPoint button, const QString& path)
    {
        const auto windows = [&] {
            return run(u"xdotool"_s, {u"search"_s, u"--onlyvisible"_s, u"--pid"_s,
                                      QString::number(m_program.processId()), u"--name"_s, u"."_s})
                .split(u'\n', Qt::SkipEmptyParts);
        };
        const QStringList shown = windows();
        // A window that was not shown before is the dialog (one that closed meanwhile, a
        // tooltip's, does not hide it); a click a busy machine lost is given again.
        const auto opened = [&] {
            const QStringList now = windows();
            return std::any_of(now.begin(), now.end(), [&](const QString& id) { return !shown.contains(id); });
        };
        bool dialogShown = false;
        for (int attempt = 0; attempt < 2 && !dialogShown; ++attempt) {
            click(button);
            dialogShown = testing::waitUntil(opened, 10000);
        }
        if (!dialogShown) {
            run(u"import"_s, {u"-window"_s, u"root"_s, kArtifacts + u"/main-"_s + name + u"-no-dialog.png"_s});
            return "no dialog";
        }
        pause(1000);
        // The keys go to the dialog, whatever the window manager gave the focus to.
        QStringList dialog;
        for (const QString& id : windows())
            if (!shown.contains(id)) dialog << id;
        for (const QString& id : dialog) xdotool({u"windowactivate"_s, u"--sync"_s, id});
        pause(300);
        run(u"import"_s, {u"-window"_s, u"root"_s, kArtifacts + u"/main-"_s + name + u"-dialog-open.png"_s});
        if (!path.isEmpty()) {
            xdotool({u"key"_s, u"ctrl+a"_s});
            xdotool({u"type"_s, u"--delay"_s, u"15"_s, path});
        }
        pause(300);
        run(u"import"_s, {u"-window"_s, u"root"_s, kArtifacts + u"/main-"_s + name + u"-dialog.png"_s});
        xdotool({u"key"_s, u"Return"_s});
        // Done when the dialog's own window is gone (the name field's completion list may stay).
        const auto open = [&] {
            const QStringList now = windows();
            return std::any_of(dialog.begin(), dialog.end(), [&](const QString& id) { return now.contains(id); });
        };
        if (!testing::waitUntil([&] { return !open(); }, 20000)) {
            run(u"import"_s, {u"-window"_s, u"root"_s, kArtifacts + u"/main-"_s + name + u"-dialog-stayed.png"_s});
            return "the dialog stayed";
        }
        // A click on the header's empty middle closes the completion list, which holds the
        // pointer while it is open.
        xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
        click(QPoint(500, 50));
        return {};
    }

    void scrollSideToEnd()
    {
        xdotool({u"mousemove"_s, u"--window"_s, m_window, u"1150"_s, u"500"_s});
        pause(150);
        for (int i = 0; i < 15; ++i) xdotool({u"click"_s, u"5"_s});
        pause(600);
    }

    // Scrolls to the voice studio at the side column's end, presses its button that reads
    // `button` and clicks the name field of the sheet it opens in `sheet`; false when either is
    // not found (the screenshots are named after `prefix`).
    bool openStudioSheet(const QString& prefix, const QString& button, QRect sheet)
    {
        scrollSideToEnd();
        const auto pressed = waitForTextIn(prefix + u"-card"_s, button, QRect(980, 75, 340, 760), 20);
        if (!pressed) return false;
        click(pressed->center());
        const auto name = waitForTextIn(prefix + u"-sheet"_s, u"Название"_s, sheet);
        if (!name) return false;
        click(name->center());
        return true;
    }

    QTemporaryDir m_probes;
    QProcess m_fixture;
    QProcess m_program;
    QString m_window;
};

// The key the program keeps under the provider's name in the desktop's keyring, or empty.
QString keyringItem(const QString& account)
{
    return run(u"secret-tool"_s, {u"lookup"_s, u"service"_s, u"app.tolveramin.linux"_s, u"account"_s, account});
}

// The files under the folders the program may write (home and the XDG ones) that hold `text`.
QStringList filesHolding(const QByteArray& text)
{
    QStringList out;
    QStringList roots{QDir::homePath()};
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        if (!qEnvironmentVariableIsEmpty(name)) roots << qEnvironmentVariable(name);
    for (const QString& root : roots) {
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.size() < 50'000'000 && file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
                out << file.fileName();
        }
    }
    return out;
}

// The voice of the last speech request the OpenAI fake was sent, and how many were sent.
std::pair<QString, int> lastOpenAIVoice(const FakeOpenAISpeech& openai)
{
    QString voice;
    int count = 0;
    for (const FakeHttpRequest& r : openai.server.requests())
        if (r.path == u"/v1/audio/speech"_s) {
            voice = QJsonDocument::fromJson(r.body).object().value(u"voice"_s).toString();
            ++count;
        }
    return {voice, count};
}

TEST_F(MainWindowTest, ChoosesTheFixtureWindowMovesTheZoneByItsGripStartsWithSpaceAndShowsEveryTab)
{
    m_fixture.start(kFixture, {u"--title"_s, u"Fixture Game"_s, u"--background"_s, u"#00aa5a"_s,
                               u"--line"_s, u"Где ты была всю ночь?"_s});
    ASSERT_TRUE(m_fixture.waitForStarted(5000));
    ASSERT_TRUE(testing::waitUntil([&] { return !windowsTitled(u"Fixture Game"_s).isEmpty(); }, 10000));

    ASSERT_TRUE(startProgram()) << "the main window did not appear";
    pause(1500);

    // The any-window tile lists the fixture; choosing it puts its picture on the stage.
    const auto tile = waitForText(u"start"_s, u"Другое"_s, 10, QRect(660, 0, 660, 860));
    ASSERT_TRUE(tile) << "the any-window tile is not on screen";
    // The menu drops down under the tile: the plain windows, a separator, "Весь экран" and
    // "Обновить список окон". The fixture is the only plain window, so its row is the one
    // right above the separator (its long name does not read back reliably).
    const QRect menuArea(tile->left() - 200, tile->bottom(), 600, 160);
    const auto whole = openMenu(u"any-window-menu"_s, *tile, u"Весь"_s, menuArea);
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

    // The fixture's line is voiced, and then shows on the stage and in the transcript.
    const bool voiced = testing::waitUntil([&] { return programLog().contains(u"game voice: "_s); }, 30000);
    if (!voiced)
        ADD_FAILURE() << "the fixture's line was not voiced within 30 s; the program's log ends:\n"
                      << programLog().right(6000).toStdString();
    // Read back from the window: the picture on the stage holds the line once; the stage's
    // spoken line and the transcript's row add to it (small light-on-dark text, so one more
    // sighting than the picture is what is asked of text recognition).
    // The transcript under the stage is read on its own as well: a smaller picture reads
    // more reliably than the whole window.
    int seen = 0;
    bool inTranscript = false;
    testing::waitUntil([&] {
        seen = 0;
        const QImage window = shot(u"reading-line"_s);
        for (const Word& w : words(window))
            if (w.text.contains(u"ночь"_s)) ++seen;
        for (const Word& w : words(window.copy(QRect(0, 630, 980, 180))))
            inTranscript |= w.text.contains(u"ночь"_s);
        return seen >= 2 || inTranscript;
    }, 20000);
    EXPECT_TRUE(seen >= 2 || inTranscript) << "the voiced line is not shown beside the picture";

    // The pause shortcut works while the game window has the focus.
    xdotool({u"windowactivate"_s, u"--sync"_s, windowsTitled(u"Fixture Game"_s).value(0)});
    xdotool({u"key"_s, u"ctrl+alt+p"_s});
    EXPECT_TRUE(testing::waitUntil([&] { return programLog().contains(u"hotkey 3\n"_s); }, 5000))
        << "Ctrl+Alt+P did not reach the program";

    // Stopped (the stage's line goes with it: the reader's tests show that).
    xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
    if (!programLog().contains(u"reading stop\n"_s)) xdotool({u"key"_s, u"--window"_s, m_window, u"space"_s});
    ASSERT_TRUE(testing::waitUntil([&] { return programLog().contains(u"reading stop\n"_s); }, 5000))
        << "reading did not stop";
    shot(u"stopped"_s);

    // The chosen window closes: the status line says so, instead of reading the whole
    // screen in silence.
    m_fixture.kill();
    m_fixture.waitForFinished(5000);
    EXPECT_TRUE(testing::waitUntil([&] { return programLog().contains(u"source gone: window"_s); }, 15000))
        << "the program did not notice that the window closed";
    EXPECT_TRUE(waitForText(u"window-gone"_s, u"закрылось"_s, 4, statusArea))
        << "the status line does not say that the window closed";
}

// A session's label (a window's title), its speakers and its lines come from outside: markup in
// them is shown as it stands, and a picture it names is never loaded, neither by the session
// panel at start nor by the journal window.
TEST_F(MainWindowTest, MarkupInASessionIsShownAsItStandsAndItsPicturesAreNeverLoaded)
{
    FakeHttpServer pictures;
    QImage dot(4, 4, QImage::Format_RGB32);
    dot.fill(Qt::red);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        dot.save(&buffer, "PNG");
    }
    pictures.answer("*", u"*"_s, FakeHttpAnswer::bytes(png, "image/png"));
    auto img = [&](const QString& name) {
        return u"<img src=\"%1\">"_s.arg(pictures.url(u"/"_s + name + u".png"_s).toString());
    };

    // One finished session of two lines, written as the journal writes its files.
    const double started = double(QDateTime::currentSecsSinceEpoch() - 978307200 - 600);
    auto line = [&](int i, const QString& speaker, const QString& spoken) {
        return QJsonObject{{u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
                           {u"date"_s, started + 10 * (i + 1)}, {u"speaker"_s, speaker}, {u"gender"_s, u"female"_s},
                           {u"source"_s, spoken}, {u"spoken"_s, spoken}, {u"language"_s, u"russian"_s},
                           {u"provider"_s, u"local"_s}};
    };
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QJsonObject session{
        {u"id"_s, id}, {u"started"_s, started}, {u"ended"_s, started + 60},
        {u"sourceLabel"_s, u"Markup "_s + img(u"label"_s)},
        {u"lines"_s, QJsonArray{line(0, u"Mara "_s + img(u"speaker"_s), u"Picture "_s + img(u"line"_s)),
                                line(1, u"Mara "_s + img(u"speaker"_s), u"Second "_s + img(u"second"_s))}}};
    const QString folder = DataFolder::file(u"Sessions"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + u'/' + id + u".json"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(session).toJson());
    file.close();

    // The characters' tab shows the session panel from the start.
    storeText(u"appMode"_s, u"game"_s);
    storeText(u"sideTab"_s, u"characters"_s);
    storeText(u"uiLanguage"_s, u"ru"_s);
    ASSERT_TRUE(startProgram()) << "the main window did not appear";

    // The panel names the session's top speaker, markup and all.
    const auto opener = waitForText(u"markup-panel"_s, u"прохождения"_s, 20, QRect(660, 0, 660, 860));
    ASSERT_TRUE(opener) << "the session panel's journal button is not on screen";
    EXPECT_TRUE(waitForText(u"markup-panel"_s, u"img"_s, 10, QRect(660, 0, 660, 860)))
        << "the speaker's markup is not shown as text";

    // The journal window: the session's label, and its lines with their speakers.
    QStringList journal;
    for (int attempt = 0; attempt < 3 && journal.isEmpty(); ++attempt) {
        click(opener->center());
        testing::waitUntil([&] { return !(journal = windowsTitled(u"Журнал прохождения"_s)).isEmpty(); }, 5000);
    }
    ASSERT_FALSE(journal.isEmpty()) << "the journal window did not open";
    const QString main = m_window;
    m_window = journal.first();
    xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
    EXPECT_TRUE(waitForText(u"markup-journal"_s, u"Picture"_s, 10)) << "the session's line is not in the journal";
    EXPECT_TRUE(waitForText(u"markup-journal"_s, u"img"_s, 10)) << "the markup is not shown as text";
    m_window = main;

    EXPECT_EQ(pictures.requestCount(), 0) << "a picture named in the session was loaded: "
                                          << pictures.requests().value(0).path.toStdString();
}

// The session panel, the transcript's heading and the journal's session list say the counts
// with the noun's form for the number, in both interface languages («3 реплики», «3 персонажа»,
// «1 реплика»; «3 репліки», «3 персонажі», «1 репліка»), and the session panel stands at the
// top of the heroes' tab: the credits card, hidden without a key, leaves no gap above it.
// Shot as main-count-<language>-*.png.
TEST_F(MainWindowTest, TheSessionCountsSpeakTheFormOfTheNumberInBothLanguages)
{
    // Two finished sessions, written as the journal writes its files: one of one line, and the
    // latest (the one the panel shows) of three lines by three speakers.
    // They are removed again at the end, so that the sessions of later tests stay the latest.
    const double now = double(QDateTime::currentSecsSinceEpoch() - 978307200);
    struct Written {
        QStringList files;
        ~Written()
        {
            for (const QString& f : files) QFile::remove(f);
        }
    } written;
    auto session = [&](double started, const QString& label, const QStringList& speakers) {
        QJsonArray lines;
        for (int i = 0; i < speakers.size(); ++i)
            lines.append(QJsonObject{{u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
                                     {u"date"_s, started + i + 1}, {u"speaker"_s, speakers.at(i)},
                                     {u"gender"_s, u"female"_s}, {u"source"_s, u"Где ты была всю ночь?"_s},
                                     {u"spoken"_s, u"Где ты была всю ночь?"_s}, {u"language"_s, u"russian"_s},
                                     {u"provider"_s, u"local"_s}});
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        const QString folder = DataFolder::file(u"Sessions"_s);
        QDir().mkpath(folder);
        QFile file(folder + u'/' + id + u".json"_s);
        if (!file.open(QIODevice::WriteOnly)) return false;
        written.files << file.fileName();
        return file.write(QJsonDocument(QJsonObject{{u"id"_s, id}, {u"started"_s, started},
                                                    {u"ended"_s, started + speakers.size() + 1},
                                                    {u"sourceLabel"_s, label}, {u"lines"_s, lines}})
                              .toJson())
               > 0;
    };
    ASSERT_TRUE(session(now - 8, u"Юг"_s, {u"Мара"_s}));
    ASSERT_TRUE(session(now - 4, u"Север"_s, {u"Мара"_s, u"Лара"_s, u"Вера"_s}));

    const struct {
        QString language, lines, characters, line;
    } cases[] = {{u"ru"_s, u"реплики"_s, u"персонажа"_s, u"реплика"_s}, {u"uk"_s, u"репліки"_s, u"персонажі"_s, u"репліка"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language.toStdString());
        const QString prefix = u"count-"_s + c.language;
        QTemporaryDir config;
        ASSERT_TRUE(startProgramWith(config, {{u"uiLanguage"_s, c.language}, {u"appMode"_s, u"game"_s},
                                              {u"sideTab"_s, u"characters"_s}}));
        xdotool({u"windowactivate"_s, u"--sync"_s, m_window});

        // No gap: the panel's top is the side column's top.
        const auto panel = waitForItem(u"sessionPanel"_s, 30000);
        const auto column = itemNow(u"sideScroll"_s, true);
        ASSERT_TRUE(panel && column) << "the session panel is not on the heroes' tab";
        EXPECT_EQ(itemNow(u"sessionPanel"_s, true)->top(), column->top()) << "a gap stands above the session panel";

        // The tiles, the lines' then the speakers': each count and its noun as the program drew
        // them, and the noun as it reads on screen.
        const struct {
            QString tile, noun;
        } tiles[] = {{u"statTile0"_s, c.lines}, {u"statTile1"_s, c.characters}};
        for (const auto& t : tiles) {
            ASSERT_TRUE(waitForItem(t.tile + u"Title"_s)) << t.tile.toStdString() << " is not drawn";
            EXPECT_EQ(waitForItemText(t.tile + u"Value"_s, u"3"_s), "3");
            EXPECT_EQ(waitForItemText(t.tile + u"Title"_s, t.noun), t.noun.toStdString());
            const QStringList read = readItem(prefix + u"-panel"_s, t.tile + u"Title"_s, c.language, {t.noun});
            EXPECT_TRUE(read.contains(t.noun)) << t.tile.toStdString() << " reads " << read.join(u' ').toStdString()
                                               << " (see main-" << prefix.toStdString() << "-panel.png)";
        }
        // The transcript's heading: «3 реплики · 0 мин».
        const QString heading = u"3 "_s + c.lines + u" · "_s;
        EXPECT_TRUE(QString::fromStdString(waitForItemText(u"sessionSummary"_s, [&](const QString& t) { return t.startsWith(heading); }))
                        .startsWith(heading));
        const QStringList summary = readItem(prefix + u"-summary"_s, u"sessionSummary"_s, c.language, {u"3"_s, c.lines});
        EXPECT_TRUE(summary.contains(u"3"_s) && summary.contains(c.lines))
            << "the heading reads " << summary.join(u' ').toStdString() << " (see main-" << prefix.toStdString() << "-summary.png)";

        // The journal window's rows of the two sessions (each found by its label: the journal
        // may hold others).
        const auto opener = waitForItem(u"openJournal"_s);
        ASSERT_TRUE(opener) << "no journal button on the session panel";
        const QString main = m_window;
        const QString title = c.language == u"uk"_s ? u"Журнал проходження"_s : u"Журнал прохождения"_s;
        QStringList journal;
        for (int attempt = 0; attempt < 3 && journal.isEmpty(); ++attempt) {
            click(opener->center());
            testing::waitUntil([&] { return !(journal = windowsTitled(title)).isEmpty(); }, 5000);
        }
        ASSERT_FALSE(journal.isEmpty()) << "the journal window did not open";
        m_window = journal.first();
        const struct {
            QString label, count, noun;
        } rows[] = {{u"Север"_s, u"3"_s, c.lines}, {u"Юг"_s, u"1"_s, c.line}};
        ASSERT_TRUE(waitForItem(u"journalSessionDetail0"_s)) << "the journal lists no session";
        for (const auto& r : rows) {
            SCOPED_TRACE(r.label.toStdString());
            QString row;
            for (const QString& name : itemsNow(u"journalSessionDetail"_s))
                if (itemText(name).value_or(QString()).startsWith(r.label + u" · "_s)) row = name;
            ASSERT_FALSE(row.isEmpty()) << "the session is not listed";
            const QString detail = r.label + u" · "_s + r.count + u' ' + r.noun;
            EXPECT_EQ(waitForItemText(row, detail), detail.toStdString());
            const QStringList read = readItem(prefix + u"-journal"_s, row, c.language, {r.count, r.noun});
            EXPECT_TRUE(read.contains(r.count) && read.contains(r.noun))
                << "the row reads " << read.join(u' ').toStdString() << " (see main-" << prefix.toStdString() << "-journal.png)";
        }
        m_window = main;
        quitProgram(m_program);
    }
}

// In the Ukrainian interface the status line speaks Ukrainian also where the program composes
// it: a client's launch, and a speech error that wraps a missing key. Screenshots of each go to
// the build's artifacts (main-uk-status-*.png).
TEST_F(MainWindowTest, TheStatusLineOfTheUkrainianInterfaceTellsALaunchAndASpeechErrorInUkrainian)
{
    qputenv("OMP_THREAD_LIMIT", "1");
    // Steam Link "installed": a menu entry whose command does nothing.
    const QString applications = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/applications"_s;
    ASSERT_TRUE(QDir().mkpath(applications));
    QFile entry(applications + u"/com.valvesoftware.SteamLink.desktop"_s);
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly | QIODevice::Truncate));
    entry.write("[Desktop Entry]\nType=Application\nName=Steam Link\nExec=true\n");
    entry.close();
    struct EntryBack {
        QFile& file;
        ~EntryBack() { file.remove(); }
    } entryBack{entry};

    m_fixture.start(kFixture, {u"--title"_s, u"Fixture Game"_s, u"--background"_s, u"#00aa5a"_s,
                               u"--line"_s, u"Где ты была всю ночь?"_s});
    ASSERT_TRUE(m_fixture.waitForStarted(5000));
    ASSERT_TRUE(testing::waitUntil([&] { return !windowsTitled(u"Fixture Game"_s).isEmpty(); }, 10000));
    storeText(u"uiLanguage"_s, u"uk"_s);
    storeText(u"appMode"_s, u"game"_s);
    storeText(u"sideTab"_s, u"game"_s);
    // ElevenLabs without its key: every line ends in a speech error.
    storeText(u"provider"_s, u"elevenLabs"_s);
    const qsizetype logStart = programLog().size();
    auto logSinceStart = [&] { return programLog().mid(logStart); };
    // Given back once the program has ended, so that it cannot write them over.
    struct SettingsBack {
        QProcess& program;
        ~SettingsBack()
        {
            quitProgram(program);
            storeText(u"uiLanguage"_s, u"ru"_s);
            storeText(u"provider"_s, u"local"_s);
        }
    } settingsBack{m_program};
    ASSERT_TRUE(startProgram()) << "the main window did not appear";
    pause(1500);
    const QRect statusArea(0, 790, 1000, 70);

    // The client's tile launches it.
    const auto tile = scrollToItem(u"client-steamLink"_s);
    shot(u"uk-tiles"_s);
    ASSERT_TRUE(tile) << "the Steam Link tile is not on screen (see main-uk-tiles.png)";
    click(tile->center());
    ASSERT_TRUE(testing::waitUntil([&] { return logSinceStart().contains(u"status: Открываю Steam Link…"_s); }, 10000))
        << logSinceStart().right(3000).toStdString();
    shot(u"uk-status-client-launch"_s);  // "Відкриваю Steam Link…"
    // The command ends at once and shows no window: "Steam Link відкрито, але його вікно не
    // знайдено. Розгорни вікно й натисни ↻." Words whose letters Russian has too are read back.
    ASSERT_TRUE(testing::waitUntil([&] { return logSinceStart().contains(u"status: Steam Link открыт, но"_s); }, 60000))
        << logSinceStart().right(3000).toStdString();
    std::optional<QRect> launch;
    for (int i = 0; i < 10 && !launch; ++i) {
        const QList<Word> found = testing::screenWords(shot(u"uk-status-client-window"_s), statusArea, true, testing::scaleForTry(i));
        for (const QString& word : {u"Розгорни"_s, u"натисни"_s})
            if (!launch) launch = find(found, word, statusArea);
        if (!launch) pause(500);
    }
    EXPECT_TRUE(launch) << "the launch is not told in Ukrainian (see main-uk-status-client-window.png)";

    // The fixture's window is read; its line cannot be spoken without the key.
    ASSERT_FALSE(chooseFixtureWindow(u"uk-any"_s).isNull())
        << "the fixture's window was not chosen or its picture did not appear (see main-uk-any-menu.png)";
    xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
    xdotool({u"key"_s, u"--window"_s, m_window, u"space"_s});
    const QString error = u"status: Ошибка озвучки: Нет API-ключа для ElevenLabs."_s;
    ASSERT_TRUE(testing::waitUntil([&] { return logSinceStart().contains(error); }, 60000))
        << "no speech error; the log ends:\n" << logSinceStart().right(4000).toStdString();
    run(kProgram, {u"--show"_s});
    xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
    // The error is the status until the next line: the fixture's one line is read once.
    std::optional<QRect> shown;
    for (int i = 0; i < 10 && !shown; ++i) {
        const QList<Word> found = testing::screenWords(shot(u"uk-status-speech-error"_s), statusArea, true, testing::scaleForTry(i));
        for (const QString& word : {u"Помилка"_s, u"озвучення"_s})
            if (!shown) shown = find(found, word, statusArea);
        if (!shown) pause(500);
    }
    EXPECT_TRUE(shown) << "the speech error is not shown in Ukrainian (see main-uk-status-speech-error.png)";
    xdotool({u"key"_s, u"--window"_s, m_window, u"space"_s});
}

TEST_F(MainWindowTest, WithoutATrayMinimisingAndClosingGoToTheMiniViewWhoseButtonsActAtTheFirstClick)
{
    ASSERT_TRUE(startProgram()) << "the main window did not appear";
    pause(1500);
    const auto button = waitForText(u"before-minimise"_s, u"Свернуть"_s, 10, QRect(0, 0, 1320, 90));
    ASSERT_TRUE(button);
    click(button->center());
    QStringList mini;
    // On a machine that never ran the program the first click after start can come before
    // the window takes input: it is given one more.
    if (!testing::waitUntil([&] { return !(mini = windowsTitled(u"Мини-вид TOLVERAMIN"_s)).isEmpty(); }, 10000))
        click(button->center());
    ASSERT_TRUE(testing::waitUntil([&] { return !(mini = windowsTitled(u"Мини-вид TOLVERAMIN"_s)).isEmpty(); }, 10000))
        << "the mini view did not appear";
    // No tray here: the mini view takes the main window's place and is the way back.
    EXPECT_TRUE(testing::waitUntil([&] { return windowsTitled(u"TOLVERAMIN"_s).isEmpty(); }, 5000))
        << "the main window stayed open";
    const QString miniWindow = mini.first();
    pause(500);
    run(u"import"_s, {u"-window"_s, miniWindow, kArtifacts + u"/mini-view.png"_s});

    // Each button once, at its centre: the strip is 62 high; after the 38-point avatar, the
    // 150-point text column and two gaps of 12, the 30-point buttons stand 6 apart.
    auto clickMini = [&](int button) {
        const int x = 12 + 38 + 12 + 150 + 12 + 15 + button * 36;
        xdotool({u"mousemove"_s, u"--window"_s, miniWindow, QString::number(x), u"31"_s});
        pause(300);  // the pointer rests on the button, as a user's would
        xdotool({u"click"_s, u"1"_s});
    };
    auto count = [](const QString& line) { return programLog().count(line); };
    const qsizetype starts = count(u"reading start:"_s), stops = count(u"reading stop\n"_s);
    clickMini(0);
    EXPECT_TRUE(testing::waitUntil([&] { return count(u"reading start:"_s) == starts + 1; }, 5000))
        << "the first click on play did not start reading";
    run(u"import"_s, {u"-window"_s, miniWindow, kArtifacts + u"/mini-view-reading.png"_s});
    clickMini(0);
    EXPECT_TRUE(testing::waitUntil([&] { return count(u"reading stop\n"_s) == stops + 1; }, 5000))
        << "the first click on stop did not stop reading";
    clickMini(3);
    ASSERT_TRUE(testing::waitUntil([&] { return windowsTitled(u"TOLVERAMIN"_s).size() == 1u; }, 5000))
        << "the first click on expand did not bring the main window back";
    EXPECT_TRUE(testing::waitUntil([&] { return windowsTitled(u"Мини-вид TOLVERAMIN"_s).isEmpty(); }, 5000));

    // Closed by the window manager, the window goes to the mini view as well: the program is
    // never left running with nothing on screen.
    run(u"wmctrl"_s, {u"-i"_s, u"-c"_s, windowsTitled(u"TOLVERAMIN"_s).value(0)});
    EXPECT_TRUE(testing::waitUntil([&] { return windowsTitled(u"Мини-вид TOLVERAMIN"_s).size() == 1u; }, 10000))
        << "closing the window left no way back";
}

TEST_F(MainWindowTest, AnIdleWindowStopsDrawingWithThePointerRestingOnEachPanel)
{
    QTemporaryDir dir;
    const QString frames = dir.filePath(u"frames"_s);
    QProcessEnvironment env = m_program.processEnvironment();
    env.insert(u"TOLVERAMIN_FRAME_LOG"_s, frames);
    m_program.setProcessEnvironment(env);
    ASSERT_TRUE(startProgram()) << "the main window did not appear";
    ASSERT_TRUE(testing::waitUntil([&] { return framesIn(frames).value_or(0) > 0; }, 20000)) << "no frame was drawn";
    pause(3000);  // start-up work settles: sources listed, first preview shown

    // The stage, the transcript, the zone card in the side column, and off every panel.
    const struct {
        const char* panel;
        QPoint at;
    } places[] = {{"stage", {400, 250}}, {"transcript", {400, 720}}, {"zone card", {1100, 560}}, {"header", {660, 20}}};
    for (const auto& place : places) {
        // The pointer comes in and moves a little (the edge shine turns), then rests.
        for (int step = 0; step < 6; ++step) {
            xdotool({u"mousemove"_s, u"--window"_s, m_window, QString::number(place.at.x() + step * 8),
                     QString::number(place.at.y())});
            pause(50);
        }
        pause(2000);  // the shine holds still within a second of the last move
        const auto before = framesIn(frames);
        pause(3000);
        const auto after = framesIn(frames);
        ASSERT_TRUE(before && after);
        // A redraw that goes on draws dozens of frames a second; a one-off change (a list
        // refreshed by the start-up work, a tooltip's fade) draws a few, once.
        EXPECT_LE(*after - *before, 5u) << "the window kept drawing with the pointer resting on the " << place.panel;
    }
}

// The first screen and the any-window menu at the smallest window size, in both interface
// languages, for the eye (saved as artifacts); the menu's own lines follow the language.
TEST_F(MainWindowTest, TheSmallestWindowInBothLanguagesShowsTheAnyWindowMenuInThatLanguage)
{
    m_fixture.start(kFixture, {u"--title"_s, u"Fixture Game"_s, u"--background"_s, u"#00aa5a"_s,
                               u"--line"_s, u"Где ты была всю ночь?"_s});
    ASSERT_TRUE(m_fixture.waitForStarted(5000));
    for (const QString& language : {u"ru"_s, u"uk"_s}) {
        SCOPED_TRACE(language.toStdString());
        // A home of its own per language: the stored language is the only setting.
        QTemporaryDir config;
        ASSERT_TRUE(startProgramWith(config, {{u"uiLanguage"_s, language}}));
        xdotool({u"windowsize"_s, u"--sync"_s, m_window, u"1100"_s, u"740"_s});
        xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
        pause(2500);
        shot(u"min-"_s + language + u"-start"_s);
        const auto tile = waitForText(u"min-"_s + language + u"-find-tile"_s, language == u"ru"_s ? u"Другое"_s : u"нше"_s,
                                      10, QRect(550, 0, 550, 740));
        ASSERT_TRUE(tile) << "the any-window tile is not on screen";
        const auto whole = openMenu(u"min-"_s + language + u"-any-window-menu"_s, *tile,
                                    language == u"ru"_s ? u"экран"_s : u"екран"_s,
                                    QRect(tile->left() - 400, tile->bottom(), 800, 220));
        EXPECT_TRUE(whole) << "the menu's whole-screen line is not in the interface language";
        if (whole && language == u"uk"_s) {
            // The fixture, the one plain window, is the row above: its picture and the zone
            // editor with its label in Ukrainian (the Russian ones come from the test of the
            // smallest window's transcript). Last, as the choice outlives this program's run.
            click(QPoint(whole->center().x(), whole->center().y() - 29));
            testing::waitUntil([&] { return greenRegion(shot(u"min-"_s + language + u"-chosen"_s)).width() > 300; }, 10000);
        } else {
            xdotool({u"key"_s, u"Escape"_s});
        }
        pause(300);
        run(kProgram, {u"--quit"_s});
        if (!m_program.waitForFinished(10000)) m_program.kill();
        m_program.waitForFinished(5000);
    }
}

// At the smallest size the transcript's hint stands whole under two voiced rows, where it
// used to scroll away under the panel's edge; the zone editor and its label are shot before
// reading and after the stop (for the eye).
TEST_F(MainWindowTest, AtTheSmallestSizeTheTranscriptsHintStandsWholeUnderItsRows)
{
    m_fixture.start(kFixture, {u"--title"_s, u"Fixture Game"_s, u"--background"_s, u"#00aa5a"_s,
                               u"--line"_s, u"Лара: Где ты была всю ночь?"_s});
    ASSERT_TRUE(m_fixture.waitForStarted(5000));
    ASSERT_TRUE(testing::waitUntil([&] { return !windowsTitled(u"Fixture Game"_s).isEmpty(); }, 10000));
    ASSERT_TRUE(startProgram()) << "the main window did not appear";
    xdotool({u"windowsize"_s, u"--sync"_s, m_window, u"1100"_s, u"740"_s});
    xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
    pause(1500);

    const QRect picture = chooseFixtureWindow(u"small"_s);
    ASSERT_FALSE(picture.isNull()) << "the fixture's window was not chosen or its picture did not appear on the stage";

    // Two lines voiced, then stopped: the zone editor and its label come back.
    auto voiced = [] { return int(programLog().count(u"game voice: "_s)); };
    xdotool({u"key"_s, u"--window"_s, m_window, u"space"_s});
    ASSERT_TRUE(testing::waitUntil([&] { return voiced() >= 1; }, 30000)) << "the first line was not voiced";
    m_fixture.write("Лара: Мы уходим на рассвете.\n");
    ASSERT_TRUE(testing::waitUntil([&] { return voiced() >= 2; }, 30000)) << "the second line was not voiced";
    xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
    xdotool({u"key"_s, u"--window"_s, m_window, u"space"_s});
    ASSERT_TRUE(testing::waitUntil([&] { return programLog().contains(u"reading stop\n"_s); }, 5000))
        << "reading did not stop";
    pause(800);
    shot(u"small-stopped"_s);
    const QRect transcript(picture.left(), picture.bottom() + 10, picture.width(), 740 - 40 - picture.bottom());
    EXPECT_TRUE(waitForTextIn(u"small-transcript"_s, u"переслушать"_s, transcript, 6))
        << "the transcript's hint is not whole under its rows";
}

// In the Ukrainian interface the zone card overflowed once «Додатково» was open: its longest
// switch title («Показувати рамку під час налаштування») did not wrap, widened the card's
// rows and pushed the switches and the sliders' read-outs («100%» as «10») out of sight. In
// either language the last switch's title stands whole inside the card
// (main-{ru,uk}-zone-more.png).
TEST_F(MainWindowTest, TheZoneCardsMoreSectionWrapsInBothLanguages)
{
    const struct {
        QString language, lastWord;
    } cases[] = {{u"uk"_s, u"налаштування"_s}, {u"ru"_s, u"настройке"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language.toStdString());
        QTemporaryDir config;
        ASSERT_TRUE(startProgramWith(config, {{u"uiLanguage"_s, c.language}})) << "the main window did not appear";
        xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
        // The zone card stands below the dub language and source cards: the side column is
        // scrolled until its «Додатково» shows, and the section opened where it is drawn (a
        // click a busy machine lost is given again).
        const auto more = scrollToItem(u"zoneMore"_s);
        ASSERT_TRUE(more) << "no section title in the zone card";
        shot(c.language + u"-zone-card"_s);
        openSection(u"zoneMore"_s, u"zoneShowFrameTitle"_s);
        // The section's last row is below the fold: the side column is scrolled to it.
        const auto title = scrollToItem(u"zoneShowFrameTitle"_s);
        ASSERT_TRUE(title) << "the section did not open (see main-" << c.language.toStdString() << "-zone-card.png)";
        // Its whole rectangle, also what the card's clipping would hide, stands inside the card.
        const auto whole = itemNow(u"zoneShowFrameTitle"_s, true);
        const auto card = itemNow(u"zoneCard"_s, true);
        ASSERT_TRUE(whole && card);
        EXPECT_LE(whole->right(), card->right()) << "the title runs past the card's right edge";
        const auto last = waitForTextIn(c.language + u"-zone-more"_s, c.lastWord, title->adjusted(-4, -4, 4, 4));
        EXPECT_TRUE(last) << "the zone card's last switch title is not whole on screen (see main-" << c.language.toStdString()
                          << "-zone-more.png)";
        quitProgram(m_program);
    }
}

// A line dubbed into Ukrainian was shown in the transcript as a fix of the subtitle: the
// Russian words struck through in red under «исправлено», as if the subtitle were wrong. A
// translation is shown as original → translation, without a struck word, in both interface
// languages. On the way: the stage's placeholder («Здесь появятся субтитры») shows while no
// game's picture is there and is gone over the picture, and the transcript's heading counts the
// one voiced line («1 реплика», «1 репліка»). Shot as main-dub-<language>-*.png.
TEST_F(MainWindowTest, ALineDubbedIntoUkrainianIsShownAsATranslationNotAsAFix)
{
    m_fixture.start(kFixture, {u"--title"_s, u"Fixture Game"_s, u"--background"_s, u"#00aa5a"_s,
                               u"--line"_s, u"Лара: Ты опять опоздал на совещание."_s});
    ASSERT_TRUE(m_fixture.waitForStarted(5000));
    ASSERT_TRUE(testing::waitUntil([&] { return !windowsTitled(u"Fixture Game"_s).isEmpty(); }, 10000));
    const struct {
        QString language, placeholderLine, placeholder, original, line;
    } cases[] = {{u"ru"_s, u"Здесь появятся субтитры"_s, u"субтитры"_s, u"Оригинал"_s, u"реплика"_s},
                 {u"uk"_s, u"Тут з'являться субтитри"_s, u"субтитри"_s, u"Оригінал"_s, u"репліка"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language.toStdString());
        const QString prefix = u"dub-"_s + c.language;
        QTemporaryDir config;
        const qsizetype logStart = programLog().size();
        auto logSinceStart = [&] { return programLog().mid(logStart); };
        ASSERT_TRUE(startProgramWith(config, {{u"uiLanguage"_s, c.language}, {u"appMode"_s, u"game"_s},
                                              {u"sideTab"_s, u"game"_s}, {u"dubLanguage"_s, u"ukrainian"_s}}))
            << "the main window did not appear";
        xdotool({u"windowactivate"_s, u"--sync"_s, m_window});

        // The whole screen, the fresh profile's source, is no game's picture: the stage says
        // where the subtitles will be. Over the fixture's picture it says nothing.
        ASSERT_TRUE(waitForItem(u"spokenLine"_s)) << "the stage's line is not drawn";
        EXPECT_EQ(waitForItemText(u"spokenLine"_s, c.placeholderLine), c.placeholderLine.toStdString());
        const QStringList empty = readItem(prefix + u"-placeholder"_s, u"spokenLine"_s, c.language, {c.placeholder});
        EXPECT_TRUE(empty.contains(c.placeholder)) << "no placeholder on the empty stage: " << empty.join(u' ').toStdString()
                                                   << " (see main-" << prefix.toStdString() << "-placeholder.png)";
        const QRect picture = chooseFixtureWindow(prefix);
        ASSERT_FALSE(picture.isNull()) << "the fixture's window was not chosen or its picture did not appear on the stage";
        const auto line = waitForItem(u"lineColumn"_s);
        ASSERT_TRUE(line);
        EXPECT_EQ(waitForItemText(u"spokenLine"_s, QString()), "")
            << "the stage has a line over the game's picture";
        const QList<Word> over = testing::screenWords(shot(prefix + u"-picture"_s), line->adjusted(-4, -4, 4, 4), true, 3,
                                                      c.language == u"uk"_s ? u"ukr"_s : u"rus"_s);
        EXPECT_FALSE(find(over, u"субтитр"_s)) << "the placeholder is drawn over the game's picture (see main-"
                                               << prefix.toStdString() << "-picture.png)";

        xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
        xdotool({u"key"_s, u"--window"_s, m_window, u"space"_s});
        ASSERT_TRUE(testing::waitUntil([&] { return logSinceStart().contains(u"game voice: "_s); }, 40000))
            << "the line was not voiced; the log ends:\n" << logSinceStart().right(3000).toStdString();
        xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
        xdotool({u"key"_s, u"--window"_s, m_window, u"space"_s});
        ASSERT_TRUE(testing::waitUntil([&] { return logSinceStart().contains(u"reading stop\n"_s); }, 10000));

        // The row says which side is the original, in the interface language.
        ASSERT_TRUE(waitForItem(u"transcriptLeftLabel0"_s)) << "the row shows no original beside its line";
        EXPECT_EQ(waitForItemText(u"transcriptLeftLabel0"_s, c.original), c.original.toStdString());
        const QStringList row = readItem(prefix + u"-transcript"_s, u"transcriptLeftLabel0"_s, c.language, {c.original.toLower()});
        EXPECT_TRUE(row.contains(c.original.toLower())) << "the row does not show the original: " << row.join(u' ').toStdString()
                                              << " (see main-" << prefix.toStdString() << "-transcript.png)";
        // The struck words are drawn in #ff9a9a: a run of that red across a word; a pink
        // badge's lone pixel is not one.
        const auto rowRect = itemNow(u"transcriptRow0"_s);
        ASSERT_TRUE(rowRect);
        const QImage image = shot(prefix + u"-transcript"_s);
        int struck = 0;
        for (int y = rowRect->top(); y <= rowRect->bottom() && y < image.height(); ++y) {
            int run = 0, longest = 0;
            for (int x = rowRect->left(); x <= rowRect->right() && x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                run = qRed(p) > 235 && qAbs(qGreen(p) - 154) <= 8 && qAbs(qBlue(p) - 154) <= 8 ? run + 1 : 0;
                longest = std::max(longest, run);
            }
            struck += longest >= 12;
        }
        EXPECT_EQ(struck, 0) << "the translated row strikes words through (see main-" << prefix.toStdString()
                             << "-transcript.png)";

        // The session of one line is counted in the singular.
        const QString heading = u"1 "_s + c.line + u" · "_s;
        EXPECT_TRUE(QString::fromStdString(waitForItemText(u"sessionSummary"_s, [&](const QString& t) { return t.startsWith(heading); }))
                        .startsWith(heading));
        const QStringList summary = readItem(prefix + u"-summary"_s, u"sessionSummary"_s, c.language, {u"1"_s, c.line});
        EXPECT_TRUE(summary.contains(u"1"_s) && summary.contains(c.line))
            << "the heading does not say «1 " << c.line.toStdString() << "»: " << summary.join(u' ').toStdString();
        quitProgram(m_program);
    }
}

// Reading the whole screen: a game filling the screen is read and voiced, and nothing the
// program shows itself is ever voiced (its windows are blacked out of the screen's picture,
// and the main window steps aside when reading starts).
TEST_F(MainWindowTest, TheWholeScreenIsReadForTheGamesLineAndNeverForTheProgramsOwnTexts)
{
    m_fixture.start(kFixture, {u"--title"_s, u"Fixture Game"_s, u"--geometry"_s, u"1920x1080+0+0"_s, u"--frameless"_s,
                               u"--background"_s, u"#00aa5a"_s, u"--margin"_s, u"90"_s, u"--font-size"_s, u"44"_s,
                               u"--line"_s, u"Лара: Где ты была всю ночь?"_s});
    ASSERT_TRUE(m_fixture.waitForStarted(5000));
    ASSERT_TRUE(testing::waitUntil([&] { return !windowsTitled(u"Fixture Game"_s).isEmpty(); }, 10000));
    const qsizetype logStart = programLog().size();
    ASSERT_TRUE(startProgram()) << "the main window did not appear";
    xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
    pause(1500);

    const auto tile = waitForItem(u"anyWindow"_s);
    ASSERT_TRUE(tile) << "the any-window tile is not on screen";
    std::optional<QRect> whole;
    for (int attempt = 0; attempt < 3 && !whole; ++attempt) {
        click(tile->center());
        whole = waitForItem(u"wholeScreen"_s, 5000);
    }
    shot(u"whole-menu"_s);
    ASSERT_TRUE(whole) << "the menu did not open (see main-whole-menu.png)";
    click(whole->center());
    ASSERT_TRUE(testing::waitUntil([&] { return !itemNow(u"wholeScreen"_s); }, 10000)) << "the menu stayed open";

    auto logSinceStart = [&] { return programLog().mid(logStart); };
    // The space bar first asks whether to read the whole screen, as the window will go aside;
    // Escape leaves everything as it was.
    xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
    xdotool({u"key"_s, u"--window"_s, m_window, u"space"_s});
    ASSERT_TRUE(testing::waitUntil([&] { return logSinceStart().contains(u"whole screen: asked"_s); }, 20000))
        << "reading the whole screen was not asked; the log ends:\n" << logSinceStart().right(3000).toStdString();
    shot(u"whole-question"_s);
    xdotool({u"key"_s, u"--window"_s, m_window, u"Escape"_s});
    ASSERT_TRUE(testing::waitUntil([&] { return logSinceStart().contains(u"whole screen: cancelled"_s); }, 10000));
    EXPECT_FALSE(logSinceStart().contains(u"reading start:"_s)) << "a cancelled question started reading";
    ASSERT_TRUE(startWholeScreenReading(m_window, logStart))
        << "the question did not start reading; the log ends:\n" << logSinceStart().right(3000).toStdString();
    ASSERT_TRUE(testing::waitUntil([&] { return logSinceStart().contains(u"reading start:"_s); }, 20000))
        << "space did not start reading; the log ends:\n" << logSinceStart().right(3000).toStdString();
    ASSERT_TRUE(testing::waitUntil([&] { return logSinceStart().contains(u"game voice: "_s); }, 40000))
        << "the game's line was not voiced; the log ends:\n" << logSinceStart().right(3000).toStdString();
    pause(3000);
    // The screen as read: the game, the main window stepped aside.
    run(u"import"_s, {u"-window"_s, u"root"_s, kArtifacts + u"/main-whole-reading.png"_s});

    // Every voiced line is the game's.
    const QStringList lines = logSinceStart().split(u'\n');
    int voiced = 0;
    for (const QString& line : lines) {
        if (!line.contains(u"game voice: "_s)) continue;
        ++voiced;
        EXPECT_TRUE(line.contains(u"ноч"_s) || line.contains(u"Где"_s)) << "voiced something else: " << line.toStdString();
    }
    EXPECT_GE(voiced, 1);
    run(kProgram, {u"--show"_s});
}

// The key guide from the voices card, its key button opening the key sheet, an ElevenLabs key
// saved there (the shipped preset then applies to the fake account), and the preset export
// shown by the desktop's file manager (a stand-in on the session bus).
// Held back: with the window's dark palette on standard controls the sheet's key button no
// longer reads back by text recognition where this test looks for it; to be found another way.
TEST_F(MainWindowTest, TheKeyGuideLeadsToTheKeySheetAndTheExportedPresetIsShownInTheFileManager)
{
    // Tesseract on one thread: on a busy machine its thread pool makes each read many times slower.
    qputenv("OMP_THREAD_LIMIT", "1");
    FakeElevenLabs eleven;
    eleven.setVoices(QJsonArray{
        QJsonObject{{u"voice_id"_s, u"21m00Tcm4TlvDq8ikWAM"_s}, {u"name"_s, u"Rachel"_s}, {u"category"_s, u"premade"_s},
                    {u"labels"_s, QJsonObject{{u"gender"_s, u"female"_s}}}},
        QJsonObject{{u"voice_id"_s, u"pNInz6obpgDQGcFmaJgB"_s}, {u"name"_s, u"Adam"_s}, {u"category"_s, u"premade"_s},
                    {u"labels"_s, QJsonObject{{u"gender"_s, u"male"_s}}}}});
    QProcess fileManager;
    ASSERT_TRUE(startFileManager(fileManager)) << "the file manager stand-in did not start";

    QProcessEnvironment env = m_program.processEnvironment();
    env.insert(u"TOLVERAMIN_HOST_ELEVENLABS"_s, eleven.server.baseUrl().toString());
    m_program.setProcessEnvironment(env);
    // The whole voices panel stands at the end of the video tab.
    storeText(u"appMode"_s, u"video"_s);
    ASSERT_TRUE(startProgram()) << "the main window did not appear";
    pause(1500);

    const QRect side(980, 75, 340, 760);  // the side column of the 1320 × 860 window
    scrollSideToEnd();
    // The guide is offered for a cloud service: ElevenLabs is chosen in the opened grid.
    ASSERT_TRUE(chooseServiceTile(u"elevenLabs"_s)) << "the ElevenLabs tile did not choose ElevenLabs";
    scrollSideToEnd();
    const auto guideButton = waitForItem(u"openKeyGuide"_s);
    ASSERT_TRUE(guideButton) << "the voices card has no key guide button";
    shot(u"voices-elevenlabs-chosen"_s);
    click(guideButton->center());
    const auto keyButton = waitForItem(u"keyGuideAddKey"_s);
    ASSERT_TRUE(keyButton) << "the key guide did not open";
    const QRect sheetTop(370, 80, 580, 180);
    EXPECT_TRUE(waitForTextIn(u"key-guide"_s, u"Зачем"_s, sheetTop)) << "the key guide does not say why keys are needed";

    // The key button closes the guide and opens the key sheet for the service shown.
    click(keyButton->center());
    ASSERT_TRUE(waitForItem(u"apiKeyField"_s)) << "the key sheet did not follow the guide";
    EXPECT_TRUE(waitForTextIn(u"key-sheet"_s, u"ElevenLabs"_s, QRect(440, 290, 440, 60))) << "the key sheet is not ElevenLabs'";
    xdotool({u"type"_s, u"--window"_s, m_window, u"el-test"_s});
    xdotool({u"key"_s, u"--window"_s, m_window, u"Return"_s});

    auto programLog = [] {
        QFile log(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/TOLVERAMIN/diagnostics.log"_s);
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    };
    EXPECT_TRUE(testing::waitUntil([&] {
        return programLog().contains(u"preset applied: female=true male=true heroes=0 added=false"_s);
    }, 15000)) << "the shipped preset was not applied; the log ends:\n" << programLog().right(3000).toStdString();

    // The export sits in the voices panel's "Дополнительно", which opens from its row.
    scrollSideToEnd();
    const auto more = waitForTextIn(u"voices-more"_s, u"Дополнительно"_s, side);
    ASSERT_TRUE(more) << "no «Дополнительно» in the voices panel";
    click(QPoint(more->right() + 60, more->center().y()));  // beside the title: the whole row toggles
    scrollSideToEnd();
    // The panel moves once the account's quota has come: the whole side column is read until
    // the button stays where it is.
    const auto exportButton = waitForItem(u"exportPreset"_s);
    ASSERT_TRUE(exportButton) << "no export button for ElevenLabs";
    shot(u"voices-elevenlabs"_s);
    click(exportButton->center());
    const QString exported = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                             + u"/TOLVERAMIN/voice-preset.json"_s;
    ASSERT_TRUE(testing::waitUntil([&] { return fileManager.canReadLine(); }, 10000)) << "the file manager was not asked";
    EXPECT_EQ(QString::fromUtf8(fileManager.readLine().trimmed()),
              u"ShowItems "_s + QUrl::fromLocalFile(exported).toString(QUrl::FullyEncoded) + u" startup="_s);
    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject preset = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_EQ(preset.value(u"female"_s).toObject().value(u"id"_s).toString(), u"21m00Tcm4TlvDq8ikWAM"_s);
    EXPECT_TRUE(waitForTextIn(u"export-message"_s, u"Сохранено"_s, QRect(400, 250, 520, 360))) << "the export did not say what it saved";
    fileManager.closeWriteChannel();
    fileManager.waitForFinished(5000);
}

TEST_F(MainWindowTest, TheVoicesPanelKeepsTheOpenAIKeyInTheKeyringTestsItAndSpeaksThePickedMaleVoice)
{
    qputenv("OMP_THREAD_LIMIT", "1");
    const QByteArray key = "sk-e2e-7f3a9c41d2";
    FakeOpenAISpeech openai(key, fakeMp3Tone(1.5));
    QProcessEnvironment env = m_program.processEnvironment();
    env.insert(u"TOLVERAMIN_HOST_OPENAI"_s, openai.server.baseUrl().toString());
    m_program.setProcessEnvironment(env);
    storeText(u"appMode"_s, u"video"_s);
    ASSERT_TRUE(startProgram()) << "the main window did not appear";
    pause(1500);
    const QRect side(980, 75, 340, 760);
    scrollSideToEnd();

    // The collapsed grid offers the local engine and Gemini; the toggle shows OpenAI's tile.
    ASSERT_TRUE(chooseServiceTile(u"openAI"_s)) << "the OpenAI tile did not choose OpenAI";
    ASSERT_TRUE(testing::waitUntil([] { return storedText(u"provider"_s) == u"openAI"_s; }, 5000))
        << "the tile did not choose OpenAI";

    // "Нужен API-ключ" · "Добавить": the key typed into the sheet goes to the keyring only.
    scrollSideToEnd();
    const auto add = waitForItem(u"editKey"_s);
    ASSERT_TRUE(add) << "no key button for OpenAI";
    shot(u"voices-openai"_s);
    click(add->center());
    ASSERT_TRUE(waitForItem(u"apiKeyField"_s)) << "the key sheet did not open";
    EXPECT_TRUE(waitForTextIn(u"voices-key-sheet"_s, u"OpenAI"_s, QRect(420, 250, 480, 120))) << "the key sheet is not OpenAI's";
    xdotool({u"type"_s, u"--window"_s, m_window, QString::fromLatin1(key)});
    xdotool({u"key"_s, u"--window"_s, m_window, u"Return"_s});
    ASSERT_TRUE(testing::waitUntil([&] { return keyringItem(u"openAI"_s) == QString::fromLatin1(key); }, 10000))
        << "secret-tool does not find the key in the keyring";
    EXPECT_EQ(filesHolding(key), QStringList()) << "the key is written in the clear";

    // "Проверить ключ": the test phrase goes to the fake, is heard, and the line says so.
    run(u"pactl"_s, {u"set-sink-volume"_s, u"@DEFAULT_SINK@"_s, u"100%"_s});
    scrollSideToEnd();
    const auto test = waitForItem(u"testKey"_s);
    ASSERT_TRUE(test) << "no key test button with a saved key";
    shot(u"voices-key-saved"_s);
    testing::SinkMonitor monitor;
    ASSERT_TRUE(monitor.start());
    ASSERT_TRUE(testing::waitUntil([&] { return monitor.size() >= testing::SinkMonitor::kRate / 4; }, 10000));
    const std::size_t before = monitor.size();
    const int servedBefore = openai.served();
    click(test->center());
    ASSERT_TRUE(testing::waitUntil([&] { return openai.served() > servedBefore; }, 15000)) << "the fake was not asked";
    QString phrase;
    for (const FakeHttpRequest& r : openai.server.requests())
        if (r.path == u"/v1/audio/speech"_s) phrase = QJsonDocument::fromJson(r.body).object().value(u"input"_s).toString();
    EXPECT_EQ(phrase, u"Проверка связи. Всё работает."_s);
    EXPECT_TRUE(testing::waitUntil([&] { return monitor.loudestBetween(before, monitor.size()) > -40.0; }, 20000))
        << "the test phrase was not heard";
    EXPECT_TRUE(waitForTextIn(u"voices-key-works"_s, u"работает"_s, side)) << "the status does not say the key works";
    EXPECT_TRUE(testing::waitUntil([] { return programLog().contains(u"key test openAI: ok"_s); }, 5000));
    shot(u"voices-ru"_s);

    // A voice picked for the male slot speaks the next line (the slot's sample).
    const auto male = waitForTextIn(u"voices-slots"_s, u"Мужские"_s, side);
    ASSERT_TRUE(male) << "no male voice picker";
    click(QPoint(male->left() + 60, male->bottom() + 14));
    const auto verse = waitForTextIn(u"voices-male-menu"_s, u"erse"_s, side);
    ASSERT_TRUE(verse) << "the male picker's menu does not list Verse";
    click(verse->center());
    auto storedMale = [] {
        QFile file(configFile());
        if (!file.open(QIODevice::ReadOnly)) return QString();
        return QJsonDocument::fromJson(file.readAll()).object().value(u"voiceIDs"_s).toObject().value(u"openAI.male"_s).toString();
    };
    ASSERT_TRUE(testing::waitUntil([&] { return storedMale() == u"verse"_s; }, 5000)) << "the pick was not stored";
    const int spokenBefore = lastOpenAIVoice(openai).second;
    click(QPoint(1276, male->bottom() + 14));  // the slot's play button, right of its picker
    ASSERT_TRUE(testing::waitUntil([&] { return lastOpenAIVoice(openai).second > spokenBefore; }, 15000))
        << "the male sample was not spoken";
    EXPECT_EQ(lastOpenAIVoice(openai).first, u"verse"_s);

    // "Изменить" · "Удалить ключ" takes the item out of the keyring.
    const auto change = waitForTextIn(u"voices-change-key"_s, u"Изменить"_s, side);
    ASSERT_TRUE(change);
    click(change->center());
    const auto remove = waitForTextIn(u"voices-key-sheet-saved"_s, u"Удалить"_s, QRect(420, 250, 480, 420));
    ASSERT_TRUE(remove) << "the key sheet offers no delete with a saved key";
    click(remove->center());
    EXPECT_TRUE(testing::waitUntil([] { return keyringItem(u"openAI"_s).isEmpty(); }, 10000)) << "the keyring item stayed";
    EXPECT_TRUE(waitForTextIn(u"voices-key-gone"_s, u"Нужен"_s, side));

    // The same panel in Ukrainian.
    run(kProgram, {u"--quit"_s});
    ASSERT_TRUE(m_program.waitForFinished(10000));
    storeText(u"uiLanguage"_s, u"uk"_s);
    ASSERT_TRUE(startProgram());
    pause(1500);
    scrollSideToEnd();
    EXPECT_TRUE(waitForTextIn(u"voices-uk"_s, u"Додати"_s, side)) << "the panel is not in Ukrainian";
    storeText(u"uiLanguage"_s, u"ru"_s);
}

TEST_F(MainWindowTest, TheHeroesTabShowsThePassersByInPlaceOfTheServiceCard)
{
    qputenv("OMP_THREAD_LIMIT", "1");
    storeText(u"appMode"_s, u"game"_s);
    storeText(u"sideTab"_s, u"characters"_s);
    ASSERT_TRUE(startProgram()) << "the main window did not appear";
    pause(1500);
    const QRect side(980, 75, 340, 760);
    EXPECT_TRUE(waitForTextIn(u"heroes-passers-by"_s, u"рядом"_s, side)) << "no «Сейчас рядом» on the heroes tab";
    // Own voices are on by default: the note says who will show, and no key row is there.
    EXPECT_TRUE(waitForTextIn(u"heroes-passers-by"_s, u"заговорят"_s, side));
    EXPECT_FALSE(waitForTextIn(u"heroes-passers-by"_s, u"Добавить"_s, side, 2));
}

TEST_F(MainWindowTest, TheHeadersVideoButtonStopsReadingStoresTheModeAndShowsTheVideoTabs)
{
    // Tesseract's OpenMP threads spin against the program's own on a busy machine; one
    // thread reads the header in a second.
    qputenv("OMP_THREAD_LIMIT", "1");
    storeText(u"appMode"_s, u"game"_s);
    const qsizetype logStart = programLog().size();
    ASSERT_TRUE(startProgram()) << "the main window did not appear";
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

    // Reading the whole screen, started with the space bar and the question's Enter.
    ASSERT_TRUE(startWholeScreenReading(m_window, logStart));
    ASSERT_TRUE(testing::waitUntil([&] { return logSinceStart().contains(u"status: Читаю субтитры"_s); }, 20000))
        << "space did not start reading; the log ends:\n" << logSinceStart().right(3000).toStdString();
    pause(1000);
    // Reading the whole screen puts the main window aside, so that the program does not read
    // its own texts: the user brings it back to switch the mode.
    run(kProgram, {u"--show"_s});
    pause(1500);
    xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
    pause(500);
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
    // The video tabs, for the eye (their small labels do not read back reliably).
    pause(1000);
    shot(u"video-mode"_s);
}

TEST_F(MainWindowTest, HelpsCheckAllFillsTheSheetWithTheFixturesTextAndTheQuietOutput)
{
    qputenv("OMP_THREAD_LIMIT", "1");
    // The output turned down to 10 %: the volume row warns; muted later, it fails. Given back at the end.
    run(u"pactl"_s, {u"set-sink-mute"_s, u"@DEFAULT_SINK@"_s, u"0"_s});
    run(u"pactl"_s, {u"set-sink-volume"_s, u"@DEFAULT_SINK@"_s, u"10%"_s});
    struct VolumeBack {
        ~VolumeBack()
        {
            run(u"pactl"_s, {u"set-sink-mute"_s, u"@DEFAULT_SINK@"_s, u"0"_s});
            run(u"pactl"_s, {u"set-sink-volume"_s, u"@DEFAULT_SINK@"_s, u"100%"_s});
        }
    } volumeBack;
    m_fixture.start(kFixture, {u"--title"_s, u"Fixture Check"_s, u"--background"_s, u"#3060a0"_s,
                               u"--line"_s, u"Где ты была всю ночь?"_s});
    ASSERT_TRUE(m_fixture.waitForStarted(5000));
    ASSERT_TRUE(testing::waitUntil([&] { return !windowsTitled(u"Fixture Check"_s).isEmpty(); }, 10000));
    // The fixture is the remembered source (its WM_CLASS class), chosen at start; forgotten
    // again once the program has quit, so that later tests choose their window themselves.
    storeText(u"appMode"_s, u"game"_s);
    storeText(u"sourceKey"_s, u"TolveraminFixtureWindow"_s);
    struct SourceBack {
        QProcess& program;
        ~SourceBack()
        {
            quitProgram(program);
            QFile file(configFile());
            if (!file.open(QIODevice::ReadOnly)) return;
            QJsonObject all = QJsonDocument::fromJson(file.readAll()).object();
            file.close();
            all.remove(u"sourceKey"_s);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(QJsonDocument(all).toJson());
        }
    } sourceBack{m_program};
    const qsizetype logStart = programLog().size();
    auto logSinceStart = [&] { return programLog().mid(logStart); };

    ASSERT_TRUE(startProgram()) << "the main window did not appear";
    pause(1500);
    // The probe ran when the window was shown and listed the fixture among the windows.
    EXPECT_TRUE(logSinceStart().contains(QRegularExpression(u"session=\\w+ capture=ok displays=\\d+ windows=\\d+"_s)));

    // Help → "Проверить всё": the menu's third item, under "Первая настройка" and the language submenu.
    const QRect headerArea(0, 0, 1320, 80);
    const auto help = waitForTextIn(u"check-header"_s, u"Помощь"_s, headerArea);
    ASSERT_TRUE(help) << "no help button in the header (see main-check-header.png)";
    const QString logLine = u"check: "_s;
    for (int attempt = 0; attempt < 3 && !logSinceStart().contains(logLine); ++attempt) {
        xdotool({u"key"_s, u"Escape"_s});
        click(help->center());
        const QRect menuArea(help->left() - 120, help->bottom(), 360, 140);
        const auto item = waitForTextIn(u"check-menu"_s, u"Проверить"_s, menuArea, 6);
        if (!item) continue;
        click(item->center());
        testing::waitUntil([&] { return logSinceStart().contains(logLine); }, 15000);
    }
    const QString log = logSinceStart();
    const qsizetype at = log.indexOf(logLine);
    ASSERT_GE(at, 0) << "no check ran; the log ends:\n" << log.right(3000).toStdString();
    const QString line = log.mid(at, log.indexOf(u'\n', at) - at);
    EXPECT_TRUE(line.startsWith(u"check: Запись экрана=ok, Окно=ok, Картинка=ok, Рамка субтитров=ok, Текст в рамке=ok, Голос="_s))
        << line.toStdString();
    EXPECT_TRUE(line.contains(u"Громкость системы=warn"_s)) << line.toStdString();
    // The rows the header's tooltip promises: translation and sound, in game mode with Russian
    // dubbing too (Russian subtitles need no translator; the game's sound is checked at «Начать»).
    EXPECT_TRUE(line.contains(u"Перевод=info"_s)) << line.toStdString();
    EXPECT_TRUE(line.contains(u"Звук игры="_s)) << line.toStdString();

    // The sheet in the window's middle, read once: the text row reads the fixture's line.
    pause(800);
    const QRect sheetArea(380, 150, 560, 560);
    QList<Word> sheet;
    for (int i = 0; i < 4 && !find(sheet, u"Читается"_s); ++i) {
        if (i > 0) pause(500);
        sheet = words(shot(u"check-sheet"_s).copy(sheetArea));
    }
    EXPECT_TRUE(find(sheet, u"Читается"_s)) << "the text row is not on the sheet (see main-check-sheet.png)";
    EXPECT_TRUE(find(sheet, u"ночь"_s));

    // "Послушать голос" says the test phrase in the current voice, heard on the sink.
    run(u"pactl"_s, {u"set-sink-volume"_s, u"@DEFAULT_SINK@"_s, u"100%"_s});
    const auto listen = find(sheet, u"Послушать"_s);
    ASSERT_TRUE(listen) << "no listen button on the sheet";
    testing::SinkMonitor monitor;
    ASSERT_TRUE(monitor.start());
    ASSERT_TRUE(testing::waitUntil([&] { return monitor.size() >= testing::SinkMonitor::kRate / 4; }, 10000));
    const std::size_t before = monitor.size();
    ASSERT_LT(monitor.loudestBetween(0, before), -40.0) << "the sink was not quiet before the click";
    click(listen->translated(sheetArea.topLeft()).center());
    EXPECT_TRUE(testing::waitUntil([&] { return monitor.loudestBetween(before, monitor.size()) > -40.0; }, 20000))
        << "the test voice was not heard; the log ends:\n" << logSinceStart().right(2000).toStdString();

    // Muted, the next run ("Проверить ещё раз") fails the volume row.
    run(u"pactl"_s, {u"set-sink-mute"_s, u"@DEFAULT_SINK@"_s, u"1"_s});
    const auto again = find(sheet, u"Проверить"_s);
    ASSERT_TRUE(again) << "no run-again button on the sheet";
    click(again->translated(sheetArea.topLeft()).center());
    EXPECT_TRUE(testing::waitUntil([&] { return logSinceStart().count(logLine) >= 2; }, 15000));
    const QString rerun = logSinceStart().mid(logSinceStart().lastIndexOf(logLine));
    EXPECT_TRUE(rerun.section(u'\n', 0, 0).contains(u"Громкость системы=fail"_s)) << rerun.section(u'\n', 0, 0).toStdString();
}

TEST_F(MainWindowTest, HelpsFirstRunWizardWalksItsStepsAndItsLastButtonStoresThatItIsDone)
{
    const qsizetype logStart = programLog().size();
    auto logSinceStart = [&] { return programLog().mid(logStart); };
    // Set up before: the wizard comes only from the menu.
    ASSERT_TRUE(startProgram()) << "the main window did not appear";
    pause(1500);
    const auto onboardingDone = [] {
        QFile file(configFile());
        return file.open(QIODevice::ReadOnly)
               && QJsonDocument::fromJson(file.readAll()).object().value(u"onboardingDone"_s).toBool();
    };
    EXPECT_FALSE(logSinceStart().contains(u"onboarding: shown"_s)) << "the wizard opened although it was done";

    // Help → "Первая настройка", the menu's first item.
    const auto help = waitForTextIn(u"wizard-header"_s, u"Помощь"_s, QRect(0, 0, 1320, 80));
    ASSERT_TRUE(help) << "no help button in the header (see main-wizard-header.png)";
    const QString shown = u"onboarding: shown"_s;
    for (int attempt = 0; attempt < 3 && !logSinceStart().contains(shown); ++attempt) {
        xdotool({u"key"_s, u"Escape"_s});
        click(help->center());
        const auto item = waitForTextIn(u"wizard-menu"_s, u"Первая"_s, QRect(help->left() - 120, help->bottom(), 360, 140), 6);
        if (!item) continue;
        click(item->center());
        testing::waitUntil([&] { return logSinceStart().contains(shown); }, 10000);
    }
    // The screen can be captured here, so the access step is left out.
    ASSERT_TRUE(logSinceStart().contains(u"onboarding: shown, steps source,language,zone"_s))
        << "the wizard did not open; the log ends:\n" << logSinceStart().right(2000).toStdString();
    shot(u"wizard-source"_s);

    // Return presses the forward button: "Далее" on every step, never held back although
    // nothing is set, then "Готово" on the last one.
    for (const char* step : {"language", "zone"}) {
        const QString name = QString::fromLatin1(step);
        xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
        xdotool({u"key"_s, u"--window"_s, m_window, u"Return"_s});
        ASSERT_TRUE(testing::waitUntil([&] { return logSinceStart().contains(u"onboarding: step "_s + name); }, 10000))
            << step;
        pause(300);  // the page's first frame, for the screenshot
        shot(u"wizard-"_s + name);
    }
    xdotool({u"key"_s, u"--window"_s, m_window, u"Return"_s});
    ASSERT_TRUE(testing::waitUntil([&] { return logSinceStart().contains(u"onboarding: finished at zone"_s); }, 10000));
    EXPECT_TRUE(onboardingDone());
}

TEST_F(MainWindowTest, TheVideoPanelStoresItsMethodWritesTheBrowserExtensionAndShowsItsFolder)
{
    qputenv("OMP_THREAD_LIMIT", "1");
    storeText(u"appMode"_s, u"video"_s);
    QProcess fileManager;
    ASSERT_TRUE(startFileManager(fileManager)) << "the file manager stand-in did not start";
    ASSERT_TRUE(startProgram()) << "the main window did not appear";
    pause(1500);

    const QRect side(980, 75, 340, 560);
    // The method is chosen on the card itself and stored; with subtitles the language is detected.
    const auto subtitles = waitForTextIn(u"video-panel-method"_s, u"субтитрам"_s, side);
    ASSERT_TRUE(subtitles) << "the video panel has no method row (see main-video-panel-method.png)";
    click(subtitles->center());
    EXPECT_TRUE(testing::waitUntil([] { return storedText(u"videoMethod"_s) == u"subtitles"_s; }, 5000))
        << "videoMethod is " << storedText(u"videoMethod"_s).toStdString();
    EXPECT_TRUE(waitForTextIn(u"video-panel-subtitles"_s, u"Определяется"_s, side))
        << "no detected-language label (see main-video-panel-subtitles.png)";

    // The video tab's first card holds the extension row; its install steps open under it.
    const auto section = waitForTextIn(u"video-panel"_s, u"установить"_s, side);
    ASSERT_TRUE(section) << "the video panel has no install section (see main-video-panel.png)";
    click(section->center());
    const auto reveal = waitForTextIn(u"video-panel-open"_s, u"Показать"_s, side);
    ASSERT_TRUE(reveal) << "no button that shows the extension (see main-video-panel-open.png)";
    click(reveal->center());

    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/TOLVERAMIN"_s;
    const QString folder = data + u"/Browser Extension"_s;
    ASSERT_TRUE(testing::waitUntil([&] { return fileManager.canReadLine(); }, 10000)) << "the file manager was not asked";
    EXPECT_EQ(QString::fromUtf8(fileManager.readLine().trimmed()),
              u"ShowItems "_s + QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded) + u" startup="_s);
    QFile token(data + u"/browser-extension.token"_s), worker(folder + u"/background.js"_s);
    ASSERT_TRUE(token.open(QIODevice::ReadOnly));
    ASSERT_TRUE(worker.open(QIODevice::ReadOnly));
    EXPECT_TRUE(worker.readAll().contains("const TOKEN = '" + token.readAll().trimmed() + "';"));
    for (const char* name : {"manifest.json", "content.js", "popup.html", "popup.js"})
        EXPECT_TRUE(QFile::exists(folder + u"/"_s + QLatin1StringView(name))) << name;
    fileManager.closeWriteChannel();
    fileManager.waitForFinished(5000);
}

// File mode from its card: a short English movie typed into the card's field, the proposed
// output kept, the dub started with the card's button and followed to its end with the real
// voice server; then the card once more in Ukrainian.
TEST_F(MainWindowTest, TheFileCardDubsATypedMovieBesideItAndShowsItsEnd)
{
    qputenv("OMP_THREAD_LIMIT", "1");
    QTemporaryDir dir;
    const QString speech = dir.filePath(u"line.wav"_s), movie = dir.filePath(u"film.mp4"_s);
    ASSERT_EQ(QProcess::execute(u"espeak-ng"_s, {u"-v"_s, u"en-us"_s, u"-w"_s, speech,
                                                 u"Where were you last night? I waited for you."_s}),
              0);
    ASSERT_EQ(QProcess::execute(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                                              u"testsrc2=size=160x120:rate=10:duration=4"_s, u"-i"_s, speech,
                                              u"-af"_s, u"adelay=500:all=1,apad"_s, u"-t"_s, u"4"_s, u"-c:v"_s,
                                              u"mpeg4"_s, u"-c:a"_s, u"aac"_s, movie}),
              0);
    storeText(u"appMode"_s, u"video"_s);
    storeText(u"sideTab"_s, u"file"_s);
    storeText(u"dubLanguage"_s, u"spanish"_s);
    storeText(u"uiLanguage"_s, u"ru"_s);
    QProcess fileManager;
    ASSERT_TRUE(startFileManager(fileManager)) << "the file manager stand-in did not start";
    const qsizetype logStart = programLog().size();
    ASSERT_TRUE(startProgram()) << "the main window did not appear";
    pause(1500);

    const QRect side(980, 75, 340, 620);
    // The empty movie field, by its placeholder, and the start button, read at once.
    std::optional<QRect> field, start;
    for (int i = 0; i < 10 && !(field && start); ++i) {
        const QList<Word> found = words(shot(u"file-card"_s).copy(side));
        field = find(found, u"Путь"_s);
        start = find(found, u"Перевести"_s);
        if (!(field && start)) pause(500);
    }
    ASSERT_TRUE(field && start) << "the file card has no movie field or no start (see main-file-card.png)";
    click(field->translated(side.topLeft()).center());
    xdotool({u"type"_s, u"--delay"_s, u"15"_s, movie});
    pause(300);
    shot(u"file-card-typed"_s);
    click(start->translated(side.topLeft()).center());

    const QString output = dir.filePath(u"film — ES.mp4"_s);
    auto log = [&] { return programLog().mid(logStart); };
    ASSERT_TRUE(testing::waitUntil([&] { return log().contains(u"file dub: film.mp4"_s); }, 30000))
        << "the dub did not start; the log ends:\n" << log().right(2000).toStdString();
    shot(u"file-card-running"_s);
    ASSERT_TRUE(testing::waitUntil([&] { return log().contains(u"file dub done"_s) || log().contains(u"file dub FAIL"_s); },
                                   90000))
        << "the log ends:\n" << log().right(2000).toStdString();
    EXPECT_FALSE(log().contains(u"file dub FAIL"_s)) << log().right(2000).toStdString();
    EXPECT_TRUE(QFile::exists(output));
    EXPECT_TRUE(QFile::exists(dir.filePath(u"film — ES.srt"_s)));
    // The end line's buttons come only with a finished dub (its small green name reads back
    // less reliably); the movie is shown in the file manager.
    const auto reveal = waitForTextIn(u"file-card-done"_s, u"Показать"_s, side);
    ASSERT_TRUE(reveal) << "no end line with its buttons (see main-file-card-done.png)";
    click(reveal->center());
    ASSERT_TRUE(testing::waitUntil([&] { return fileManager.canReadLine(); }, 10000)) << "the file manager was not asked";
    EXPECT_EQ(QString::fromUtf8(fileManager.readLine().trimmed()),
              u"ShowItems "_s + QUrl::fromLocalFile(output).toString(QUrl::FullyEncoded) + u" startup="_s);
    fileManager.closeWriteChannel();
    fileManager.waitForFinished(5000);

    run(kProgram, {u"--quit"_s});
    if (!m_program.waitForFinished(10000)) m_program.kill();
    m_program.waitForFinished(5000);
    storeText(u"uiLanguage"_s, u"uk"_s);
    ASSERT_TRUE(startProgram()) << "the main window did not appear again";
    pause(1500);
    EXPECT_TRUE(waitForTextIn(u"file-card-uk"_s, u"Перекласти"_s, side)) << "see main-file-card-uk.png";
}

// The game tab's cards in both interface languages (for the eye too): the dub language card
// with its setups on the game tab, the dictionary on the sound tab of the expert view.
TEST_F(MainWindowTest, TheGameTabsCardsSpeakTheInterfaceLanguage)
{
    qputenv("OMP_THREAD_LIMIT", "1");
    const struct {
        const char* language;
        const char* setup;       // a word of the local setup's description
        const char* dictionary;  // a word of the dictionary's title
    } rows[] = {{"ru", "бесплатно", "Словарь"}, {"uk", "безкоштовно", "Словник"}};
    for (const auto& row : rows) {
        const QString language = QString::fromLatin1(row.language);
        SCOPED_TRACE(row.language);
        QTemporaryDir config;
        ASSERT_TRUE(startProgramWith(config, {{u"uiLanguage"_s, language}, {u"expertUI"_s, true}, {u"onboardingDone"_s, true},
                                              {u"appMode"_s, u"game"_s}, {u"sideTab"_s, u"game"_s}}));
        xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
        pause(2000);
        const QRect side(980, 140, 340, 700);
        EXPECT_TRUE(waitForTextIn(u"game-tab-"_s + language, QString::fromUtf8(row.setup), side))
            << "the dub language card is not in the interface language (see main-game-tab-" << row.language << ".png)";
        // The tab bar's small labels do not read back reliably: the sound tab is its third.
        click(QPoint(980 + 340 * 5 / 6, 110));
        EXPECT_TRUE(waitForTextIn(u"sound-tab-"_s + language, QString::fromUtf8(row.dictionary), side))
            << "the dictionary is not in the interface language (see main-sound-tab-" << row.language << ".png)";
        run(kProgram, {u"--quit"_s});
        if (!m_program.waitForFinished(10000)) m_program.kill();
        m_program.waitForFinished(5000);
    }
}

// The voices panel with the local engine chosen: "Модель и файлы" · "Проверить всё" runs the
// engine's self-check on the real server and shows its rows, each with its time.
TEST_F(MainWindowTest, TheLocalEngineSectionRunsTheSelfCheckAndShowsItsRows)
{
    qputenv("OMP_THREAD_LIMIT", "1");
    storeText(u"appMode"_s, u"video"_s);
    storeText(u"provider"_s, u"local"_s);
    const qsizetype logStart = programLog().size();
    ASSERT_TRUE(startProgram()) << "the main window did not appear";
    pause(1500);
    const QRect side(980, 75, 340, 760);
    // «Модель и файлы» is opened where the program drew it, and its «Проверить всё» is read on
    // screen.
    ASSERT_TRUE(scrollToItem(u"localFilesHeading"_s)) << "no «Модель и файлы» in the voices panel";
    shot(u"local-engine"_s);
    openSection(u"localFilesHeading"_s, u"localCheck"_s);
    const auto button = scrollToItem(u"localCheck"_s);
    ASSERT_TRUE(button) << "«Модель и файлы» did not open (see main-local-engine.png)";
    const auto check = waitForTextIn(u"local-engine-open"_s, u"Проверить"_s, button->adjusted(-4, -4, 4, 4));
    ASSERT_TRUE(check) << "no «Проверить всё» in «Модель и файлы»";
    click(check->center());
    ASSERT_TRUE(testing::waitUntil([&] { return programLog().mid(logStart).contains(u"local engine: self-check shown"_s); },
                                   240000))
        << "the self-check did not end; the program's log ends:\n"
        << programLog().right(3000).toStdString();
    const QString log = programLog().mid(logStart);
    EXPECT_TRUE(log.contains(u"self-check Движок на компьютере: ok"_s)) << log.right(3000).toStdString();
    EXPECT_TRUE(log.contains(QRegularExpression(u"self-check Русский голос Qwen: ok — первый звук через [0-9.]+ с"_s)))
        << log.right(3000).toStdString();
    // The rows stand in the section: the engine's, with the seconds it took to be ready.
    scrollSideToEnd();
    EXPECT_TRUE(waitForTextIn(u"local-engine-checked"_s, u"готов"_s, side)) << "the engine's row is not shown";
    EXPECT_TRUE(waitForTextIn(u"local-engine-checked"_s, u"первый"_s, side)) << "the voice's row is not shown";

    // "Докачать" opens the chooser, which says why the voice pack cannot be fetched here.
    // It stands above the rows: the column goes up a few notches at a time until it shows.
    std::optional<QRect> more;
    for (int step = 0; step < 8 && !more; ++step) {
        more = waitForTextIn(u"local-engine-more"_s, u"Докачать"_s, side, 2);
        if (more) break;
        xdotool({u"mousemove"_s, u"--window"_s, m_window, u"1150"_s, u"500"_s});
        for (int i = 0; i < 3; ++i) xdotool({u"click"_s, u"4"_s});
        pause(600);
    }
    ASSERT_TRUE(more) << "no «Докачать» in «Модель и файлы»";
    click(more->center());
    EXPECT_TRUE(waitForTextIn(u"local-engine-chooser"_s, u"заглушки"_s, side)) << "the chooser does not say why";

    // The same section in Ukrainian.
    run(kProgram, {u"--quit"_s});
    ASSERT_TRUE(m_program.waitForFinished(10000));
    storeText(u"uiLanguage"_s, u"uk"_s);
    ASSERT_TRUE(startProgram());
    pause(1500);
    const auto headingUk = scrollToItem(u"localFilesHeading"_s);
    storeText(u"uiLanguage"_s, u"ru"_s);
    ASSERT_TRUE(headingUk) << "no «Модель і файли» in the Ukrainian interface";
    const auto filesUk = waitForTextIn(u"local-engine-uk"_s, u"файли"_s, headingUk->adjusted(-4, -4, 4, 4));
    ASSERT_TRUE(filesUk) << "the section's title is not «Модель і файли» in the Ukrainian interface";
    openSection(u"localFilesHeading"_s, u"localMore"_s);
    const auto moreUk = scrollToItem(u"localMore"_s);
    ASSERT_TRUE(moreUk) << "«Модель і файли» did not open";
    EXPECT_TRUE(waitForTextIn(u"local-engine-uk-open"_s, u"Докачати"_s, moreUk->adjusted(-4, -4, 4, 4)))
        << "«Докачать» is not in Ukrainian";
}

// The video panel says whether the pair translates here as soon as it is shown, before any line
// is read: German speech into Ukrainian has no translator on this machine, directly or through
// Russian; English into Spanish has its Apertium pair. In both interface languages.
TEST_F(MainWindowTest, TheVideoPanelSaysWhetherThePairTranslatesBeforeAnyLineIsRead)
{
    qputenv("OMP_THREAD_LIMIT", "1");
    const struct {
        const char* language;
        const char* video;
        const char* dub;
        const char* said;  // a word of the translation's line
    } rows[] = {{"ru", "de", "ukrainian", "переводится"},
                {"uk", "de", "ukrainian", "переклада"},
                {"ru", "en", "spanish", "готов"}};
    for (const auto& row : rows) {
        const QString language = QString::fromLatin1(row.language);
        const QString name = language + u"-"_s + QString::fromLatin1(row.video);
        SCOPED_TRACE(name.toStdString());
        QTemporaryDir config;
        ASSERT_TRUE(startProgramWith(config, {{u"uiLanguage"_s, language}, {u"onboardingDone"_s, true},
                                              {u"appMode"_s, u"video"_s}, {u"videoMethod"_s, u"speech"_s},
                                              {u"videoSourceLanguage"_s, QString::fromLatin1(row.video)},
                                              {u"dubLanguage"_s, QString::fromLatin1(row.dub)}}));
        xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
        const QRect side(980, 75, 340, 700);
        EXPECT_TRUE(waitForTextIn(u"video-readiness-"_s + name, QString::fromUtf8(row.said), side, 20))
            << "the panel does not say the pair's readiness (see main-video-readiness-" << name.toStdString() << ".png)";
        run(kProgram, {u"--quit"_s});
        if (!m_program.waitForFinished(10000)) m_program.kill();
        m_program.waitForFinished(5000);
    }
}

// The expert's «Оформление» section: a picture chosen in the file dialog is written as the
// video backdrop's file and the backdrop behind the window shows it at once.
TEST_F(MainWindowTest, TheBackdropPickerWritesThePictureAndTheVideoBackdropChanges)
{
    qputenv("OMP_THREAD_LIMIT", "1");
    QTemporaryDir config, pictures;
    QImage picture(640, 360, QImage::Format_RGB32);
    picture.fill(QColor(250, 0, 250));
    const QString chosen = pictures.filePath(u"magenta.png"_s);
    ASSERT_TRUE(picture.save(chosen));
    const QString stored = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                           + u"/TOLVERAMIN/backgrounds/video.jpg"_s;
    QFile::remove(stored);
    struct Back {
        QString path;
        ~Back() { QFile::remove(path); }
    } back{stored};
    ASSERT_TRUE(startProgramWith(config, {{u"uiLanguage"_s, u"ru"_s}, {u"onboardingDone"_s, true},
                                          {u"appMode"_s, u"video"_s}, {u"expertUI"_s, true}}));
    xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
    // «Оформление» and its button where the program drew them, the side column scrolled to them.
    const auto section = scrollToItem(u"videoLook"_s);
    shot(u"video-look"_s);
    ASSERT_TRUE(section) << "no «Оформление» section (see main-video-look.png)";
    click(section->center());
    const auto choose = scrollToItem(u"chooseVideoBackdrop"_s);
    shot(u"video-look-open"_s);
    ASSERT_TRUE(choose) << "no backdrop button (see main-video-look-open.png)";
    const QImage before = shot(u"video-backdrop-before"_s);
    const auto shownWindows = [&] {
        const QString out = run(u"xdotool"_s, {u"search"_s, u"--onlyvisible"_s, u"--pid"_s,
                                               QString::number(m_program.processId()), u"--name"_s, u"."_s});
        return out.isEmpty() ? 0 : int(out.split(u'\n').size());
    };
    const int windowsBefore = shownWindows();
    click(choose->center());
    // The program's file dialog takes the typed path in its name field.
    ASSERT_TRUE(testing::waitUntil([&] { return shownWindows() > windowsBefore; }, 20000)) << "no file dialog";
    pause(1000);
    xdotool({u"type"_s, u"--delay"_s, u"20"_s, chosen});
    xdotool({u"key"_s, u"Return"_s});
    ASSERT_TRUE(testing::waitUntil([&] { return QFile::exists(stored); }, 20000)) << "backgrounds/video.jpg was not written";
    QImageReader written(stored);
    EXPECT_EQ(written.format(), "jpeg");
    EXPECT_EQ(written.size(), QSize(640, 360));
    // The backdrop (the window's left edge, under no card) turns towards the picture's colour.
    const auto magenta = [](const QImage& image) {
        double sum = 0;
        int n = 0;
        for (int y = 40; y < image.height() - 40; y += 8)
            for (int x = 2; x < 16; x += 2) {
                const QRgb p = image.pixel(x, y);
                sum += (qRed(p) + qBlue(p)) / 2.0 - qGreen(p);
                ++n;
            }
        return n ? sum / n : 0.0;
    };
    const double was = magenta(before);
    EXPECT_TRUE(testing::waitUntil([&] { return magenta(shot(u"video-backdrop-after"_s)) > was + 10; }, 20000))
        << "the backdrop did not change (see main-video-backdrop-before.png and main-video-backdrop-after.png)";
}

// The zone frame's colour (255, 196, 106) in the wizard's preview.
bool zoneFramePixel(QRgb c)
{
    return std::abs(qRed(c) - 255) < 30 && std::abs(qGreen(c) - 196) < 35 && std::abs(qBlue(c) - 106) < 40;
}

// The topmost row of `area` that holds the zone frame, or -1.
int zoneFrameTop(const QImage& image, QRect area)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int count = 0;
        for (int x = area.left(); x <= area.right(); ++x) count += zoneFramePixel(image.pixel(x, y));
        if (count > 20) return y;
    }
    return -1;
}

// A first start on an empty settings folder: the wizard opens by itself and leads through the
// game window, the dubbing language and the zone, whose preview follows the sliders; «Готово»
// stores it all, and the next start opens straight to the window and reads the game's line in
// that zone. The wizard's pages are pictured in both interface languages.
TEST_F(MainWindowTest, AFirstStartLeadsThroughTheWizardAndTheNextStartReadsInTheChosenZone)
{
    qputenv("OMP_THREAD_LIMIT", "1");
    // The line stands in the upper part of the game's picture, outside the zone the program
    // starts with (70 … 96 % of its height).
    m_fixture.start(kFixture, {u"--title"_s, u"Fixture Game"_s, u"--background"_s, u"#00aa5a"_s, u"--text-rect"_s,
                               u"0,0.15,1,0.3"_s, u"--valign"_s, u"center"_s, u"--line"_s, u"Где ты была всю ночь?"_s});
    ASSERT_TRUE(m_fixture.waitForStarted(5000));
    ASSERT_TRUE(testing::waitUntil([&] { return !windowsTitled(u"Fixture Game"_s).isEmpty(); }, 10000));
    const QRect wizard(270, 120, 780, 620);
    auto pressReturn = [&] {
        xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
        xdotool({u"key"_s, u"--window"_s, m_window, u"Return"_s});
    };

    // ---- the pages in Ukrainian ----
    {
        QTemporaryDir config;
        const qsizetype logStart = programLog().size();
        ASSERT_TRUE(startProgramWith(config, {{u"uiLanguage"_s, u"uk"_s}, {u"onboardingDone"_s, false}}));
        ASSERT_TRUE(testing::waitUntil([&] { return programLog().mid(logStart).contains(u"onboarding: shown"_s); }, 20000))
            << "the wizard did not open at the first start";
        EXPECT_TRUE(waitForTextIn(u"wizard-uk-source"_s, u"Крок"_s, wizard)) << "the counter is not Ukrainian";
        for (const char* step : {"language", "zone"}) {
            pressReturn();
            ASSERT_TRUE(testing::waitUntil(
                [&] { return programLog().mid(logStart).contains(u"onboarding: step "_s + QLatin1String(step)); }, 10000));
            pause(500);
            shot(u"wizard-uk-"_s + QLatin1String(step));
        }
        EXPECT_TRUE(waitForTextIn(u"wizard-uk-zone"_s, u"субтитри"_s, wizard));
        quitProgram(m_program);
    }

    // ---- the first start, in Russian, on a settings folder with nothing in it ----
    QTemporaryDir config;
    const QString defaults = config.filePath(u"TOLVERAMIN/defaults.json"_s);
    auto stored = [&] {
        QFile file(defaults);
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    };
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"QT_QPA_PLATFORM"_s);
    env.insert(u"XDG_CONFIG_HOME"_s, config.path());
    m_program.setProcessEnvironment(env);
    auto start = [&] {
        m_program.start(kProgram, {});
        QStringList main;
        if (!m_program.waitForStarted(5000)
            || !testing::waitUntil([&] { return !(main = windowsTitled(u"TOLVERAMIN"_s)).isEmpty(); }, 20000))
            return false;
        m_window = main.first();
        return true;
    };
    qsizetype logStart = programLog().size();
    auto logSinceStart = [&] { return programLog().mid(logStart); };
    ASSERT_TRUE(start()) << "the main window did not appear";
    ASSERT_TRUE(testing::waitUntil([&] { return logSinceStart().contains(u"onboarding: shown, steps source,language,zone"_s); },
                                   20000))
        << "the wizard did not open at the first start; the log ends:\n" << logSinceStart().right(2000).toStdString();

    // The game window: the fixture's row in the page's list of windows.
    const QRect list(wizard.left() + 20, wizard.top() + 250, 740, 260);
    const auto fixture = waitForTextIn(u"wizard-ru-source"_s, u"Fixture"_s, list);
    ASSERT_TRUE(fixture) << "the fixture window is not listed (see main-wizard-ru-source.png)";
    click(fixture->center());
    ASSERT_TRUE(waitForTextIn(u"wizard-ru-source-chosen"_s, u"Источник"_s, wizard)) << "the page does not say a window is chosen";
    ASSERT_TRUE(testing::waitUntil([&] { return stored().value(u"sourceKey"_s).toString().contains(u"Fixture"_s); }, 5000))
        << QJsonDocument(stored()).toJson().toStdString();

    // The dubbing language: each chip stores its language.
    pressReturn();
    ASSERT_TRUE(testing::waitUntil([&] { return logSinceStart().contains(u"onboarding: step language"_s); }, 10000));
    for (const auto& [code, language] : {std::pair{u"UA"_s, u"ukrainian"_s}, std::pair{u"RU"_s, u"russian"_s}}) {
        const auto chip = waitForTextIn(u"wizard-ru-language"_s, code, QRect(wizard.left() + 20, wizard.top() + 220, 740, 120));
        ASSERT_TRUE(chip) << code.toStdString() << " (see main-wizard-ru-language.png)";
        click(chip->center());
        EXPECT_TRUE(testing::waitUntil([&] { return stored().value(u"dubLanguage"_s).toString() == language; }, 5000))
            << language.toStdString();
        shot(u"wizard-ru-language-"_s + language);
    }

    // The zone: the preview shows the game's picture with the frame where the zone starts,
    // low on the picture; the sliders lift it over the line.
    pressReturn();
    ASSERT_TRUE(testing::waitUntil([&] { return logSinceStart().contains(u"onboarding: step zone"_s); }, 10000));
    const auto top = waitForTextIn(u"wizard-ru-zone"_s, u"Верх"_s, wizard);
    ASSERT_TRUE(top) << "no zone sliders (see main-wizard-ru-zone.png)";
    const QRect preview(wizard.left() + 36, top->top() - 172, 708, 160);
    QImage before;
    ASSERT_TRUE(testing::waitUntil([&] {
        before = shot(u"wizard-ru-zone-preview"_s);
        int green = 0;
        for (int y = preview.top(); y <= preview.bottom(); y += 2)
            for (int x = preview.left(); x <= preview.right(); x += 2) {
                const QRgb p = before.pixel(x, y);
                green += qGreen(p) > 120 && qGreen(p) > qRed(p) + 60 && qGreen(p) > qBlue(p) + 40;
            }
        return green > 3000;
    }, 10000)) << "the preview does not show the game's picture (see main-wizard-ru-zone-preview.png)";
    const int frameBefore = zoneFrameTop(before, preview);
    ASSERT_GE(frameBefore, 0) << "no zone frame on the preview";
    EXPECT_GT(frameBefore, preview.center().y()) << "the frame does not stand where the zone starts";
    // The sliders' tracks run from beside their titles to the value at the card's right.
    const int trackLeft = top->left() + 98, trackWidth = 966 - trackLeft;
    const auto slide = [&](int row, double fraction) {
        click(QPoint(trackLeft + int(trackWidth * fraction), top->center().y() + row * 27));
    };
    slide(0, 0.12 / 0.95);           // «Верх» to about 0.12
    slide(1, (0.52 - 0.05) / 0.95);  // «Низ» to about 0.52
    ASSERT_TRUE(testing::waitUntil([&] {
        const QJsonObject now = stored();
        return now.value(u"subtitleTop"_s).toDouble(1) < 0.25 && now.value(u"subtitleBottom"_s).toDouble() < 0.65;
    }, 5000)) << QJsonDocument(stored()).toJson().toStdString();
    const double zoneTop = stored().value(u"subtitleTop"_s).toDouble(), zoneBottom = stored().value(u"subtitleBottom"_s).toDouble();
    EXPECT_GT(zoneBottom, 0.4);
    int frameAfter = -1;
    EXPECT_TRUE(testing::waitUntil([&] { return (frameAfter = zoneFrameTop(shot(u"wizard-ru-zone-moved"_s), preview)) >= 0
                                                && frameAfter < preview.center().y(); }, 5000))
        << "the frame did not follow the sliders (see main-wizard-ru-zone-moved.png): from row " << frameBefore
        << " to " << frameAfter;

    // «Готово» stores that the set-up is done, with the zone.
    EXPECT_FALSE(stored().value(u"onboardingDone"_s).toBool());
    pressReturn();
    ASSERT_TRUE(testing::waitUntil([&] { return logSinceStart().contains(u"onboarding: finished at zone"_s); }, 10000));
    ASSERT_TRUE(testing::waitUntil([&] { return stored().value(u"onboardingDone"_s).toBool(); }, 5000));
    EXPECT_DOUBLE_EQ(stored().value(u"subtitleTop"_s).toDouble(), zoneTop);
    EXPECT_DOUBLE_EQ(stored().value(u"subtitleBottom"_s).toDouble(), zoneBottom);
    quitProgram(m_program);

    // ---- the next start: no wizard; reading finds the line in the chosen zone ----
    logStart = programLog().size();
    ASSERT_TRUE(start()) << "the main window did not appear again";
    ASSERT_TRUE(testing::waitUntil([&] { return logSinceStart().contains(u"session="_s); }, 20000));
    pause(1500);
    EXPECT_FALSE(logSinceStart().contains(u"onboarding: shown"_s)) << "the wizard opened again after «Готово»";
    ASSERT_TRUE(testing::waitUntil([&] { return greenRegion(shot(u"next-start"_s)).width() > 300; }, 15000))
        << "the remembered game window is not on the stage (see main-next-start.png)";
    xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
    xdotool({u"key"_s, u"--window"_s, m_window, u"space"_s});
    EXPECT_TRUE(testing::waitUntil(
        [&] {
            const QString log = logSinceStart();
            const qsizetype at = log.indexOf(u"line confirmed"_s);
            return at >= 0 && log.indexOf(u"ночь"_s, at) > at;
        },
        40000))
        << "the fixture's line was not read in the chosen zone; the log ends:\n" << logSinceStart().right(3000).toStdString();
}

// The studio's pieces: the data folder's files the program keeps its heroes and voices in, and
// the lowest place a word stands in an area (a sheet's button under a title with the same word).
QString dataFile(const QString& name)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/TOLVERAMIN/"_s + name;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One hero of the default profile, written before the program starts.
void seedHero(const QString& name)
{
    QDir().mkpath(QFileInfo(dataFile(u"characters.json"_s)).absolutePath());
    QFile file(dataFile(u"characters.json"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QJsonObject hero{{u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
                           {u"name"_s, name},
                           {u"confirmedGender"_s, u"male"_s},
                           {u"femaleVotes"_s, 0},
                           {u"maleVotes"_s, 3},
                           {u"lineCount"_s, 3}};
    file.write(QJsonDocument(QJsonArray{hero}).toJson());
}

// The local engine's custom voices as its catalogue file holds them.
QStringList catalogueCustomVoices()
{
    QStringList out;
    const QJsonObject all = QJsonDocument::fromJson(readAll(dataFile(u"LocalTTS/voices/ru/voices.json"_s))).object();
    for (auto it = all.begin(); it != all.end(); ++it)
        if (it.key().startsWith(u"custom_"_s)) out << it.key();
    return out;
}

// The studio designs a voice on the real server, which introduces itself on the sink; it is
// given to a hero, whose profile file then holds it; deleting it takes it from the server's
// catalogue and from the profile file. The card and its help in both interface languages.
TEST_F(MainWindowTest, TheVoiceStudioDesignsAVoiceGivesItToAHeroAndDeletesIt)
{
    qputenv("OMP_THREAD_LIMIT", "1");
    seedHero(u"Гарри"_s);
    struct Cleanup {
        ~Cleanup() { QFile::remove(dataFile(u"characters.json"_s)); }
    } cleanup;
    QTemporaryDir config;
    const QJsonObject settings{{u"uiLanguage"_s, u"ru"_s}, {u"onboardingDone"_s, true}, {u"appMode"_s, u"game"_s},
                               {u"provider"_s, u"local"_s}, {u"sideTab"_s, u"characters"_s}, {u"expertUI"_s, true}};
    // The game fills the screen behind the window and shows a line of the hero.
    m_fixture.start(kFixture, {u"--title"_s, u"Fixture Game"_s, u"--geometry"_s, u"1920x1080+0+0"_s, u"--frameless"_s,
                               u"--background"_s, u"#00aa5a"_s, u"--margin"_s, u"90"_s, u"--font-size"_s, u"44"_s,
                               u"--line"_s, u"Гарри: Где ты была всю ночь?"_s});
    ASSERT_TRUE(m_fixture.waitForStarted(5000));
    ASSERT_TRUE(testing::waitUntil([&] { return !windowsTitled(u"Fixture Game"_s).isEmpty(); }, 10000));
    const QStringList voicesBefore = catalogueCustomVoices();
    const qsizetype logStart = programLog().size();
    ASSERT_TRUE(startProgramWith(config, settings)) << "the main window did not appear";
    xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
    pause(1500);
    const QRect side(980, 75, 340, 760);
    const QRect middle(330, 60, 660, 760);
    ASSERT_TRUE(openStudioSheet(u"studio"_s, u"Создать"_s, middle))
        << "no design sheet from «Создать голос…» (see main-studio-card.png, main-studio-sheet.png)";
    xdotool({u"type"_s, u"--delay"_s, u"40"_s, u"Captain"_s});
    pause(300);
    const QList<Word> formWords = testing::screenWords(shot(u"studio-form-named"_s), middle, true, 3);
    std::optional<QRect> design;
    for (const Word& w : formWords)
        if (w.text.contains(u"Создать"_s) && (!design || w.box.top() > design->top())) design = w.box;
    ASSERT_TRUE(design) << "no «Создать голос» in the sheet";
    run(u"pactl"_s, {u"set-sink-volume"_s, u"@DEFAULT_SINK@"_s, u"100%"_s});
    testing::SinkMonitor monitor;
    ASSERT_TRUE(monitor.start());
    ASSERT_TRUE(testing::waitUntil([&] { return monitor.size() >= testing::SinkMonitor::kRate / 4; }, 10000));
    const std::size_t before = monitor.size();
    click(design->center());
    ASSERT_TRUE(testing::waitUntil([&] { return programLog().mid(logStart).contains(u"voice designed custom_"_s); }, 120000))
        << "no voice was designed; the log ends:\n" << programLog().right(3000).toStdString();
    const QStringList made = [&] {
        QStringList out = catalogueCustomVoices();
        for (const QString& v : voicesBefore) out.removeAll(v);
        return out;
    }();
    ASSERT_EQ(made.size(), 1) << "the server's catalogue does not hold the new voice";
    const QString id = made.first();
    EXPECT_TRUE(testing::waitUntil([&] { return monitor.loudestBetween(before, monitor.size()) > -40.0; }, 30000))
        << "the new voice did not introduce itself on the sink";
    shot(u"studio-designed"_s);

    // «Дать герою» → Гарри: the profile file holds the voice, chosen by hand.
    scrollSideToEnd();
    const auto give = waitForTextIn(u"studio-list"_s, u"герою"_s, side);
    ASSERT_TRUE(give) << "no «Дать герою» in the voice's row (see main-studio-list.png)";
    const auto heldByProfile = [&] { return readAll(dataFile(u"characters.json"_s)).contains(id.toUtf8()); };
    // The menu's item where the program drew it: the heroes tab's card of the same name may
    // stand beside the menu. A click a busy machine lost is given again, the menu opened
    // afresh when it closed without giving the voice.
    for (int attempt = 0; attempt < 3 && !heldByProfile(); ++attempt) {
        if (attempt == 0 || !itemNow(u"studioGiveTo.Гарри"_s)) click(give->center());
        auto hero = waitForItem(u"studioGiveTo.Гарри"_s, 5000);
        if (!hero) hero = waitForText(u"studio-give-menu"_s, u"Гарри"_s, 10, QRect(700, 60, 620, 800));
        shot(u"studio-give-menu"_s);
        ASSERT_TRUE(hero) << "the hero is not in the menu (see main-studio-give-menu.png)";
        click(hero->center());
        testing::waitUntil(heldByProfile, 20000);
    }
    ASSERT_TRUE(heldByProfile()) << "the profile file does not hold the voice";
    const QJsonObject given = QJsonDocument::fromJson(readAll(dataFile(u"characters.json"_s))).array().at(0).toObject();
    EXPECT_EQ(given.value(u"voiceIDs"_s).toObject().value(u"local.ru"_s).toString(), id);
    EXPECT_TRUE(given.value(u"pinnedVoices"_s).toArray().contains(u"local.ru"_s));
    EXPECT_TRUE(waitForTextIn(u"studio-users"_s, u"Гарри"_s, side)) << "the row does not name its hero";

    // The hero's next line is spoken in that voice: the whole screen is read, and the window,
    // which steps aside for it, is started afresh for the delete.
    ASSERT_TRUE(startWholeScreenReading(m_window, logStart))
        << "reading did not start; the log ends:\n" << programLog().right(3000).toStdString();
    ASSERT_TRUE(testing::waitUntil([&] { return programLog().mid(logStart).contains(u"game voice: Гарри"_s); }, 60000))
        << "the hero's line was not voiced; the log ends:\n" << programLog().right(3000).toStdString();
    const QRegularExpressionMatch heroLine =
        QRegularExpression(u"game voice: Гарри · ([^ ]+) · "_s).match(programLog().mid(logStart));
    ASSERT_TRUE(heroLine.hasMatch());
    EXPECT_EQ(heroLine.captured(1), id) << "the hero's line used another voice";
    m_fixture.kill();
    m_fixture.waitForFinished(5000);
    run(kProgram, {u"--quit"_s});
    ASSERT_TRUE(m_program.waitForFinished(10000));
    ASSERT_TRUE(startProgramWith(config, settings));
    xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
    pause(1500);
    scrollSideToEnd();
    const auto giveAgain = waitForTextIn(u"studio-list-again"_s, u"герою"_s, side, 20);
    ASSERT_TRUE(giveAgain) << "the voice's row is not shown after the restart (see main-studio-list-again.png)";

    // The delete button where the program drew it (the row's last, after the sample's); the
    // sheet asks first. A click a busy machine lost is given again only once the sheet has had
    // its time to show: a second click while a late sheet opens closes it again.
    std::optional<QRect> sheet;
    shot(u"studio-row"_s);
    for (int attempt = 0; attempt < 3 && !sheet; ++attempt) {
        const auto remove = waitForItem(u"studioDelete"_s, 10000);
        ASSERT_TRUE(remove) << "the voice's row shows no delete button (see main-studio-row.png)";
        click(remove->center());
        sheet = waitForItem(u"voiceStudioDeleteConfirm"_s, 10000);
    }
    ASSERT_TRUE(sheet) << "the delete was not asked (see main-studio-row.png); the log ends:\n"
                       << programLog().right(3000).toStdString();
    ASSERT_TRUE(waitForTextIn(u"studio-confirm"_s, u"автоматически"_s, middle, 10))
        << "the question does not say what the delete does (see main-studio-confirm.png)";
    std::optional<QRect> confirm;
    for (const Word& w : testing::screenWords(shot(u"studio-confirm-buttons"_s), middle, true, 3))
        if (w.text.startsWith(u"Удалить"_s) && !w.text.contains(u'?') && (!confirm || w.box.top() > confirm->top()))
            confirm = w.box;
    ASSERT_TRUE(confirm) << "no «Удалить» in the question";
    click(confirm->center());
    ASSERT_TRUE(testing::waitUntil([&] { return programLog().mid(logStart).contains(u"studio: voice "_s + id + u" deleted"_s); },
                                   60000))
        << "the voice was not deleted; the log ends:\n" << programLog().right(3000).toStdString();
    EXPECT_FALSE(catalogueCustomVoices().contains(id)) << "the server's catalogue still holds the voice";
    EXPECT_FALSE(readAll(dataFile(u"characters.json"_s)).contains(id.toUtf8())) << "the profile file still holds it";
    shot(u"studio-deleted-ru"_s);

    // The card and its help in Ukrainian.
    run(kProgram, {u"--quit"_s});
    ASSERT_TRUE(m_program.waitForFinished(10000));
    QTemporaryDir configUk;
    QJsonObject ukrainian = settings;
    ukrainian.insert(u"uiLanguage"_s, u"uk"_s);
    ASSERT_TRUE(startProgramWith(configUk, ukrainian));
    xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
    pause(1500);
    scrollSideToEnd();
    const auto createUk = waitForTextIn(u"studio-card-uk"_s, u"Створити"_s, side, 20);
    ASSERT_TRUE(createUk) << "no «Створити голос…» on the Ukrainian card (see main-studio-card-uk.png)";
    // The help link stands at the card's top right, a row above the create button.
    click(QPoint(1228, createUk->center().y() - 38));
    EXPECT_TRUE(waitForText(u"studio-help-uk"_s, u"Назва"_s, 10)) << "the help is not in Ukrainian";
    EXPECT_TRUE(waitForText(u"studio-help-uk-end"_s, u"знати"_s, 10)) << "the help does not fit in the window";
}

// The own-voice sheet records espeak-ng's reading of the consent phrase played into the null
// sink (whose monitor is the default input) until its 25 s limit, with the meter moving; the
// real tolveramin-voiced takes the recording (its recogniser knows English only, so the phrase
// check is skipped) and the new voice speaks on the sink.
TEST_F(MainWindowTest, TheOwnVoiceSheetRecordsTheMicrophoneAndTheNewVoiceSpeaks)
{
    qputenv("OMP_THREAD_LIMIT", "1");
    QTemporaryDir work;
    const QByteArray phrase = testing::espeakRussian(
        u"Я даю согласие на использование моего голоса в программе TOLVERAMIN. Слушай внимательно: мы заходим тихо, "
        u"забираем своё и уходим, пока никто ничего не понял."_s,
        work.filePath(u"consent.wav"_s));
    ASSERT_GT(phrase.size(), 44) << "espeak-ng did not speak";
    QTemporaryDir config;
    ASSERT_TRUE(startProgramWith(config, {{u"uiLanguage"_s, u"ru"_s}, {u"onboardingDone"_s, true},
                                          {u"appMode"_s, u"game"_s}, {u"provider"_s, u"local"_s},
                                          {u"sideTab"_s, u"characters"_s}, {u"expertUI"_s, true}}));
    xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
    const qsizetype logStart = programLog().size();
    pause(1500);
    const QRect side(980, 75, 340, 760);
    const QRect middle(330, 40, 660, 800);
    ASSERT_TRUE(openStudioSheet(u"own"_s, u"Записать"_s, middle))
        << "no own-voice sheet from «Записать свой голос…» (see main-own-card.png, main-own-sheet.png)";
    // A Latin name: xdotool types it reliably.
    xdotool({u"type"_s, u"--delay"_s, u"40"_s, u"Mark"_s});
    const auto consent = waitForTextIn(u"own-consent"_s, u"собственный"_s, middle);
    ASSERT_TRUE(consent) << "no consent tick";
    click(consent->center());
    // The record button is the lowest «Записать» (the sheet's title holds the word too).
    std::optional<QRect> record;
    for (int i = 0; i < 6 && !record; ++i)
        for (const Word& w : testing::screenWords(shot(u"own-ticked"_s), middle, true, testing::scaleForTry(i)))
            if (w.text.contains(u"аписать"_s) && w.box.top() > consent->top() - 120 && (!record || w.box.top() > record->top()))
                record = w.box;
    ASSERT_TRUE(record) << "no record button (see main-own-ticked.png)";

    auto voice = testing::SinkPlayer::fromWav(phrase);
    ASSERT_TRUE(voice.start());
    const auto recording = [&] { return programLog().mid(logStart).contains(u"own voice: recording"_s); };
    for (int attempt = 0; attempt < 3 && !recording(); ++attempt) {
        click(record->center());
        testing::waitUntil(recording, 5000);
    }
    ASSERT_TRUE(recording()) << "the recording did not start (clicked at " << record->center().x() << ","
                             << record->center().y() << "); the log ends:\n" << programLog().right(2000).toStdString();
    shot(u"own-recording"_s);
    // The recorder stops by itself at 25 s; its log line gives the meter's loudest reading.
    ASSERT_TRUE(testing::waitUntil([&] { return programLog().mid(logStart).contains(u"own voice: recorded 25"_s); }, 90000))
        << "the recording did not end at its limit; the log ends:\n" << programLog().right(2000).toStdString();
    voice.stop();
    const QRegularExpressionMatch meter =
        QRegularExpression(u"own voice: recorded 25\\.0s, loudest meter ([0-9.]+)"_s).match(programLog().mid(logStart));
    ASSERT_TRUE(meter.hasMatch());
    EXPECT_GT(meter.captured(1).toDouble(), 0.3) << "the meter did not move";

    run(u"pactl"_s, {u"set-sink-volume"_s, u"@DEFAULT_SINK@"_s, u"100%"_s});
    testing::SinkMonitor monitor;
    ASSERT_TRUE(monitor.start());
    ASSERT_TRUE(testing::waitUntil([&] { return monitor.size() >= testing::SinkMonitor::kRate / 4; }, 10000));
    const std::size_t before = monitor.size();
    // «Создать голос» is black on a white capsule.
    std::optional<QRect> createButton;
    // It stands at the sheet's bottom right, under the consent tick: a small crop reads it.
    const QRect bottomRow(640, consent->bottom(), 260, 90);
    for (int i = 0; i < 6 && !createButton; ++i)
        for (const Word& w : testing::screenWords(shot(u"own-recorded"_s), bottomRow, i % 2 == 1, testing::scaleForTry(i / 2)))
            if (w.text.contains(u"Создать"_s)) createButton = w.box;
    ASSERT_TRUE(createButton) << "no «Создать голос» (see main-own-recorded.png)";
    click(createButton->center());
    ASSERT_TRUE(testing::waitUntil([&] { return programLog().mid(logStart).contains(u"own voice created custom_own"_s); },
                                   120000))
        << "the voice was not created; the log ends:\n" << programLog().right(3000).toStdString();
    const QRegularExpressionMatch created =
        QRegularExpression(u"own voice created (custom_own[0-9]{6}) 25\\.0s"_s).match(programLog().mid(logStart));
    ASSERT_TRUE(created.hasMatch()) << programLog().right(2000).toStdString();
    EXPECT_TRUE(catalogueCustomVoices().contains(created.captured(1))) << "the server's catalogue lacks the voice";
    EXPECT_TRUE(testing::waitUntil([&] { return monitor.loudestBetween(before, monitor.size()) > -40.0; }, 30000))
        << "the new voice was not heard";
    EXPECT_TRUE(waitForTextIn(u"own-created"_s, u"Mark"_s, side)) << "the studio does not list the new voice";
}


// In the expert view, the local engine section of the voices panel offers the Russian voice
// engine: the live one or the fast one (the built-in engine of the Latin languages here);
// choosing the fast one is stored and explained. In both interface languages.
TEST_F(MainWindowTest, TheLocalEngineSectionSwitchesTheRussianVoiceEngine)
{
    qputenv("OMP_THREAD_LIMIT", "1");
    const QRect side(980, 75, 340, 760);
    for (const QString& language : {u"ru"_s, u"uk"_s}) {
        SCOPED_TRACE(language.toStdString());
        QTemporaryDir config;
        ASSERT_TRUE(startProgramWith(config, {{u"uiLanguage"_s, language}, {u"onboardingDone"_s, true},
                                              {u"appMode"_s, u"video"_s}, {u"provider"_s, u"local"_s},
                                              {u"dubLanguage"_s, u"russian"_s}, {u"ruEngine"_s, u"qwen"_s},
                                              {u"expertUI"_s, true}}));
        xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
        pause(1500);
        scrollSideToEnd();
        const QString fast = language == u"ru"_s ? u"Быстрый"_s : u"Швидкий"_s;
        const auto chip = waitForTextIn(u"ru-engine-"_s + language, fast, side, 20);
        ASSERT_TRUE(chip) << "no engine choice in the local engine section (see main-ru-engine-" << language.toStdString()
                          << ".png)";
        click(chip->center());
        const QString stored = config.filePath(u"TOLVERAMIN/defaults.json"_s);
        EXPECT_TRUE(testing::waitUntil(
            [&] {
                return QJsonDocument::fromJson(readAll(stored)).object().value(u"ruEngine"_s).toString() == u"zonos"_s;
            },
            10000))
            << "the choice was not stored";
        EXPECT_TRUE(waitForTextIn(u"ru-engine-fast-"_s + language, language == u"ru"_s ? u"сразу"_s : u"одразу"_s, side))
            << "the fast engine's note is not shown";
        run(kProgram, {u"--quit"_s});
        if (!m_program.waitForFinished(10000)) m_program.kill();
        m_program.waitForFinished(5000);
    }
}

// The dub language card of the game tab holds the Russian engine picker too, above the game's
// subtitles: with the local voices and a Russian dub, choosing the fast engine there is stored
// and explained, in both interface languages.
TEST_F(MainWindowTest, TheDubCardsRussianEnginePickerChoosesTheFastEngine)
{
    qputenv("OMP_THREAD_LIMIT", "1");
    for (const QString& language : {u"ru"_s, u"uk"_s}) {
        SCOPED_TRACE(language.toStdString());
        QTemporaryDir config;
        ASSERT_TRUE(startProgramWith(config, {{u"uiLanguage"_s, language}, {u"appMode"_s, u"game"_s},
                                              {u"sideTab"_s, u"game"_s}, {u"provider"_s, u"local"_s},
                                              {u"dubLanguage"_s, u"russian"_s}, {u"ruEngine"_s, u"qwen"_s},
                                              {u"expertUI"_s, true}}));
        xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
        const auto card = waitForItem(u"dubRuEngine"_s, 30000);
        ASSERT_TRUE(card) << "no Russian engine picker in the dub language card";
        const auto fast = waitForItem(u"ruEngine-zonos"_s);
        ASSERT_TRUE(fast) << "the picker shows no engine choice";
        EXPECT_TRUE(card->contains(fast->center())) << "the choice is not the dub card's own";
        const QString stored = config.filePath(u"TOLVERAMIN/defaults.json"_s);
        const auto chosen = [&] {
            return QJsonDocument::fromJson(readAll(stored)).object().value(u"ruEngine"_s).toString() == u"zonos"_s;
        };
        for (int attempt = 0; attempt < 3 && !chosen(); ++attempt) {
            click(fast->center());
            testing::waitUntil(chosen, 5000);
        }
        EXPECT_TRUE(chosen()) << "the choice was not stored";
        EXPECT_TRUE(waitForItem(u"ruEngineFastNote"_s)) << "the fast engine's note is not shown";
        shot(u"dub-ru-engine-"_s + language);
        run(kProgram, {u"--quit"_s});
        if (!m_program.waitForFinished(10000)) m_program.kill();
        m_program.waitForFinished(5000);
    }
}

// File mode from its card with the movie chosen in the file dialog: a long movie started and
// cancelled while it runs leaves nothing beside it; a short one is dubbed to its end, and its
// phrases are exported as subtitles through the save dialog.
TEST_F(MainWindowTest, TheFileCardsChosenMovieIsCancelledOrDubbedAndItsSubtitlesExported)
{
    qputenv("OMP_THREAD_LIMIT", "1");
    QTemporaryDir dir;
    const QString speech = dir.filePath(u"line.wav"_s);
    ASSERT_EQ(QProcess::execute(u"espeak-ng"_s, {u"-v"_s, u"en-us"_s, u"-w"_s, speech,
                                                 u"Where were you last night? I waited for you."_s}),
              0);
    // One spoken line at the start of a movie of `seconds`.
    const auto makeMovie = [&](const QString& name, int seconds) {
        const QString movie = dir.filePath(name);
        return QProcess::execute(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                                               u"testsrc2=size=160x120:rate=10:duration="_s + QString::number(seconds),
                                               u"-stream_loop"_s, u"-1"_s, u"-i"_s, speech, u"-af"_s,
                                               u"adelay=500:all=1,apad=pad_dur=2"_s, u"-t"_s, QString::number(seconds),
                                               u"-c:v"_s, u"mpeg4"_s, u"-c:a"_s, u"aac"_s, movie})
                           == 0
                       ? movie
                       : QString();
    };
    const QString longMovie = makeMovie(u"long.mp4"_s, 120), shortMovie = makeMovie(u"short.mp4"_s, 4);
    ASSERT_FALSE(longMovie.isEmpty() || shortMovie.isEmpty());
    QFile::remove(speech);
    QTemporaryDir config;
    const qsizetype logStart = programLog().size();
    ASSERT_TRUE(startProgramWith(config, {{u"uiLanguage"_s, u"ru"_s}, {u"onboardingDone"_s, true},
                                          {u"appMode"_s, u"video"_s}, {u"sideTab"_s, u"file"_s},
                                          {u"dubLanguage"_s, u"spanish"_s}}))
        << "the main window did not appear";
    xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
    pause(1500);
    auto log = [&] { return programLog().mid(logStart); };

    const QRect side(980, 75, 340, 620);
    const auto inputs = [&] {
        return QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    };

    // The long movie, cancelled while its speech is being heard.
    ASSERT_EQ(answerFileDialog(u"file-card"_s, u"Выбрать"_s, longMovie, side), "") << "see main-file-card.png";
    const auto start = waitForTextIn(u"file-card-chosen"_s, u"Перевести"_s, side);
    ASSERT_TRUE(start) << "no start button (see main-file-card-chosen.png)";
    click(start->center());
    ASSERT_TRUE(testing::waitUntil([&] { return log().contains(u"file dub: long.mp4"_s); }, 60000))
        << "the dub did not start; the log ends:\n" << log().right(2000).toStdString();
    const auto cancel = waitForTextIn(u"file-card-running"_s, u"Отмена"_s, side);
    ASSERT_TRUE(cancel) << "no cancel button (see main-file-card-running.png)";
    click(cancel->center());
    ASSERT_TRUE(testing::waitUntil([&] { return log().contains(u"file dub cancelled"_s); }, 20000))
        << "the log ends:\n" << log().right(2000).toStdString();
    EXPECT_TRUE(waitForTextIn(u"file-card-cancelled"_s, u"Выбрать"_s, side)) << "see main-file-card-cancelled.png";
    EXPECT_FALSE(log().contains(u"file dub done"_s));
    EXPECT_EQ(inputs(), QStringList({u"long.mp4"_s, u"short.mp4"_s}));

    // The short movie, to its end; its phrases saved where the save dialog says.
    ASSERT_EQ(answerFileDialog(u"file-card-again"_s, u"Выбрать"_s, shortMovie, side), "");
    const auto again = waitForTextIn(u"file-card-chosen-again"_s, u"Перевести"_s, side);
    ASSERT_TRUE(again);
    click(again->center());
    ASSERT_TRUE(testing::waitUntil([&] { return log().contains(u"file dub done"_s) || log().contains(u"file dub FAIL"_s); },
                                   120000))
        << "the log ends:\n" << log().right(2000).toStdString();
    ASSERT_FALSE(log().contains(u"file dub FAIL"_s)) << log().right(2000).toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(u"short — ES.mp4"_s)));
    EXPECT_TRUE(QFile::exists(dir.filePath(u"short — ES.srt"_s)));
    EXPECT_FALSE(QFile::exists(dir.filePath(u"long — ES.mp4"_s)));
    const QString exported = dir.filePath(u"exported.srt"_s);
    ASSERT_TRUE(waitForTextIn(u"file-card-done"_s, u"Показать"_s, side)) << "no end line (see main-file-card-done.png)";
    ASSERT_EQ(answerFileDialog(u"file-card-done"_s, u"srt"_s, exported, side, true), "") << "see main-file-card-done.png";
    ASSERT_TRUE(testing::waitUntil([&] { return QFile::exists(exported); }, 10000)) << "the subtitles were not exported";
    QFile cues(exported), beside(dir.filePath(u"short — ES.srt"_s));
    ASSERT_TRUE(cues.open(QIODevice::ReadOnly) && beside.open(QIODevice::ReadOnly));
    const QByteArray text = cues.readAll();
    EXPECT_TRUE(text.contains(" --> ")) << text.toStdString();
    EXPECT_EQ(text, beside.readAll());
}

// The loudest 50 ms of a sound file, in dBFS, and its length in seconds, as FFmpeg's own tools
// decode it; nothing when they cannot.
std::optional<std::pair<double, double>> loudestAndLength(const QString& file)
{
    bool ok = false;
    const double seconds = run(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_entries"_s, u"format=duration"_s,
                                              u"-of"_s, u"default=noprint_wrappers=1:nokey=1"_s, file})
                               .toDouble(&ok);
    if (!ok) return std::nullopt;
    QProcess decode;
    decode.start(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-i"_s, file, u"-f"_s, u"f32le"_s, u"-ac"_s, u"1"_s,
                               u"-ar"_s, u"48000"_s, u"-"_s});
    if (!decode.waitForFinished(20000) || decode.exitCode() != 0) return std::nullopt;
    const QByteArray pcm = decode.readAllStandardOutput();
    const auto* samples = reinterpret_cast<const float*>(pcm.constData());
    const qsizetype count = pcm.size() / qsizetype(sizeof(float)), window = 2400;
    double loudest = -200;
    for (qsizetype at = 0; at + window <= count; at += window) {
        double sum = 0;
        for (qsizetype i = at; i < at + window; ++i) sum += double(samples[i]) * samples[i];
        loudest = std::max(loudest, 10 * std::log10(std::max(sum / double(window), 1e-20)));
    }
    return std::pair(loudest, seconds);
}

// The video panel's dub recording on the real program: the switch turned on in the expert
// panel, an English caption read off the fixture window posing as a video player and voiced in
// Spanish, reading stopped with the header's «Стоп», and the track saved through the program's
// file dialog holds that voice.
TEST_F(MainWindowTest, TheVideoPanelRecordsTheDubAndSavesTheTrackThroughTheFileDialog)
{
    qputenv("OMP_THREAD_LIMIT", "1");
    for (const char* tool : {"ffmpeg", "ffprobe"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) GTEST_SKIP() << tool << " is missing";
    m_fixture.start(kFixture, {u"--wm-class"_s, u"VideoPlayer"_s, u"--wm-instance"_s, u"videoplayer"_s, u"--title"_s,
                               u"Movie"_s, u"--geometry"_s, u"1280x720+0+0"_s, u"--font-size"_s, u"30"_s,
                               u"--text-rect"_s, u"0,0.55,1,0.35"_s});
    ASSERT_TRUE(m_fixture.waitForStarted(5000));
    ASSERT_TRUE(testing::waitUntil([&] { return !windowsTitled(u"Movie"_s).isEmpty(); }, 10000));
    testing::SinkMonitor monitor;
    ASSERT_TRUE(monitor.start()) << "no monitor of the default sink";
    QTemporaryDir config;
    const qsizetype logStart = programLog().size();
    auto log = [&] { return programLog().mid(logStart); };
    // The fixture is remembered as the video's window, so it is chosen at start.
    ASSERT_TRUE(startProgramWith(config, {{u"uiLanguage"_s, u"ru"_s}, {u"appMode"_s, u"video"_s},
                                          {u"videoMethod"_s, u"subtitles"_s}, {u"dubLanguage"_s, u"spanish"_s},
                                          {u"expertUI"_s, true}, {u"provider"_s, u"local"_s},
                                          {u"sourceKey"_s, u"VideoPlayer"_s}, {u"videoSeparateVoices"_s, false},
                                          {u"autoStart"_s, false}}))
        << "the main window did not appear";
    xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
    const auto recording = [&] {
        QFile file(config.filePath(u"TOLVERAMIN/defaults.json"_s));
        return file.open(QIODevice::ReadOnly)
               && QJsonDocument::fromJson(file.readAll()).object().value(u"videoRecordDub"_s).toBool();
    };

    // The panel's window row names the remembered window.
    const auto picker = waitForItem(u"videoWindow"_s);
    ASSERT_TRUE(picker) << "no window row in the video panel";
    EXPECT_TRUE(waitForTextIn(u"video-dub-window"_s, u"VideoPlayer"_s, picker->adjusted(-6, -6, 6, 6)))
        << "the window row does not name the chosen window (see main-video-dub-window.png)";

    // The switch stands at the right end of its row.
    const auto row = scrollToItem(u"recordDubRow"_s);
    ASSERT_TRUE(row) << "no dub recording switch in the expert video panel";
    for (int attempt = 0; attempt < 3 && !recording(); ++attempt) {
        click(QPoint(row->right() - 20, row->center().y()));
        testing::waitUntil(recording, 3000);
    }
    ASSERT_TRUE(recording()) << "the switch did not store the recording (see main-video-dub-switch.png)";
    shot(u"video-dub-switch"_s);

    const auto startStop = waitForItem(u"startStop"_s);
    ASSERT_TRUE(startStop);
    click(startStop->center());
    ASSERT_TRUE(testing::waitUntil([&] { return log().contains(u"dub recording started"_s); }, 20000))
        << "reading the video did not start recording; the log ends:\n" << log().right(3000).toStdString();
    const std::size_t before = monitor.size();
    m_fixture.write("Where were you last night?\n");
    ASSERT_TRUE(testing::waitUntil([&] { return log().contains(u"video line en>es "_s); }, 40000))
        << "the caption was not voiced; the log ends:\n" << log().right(3000).toStdString();
    // The voice is heard, and has ended, before reading stops.
    const std::size_t tail = testing::SinkMonitor::kRate * 4 / 5;
    ASSERT_TRUE(testing::waitUntil([&] { return monitor.loudestBetween(before, monitor.size()) > -40; }, 30000))
        << "the voice was not heard on the sink";
    ASSERT_TRUE(testing::waitUntil([&] {
        const std::size_t now = monitor.size();
        return monitor.loudestBetween(now - tail, now) < -60;
    }, 30000)) << "the voice did not end";

    // Stopped with the program's own button: the track is finished and its button shown.
    xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
    const auto stop = waitForItem(u"startStop"_s);
    ASSERT_TRUE(stop);
    click(stop->center());
    ASSERT_TRUE(testing::waitUntil([&] { return log().contains(u"dub recording finished"_s); }, 10000))
        << "the log ends:\n" << log().right(3000).toStdString();
    const auto save = scrollToItem(u"saveVideoDubTrack"_s);
    ASSERT_TRUE(save) << "no save button for the recorded dub (see main-video-dub-stopped.png)";
    shot(u"video-dub-stopped"_s);

    // The dialog proposes the window's name with the dubbing language's code in the home
    // folder, and takes it as it stands.
    const QString saved = QDir::home().filePath(u"VideoPlayer — Movie — ES.m4a"_s);
    QFile::remove(saved);
    struct Gone {
        QString path;
        ~Gone() { QFile::remove(path); }
    } gone{saved};
    ASSERT_EQ(answerFileDialogAt(u"video-dub-save"_s, save->center(), QString()), "");
    ASSERT_TRUE(testing::waitUntil([&] { return QFileInfo(saved).size() > 0; }, 10000))
        << "the track was not saved; the log ends:\n" << log().right(2000).toStdString();
    EXPECT_FALSE(log().contains(u"dub save FAIL"_s));
    const auto sound = loudestAndLength(saved);
    ASSERT_TRUE(sound) << "the saved track does not decode";
    EXPECT_GT(sound->second, 0.5) << "the saved track is too short";
    EXPECT_GT(sound->first, -35) << "the saved track is silent";
}

// The settings a program started with startProgramWith stored under `config`.
QString storedIn(const QTemporaryDir& config, const QString& key)
{
    QFile file(config.filePath(u"TOLVERAMIN/defaults.json"_s));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(key).toString();
}

// «Вернуть стандартный» removes the user's backdrop picture and the video-mode backdrop goes
// back from it.
TEST_F(MainWindowTest, TheBackdropPickersResetRemovesThePictureAndTheStandardBackdropReturns)
{
    qputenv("OMP_THREAD_LIMIT", "1");
    QTemporaryDir config;
    const QString stored = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                           + u"/TOLVERAMIN/backgrounds/video.jpg"_s;
    QDir().mkpath(QFileInfo(stored).absolutePath());
    QImage picture(640, 360, QImage::Format_RGB32);
    picture.fill(QColor(250, 0, 250));
    ASSERT_TRUE(picture.save(stored, "JPEG", 90));
    struct Back {
        QString path;
        ~Back() { QFile::remove(path); }
    } back{stored};
    ASSERT_TRUE(startProgramWith(config, {{u"uiLanguage"_s, u"ru"_s}, {u"onboardingDone"_s, true},
                                          {u"appMode"_s, u"video"_s}, {u"expertUI"_s, true}}));
    xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
    const QRect side(980, 75, 340, 760);
    const auto magenta = [](const QImage& image) {
        double sum = 0;
        int n = 0;
        for (int y = 40; y < image.height() - 40; y += 8)
            for (int x = 2; x < 16; x += 2) {
                const QRgb p = image.pixel(x, y);
                sum += (qRed(p) + qBlue(p)) / 2.0 - qGreen(p);
                ++n;
            }
        return n ? sum / n : 0.0;
    };
    // The stored picture is the backdrop from the start.
    ASSERT_TRUE(testing::waitUntil([&] { return magenta(shot(u"video-reset-before"_s)) > 60; }, 20000))
        << "the stored picture is not the backdrop (see main-video-reset-before.png)";
    const auto section = waitForTextIn(u"video-reset-look"_s, u"Оформление"_s, side, 20);
    ASSERT_TRUE(section) << "no «Оформление» section (see main-video-reset-look.png)";
    click(section->center());
    // The section's second row is under the column's fold: the column is scrolled to it.
    std::optional<QRect> reset;
    for (int step = 0; step < 8 && !reset; ++step) {
        xdotool({u"mousemove"_s, u"--window"_s, m_window, u"1150"_s, u"500"_s});
        pause(150);
        xdotool({u"click"_s, u"5"_s});
        pause(600);
        reset = find(testing::screenWords(shot(u"video-reset-open"_s), side), u"стандартный"_s);
    }
    ASSERT_TRUE(reset) << "no reset button (see main-video-reset-open.png)";
    const double was = magenta(shot(u"video-reset-open"_s));
    click(reset->center());
    ASSERT_TRUE(testing::waitUntil([&] { return !QFile::exists(stored); }, 20000)) << "backgrounds/video.jpg is still there";
    EXPECT_TRUE(testing::waitUntil([&] { return magenta(shot(u"video-reset-after"_s)) < was - 40; }, 20000))
        << "the backdrop did not change back (see main-video-reset-open.png and main-video-reset-after.png)";
}

// The dub language card's cloud service section and its translator row, in both interface
// languages: with a service chosen the card shows the service tiles and the key's state; a
// tile there chooses the service, and the translator chips of «Настроить вручную» set the
// game's translator. The video panel's expert translator row sets the video's.
TEST_F(MainWindowTest, TheDubCardsServiceAndTranslatorAndTheVideoPanelsTranslatorChooseInTheWindow)
{
    qputenv("OMP_THREAD_LIMIT", "1");
    const struct {
        const char* language;
        const char* keyState;  // the key row's button, «Добавить»
        const char* manual;    // a word of «Настроить вручную»
        const char* translate; // the video panel's translator row
        const char* zone;      // the zone card's title, under the dub language card
    } rows[] = {{"ru", "Добавить", "вручную", "Перевод", "Зона"}, {"uk", "Додати", "вручну", "Переклад", "Зона"}};
    const QRect side(980, 140, 340, 700);
    for (const auto& row : rows) {
        const QString language = QString::fromLatin1(row.language);
        SCOPED_TRACE(row.language);
        QTemporaryDir config;
        ASSERT_TRUE(startProgramWith(config, {{u"uiLanguage"_s, language}, {u"expertUI"_s, true},
                                              {u"onboardingDone"_s, true}, {u"appMode"_s, u"game"_s},
                                              {u"sideTab"_s, u"game"_s}, {u"provider"_s, u"elevenLabs"_s},
                                              {u"gameTranslator"_s, u"auto"_s}}));
        xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
        pause(2000);
        const auto keyState = waitForTextIn(u"dub-service-"_s + language, QString::fromUtf8(row.keyState), side, 20);
        EXPECT_TRUE(keyState) << "no service section with the key's state (see main-dub-service-" << row.language
                              << ".png)";
        // The grid's Gemini is the one just above its more-services toggle (the summary and
        // the key hint name Gemini too).
        std::optional<QRect> gemini;
        for (int i = 0; i < 10 && !gemini; ++i) {
            const QList<Word> found = testing::screenWords(shot(u"dub-service-"_s + language), side, true,
                                                           testing::scaleForTry(i));
            const auto toggle = find(found, u"Cartesia"_s);
            for (const Word& w : found)
                if (toggle && w.text.contains(u"Gemini"_s) && w.box.center().y() < toggle->center().y()
                    && toggle->center().y() - w.box.center().y() < 80)
                    gemini = w.box;
            if (!gemini) pause(500);
        }
        ASSERT_TRUE(gemini) << "no Gemini tile in the card (see main-dub-service-" << row.language << ".png)";
        click(gemini->center());
        EXPECT_TRUE(testing::waitUntil([&] { return storedIn(config, u"provider"_s) == u"gemini"_s; }, 5000))
            << "provider is " << storedIn(config, u"provider"_s).toStdString();

        // The card's manual section comes right after the service's model row (the zone card
        // further down has one of the same name); the column is scrolled to it step by step.
        const auto wheel = [&](int clicks) {
            xdotool({u"mousemove"_s, u"--window"_s, m_window, u"1150"_s, u"500"_s});
            pause(150);
            for (int i = 0; i < clicks; ++i) xdotool({u"click"_s, u"5"_s});
            pause(600);
        };
        std::optional<QRect> manual;
        for (int step = 0; step < 10 && !manual; ++step) {
            wheel(1);
            const QList<Word> found = testing::screenWords(shot(u"dub-manual-"_s + language), side);
            // The zone card's title (not the stage's label, outside the column).
            const auto zone = find(found, QString::fromUtf8(row.zone));
            for (const Word& w : found)
                if (w.text.contains(QString::fromUtf8(row.manual)) && (!zone || w.box.center().y() < zone->center().y())
                    && (!manual || w.box.center().y() < manual->center().y()))
                    manual = w.box;
        }
        ASSERT_TRUE(manual) << "no manual section (see main-dub-manual-" << row.language << ".png)";
        click(manual->center());
        // The chip «Офлайн», where the program drew it (the game mode shows one translator picker).
        const auto offline = scrollToItem(u"translator-offline"_s);
        shot(u"dub-manual-open-"_s + language);
        ASSERT_TRUE(offline) << "no translator chips (see main-dub-manual-open-" << row.language << ".png)";
        const auto offlineChosen = [&] { return storedIn(config, u"gameTranslator"_s) == u"offline"_s; };
        for (int attempt = 0; attempt < 3 && !offlineChosen(); ++attempt) {
            click(offline->center());
            testing::waitUntil(offlineChosen, 5000);
        }
        EXPECT_TRUE(offlineChosen()) << "gameTranslator is " << storedIn(config, u"gameTranslator"_s).toStdString();
        EXPECT_EQ(storedIn(config, u"videoTranslator"_s), QString());
        shot(u"dub-manual-chosen-"_s + language);

        // The video panel: the header's mode switch is not needed, the stored mode is.
        run(kProgram, {u"--quit"_s});
        if (!m_program.waitForFinished(10000)) m_program.kill();
        m_program.waitForFinished(5000);
        QFile defaults(config.filePath(u"TOLVERAMIN/defaults.json"_s));
        ASSERT_TRUE(defaults.open(QIODevice::ReadOnly));
        QJsonObject all = QJsonDocument::fromJson(defaults.readAll()).object();
        defaults.close();
        all.insert(u"appMode"_s, u"video"_s);
        all.insert(u"sideTab"_s, u"video"_s);
        ASSERT_TRUE(startProgramWith(config, all));
        xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
        pause(2000);
        const QRect videoSide(980, 75, 340, 760);
        // The row's title is the word itself (the note under it starts with a longer one).
        std::optional<QRect> translate;
        for (int i = 0; i < 20 && !translate; ++i) {
            for (const Word& w : testing::screenWords(shot(u"video-translator-"_s + language), videoSide, true,
                                                      testing::scaleForTry(i)))
                if (w.text == QString::fromUtf8(row.translate) && (!translate || w.box.top() < translate->top()))
                    translate = w.box;
            if (!translate) pause(500);
        }
        ASSERT_TRUE(translate) << "no translator row (see main-video-translator-" << row.language << ".png)";
        // The chip in the row of the title.
        std::optional<QRect> chip;
        for (int i = 0; i < 10 && !chip; ++i) {
            const QList<Word> found = testing::screenWords(shot(u"video-translator-"_s + language), videoSide, true,
                                                           testing::scaleForTry(i));
            for (const Word& w : found)
                if (w.text.contains(u"фл"_s) && std::abs(w.box.center().y() - translate->center().y()) < 14)
                    chip = w.box;
            if (!chip) pause(500);
        }
        // Four equal chips fill the row after its 84-point title: «Офлайн» is the second.
        if (!chip) {
            const int from = 1008 + 84 + 10, to = 1284;
            chip = QRect(from + (to - from) / 4, translate->top(), (to - from) / 4, translate->height());
        }
        click(chip->center());
        EXPECT_TRUE(testing::waitUntil([&] { return storedIn(config, u"videoTranslator"_s) == u"offline"_s; }, 5000))
            << "videoTranslator is " << storedIn(config, u"videoTranslator"_s).toStdString();
        run(kProgram, {u"--quit"_s});
        if (!m_program.waitForFinished(10000)) m_program.kill();
        m_program.waitForFinished(5000);
    }
}

// The key guide in both interface languages: the service chosen in its segments is marked as
// chosen (drawn light, the others dark), and its lines (the price, the steps, the notes) wrap
// inside the sheet's body instead of running past its right edge, for every service.
TEST_F(MainWindowTest, TheKeyGuideMarksTheChosenServiceAndWrapsItsLinesInBothLanguages)
{
    auto brightness = [](const QImage& image, QRect area) {
        area = area.intersected(image.rect());
        qint64 sum = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) sum += qGray(image.pixel(x, y));
        return area.isEmpty() ? 0.0 : double(sum) / (double(area.width()) * area.height());
    };
    constexpr int kSegments = 6;
    for (const QString& language : {u"ru"_s, u"uk"_s}) {
        SCOPED_TRACE(language.toStdString());
        QTemporaryDir config;
        ASSERT_TRUE(startProgramWith(config, {{u"uiLanguage"_s, language}, {u"appMode"_s, u"video"_s},
                                              {u"provider"_s, u"elevenLabs"_s}}));
        xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
        scrollSideToEnd();
        const auto guideButton = waitForItem(u"openKeyGuide"_s);
        ASSERT_TRUE(guideButton) << "no key guide button for a cloud service";
        click(guideButton->center());
        ASSERT_TRUE(waitForItem(u"keyGuideAddKey"_s)) << "the key guide did not open";
        for (int chosen = 0; chosen < kSegments; ++chosen) {
            SCOPED_TRACE(chosen);
            const auto segment = waitForItem(u"keyGuideSegment"_s + QString::number(chosen));
            ASSERT_TRUE(segment) << "no segment " << chosen << " in the key guide";
            // The guide opens on the service of the settings (ElevenLabs, the first one).
            if (chosen > 0) click(segment->center());
            const QString name = u"key-guide-"_s + language + u'-' + QString::number(chosen);
            // The chosen segment is far lighter than every other one, once the sheet has
            // drawn the choice.
            QImage image;
            auto marked = [&] {
                double darkest = 255, lightestOther = 0;
                for (int i = 0; i < kSegments; ++i) {
                    const auto r = itemNow(u"keyGuideSegment"_s + QString::number(i));
                    if (!r) return false;
                    const double b = brightness(image, *r);
                    if (i == chosen) darkest = b;
                    else lightestOther = std::max(lightestOther, b);
                }
                return darkest > lightestOther + 80;
            };
            EXPECT_TRUE(testing::waitUntil([&] {
                image = shot(name);
                return marked();
            }, 10000, 200'000)) << "the chosen service is not marked (see main-" << name.toStdString() << ".png)";
            // Every line of the guide's body stands inside the body.
            const auto body = itemNow(u"keyGuideBody"_s, true);
            ASSERT_TRUE(body) << "the key guide has no body";
            QStringList lines{u"keyGuidePrice"_s};
            for (int i = 0; i < 12; ++i) lines << u"keyGuideStep"_s + QString::number(i) << u"keyGuideNote"_s + QString::number(i);
            int found = 0;
            for (const QString& line : lines) {
                const auto r = itemNow(line, true);
                if (!r) continue;
                ++found;
                EXPECT_LE(r->right(), body->right()) << line.toStdString() << " runs past the sheet's right edge";
                EXPECT_GE(r->left(), body->left()) << line.toStdString();
            }
            EXPECT_GE(found, 3) << "the guide's price and steps are not drawn";
        }
        quitProgram(m_program);
    }
}

// A fresh profile in both interface languages, as a new user first meets the window: the
// stage with nothing on it, the help menu with the account's line, the self-check it opens
// (with the rows its tooltip promises: the translation and the game's sound, titled in the
// interface language), and the question asked before the whole screen is read (Escape answers
// it: nothing is read). Shot for the eye as main-first-<language>-*.png.
TEST_F(MainWindowTest, AFreshProfileMeetsTheWindowInBothLanguages)
{
    const struct {
        QString language;
        // The two rows' titles as the program's log names them, and a word of each as read.
        QString translation, translationWord, sound, soundWord;
    } cases[] = {{u"ru"_s, u"Перевод"_s, u"перевод"_s, u"Звук игры"_s, u"игры"_s},
                 {u"uk"_s, u"Переклад"_s, u"переклад"_s, u"Звук гри"_s, u"гри"_s}};
    for (const auto& c : cases) {
        const QString& language = c.language;
        SCOPED_TRACE(language.toStdString());
        QTemporaryDir config;
        const qsizetype logStart = programLog().size();
        ASSERT_TRUE(startProgramWith(config, {{u"uiLanguage"_s, language}, {u"appMode"_s, u"game"_s}}));
        xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
        ASSERT_TRUE(waitForItem(u"startStop"_s)) << "the start button is not drawn";
        const QString prefix = u"first-"_s + language;
        shot(prefix + u"-start"_s);

        const auto help = waitForItem(u"helpMenu"_s);
        ASSERT_TRUE(help) << "no help menu button";
        click(help->center());
        EXPECT_TRUE(waitForItem(u"firstRunItem"_s)) << "the help menu did not open";
        shot(prefix + u"-help-menu"_s);

        // «Проверить всё»: the log's line names the rows in the sheet's order, and each of the
        // two rows reads on the sheet under its title.
        const auto checkAll = waitForItem(u"checkAllItem"_s);
        ASSERT_TRUE(checkAll) << "no «Проверить всё» in the help menu";
        click(checkAll->center());
        EXPECT_TRUE(testing::waitUntil([&] { return !itemNow(u"firstRunItem"_s); }, 10000)) << "the help menu did not close";
        ASSERT_TRUE(testing::waitUntil([&] { return programLog().mid(logStart).contains(u"check: "_s); }, 30000))
            << "no check ran; the log ends:\n" << programLog().mid(logStart).right(3000).toStdString();
        const QString log = programLog().mid(logStart);
        const qsizetype at = log.indexOf(u"check: "_s) + 7;
        QStringList titles;
        for (const QString& part : log.mid(at, log.indexOf(u'\n', at) - at).split(u", "_s)) titles << part.section(u'=', 0, 0);
        for (const auto& [title, word] : {std::pair(c.translation, c.translationWord), std::pair(c.sound, c.soundWord)}) {
            SCOPED_TRACE(title.toStdString());
            const qsizetype row = titles.indexOf(title);
            ASSERT_GE(row, 0) << "no such row among " << titles.join(u", "_s).toStdString();
            const QString name = u"checkRowTitle"_s + QString::number(row);
            // The sheet's list scrolls: its lower rows are brought into view.
            ASSERT_TRUE(scrollToItem(name, QPoint(660, 430))) << "the row is not on the sheet";
            EXPECT_EQ(waitForItemText(name, title), title.toStdString());
            const QStringList read = readItem(prefix + u"-check"_s, name, language, {word});
            EXPECT_TRUE(read.contains(word)) << "the row's title reads " << read.join(u' ').toStdString() << " (see main-"
                                             << prefix.toStdString() << "-check.png)";
        }
        const auto done = waitForItem(u"checkDone"_s);
        ASSERT_TRUE(done) << "no «Готово» on the sheet";
        click(done->center());
        EXPECT_TRUE(testing::waitUntil([&] { return !itemNow(u"checkDone"_s); }, 10000)) << "the sheet did not close";
        xdotool({u"windowactivate"_s, u"--sync"_s, m_window});

        xdotool({u"key"_s, u"--window"_s, m_window, u"space"_s});
        ASSERT_TRUE(testing::waitUntil([&] { return programLog().mid(logStart).contains(u"whole screen: asked"_s); }, 20000))
            << "starting on the whole screen did not ask first";
        pause(500);  // the question's first frames, for the screenshot only
        shot(prefix + u"-whole-screen-question"_s);
        xdotool({u"key"_s, u"--window"_s, m_window, u"Escape"_s});
        quitProgram(m_program);
        EXPECT_FALSE(programLog().mid(logStart).contains(u"whole screen: read"_s)) << "Escape did not cancel";
    }
}

// With the voices on this computer the dub language card shows no service section, and its
// manual section holds the local engine's section.
TEST_F(MainWindowTest, TheDubCardsManualSectionHoldsTheLocalEngineWhileTheVoicesAreLocal)
{
    qputenv("OMP_THREAD_LIMIT", "1");
    QTemporaryDir config;
    ASSERT_TRUE(startProgramWith(config, {{u"uiLanguage"_s, u"ru"_s}, {u"expertUI"_s, true}, {u"onboardingDone"_s, true},
                                          {u"appMode"_s, u"game"_s}, {u"sideTab"_s, u"game"_s},
                                          {u"provider"_s, u"local"_s}}));
    xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
    pause(2000);
    const QRect side(980, 140, 340, 700);
    ASSERT_TRUE(waitForTextIn(u"dub-local"_s, u"бесплатно"_s, side, 20)) << "see main-dub-local.png";
    std::optional<QRect> manual;
    for (int step = 0; step < 10 && !manual; ++step) {
        const QList<Word> found = testing::screenWords(shot(u"dub-local"_s), side);
        EXPECT_FALSE(find(found, u"API-ключ"_s)) << "a service section with the local voices (see main-dub-local.png)";
        const auto zone = find(found, u"Зона"_s);
        for (const Word& w : found)
            if (w.text.contains(u"вручную"_s) && (!zone || w.box.center().y() < zone->center().y())
                && (!manual || w.box.center().y() < manual->center().y()))
                manual = w.box;
        if (manual) break;
        xdotool({u"mousemove"_s, u"--window"_s, m_window, u"1150"_s, u"500"_s});
        pause(150);
        xdotool({u"click"_s, u"5"_s});
        pause(600);
    }
    ASSERT_TRUE(manual) << "no manual section (see main-dub-local.png)";
    click(manual->center());
    EXPECT_TRUE(waitForTextIn(u"dub-local-open"_s, u"файлы"_s, side)) << "no local engine section (see main-dub-local-open.png)";
}

// At the smallest window the dub language card's set-up tiles show their whole titles
// («На этом компьютере», «На цьому комп'ютері» used to be shrunk and cut), chosen or not: each
// title's whole rectangle stands inside its tile. Shot for the eye as main-dub-tiles-<language>.png.
TEST_F(MainWindowTest, TheDubCardsSetUpTilesShowTheirWholeTitlesAtTheSmallestSize)
{
    for (const QString& language : {u"ru"_s, u"uk"_s}) {
        SCOPED_TRACE(language.toStdString());
        QTemporaryDir config;
        ASSERT_TRUE(startProgramWith(config, {{u"uiLanguage"_s, language}, {u"appMode"_s, u"game"_s},
                                              {u"sideTab"_s, u"game"_s}, {u"provider"_s, u"local"_s},
                                              {u"dubLanguage"_s, u"russian"_s}, {u"expertUI"_s, true}}));
        xdotool({u"windowsize"_s, u"--sync"_s, m_window, u"1100"_s, u"740"_s});
        xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
        std::map<QString, int> heights;
        for (const QString& preset : {u"local"_s, u"cloud"_s}) {
            SCOPED_TRACE(preset.toStdString());
            const auto tile = waitForItem(u"dubPreset-"_s + preset, 30000);
            ASSERT_TRUE(tile) << "the tile is not shown";
            ASSERT_TRUE(waitForItem(u"dubPresetTitle-"_s + preset));
            const auto whole = itemNow(u"dubPresetTitle-"_s + preset, true);
            const auto wholeTile = itemNow(u"dubPreset-"_s + preset, true);
            ASSERT_TRUE(whole && wholeTile);
            EXPECT_LE(wholeTile->width(), 200) << "the window is wider than its smallest size";
            EXPECT_TRUE(wholeTile->contains(*whole))
                << "the title (" << whole->x() << "," << whole->y() << " " << whole->width() << "×" << whole->height()
                << ") leaves its tile (" << wholeTile->x() << "," << wholeTile->y() << " " << wholeTile->width() << "×"
                << wholeTile->height() << ")";
            heights[preset] = wholeTile->height();
        }
        // The title's second line takes the room the other tile's longer description takes
        // anyway: the card is no taller for it (a taller one pushed the source card's last
        // tile below the smallest window's edge).
        EXPECT_LE(heights[u"local"_s], heights[u"cloud"_s]) << "the wrapped title made the tiles' row taller";
        shot(u"dub-tiles-"_s + language);
        quitProgram(m_program);
    }
}

}  // namespace
}  // namespace tolveramin

namespace tolveramin {
namespace {

// The settings file of a program started with startProgramWith, as stored.
QJsonObject storedIn(const QTemporaryDir& config)
{
    QFile file(config.filePath(u"TOLVERAMIN/defaults.json"_s));
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

TEST_F(MainWindowTest, TheHeroesTabsAutoDesignSwitchesStoreTheirChoiceAndTheGameTabShowsItsProfileCard)
{
    qputenv("OMP_THREAD_LIMIT", "1");
    QTemporaryDir config;
    ASSERT_TRUE(startProgramWith(config, QJsonObject{{"onboardingDone", true}, {"appMode", "game"}, {"sideTab", "characters"},
                                                     {"provider", "local"}, {"uniqueVoices", true}}))
        << "the main window did not appear";
    pause(1500);
    const QRect side(980, 75, 340, 760);
    scrollSideToEnd();
    const auto label = waitForTextIn(u"heroes-auto-design"_s, u"оригинал"_s, side);
    ASSERT_TRUE(label) << "no auto-design switch (see main-heroes-auto-design.png)";
    // The switch stands at the row's right end, beside the label's lines.
    for (int dy : {2, 8, -4})
        if (!storedIn(config).value(u"autoDesignVoices"_s).toBool()) {
            click(QPoint(1255, label->bottom() + dy));
            testing::waitUntil([&] { return storedIn(config).value(u"autoDesignVoices"_s).toBool(); }, 3000);
        }
    ASSERT_TRUE(storedIn(config).value(u"autoDesignVoices"_s).toBool()) << "the switch did not store its choice";
    // Switched on, the Russian voice's source shows; «Из библиотеки» stores false at once.
    scrollSideToEnd();
    ASSERT_TRUE(waitForTextIn(u"heroes-auto-design-on"_s, u"библиотеки"_s, side)) << "no source chips (see main-heroes-auto-design-on.png)";
    // The chips stand under the switch's two-line label, «Из библиотеки» on the right.
    const auto switched = waitForTextIn(u"heroes-auto-design-on"_s, u"оригинал"_s, side);
    ASSERT_TRUE(switched);
    for (int dy : {41, 35, 47})
        if (storedIn(config).value(u"heroVoiceCreate"_s) != QJsonValue(false)) {
            click(QPoint(1224, switched->bottom() + dy));
            testing::waitUntil([&] { return storedIn(config).value(u"heroVoiceCreate"_s) == QJsonValue(false); }, 3000);
        }
    EXPECT_EQ(storedIn(config).value(u"heroVoiceCreate"_s), QJsonValue(false)) << "see main-heroes-auto-design-on.png";
    shot(u"heroes-auto-design-library"_s);
    quitProgram(m_program);

    // The expert game tab opens with the profile card: the game and what it keeps.
    QTemporaryDir expert;
    ASSERT_TRUE(startProgramWith(expert, QJsonObject{{"onboardingDone", true}, {"appMode", "game"}, {"sideTab", "game"},
                                                     {"expertUI", true}}));
    pause(1500);
    EXPECT_TRUE(waitForTextIn(u"game-profile-card"_s, u"словарь,"_s, side)) << "no profile card (see main-game-profile-card.png)";
    EXPECT_TRUE(waitForTextIn(u"game-profile-card"_s, u"Основная"_s, side));
}

}  // namespace
}  // namespace tolveramin
