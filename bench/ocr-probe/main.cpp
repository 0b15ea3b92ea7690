// tolveramin-ocr-probe: recognises each PNG in a folder as a subtitle zone, with the program's
// own recognizer and reading rules, and prints per picture the text and the time taken. With
// a manifest.tsv beside the pictures (tolveramin-ocr-fixtures writes one) each picture is read
// in its own languages and scored, and a table per category closes the output.
#include "platform/linux/tesseract_text_recognizer.h"
#include "platform/recognition_score.h"
#include "reader/zone_recognition.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QTextStream>

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

using namespace tolveramin;

namespace {

// One manifest row without the file name, which is the key of the map. An empty name means that no
// speaker is expected in the picture.
struct Expected {
    QString category;
    QStringList languages;
    QString name;
    QStringList lines;
};

// file → what it shows, from "file, category, language, locales, name, lines" rows.
QMap<QString, Expected> readManifest(const QDir& folder)
{
    // Stays empty when there is no manifest to open; main() then reads all pictures in the command
    // line's languages and scores none.
    QMap<QString, Expected> manifest;
    QFile file(folder.filePath(QStringLiteral("manifest.tsv")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return manifest;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(QLatin1Char('\t'));
        // Six fields are needed because fields.at(5) is read below. Field 2, the language, is
        // passed over: recognition takes the locales of field 3.
        if (fields.size() < 6) continue;
        manifest.insert(fields.at(0), Expected{fields.at(1), fields.at(3).split(QLatin1Char(','), Qt::SkipEmptyParts),
                                               fields.at(4), fields.at(5).split(QStringLiteral(" | "))});
    }
    return manifest;
}

// Nearest-rank percentile: the result is one of the measured values, never an average of two. The
// list is taken by value because it is sorted here, and callers keep their own order.
double percentile(QList<double> values, double share)
{
    if (values.isEmpty()) return 0;
    std::sort(values.begin(), values.end());
    // With 10 values and share 0.9 the rank is 9, so index 8; with 4 values and share 0.5 it is
    // index 1, the lower of the middle two. Share 1.0 gives the largest value.
    const auto index = qsizetype(std::ceil(share * double(values.size()))) - 1;
    return values.at(std::clamp<qsizetype>(index, 0, values.size() - 1));
}

// Holds plain counts, not rates, so tallies can be added up field by field and the rate of the sum
// weighs every character equally.
struct Tally {
    int pictures = 0;
    int characters = 0;
    int edits = 0;
    int lines = 0;
    int linesLost = 0;
    int named = 0;
    int namesLost = 0;
    int exact = 0;
    QList<double> times;

    void add(const testing::ZoneScore& score, double ms, bool named)
    {
        ++pictures;
        characters += score.characters;
        edits += score.edits;
        lines += score.lines;
        linesLost += score.linesLost;
        // The comparison adds 1 for a picture read without a single edit, otherwise 0.
        exact += score.edits == 0;
        // A lost name counts only where one was expected, so namesLost never exceeds named.
        if (named) {
            ++this->named;
            namesLost += score.nameLost;
        }
        times.append(ms);
    }
};

// The reference the program's recognizer is measured against: the frame as it is, handed to
// Tesseract with its own defaults (automatic page layout, its own inversion of light text),
// one engine per language set; its lines then go through the same zone rules.
class PlainTesseract {
public:
    QList<RecognizedLine> recognize(const QImage& frame, const QStringList& locales)
    {
        // The set string is the key of the engine map, so locale lists that give the same string
        // share one engine.
        const QString set = TesseractTextRecognizer::languageSet(locales, m_installed.installedLanguages());
        auto& api = m_engines[set];
        if (!api) {
            api = std::make_unique<tesseract::TessBaseAPI>();
            // Set before Init() so that messages written while the engine loads are discarded too.
            api->SetVariable("debug_file", "/dev/null");
            if (api->Init(nullptr, set.toLatin1().constData(), tesseract::OEM_LSTM_ONLY) != 0) return {};
        }
        const QImage rgb = frame.convertToFormat(QImage::Format_RGB888);
        // Three bytes per pixel match Format_RGB888. The row length is passed separately because
        // QImage pads rows to four bytes: 33 pixels take 99 bytes but occupy 100.
        api->SetImage(rgb.constBits(), rgb.width(), rgb.height(), 3, int(rgb.bytesPerLine()));
        // Belongs after SetImage(), since the resolution applies to the image that is set.
        api->SetSourceResolution(96);
        QList<RecognizedLine> lines;
        if (api->Recognize(nullptr) != 0) return lines;
        std::unique_ptr<tesseract::ResultIterator> it(api->GetIterator());
        if (!it) return lines;
        const double W = rgb.width(), H = rgb.height();
        do {
            // In a do-while loop, continue jumps to the condition, so Next() still runs and the
            // loop moves on.
            if (it->Empty(tesseract::RIL_TEXTLINE)) continue;
            // GetUTF8Text() returns an array that the caller must free with delete[], hence the
            // char[] form of unique_ptr.
            const std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
            int l = 0, t = 0, r = 0, b = 0;
            it->BoundingBox(tesseract::RIL_TEXTLINE, &l, &t, &r, &b);
            RecognizedLine line;
            line.text = QString::fromUtf8(text.get()).trimmed();
            // Tesseract counts pixels down from the top, while the box uses shares of the frame
            // counted up from the bottom, so top and bottom swap. With H = 100, t = 80 and b = 95,
            // minY is 0.05 and maxY is 0.2.
            line.box = TextBox{l / W, 1 - b / H, r / W, 1 - t / H};
            // Uses the recognizer's own calibration, so the confidences printed by --raw are on
            // its scale in both modes.
            line.confidence = TesseractTextRecognizer::calibratedConfidence(it->Confidence(tesseract::RIL_TEXTLINE));
            if (!line.text.isEmpty()) lines.append(std::move(line));
        } while (it->Next(tesseract::RIL_TEXTLINE));
        return lines;
    }

private:
    // Asked only for the installed languages; it reads no picture here.
    TesseractTextRecognizer m_installed;
    std::map<QString, std::unique_ptr<tesseract::TessBaseAPI>> m_engines;
};

}  // namespace

int main(int argc, char** argv)
{
    // Must come before QGuiApplication, which picks its platform plugin when constructed.
    // Offscreen lets the tool run without a display, and a value set by the caller is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Reads every *.png of FOLDER as a subtitle zone and prints, one line per picture:\n"
        "  <file>\\t<milliseconds>\\t<text>\n"
        "and at the end the median and the slowest time. When FOLDER holds a manifest.tsv\n"
        "(tolveramin-ocr-fixtures), each picture is read in its own languages, a line\n"
        "  <file>\\t<milliseconds>\\tcer <rate>\\tlost <lines>\\t<text>\n"
        "is printed and a table per category closes: character error rate, lines lost,\n"
        "speaker names lost, exact pictures, median and p90 time. Exit code 2 on bad arguments."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("FOLDER"), QStringLiteral("folder of PNG pictures"));
    QCommandLineOption languages(QStringLiteral("languages"), QStringLiteral("locale codes, comma-separated (default ru-RU,en-US; auto for the small set)"),
                                 QStringLiteral("CODES"), QStringLiteral("ru-RU,en-US"));
    QCommandLineOption video(QStringLiteral("video"), QStringLiteral("video-mode rules (centre tolerance 0.3, edge rule)"));
    QCommandLineOption anywhere(QStringLiteral("all-lines"), QStringLiteral("keep lines that are not centred"));
    QCommandLineOption raw(QStringLiteral("raw"), QStringLiteral("also print every recognised line with its confidence and box"));
    QCommandLineOption plain(QStringLiteral("plain"),
                             QStringLiteral("read with plain Tesseract (the frame as it is, its default layout) as the reference"));
    parser.addOptions({languages, video, anywhere, raw, plain});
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
    const QMap<QString, Expected> manifest = readManifest(folder);

