// tolveramin-fixture-window: shows given subtitle lines in an X11 window so that capture,
// recognition and line assembly tests run against a real window. It tells its window id
// and every drawn picture on standard output, so tests wait for lines instead of guessing.
#include "fixture_window.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QFontInfo>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>
#include <unistd.h>

using tolveramin::fixture::FixtureStyle;
using tolveramin::fixture::FixtureWindow;

namespace {

constexpr int kBadArguments = 2;

// Printed by --help, and also the contract of the text format: splitText, joinForOutput and
// parseChange must stay in step with it. It is a raw string, so the backslashes shown are the
// characters a user types.
const char* const kDescription = R"(Shows subtitle lines in an X11 window for tests.

TEXT of --at, of a schedule line and of a line on standard input holds one or more
lines separated by "|" or by the two characters \n; \| is a literal "|" and \\ a
literal backslash. An empty TEXT clears the window. --line TEXT is one line, taken
literally.

Schedule file: one SECONDS=TEXT a line; blank lines and lines starting with # are
skipped. SECONDS count from the first picture (the first "shown" line).

Standard input: each line replaces the shown lines at once; an empty line or ""
clears them; quit ends the program with exit code 0. End of input changes nothing.

Standard output, one line each:
  window 0x<hex id>     once, after the window was created and shown
  shown <n> <lines>     when picture n (the first is 1) has reached the X server;
                        <lines> are joined with "|" ("|" as \|, "\" as \\)

COLOR is #rrggbb, #rgb or an SVG colour name. A line starting with 1 to 32
characters and a colon gets that prefix, colon included, in --name-color.
Exit codes: 0 quit or window closed, 1 no X display, 2 bad arguments.)";

struct Change {
    double seconds = 0;
    QStringList lines;
};

// Values left out on the command line keep the defaults given here and in FixtureStyle. The option
// texts in addOptions repeat these defaults in words, so both must change together.
struct Config {
    FixtureStyle style;
    QString title = QStringLiteral("TOLVERAMIN fixture window");
    QString instance = QStringLiteral("tolveramin-fixture-window");
    QString wmClass = QStringLiteral("TolveraminFixtureWindow");
    QSize size{960, 540};
    std::optional<QPoint> position;
    bool frameless = false;
    bool keepOffScreenCopy = true;
    QStringList lines;
    QList<Change> changes;
};

// Thrown by the parsing helpers and caught in main, which adds the program name and returns
// kBadArguments. The text itself has to say which option or schedule line is wrong.
struct ArgumentError {
    QString text;
};

QStringList splitText(const QString& text)
{
    QStringList lines;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('|')) {
            lines.append(current);
            current.clear();
        } else if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar next = text.at(i + 1);
            if (next == QLatin1Char('n')) {
                lines.append(current);
                current.clear();
                ++i;
            } else if (next == QLatin1Char('|') || next == QLatin1Char('\\')) {
                current.append(next);
                ++i;
            } else {
                // An unknown escape keeps its backslash, and the character after it is read
                // normally in the next round: \x stays \x. A backslash at the very end is kept
                // too, through the last branch.
                current.append(c);
            }
        } else {
            current.append(c);
        }
    }
    // Empty text means no lines at all, not one empty line. Other text adds its last piece even if
    // that is empty, so a| gives a and an empty line.
    if (!text.isEmpty()) lines.append(current);
    return lines;
}

QString joinForOutput(const QStringList& lines)
{
    QStringList escaped;
    for (QString line : lines) {
        line.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('|'), QLatin1String("\\|"));
        // A --line argument may contain a real line break. Written as \n it cannot split one
        // report into two output lines.
        line.replace(QLatin1Char('\n'), QLatin1String("\\n")).replace(QLatin1Char('\r'), QLatin1String("\\r"));
        escaped.append(line);
    }
    return escaped.join(QLatin1Char('|'));
}

void writeOut(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    // Standard output to a pipe is normally buffered in blocks, so without the flush a waiting
    // test would not see the line in time.
    std::fflush(stdout);
}

