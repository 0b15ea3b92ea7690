// Runs tolveramin-fixture-window as the capture and recognition tests will: a real process
// on the test environment's X server, read back through xprop and screenshots.
#include "support/wait.h"

#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

using tolveramin::testing::waitUntil;

// Upper limit of one wait, not a fixed delay: a wait ends as soon as its condition holds.
constexpr int kWaitMsecs = 15000;
const QString kProgram = QStringLiteral(TOLVERAMIN_FIXTURE_WINDOW);

// One running fixture window and the lines it has written so far.
class FixtureWindowProcess {
public:
    // The reader is connected before the start, so no output can arrive unseen. It runs while a
    // wait handles process events, not in the background.
    explicit FixtureWindowProcess(const QStringList& arguments)
    {
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            // One signal can bring several lines or only part of one. canReadLine() leaves an
            // unfinished line in the buffer until its end arrives.
            while (m_process.canReadLine()) {
                QString line = QString::fromUtf8(m_process.readLine());
                // readLine() keeps the closing newline, and canReadLine() has made sure there is
                // one, so exactly one character goes.
                line.chop(1);
                m_lines.append(line);
            }
        });
        m_process.start(kProgram, arguments);
    }
    // Members are destroyed in reverse order, so m_lines goes before m_process. Ending the process
    // here lets its last output reach the reader while m_lines still exists.
    ~FixtureWindowProcess()
    {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.kill();
        m_process.waitForFinished(3000);
    }

    // The next line not taken yet that starts with `prefix`; lines before it are passed over.
    std::optional<QString> next(const QString& prefix)
    {
        std::optional<QString> found;
        // Passed-over lines are gone for later calls too. A test must therefore ask in the order
        // of the output: looking for "shown" first would drop a "window" line written before it.
        waitUntil([&] {
            while (m_taken < m_lines.size()) {
                const QString& line = m_lines.at(m_taken++);
                if (line.startsWith(prefix)) {
                    found = line;
                    return true;
                }
            }
            // The exit is looked at only after the lines, so output already read is still
            // searched. Ending the wait here keeps a program that quit early from costing the
            // whole time limit.
            return m_process.state() == QProcess::NotRunning;
        }, kWaitMsecs);
        return found;
    }

    // Waits for the "window" line; 0 when it never came.
    quint32 windowId()
    {
        const std::optional<QString> line = next(QStringLiteral("window 0x"));
        // "window 0x" has 9 characters, so "window 0x1a00003" leaves "1a00003", read in base 16 as
        // 27262979. Other text after the number would make toUInt() return 0, the same as a
        // missing line.
        return line ? line->mid(9).toUInt(nullptr, 16) : 0;
    }

    // The newline ends the command, so an empty string sends a blank line. write() only queues the
    // bytes, and a later wait lets them go out.
    void send(const QString& line) { m_process.write((line + QLatin1Char('\n')).toUtf8()); }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
    QStringList m_lines;
    // Index of the first line not taken yet; it only grows and never passes m_lines.size().
    qsizetype m_taken = 0;
};

class FixtureWindow : public ::testing::Test {
protected:
    // GTEST_SKIP here keeps the test body from running, so the window tests are skipped, not
    // failed, without a display. The argument tests at the end use plain TEST and run regardless.
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "no DISPLAY: run under scripts/test-env";
    }

    // Reads the window's own pixels (XGetImage on the window, as `import -window` does).
    // QScreen::grabWindow reads the screen at the window's place instead, and tests running
    // side by side cover each other there.
    static QImage grab(quint32 window)
    {
        QProcess import;
        import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("0x%1").arg(window, 0, 16),
                                                QStringLiteral("png:-")});
        // waitForFinished() is also false when import could not be started. ASSERT macros need a
        // void function, so the failure is added by hand and a null image returned.
        if (!import.waitForFinished(kWaitMsecs) || import.exitCode() != 0) {
            ADD_FAILURE() << "import -window failed: " << import.readAllStandardError().toStdString();
            return {};
        }
        // A PNG may load as a palette or grey image; one fixed format lets whole images be
        // compared by their pixels.
        return QImage::fromData(import.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
    }
};

// The bounding box and number of matching pixels. Without a match the box is null and its edges
// mean nothing, so look at count first.
struct Ink {
    QRect box;
    int count = 0;
};