    TesseractTextRecognizer recognizer;
    PlainTesseract reference;
    const bool usePlain = parser.isSet(plain);
    // Zone rules for the whole run: --all-lines switches off the centring test, and --video widens
    // its tolerance from 0.12 to 0.3.
    const ZoneRecognitionParams params{!parser.isSet(anywhere), parser.isSet(video) ? 0.3 : 0.12,
                                       parser.value(languages).split(QLatin1Char(','), Qt::SkipEmptyParts), false};
    QElapsedTimer start;
    start.start();
    // The command line's languages come first because pictures without languages of their own in
    // the manifest fall back on them. Each further set is added once.
    QList<QStringList> sets{params.languages};
    for (const Expected& e : manifest) {
        if (!sets.contains(e.languages)) sets.append(e.languages);
    }
    // Reads a tiny picture in every set and drops the result, so that loading the engines is
    // counted in the "engine ready" time and not in that of the first picture of each set.
    for (const QStringList& set : sets) {
        if (usePlain) {
            (void)reference.recognize(QImage(32, 16, QImage::Format_RGB32), set);
            continue;
        }
        recognizer.prepare(set);
        (void)recognizer.recognize(QImage(32, 16, QImage::Format_RGB32), {RecognitionLevel::Accurate, set});
    }
    std::printf("# engine ready in %lld ms\n", static_cast<long long>(start.elapsed()));