QColor parseColor(const QString& option, const QString& value)
{
    QColor color = QColor::fromString(value);
    if (!color.isValid()) throw ArgumentError{QStringLiteral("--%1: not a colour: %2").arg(option, value)};
    return color;
}

double parseNumber(const QString& option, const QString& value, double low, double high)
{
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number) || number < low || number > high)
        throw ArgumentError{QStringLiteral("--%1: %2 is not a number from %3 to %4").arg(option, value).arg(low).arg(high)};
    return number;
}

int parseInt(const QString& option, const QString& value, int low, int high)
{
    bool ok = false;
    const int number = value.trimmed().toInt(&ok);
    if (!ok || number < low || number > high)
        throw ArgumentError{QStringLiteral("--%1: %2 is not a whole number from %3 to %4").arg(option, value).arg(low).arg(high)};
    return number;
}

Change parseChange(const QString& where, const QString& entry)
{
    // The first = separates, so TEXT may contain more of them: 2.5=a=b|c shows a=b and c at 2.5
    // seconds. An entry of 3= clears the window at 3 seconds.
    const qsizetype equals = entry.indexOf(QLatin1Char('='));
    if (equals < 0) throw ArgumentError{QStringLiteral("%1: expected SECONDS=TEXT, got %2").arg(where, entry)};
    // The limit is one day, 86400 seconds. As milliseconds that is 86,400,000, which still fits
    // the int given to the timer.
    return {parseNumber(where, entry.left(equals), 0, 86400), splitText(entry.mid(equals + 1))};
}

QList<Change> readSchedule(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ArgumentError{QStringLiteral("--schedule: cannot read %1: %2").arg(path, file.errorString())};
    QList<Change> changes;
    int number = 0;
    while (!file.atEnd()) {
        ++number;
        // The file is opened without text translation, so \r\n endings arrive as they are and are
        // cut by hand. Other blanks at the end stay, as they belong to TEXT.
        QString line = QString::fromUtf8(file.readLine());
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        changes.append(parseChange(QStringLiteral("schedule %1:%2").arg(path).arg(number), line));
    }
    return changes;
}