Ink inkWhere(const QImage& image, const std::function<bool(QRgb)>& match, QRect within = {})
{
    // A null rectangle stands for the whole image; a given one must lie inside it, as pixel() is
    // called without a range check.
    if (within.isNull()) within = image.rect();
    Ink ink;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence <=. For
    // a null image they are -1 and the loop does not run.
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (match(image.pixel(x, y))) {
                // Uniting with a null rectangle gives the other one, so the first match sets the
                // box and later ones widen it.
                ink.box |= QRect(x, y, 1, 1);
                ++ink.count;
            }
    return ink;
}

Ink inkOf(const QImage& image, QRgb color, QRect within = {})
{
    // The mask drops the alpha byte, so only red, green and blue decide.
    return inkWhere(image, [color](QRgb p) { return (p & 0xffffff) == (color & 0xffffff); }, within);
}

// Runs of rows that hold anything but the background: one per drawn line.
QList<QPair<int, int>> rowBands(const QImage& image, QRgb background)
{
    // Inked rows 3, 4, 5 and 9 give the bands {3, 5} and {9, 9}. Lines count separately only with
    // a blank row between them, and a blank row inside a line would split it.
    QList<QPair<int, int>> bands;
    for (int y = 0; y < image.height(); ++y) {
        bool inked = false;
        // The inner loop stops at the first pixel that is not background, as one is enough.
        for (int x = 0; x < image.width() && !inked; ++x) inked = (image.pixel(x, y) & 0xffffff) != (background & 0xffffff);
        if (!inked) continue;
        if (!bands.isEmpty() && bands.last().second == y - 1) bands.last().second = y;
        else bands.append({y, y});
    }
    return bands;
}

QRgb rgb(const char* name) { return QColor::fromString(QLatin1String(name)).rgb(); }

// The tests pass these same three values as arguments, so change both together.
const QRgb kBackground = rgb("#203040");
const QRgb kText = rgb("#f0f0f0");
const QRgb kName = rgb("#ffc020");

TEST_F(FixtureWindow, SetsTitleClassAndPidExactlyAsGiven)
{
    // "[*]" is Qt's modified-marker in widget titles; a title set through Qt would lose it.
    const QString title = QStringLiteral("Ведьмак 3 [*] — Дикая Охота");
    FixtureWindowProcess fixture({QStringLiteral("--title"), title, QStringLiteral("--wm-instance"),
                                  QStringLiteral("witcher3.exe"), QStringLiteral("--wm-class"), QStringLiteral("Witcher3.exe")});
    const quint32 id = fixture.windowId();
    ASSERT_NE(id, 0u) << fixture.process().readAllStandardError().toStdString();

    QProcess xprop;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // xprop prints the title as readable text only in a UTF-8 locale; otherwise the Cyrillic
    // comparison below would fail.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    xprop.setProcessEnvironment(environment);
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QStringLiteral("0x%1").arg(id, 0, 16),
                                          QStringLiteral("_NET_WM_NAME"), QStringLiteral("WM_CLASS"), QStringLiteral("_NET_WM_PID")});
    ASSERT_TRUE(xprop.waitForFinished(kWaitMsecs));
    const QString out = QString::fromUtf8(xprop.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("_NET_WM_NAME(UTF8_STRING) = \"%1\"").arg(title))) << out.toStdString();
    // WM_CLASS holds two strings, the instance first and the class second. They differ only in
    // case here, so swapping them would show.
    EXPECT_TRUE(out.contains(QStringLiteral("WM_CLASS(STRING) = \"witcher3.exe\", \"Witcher3.exe\""))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("_NET_WM_PID(CARDINAL) = %1").arg(fixture.process().processId())))
        << out.toStdString();
}

// One picture to draw and where its ink must be. The test does not parse `arguments`: rect,
// margin, alignment and outline must repeat by hand what they say or what the defaults are.
struct PictureCase {
    const char* name;
    QStringList arguments;  // besides size, colours and the lines
    QStringList lines;
    int fontSize;
    QRectF rect;            // as given by --text-rect (the default is the whole window)
    int margin;             // as given by --margin (default 24)
    Qt::Alignment horizontal;
    Qt::Alignment vertical;
    // When false, no pixel of the whole picture may have the name colour.
    bool nameColoured;      // the first line's "Name:" prefix is drawn in the name colour
    // Outline width in pixels, as given by --outline; it widens the tolerances.
    int outline;
};

const QString k32 = QString(32, QChar(0x0438));  // 32 × "и"

