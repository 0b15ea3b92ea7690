// Real Tesseract, through the reader's zone rules, on the hard game scenes of
// hard_scene_fixtures.h: one test per kind of scene. Each holds the category to how much of
// its text may be misread and how many of its lines may be lost; a lost line is a line never
// voiced, so the bounds on those are tight. tolveramin-ocr-probe prints the same figures.
#include "platform/hard_scene_fixtures.h"
#include "platform/linux/tesseract_text_recognizer.h"
#include "platform/recognition_score.h"
#include "reader/qstring_printer.h"
#include "reader/zone_recognition.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using testing::SceneCase;

TesseractTextRecognizer& recognizer()
{
    static TesseractTextRecognizer shared;
    return shared;
}

QString readZone(const SceneCase& c)
{
    const QImage frame = testing::renderSubtitle(c.spec).image;
    const auto lines = recognizer().recognize(frame, {RecognitionLevel::Accurate, c.recognitionLanguages});
    if (!lines.ok()) return QStringLiteral("<failed: %1>").arg(lines.failure().logText);
    return ZoneRecognition::joinedText(ZoneRecognition::linesOfFrame(lines.value(), frame, true, 0.12));
}

struct Bound {
    const char* category;
    double mostErrorRate;  // of all the category's characters
    int mostLinesLost;
    int mostNamesLost;     // of the "Name: text" lines whose name does not come out whole
};

void PrintTo(const Bound& bound, std::ostream* out) { *out << bound.category; }

class HardScenes : public ::testing::TestWithParam<Bound> {};

TEST_P(HardScenes, TextIsReadAndNoLineIsLost)
{
    const Bound& bound = GetParam();
    const QList<SceneCase> cases = testing::sceneCases(QString::fromLatin1(bound.category));
    ASSERT_FALSE(cases.isEmpty());
    int characters = 0, edits = 0, lost = 0, namesLost = 0;
    QStringList misread;
    for (const SceneCase& c : cases) {
        const QString read = readZone(c);
        const testing::ZoneScore score = testing::scoreZone(c.spec.lines, read, c.name);
        characters += score.characters;
        edits += score.edits;
        lost += score.linesLost;
        namesLost += score.nameLost;
        if (score.edits > 0) misread.append(c.file + QStringLiteral(": «") + read + QStringLiteral("»"));
    }
    const double rate = double(edits) / characters;
    const std::string detail = misread.join(QLatin1Char(QChar::LineFeed)).toStdString();
    EXPECT_LE(lost, bound.mostLinesLost) << detail;
    EXPECT_LE(rate, bound.mostErrorRate) << detail;
    EXPECT_LE(namesLost, bound.mostNamesLost) << detail;
}

// What the recognizer reaches on each kind of scene, with a little room; the plain cases
// (dark ground, dark text on a page) stay near perfect.
INSTANTIATE_TEST_SUITE_P(Recognition, HardScenes,
                         ::testing::Values(Bound{"dark", 0.01, 0, 0},             //
                                           Bound{"light", 0.01, 0, 0},            //
                                           Bound{"scene", 0.02, 0, 0},            //
                                           Bound{"bright", 0.02, 0, 0},           //
                                           Bound{"bright-shadow", 0.025, 0, 0},   //
                                           Bound{"mixed", 0.02, 0, 0},            //
                                           Bound{"busy", 0.035, 0, 0},            //
                                           Bound{"large", 0.02, 0, 0},            //
                                           Bound{"name", 0.025, 0, 1},            //
                                           Bound{"small", 0.02, 0, 0},            //
                                           Bound{"name-blur", 0.05, 0, 1},        //
                                           Bound{"shapes", 0.025, 0, 0},          //
                                           Bound{"rounded", 0.04, 0, 0},          //
                                           Bound{"capitals", 0.02, 0, 0},         //
                                           Bound{"english", 0.03, 0, 1}),
                         [](const ::testing::TestParamInfo<Bound>& info) {
                             std::string name = info.param.category;
                             for (char& c : name) {
                                 if (c == '-') c = '_';
                             }
                             return name;
                         });

// Ukrainian at 16 px: the letters that only Ukrainian has keep their marks (ґ is not г, і is
// not a bar or a Latin i).
TEST(HardSceneLetters, UkrainianLettersSurviveAtSixteenPixels)
{
    const QString marked = QStringLiteral("ґҐіІїЇєЄ");
    for (const SceneCase& c : testing::sceneCases(QStringLiteral("small"))) {
        if (c.language != QLatin1String("uk")) continue;
        const QString read = readZone(c);
        for (const QChar letter : marked) {
            EXPECT_EQ(read.count(letter), c.expected.count(letter))
                << c.file.toStdString() << " " << QString(letter).toStdString() << ": " << read.toStdString();
        }
    }
}

}  // namespace
}  // namespace tolveramin