// Stops at the first wrong value by throwing. The result starts as a default Config, and an option
// changes its field when it is set; when a single-value option is repeated, the last one counts.
Config readConfig(const QCommandLineParser& parser)
{
    Config config;
    FixtureStyle& style = config.style;
    auto value = [&](const char* name) { return parser.value(QLatin1String(name)); };
    auto isSet = [&](const char* name) { return parser.isSet(QLatin1String(name)); };

    if (!parser.positionalArguments().isEmpty())
        throw ArgumentError{QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first())};
    if (isSet("title")) config.title = value("title");
    if (isSet("wm-instance")) config.instance = value("wm-instance");
    if (isSet("wm-class")) config.wmClass = value("wm-class");
    if (isSet("geometry")) {
        // The position is optional but comes as a pair, and offsets have no sign. Five digits at
        // most let the toInt calls below succeed. Sizes are limited again by parseInt, so
        // 99999x540 fits the pattern and is still refused.
        static const QRegularExpression form(QStringLiteral("^(\\d{1,5})x(\\d{1,5})(?:\\+(\\d{1,5})\\+(\\d{1,5}))?$"));
        const auto match = form.match(value("geometry"));
        if (!match.hasMatch())
            throw ArgumentError{QStringLiteral("--geometry: expected WxH or WxH+X+Y, got %1").arg(value("geometry"))};
        config.size = QSize(parseInt("geometry", match.captured(1), 1, 16384), parseInt("geometry", match.captured(2), 1, 16384));
        if (match.hasCaptured(3)) config.position = QPoint(match.captured(3).toInt(), match.captured(4).toInt());
    }
    config.frameless = isSet("frameless");
    config.keepOffScreenCopy = !isSet("no-redirect");
    if (isSet("background")) style.background = parseColor("background", value("background"));
    if (isSet("text-color")) style.textColor = parseColor("text-color", value("text-color"));
    if (isSet("name-color")) style.nameColor = parseColor("name-color", value("name-color"));
    if (isSet("font-family")) style.fontFamily = value("font-family");
    if (isSet("font-size")) style.pixelSize = parseInt("font-size", value("font-size"), 1, 1000);
    style.bold = isSet("bold");
    style.antialias = !isSet("no-antialias");
    if (isSet("text-rect")) {
        const QStringList parts = value("text-rect").split(QLatin1Char(','));
        if (parts.size() != 4) throw ArgumentError{QStringLiteral("--text-rect: expected X,Y,W,H, got %1").arg(value("text-rect"))};
        const double x = parseNumber("text-rect", parts[0], 0, 1), y = parseNumber("text-rect", parts[1], 0, 1);
        // The rectangle must stay inside the window. The small tolerance absorbs rounding: 1 - 0.9
        // is slightly below 0.1 in a double, so without it 0.9,0,0.1,1 would be refused.
        const double w = parseNumber("text-rect", parts[2], 0, 1 - x + 1e-9), h = parseNumber("text-rect", parts[3], 0, 1 - y + 1e-9);
        style.textRect = QRectF(x, y, w, h);
    }
    if (isSet("margin")) style.margin = parseInt("margin", value("margin"), 0, 4096);
    if (isSet("align")) {
        const QString a = value("align");
        if (a == QLatin1String("left")) style.horizontal = Qt::AlignLeft;
        else if (a == QLatin1String("center")) style.horizontal = Qt::AlignHCenter;
        else if (a == QLatin1String("right")) style.horizontal = Qt::AlignRight;
        else throw ArgumentError{QStringLiteral("--align: expected left, center or right, got %1").arg(a)};
    }
    if (isSet("valign")) {
        const QString a = value("valign");
        if (a == QLatin1String("top")) style.vertical = Qt::AlignTop;
        else if (a == QLatin1String("center")) style.vertical = Qt::AlignVCenter;
        else if (a == QLatin1String("bottom")) style.vertical = Qt::AlignBottom;
        else throw ArgumentError{QStringLiteral("--valign: expected top, center or bottom, got %1").arg(a)};
    }
    if (isSet("line-spacing")) style.lineSpacing = parseNumber("line-spacing", value("line-spacing"), 0.1, 10);
    if (isSet("outline")) style.outline = parseInt("outline", value("outline"), 0, 100);
    if (isSet("outline-color")) style.outlineColor = parseColor("outline-color", value("outline-color"));
    if (isSet("shadow")) style.shadow = parseInt("shadow", value("shadow"), 0, 100);
    if (isSet("shadow-color")) style.shadowColor = parseColor("shadow-color", value("shadow-color"));
    config.lines = parser.values(QStringLiteral("line"));
    for (const QString& entry : parser.values(QStringLiteral("at")))
        config.changes.append(parseChange(QStringLiteral("--at"), entry));
    if (isSet("schedule")) config.changes.append(readSchedule(value("schedule")));
    return config;
}