// Must stand below k32, because objects of one file that are initialised at run time get their
// values in order of definition. The rows with 32 and 33 characters pin both sides of the name
// limit.
const PictureCase kPictureCases[] = {
    {"centred at the bottom by default, name coloured", {"--bold", "--no-antialias", "--name-color", "#ffc020"},
     {"Люсия: Привет, как дела?", "Я здесь."}, 32, {0, 0, 1, 1}, 24, Qt::AlignHCenter, Qt::AlignBottom, true, 0},
    {"left and top of a text rectangle, no name colour asked",
     {"--no-antialias", "--text-rect", "0.1,0.5,0.6,0.5", "--margin", "0", "--align", "left", "--valign", "top"},
     {"Люсия: слева", "и вторая строка"}, 24, {0.1, 0.5, 0.6, 0.5}, 0, Qt::AlignLeft, Qt::AlignTop, false, 0},
    {"right and centre, a name of 32 characters is a name",
     {"--no-antialias", "--name-color", "#ffc020", "--align", "right", "--valign", "center"},
     {k32 + ": да"}, 14, {0, 0, 1, 1}, 24, Qt::AlignRight, Qt::AlignVCenter, true, 0},
    {"text of 33 characters before the colon is no name",
     {"--no-antialias", "--name-color", "#ffc020", "--align", "left"},
     {k32 + QChar(0x0438) + ": да"}, 14, {0, 0, 1, 1}, 24, Qt::AlignLeft, Qt::AlignBottom, false, 0},
    {"antialiased with an outline",
     {"--bold", "--name-color", "#ffc020", "--outline", "2", "--outline-color", "#000000"},
     {"Люсия: Привет, как дела?", "Я здесь."}, 32, {0, 0, 1, 1}, 24, Qt::AlignHCenter, Qt::AlignBottom, true, 2},
};

TEST_F(FixtureWindow, DrawsLinesWhereAndHowAsked)
{
    // Must match the --geometry argument below.
    const QSize size(800, 300);
    for (const PictureCase& c : kPictureCases) {
        SCOPED_TRACE(c.name);
        QStringList arguments = c.arguments;
        arguments << "--geometry" << "800x300+40+40" << "--background" << "#203040" << "--text-color" << "#f0f0f0"
                  << "--font-size" << QString::number(c.fontSize);
        for (const QString& line : c.lines) arguments << "--line" << line;
        // Each case gets its own process, ended by the destructor at the end of the pass, also
        // after `continue`.
        FixtureWindowProcess fixture(arguments);
        const quint32 id = fixture.windowId();
        ASSERT_NE(id, 0u) << fixture.process().readAllStandardError().toStdString();
        // The pixels are read only after the fixture has reported its lines as shown.
        ASSERT_TRUE(fixture.next(QStringLiteral("shown 1 ")));
        const QImage image = grab(id);
        ASSERT_EQ(image.size(), size);

        for (const QPoint corner : {QPoint(0, 0), QPoint(799, 0), QPoint(0, 299), QPoint(799, 299)})
            EXPECT_EQ(image.pixel(corner) & 0xffffff, kBackground & 0xffffff);

        // The default rectangle with margin 24 gives x 24 to 775 and y 24 to 275. The second case,
        // 0.1,0.5,0.6,0.5 without margin, gives x 80 to 559 and y 150 to 299.
        const QRect area = QRect(qRound(c.rect.x() * size.width()), qRound(c.rect.y() * size.height()),
                                 qRound(c.rect.width() * size.width()), qRound(c.rect.height() * size.height()))
                               .adjusted(c.margin, c.margin, -c.margin, -c.margin);
        // Counts only pure text colour. Blended edge pixels and the outline show up in `all`
        // instead, which takes everything but the background.
        const Ink text = inkOf(image, kText);
        const Ink all = inkWhere(image, [](QRgb p) { return (p & 0xffffff) != (kBackground & 0xffffff); });
        ASSERT_GT(text.count, 0);
        // Outline 2 widens the area by 3 pixels on each side.
        EXPECT_TRUE(area.adjusted(-c.outline - 1, -c.outline - 1, c.outline + 1, c.outline + 1).contains(all.box))
            << "ink outside the text rectangle";
        // Holds for antialiased text too, as any pixel that differs from the background counts as
        // ink.
        EXPECT_EQ(rowBands(image, kBackground).size(), c.lines.size());

        // Glyphs stand a little inside their advance, and lines inside their line height.
        const int sideTolerance = std::max(4, c.fontSize / 5) + c.outline;
        // Both tolerances use integer division: size 14 without outline allows 4 pixels sideways
        // and 5 in height, size 32 with outline 2 allows 8 and 14.
        const int heightTolerance = c.fontSize * 2 / 5 + c.outline;
        if (c.horizontal & Qt::AlignLeft) { EXPECT_NEAR(all.box.left(), area.left(), sideTolerance); }
        if (c.horizontal & Qt::AlignRight) { EXPECT_NEAR(all.box.right(), area.right(), sideTolerance); }
        if (c.horizontal & Qt::AlignHCenter) { EXPECT_NEAR(all.box.center().x(), area.center().x(), sideTolerance); }
        if (c.vertical & Qt::AlignTop) { EXPECT_NEAR(all.box.top(), area.top(), heightTolerance); }
        if (c.vertical & Qt::AlignBottom) { EXPECT_NEAR(all.box.bottom(), area.bottom(), heightTolerance); }
        if (c.vertical & Qt::AlignVCenter) { EXPECT_NEAR(all.box.center().y(), area.center().y(), heightTolerance); }

        const Ink name = inkOf(image, kName);
        if (!c.nameColoured) {
            // A name nobody asked to colour, or a prefix that is too long, must leave no trace of
            // the name colour.
            EXPECT_EQ(name.count, 0);
            continue;
        }
        ASSERT_GT(name.count, 0);
        // Measured from the topmost ink: at size 32 the name must end within 40 rows, at size 14
        // within 18.
        EXPECT_LE(name.box.bottom() - all.box.top(), qRound(c.fontSize * 1.25)) << "the name is not on the first line";
        // On the name's rows the text colour starts only after the name: it is a prefix.
        const QRect nameRows(0, name.box.top(), size.width(), name.box.height());
        const Ink rest = inkOf(image, kText, nameRows);
        // A null box has its left edge at 0, so the comparison below needs at least one pixel.
        ASSERT_GT(rest.count, 0);
        EXPECT_GT(rest.box.left(), name.box.right());
    }
}

