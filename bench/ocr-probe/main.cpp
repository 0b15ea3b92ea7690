// tolveramin-ocr-probe: recognises each PNG in a folder as a subtitle zone, with the program's
// own recognizer and reading rules, and prints per picture the text and the time taken.
#include "platform/linux/tesseract_text_recognizer.h"
#include "reader/zone_recognition.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

using namespace tolveramin;

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Reads every *.png of FOLDER as a subtitle zone and prints, one line per picture:\n"
        "  <file>\\t<milliseconds>\\t<text>\n"
        "and at the end the median and the slowest time. Exit code 2 on bad arguments."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("FOLDER"), QStringLiteral("folder of PNG pictures"));
    QCommandLineOption languages(QStringLiteral("languages"), QStringLiteral("locale codes, comma-separated (default ru-RU,en-US; auto for the small set)"),
                                 QStringLiteral("CODES"), QStringLiteral("ru-RU,en-US"));
    QCommandLineOption video(QStringLiteral("video"), QStringLiteral("video-mode rules (centre tolerance 0.3, edge rule)"));
    QCommandLineOption anywhere(QStringLiteral("all-lines"), QStringLiteral("keep lines that are not centred"));
    QCommandLineOption raw(QStringLiteral("raw"), QStringLiteral("also print every recognised line with its confidence and box"));
    parser.addOptions({languages, video, anywhere, raw});
    parser.process(app);
    if (parser.positionalArguments().size() != 1) {
        std::fprintf(stderr, "%s", qPrintable(parser.helpText()));
        return 2;
    }
    const QDir folder(parser.positionalArguments().first());
    const QStringList files = folder.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    if (!folder.exists()) {
        std::fprintf(stderr, "no folder %s\n", qPrintable(folder.path()));
        return 2;
    }

    TesseractTextRecognizer recognizer;
    const ZoneRecognitionParams params{!parser.isSet(anywhere), parser.isSet(video) ? 0.3 : 0.12,
                                       parser.value(languages).split(QLatin1Char(','), Qt::SkipEmptyParts), false};
    QElapsedTimer start;
    start.start();
    recognizer.prepare(params.languages);
    (void)recognizer.recognize(QImage(32, 16, QImage::Format_RGB32), {RecognitionLevel::Accurate, params.languages});
    std::printf("# engine ready in %lld ms\n", static_cast<long long>(start.elapsed()));

    QList<double> times;
    for (const QString& name : files) {
        const QImage image(folder.filePath(name));
        if (image.isNull()) {
            std::printf("%s\tunreadable\n", qPrintable(name));
            continue;
        }
        const QImage frame = image.convertToFormat(QImage::Format_RGB32);
        QElapsedTimer timer;
        timer.start();
        const auto lines = recognizer.recognize(frame, {RecognitionLevel::Accurate, params.languages});
        QString text;
        if (lines.ok()) text = ZoneRecognition::joinedText(ZoneRecognition::keptLines(lines.value(), params.centeredOnly, params.centerTolerance));
        const double ms = timer.nsecsElapsed() / 1e6;
        times.append(ms);
        std::printf("%s\t%.1f\t%s\n", qPrintable(name), ms, lines.ok() ? qPrintable(text) : qPrintable(lines.failure().logText));
        if (parser.isSet(raw) && lines.ok()) {
            for (const RecognizedLine& l : lines.value())
                std::printf("#\t%.2f\t[%.3f %.3f %.3f %.3f]\t%s\n", l.confidence, l.box.minX, l.box.minY, l.box.maxX, l.box.maxY,
                            qPrintable(l.text));
        }
    }
    if (!times.isEmpty()) {
        std::sort(times.begin(), times.end());
        std::printf("# %lld pictures, median %.1f ms, slowest %.1f ms\n", static_cast<long long>(times.size()),
                    times.at(times.size() / 2), times.last());
    }
    return 0;
}