    QList<double> times;
    QMap<QString, Tally> tallies;
    // Categories in the order the pictures first show them; the map alone would sort them by name.
    QStringList order;
    for (const QString& name : files) {
        const QImage image(folder.filePath(name));
        // A file that cannot be decoded is reported but enters neither the times nor the tallies.
        if (image.isNull()) {
            std::printf("%s\tunreadable\n", qPrintable(name));
            continue;
        }
        const auto expected = manifest.constFind(name);
        // Guards every use of the iterator below, which must not be dereferenced at the end of the
        // map.
        const bool scored = expected != manifest.cend();
        const QStringList set = scored && !expected->languages.isEmpty() ? expected->languages : params.languages;
        // Converted before the timer starts, so decoding and conversion stay out of the measured
        // time.
        const QImage frame = image.convertToFormat(QImage::Format_RGB32);
        QElapsedTimer timer;
        timer.start();
        const Result<QList<RecognizedLine>> lines =
            usePlain ? Result<QList<RecognizedLine>>(reference.recognize(frame, set))
                     : recognizer.recognize(frame, {RecognitionLevel::Accurate, set});
        // Stays empty when recognition fails. A picture with a manifest row is still scored then,
        // against empty text, and the failure's log text is printed in its place.
        QString text;
        if (lines.ok())
            text = ZoneRecognition::joinedText(
                ZoneRecognition::linesOfFrame(lines.value(), frame, params.centeredOnly, params.centerTolerance));
        // Taken after the zone rules, so the time covers both recognition and the choice and
        // joining of lines.
        const double ms = timer.nsecsElapsed() / 1e6;
        times.append(ms);
        if (scored) {
            const testing::ZoneScore score = testing::scoreZone(expected->lines, text, expected->name);
            // Must run before the next line, where operator[] creates the entry and contains()
            // would then be true.
            if (!tallies.contains(expected->category)) order.append(expected->category);
            tallies[expected->category].add(score, ms, !expected->name.isEmpty());
            std::printf("%s\t%.1f\tcer %.3f\tlost %d%s\t%s\n", qPrintable(name), ms, score.errorRate(), score.linesLost,
                        score.nameLost ? "\tname lost" : "", lines.ok() ? qPrintable(text) : qPrintable(lines.failure().logText));
        } else {
            std::printf("%s\t%.1f\t%s\n", qPrintable(name), ms, lines.ok() ? qPrintable(text) : qPrintable(lines.failure().logText));
        }
        // Prints the lines as recognised, before linesOfFrame() applies the zone rules, so lines
        // missing from the text can be seen with their boxes.
        if (parser.isSet(raw) && lines.ok()) {
            for (const RecognizedLine& l : lines.value())
                std::printf("#\t%.2f\t[%.3f %.3f %.3f %.3f]\t%s\n", l.confidence, l.box.minX, l.box.minY, l.box.maxX, l.box.maxY,
                            qPrintable(l.text));
        }
    }
    if (!times.isEmpty()) {
        std::printf("# %lld pictures, median %.1f ms, slowest %.1f ms\n", static_cast<long long>(times.size()),
                    percentile(times, 0.5), percentile(times, 1.0));
    }
    if (!tallies.isEmpty()) {
        std::printf("\n| category | pictures | CER | lines lost | names lost | exact | median ms | p90 ms |\n");
        std::printf("|---|---|---|---|---|---|---|---|\n");
        Tally all;
        auto row = [](const QString& name, const Tally& t) {
            const QString names = t.named ? QStringLiteral("%1/%2").arg(t.namesLost).arg(t.named) : QStringLiteral("–");
            // The rate comes from the sums: 3 edits in 200 characters print as 1.5 %. A category
            // without characters prints 0.0 instead of dividing by zero.
            std::printf("| %s | %d | %.1f %% | %d/%d | %s | %d/%d | %.0f | %.0f |\n", qPrintable(name), t.pictures,
                        t.characters ? 100.0 * t.edits / t.characters : 0.0, t.linesLost, t.lines, qPrintable(names), t.exact,
                        t.pictures, percentile(t.times, 0.5), percentile(t.times, 0.9));
        };
        for (const QString& category : order) {
            const Tally& t = tallies[category];
            row(category, t);
            all.pictures += t.pictures;
            all.characters += t.characters;
            all.edits += t.edits;
            all.lines += t.lines;
            all.linesLost += t.linesLost;
            all.named += t.named;
            all.namesLost += t.namesLost;
            all.exact += t.exact;
            // Joins the single times, because the median and p90 of all pictures cannot be worked
            // out from those of the categories.
            all.times += t.times;
        }
        row(QStringLiteral("all"), all);
    }
    return 0;
}