TEST_F(FixtureWindow, DrawsOnlyExactColoursWithoutAntialiasing)
{
    // Recognition fixtures compare colours exactly; one blended pixel would make a third colour.
    FixtureWindowProcess fixture({"--no-antialias", "--bold", "--background", "#203040", "--text-color", "#f0f0f0",
                                  "--name-color", "#ffc020", "--line", "Люсия: Привет, как дела?", "--line", "Я здесь."});
    const quint32 id = fixture.windowId();
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(fixture.next(QStringLiteral("shown 1 ")));
    const QImage image = grab(id);
    // Counts pixels that have none of the three colours, wherever they are.
    const Ink other = inkWhere(image, [](QRgb p) {
        p &= 0xffffff;
        return p != (kBackground & 0xffffff) && p != (kText & 0xffffff) && p != (kName & 0xffffff);
    });
    EXPECT_EQ(other.count, 0);
}

TEST_F(FixtureWindow, ReadsAsItselfWhileAnotherWindowCoversIt)
{
    // Tests share one X server; without its off-screen copy a covered window reads as
    // whatever covers it (or black).
    FixtureWindowProcess under({"--geometry", "400x200+300+300", "--background", "#203040", "--no-antialias",
                                "--text-color", "#f0f0f0", "--line", "Внизу"});
    const quint32 id = under.windowId();
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(under.next(QStringLiteral("shown 1 ")));
    // Started only once the first window is drawn, and with the same geometry, so that it comes to
    // lie over it.
    FixtureWindowProcess over({"--geometry", "400x200+300+300", "--frameless", "--background", "#ff0000",
                               "--line", "Сверху"});
    ASSERT_TRUE(over.next(QStringLiteral("shown 1 ")));
    const QImage image = grab(id);
    ASSERT_EQ(image.size(), QSize(400, 200));
    // Without antialiasing each pixel of the lower window is background or text colour, so the
    // counts add up to 80000. Red from the upper window would lower the sum.
    EXPECT_EQ(inkOf(image, kBackground).count + inkOf(image, kText).count, 400 * 200);
}