void addOptions(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QString::fromUtf8(kDescription));
    // The names must match the strings used in readConfig and main. An entry with a value name at
    // its end takes a value; one without it is a plain switch. help is declared by hand because
    // main answers it itself, before the values are checked.
    parser.addOptions({
        {{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and exit.")},
        {QStringLiteral("title"), QStringLiteral("Window title (_NET_WM_NAME and WM_NAME). Default: TOLVERAMIN fixture window."), QStringLiteral("TEXT")},
        {QStringLiteral("wm-instance"), QStringLiteral("Instance part of WM_CLASS. Default: tolveramin-fixture-window."), QStringLiteral("NAME")},
        {QStringLiteral("wm-class"), QStringLiteral("Class part of WM_CLASS. Default: TolveraminFixtureWindow."), QStringLiteral("NAME")},
        {QStringLiteral("geometry"), QStringLiteral("Window size and position of its frame (of the window itself with --frameless). Default: 960x540, placed by the window manager."), QStringLiteral("WxH[+X+Y]")},
        {QStringLiteral("frameless"), QStringLiteral("No window-manager frame.")},
        {QStringLiteral("no-redirect"), QStringLiteral("Do not keep an off-screen copy of the window (Composite); by default reading the window gives its own pixels even where other windows cover it.")},
        {QStringLiteral("background"), QStringLiteral("Background colour. Default: #202020."), QStringLiteral("COLOR")},
        {QStringLiteral("text-color"), QStringLiteral("Text colour. Default: #ffffff."), QStringLiteral("COLOR")},
        {QStringLiteral("name-color"), QStringLiteral("Colour of a leading \"Name:\" prefix. Default: the text colour."), QStringLiteral("COLOR")},
        {QStringLiteral("font-family"), QStringLiteral("Font family. Default: DejaVu Sans."), QStringLiteral("FAMILY")},
        {QStringLiteral("font-size"), QStringLiteral("Font size in pixels. Default: 32."), QStringLiteral("PX")},
        {QStringLiteral("bold"), QStringLiteral("Bold text.")},
        {QStringLiteral("no-antialias"), QStringLiteral("Draw text and outline without antialiasing: only exact colours.")},
        {QStringLiteral("text-rect"), QStringLiteral("Rectangle the text block is placed in, in fractions of the window. Default: 0,0,1,1."), QStringLiteral("X,Y,W,H")},
        {QStringLiteral("margin"), QStringLiteral("Pixels kept free inside the text rectangle. Default: 24."), QStringLiteral("PX")},
        {QStringLiteral("align"), QStringLiteral("Horizontal alignment of each line: left, center or right. Default: center."), QStringLiteral("WHERE")},
        {QStringLiteral("valign"), QStringLiteral("Vertical place of the block: top, center or bottom. Default: bottom."), QStringLiteral("WHERE")},
        {QStringLiteral("line-spacing"), QStringLiteral("Distance of baselines in font sizes. Default: 1.25."), QStringLiteral("FACTOR")},
        {QStringLiteral("outline"), QStringLiteral("Outline width in pixels. Default: 0 (none)."), QStringLiteral("PX")},
        {QStringLiteral("outline-color"), QStringLiteral("Outline colour. Default: #000000."), QStringLiteral("COLOR")},
        {QStringLiteral("shadow"), QStringLiteral("Shadow offset right and down in pixels. Default: 0 (none)."), QStringLiteral("PX")},
        {QStringLiteral("shadow-color"), QStringLiteral("Shadow colour. Default: #000000."), QStringLiteral("COLOR")},
        {QStringLiteral("line"), QStringLiteral("A line shown at start, taken literally; repeat for more lines."), QStringLiteral("TEXT")},
        {QStringLiteral("at"), QStringLiteral("Show TEXT SECONDS after start; repeatable."), QStringLiteral("SECONDS=TEXT")},
        {QStringLiteral("schedule"), QStringLiteral("Read SECONDS=TEXT changes from FILE."), QStringLiteral("FILE")},
    });
}

// Reads standard input without blocking the event loop; each whole line is one command.
void watchStandardInput(QApplication& app, FixtureWindow& window)
{
    auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
    // Bytes of a line that has not ended yet must outlive a single callback, so the buffer is on
    // the heap. It is freed when the notifier is destroyed with app, its parent.
    auto* pending = new QByteArray;
    QObject::connect(notifier, &QObject::destroyed, [pending] { delete pending; });
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app, &window, notifier, pending] {
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
        if (got <= 0) {
            // At end of input the descriptor stays readable, so the notifier would fire again and
            // again. A last line without a line break stays in pending and is not carried out.
            notifier->setEnabled(false);  // end of input: keep showing what is shown
            return;
        }
        pending->append(buffer, got);
        qsizetype end;
        while ((end = pending->indexOf('\n')) >= 0) {
            // Decoding waits for the whole line, because a read can end in the middle of a UTF-8
            // character.
            QString line = QString::fromUtf8(pending->left(end));
            pending->remove(0, end + 1);
            if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
            if (line == QLatin1String("quit")) {
                app.exit(0);
                return;
            }
            // An empty line clears the window as well, through splitText. Commands that arrive in
            // one read are applied one after another before the event loop runs again, so it can
            // happen that just the last of them is reported as shown.
            window.setLines(line == QLatin1String("\"\"") ? QStringList() : splitText(line));
        }
    });
}

}  // namespace

