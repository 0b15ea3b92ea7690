// tolveramin-ocr-fixtures: writes the hard-scene subtitle zones of the recognition tests as PNG
// files, with a manifest that tolveramin-ocr-probe scores them by.
#include "platform/hard_scene_fixtures.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

using namespace tolveramin;

int main(int argc, char** argv)
{
    // Has to be set before QGuiApplication is constructed; rendering then needs no display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes the hard-scene subtitle zones into FOLDER as <category>-<nn>-<language>.png and\n"
        "manifest.tsv (file, category, language, recognition languages, speaker name, lines\n"
        "separated by \" | \"). Exit code 2 on bad arguments."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("FOLDER"), QStringLiteral("where to write the pictures"));
    QCommandLineOption category(QStringLiteral("category"), QStringLiteral("only this category"), QStringLiteral("NAME"));
    parser.addOption(category);
    QCommandLineOption other(QStringLiteral("other"),
                             QStringLiteral("other scenes behind the same lines: N added to every scene's seed and N fonts on"),
                             QStringLiteral("N"));
    parser.addOption(other);
    parser.process(app);
    if (parser.positionalArguments().size() != 1) {
        std::fprintf(stderr, "%s", qPrintable(parser.helpText()));
        return 2;
    }
    const QDir folder(parser.positionalArguments().first());
    // mkpath() also succeeds when the folder already exists, so a second run writes into the same
    // place.
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(folder.path()));
        return 2;
    }
    QFile manifest(folder.filePath(QStringLiteral("manifest.tsv")));
    if (!manifest.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(manifest.fileName()));
        return 2;
    }
    // Declared after the file, so it is destroyed first and writes out its buffer while the file
    // is still open.
    QTextStream out(&manifest);
    QList<testing::SceneCase> cases = testing::sceneCases(parser.value(category));
    // toInt() gives 0 when the option is missing or is not a number.
    const int shift = parser.value(other).toInt();
    // Changes the cases in place, so the picture and its manifest row below come from the same
    // shifted case.
    for (testing::SceneCase& c : cases) c = testing::overOtherScene(c, shift);
    for (const testing::SceneCase& c : cases) {
        // The picture is saved before its row is written, so each row names a picture that was
        // saved. A failed save ends the run with 1, while 2 stands for bad arguments or an
        // unusable folder or manifest.
        if (!testing::renderSubtitle(c.spec).image.save(folder.filePath(c.file))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(c.file));
            return 1;
        }
        // The probe's readManifest() takes these six fields by position, so order and separators
        // must match there: tabs between fields, commas between locales, " | " between subtitle
        // lines. Two lines A and B are written as "A | B".
        out << c.file << '\t' << c.category << '\t' << c.language << '\t' << c.recognitionLanguages.join(QLatin1Char(','))
            << '\t' << c.name << '\t' << c.spec.lines.join(QStringLiteral(" | ")) << '\n';
    }
    std::printf("%lld pictures in %s (fonts: %s)\n", static_cast<long long>(cases.size()), qPrintable(folder.path()),
                qPrintable(testing::sceneFonts().join(QStringLiteral(", "))));
    return 0;
}