TEST_F(FixtureWindow, StandardInputReplacesClearsAndQuits)
{
    FixtureWindowProcess fixture({"--geometry", "640x240", "--background", "#203040", "--text-color", "#f0f0f0",
                                  "--line", "Первая строка"});
    const quint32 id = fixture.windowId();
    ASSERT_NE(id, 0u);
    // Comparing the whole line checks the running number as well. Waiting for it before each grab
    // also keeps the picture from being one of the previous text.
    ASSERT_EQ(fixture.next(QStringLiteral("shown ")), QStringLiteral("shown 1 Первая строка"));
    const QImage first = grab(id);

    // The bar separates lines, so this one line of input draws two, which the row bands confirm.
    fixture.send(QStringLiteral("Вторая|и третья"));
    ASSERT_EQ(fixture.next(QStringLiteral("shown ")), QStringLiteral("shown 2 Вторая|и третья"));
    const QImage second = grab(id);
    EXPECT_NE(first, second);
    EXPECT_EQ(rowBands(second, kBackground).size(), 2);

    // A blank line clears the text and still counts as a change, hence number 3 with nothing after
    // it.
    fixture.send(QString());
    ASSERT_EQ(fixture.next(QStringLiteral("shown ")), QStringLiteral("shown 3 "));
    EXPECT_EQ(inkOf(grab(id), kBackground).count, 640 * 240) << "a cleared window shows only its background";

    fixture.send(QStringLiteral("quit"));
    ASSERT_TRUE(fixture.process().waitForFinished(kWaitMsecs));
    // The exit code means something only after a normal exit, so both are checked.
    EXPECT_EQ(fixture.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(fixture.process().exitCode(), 0);
}

TEST_F(FixtureWindow, ScheduleAndAtEntriesChangeLinesInTimeOrder)
{
    // Declared before the fixture and so destroyed after it: the folder is still there for as long
    // as the process runs.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("schedule.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // "\|" is a literal bar and "\\" a literal backslash, so "\\n" stays text.
    file.write("# comment\n0.1=А\n\n0.6=\r\n0.9=Знак \\| и\\\\n\n");
    // Closing writes out the buffered text, which another process is about to read.
    file.close();

    // The 0.3 entry falls between 0.1 and 0.6 of the file, so both sources must be merged by time.
    FixtureWindowProcess fixture({"--schedule", path, "--at", "0.3=Б\\nВ"});
    ASSERT_NE(fixture.windowId(), 0u);
    // The window starts empty, and the comment and blank lines of the file add no change. The "\r"
    // after "0.6=" is dropped, so that entry clears the text. A line break is reported as a bar,
    // while a literal bar or backslash keeps its escape.
    const QStringList expected = {"shown 1 ", "shown 2 А", "shown 3 Б|В", "shown 4 ", "shown 5 Знак \\| и\\\\n"};
    // The prefix matches every report, so an extra or misplaced change fails here and is not
    // passed over.
    for (const QString& line : expected) EXPECT_EQ(fixture.next(QStringLiteral("shown ")), line);
}

TEST(FixtureWindowArguments, RejectsBadArgumentsBeforeOpeningAWindow)
{
    // In the --text-rect row 0.5 + 0.6 is 1.1, past the right edge of the window, though each
    // number alone is in range.
    const QStringList cases[] = {
        {"--background", "nope"},
        {"--geometry", "800"},
        {"--text-rect", "0.5,0.5,0.6,0.1"},
        {"--align", "middle"},
        {"--at", "soon=Привет"},
        {"--schedule", "/nonexistent/schedule.txt"},
        {"--font-size", "0"},
        {"--unknown-option"},
        {"stray"},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        QProcess process;
        process.start(kProgram, arguments);
        // With a display, a program that accepted the arguments would keep its window open and
        // this wait would fail.
        ASSERT_TRUE(process.waitForFinished(kWaitMsecs));
        EXPECT_EQ(process.exitCode(), 2);
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty()) << "no window line for bad arguments";
        EXPECT_FALSE(process.readAllStandardError().isEmpty());
    }
}

TEST(FixtureWindowArguments, HelpNeedsNoDisplay)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With the variable gone, the help has to be printed before an X connection is needed.
    environment.remove(QStringLiteral("DISPLAY"));
    process.setProcessEnvironment(environment);
    process.start(kProgram, {QStringLiteral("--help")});
    ASSERT_TRUE(process.waitForFinished(kWaitMsecs));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(process.readAllStandardOutput().contains("--name-color"));
}

}  // namespace