// The order matters: arguments are checked before QApplication exists, environment variables are
// set before it reads them, and the window is fully set up before it is shown.
int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
    QCommandLineParser parser;
    addOptions(parser);
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "tolveramin-fixture-window: %s\n", qPrintable(parser.errorText()));
        return kBadArguments;
    }
    // Qt sees only the program name: options such as --title or --geometry are ours, and
    // Qt's X11 plugin would otherwise take them for its own.
    int qtArgc = 1;
    // Answered before readConfig and the display check, so help works with no X server. helpText()
    // takes the program name from the application object, so a core application is created for it.
    if (parser.isSet(QStringLiteral("help"))) {
        QCoreApplication core(qtArgc, argv);
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    Config config;
    try {
        config = readConfig(parser);
    } catch (const ArgumentError& error) {
        std::fprintf(stderr, "tolveramin-fixture-window: %s\n", qPrintable(error.text));
        return kBadArguments;
    }
    // Checked here because QApplication aborts the process when the xcb plugin cannot start, and
    // the promised exit code 1 would be lost.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fputs("tolveramin-fixture-window: no X display (DISPLAY is not set)\n", stderr);
        return 1;
    }
    // An X11 program: a window id only means something on the xcb platform, and one
    // logical pixel must be one screen pixel for the fixtures' sizes to hold.
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qunsetenv("QT_SCALE_FACTOR");

    QApplication app(qtArgc, argv);
    FixtureWindow window(config.style, config.lines, config.keepOffScreenCopy);
    // QFontInfo reports the font really matched, which needs QApplication. A substitute can change
    // the look and width of the text but causes just a warning; the program goes on.
    const QFontInfo font(QFont(config.style.fontFamily));
    if (font.family().compare(config.style.fontFamily, Qt::CaseInsensitive) != 0)
        std::fprintf(stderr, "tolveramin-fixture-window: font %s not found, drawing with %s\n",
                     qPrintable(config.style.fontFamily), qPrintable(font.family()));

    // The schedule starts with the first picture, not with the start of the program: how
    // long the window manager takes to map the window must not eat into the first change.
    bool scheduleStarted = false;
    window.onShown = [&](int generation, const QStringList& lines) {
        writeOut(QStringLiteral("shown %1 %2").arg(generation).arg(joinForOutput(lines)));
        // exchange returns the old value: false for the first picture, which starts the timers,
        // and true for later ones, so the schedule is started once.
        if (std::exchange(scheduleStarted, true)) return;
        for (const Change& change : std::as_const(config.changes)) {
            // 2.5 seconds become 2500 ms. The timer is a precise one because a coarse timer may be
            // off by about 5 percent. A change at 0 seconds runs on a later pass of the event
            // loop, after this report.
            QTimer::singleShot(qRound(change.seconds * 1000), Qt::PreciseTimer, &window,
                               [&window, lines = change.lines] { window.setLines(lines); });
        }
    };
    // Frame, size and position are set before createNativeWindow. Changing the frame flag later
    // would make Qt recreate the window, and the id already handed out would be wrong.
    if (config.frameless) window.setWindowFlag(Qt::FramelessWindowHint);
    window.setFixedSize(config.size);
    if (config.position) window.move(*config.position);
    const quint32 id = window.createNativeWindow(config.title, config.instance, config.wmClass);
    window.show();
    // Pictures are announced from the event loop, which starts in exec(), so this line comes out
    // before the first shown line.
    writeOut(QStringLiteral("window 0x%1").arg(id, 0, 16));

    watchStandardInput(app, window);
    return app.exec();
}
