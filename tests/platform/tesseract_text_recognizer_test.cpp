// Real Tesseract on subtitles drawn in DejaVu fonts: what the reader will see in a zone.
#include "platform/hard_scene_fixtures.h"
#include "platform/linux/tesseract_text_recognizer.h"
#include "platform/rendered_subtitle.h"
#include "reader/qstring_printer.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <future>
#include <optional>

namespace tolveramin {
namespace {

using testing::Backdrop;
using testing::renderSubtitle;
using testing::SubtitleSpec;

const QStringList kRussian{QStringLiteral("ru-RU"), QStringLiteral("en-US")};
const QStringList kUkrainian{QStringLiteral("uk-UA"), QStringLiteral("ru-RU"), QStringLiteral("en-US")};
const QStringList kEnglish{QStringLiteral("en-US"), QStringLiteral("ru-RU")};

// A line drawn with one of its words to be put back misread, and what a rule must make of it.
struct MisreadWord {
    QString line;
    qsizetype at;  // the word's place in the line, from 0
    QString misread;
    QString wanted;
    QStringList languages;
    Backdrop backdrop;
};

struct FixtureCase {
    const char* name;
    QStringList lines;
    QStringList languages;
    QList<int> sizes;
    Backdrop backdrop = Backdrop::Dark;
    std::optional<QColor> outline;
    std::optional<QColor> nameColour;
    quint32 seed = 7;  // of the scene behind the line
};

QString joined(const QList<RecognizedLine>& lines)
{
    QStringList texts;
    for (const RecognizedLine& line : lines) texts.append(line.text);
    return texts.join(QLatin1Char('|'));
}

class TesseractTextRecognizerTest : public ::testing::Test {
protected:
    static TesseractTextRecognizer& recognizer()
    {
        static TesseractTextRecognizer shared;  // one engine per language set for all tests
        return shared;
    }

    // The lines read above the cut, joined with «|»; a failed reading says so.
    static QString sureText(const QImage& image, const QStringList& languages)
    {
        const auto recognized = recognizer().recognize(image, {RecognitionLevel::Accurate, languages});
        if (!recognized.ok()) return QStringLiteral("<not read: %1>").arg(recognized.failure().logText);
        QList<RecognizedLine> text = recognized.value();
        text.removeIf([](const RecognizedLine& l) { return l.confidence < 0.4f; });
        return joined(text);
    }

    // `c.line` drawn outlined at 28 px over its backdrop and read, the letters of its word at
    // place `c.at` put back as `c.misread` and the reading handed to `mend`: the mended text from that word
    // on, or a note of what was read where the reading does not hold the word there.
    static QString mendedFrom(const MisreadWord& c, const std::function<RecognizedLine(const RecognizedLine&, const QImage&)>& mend)
    {
        SubtitleSpec spec;
        spec.lines = {c.line};
        spec.pixelSize = 28;
        spec.backdrop = c.backdrop;
        spec.outline = QColor(Qt::black);
        const QImage image = renderSubtitle(spec).image;
        const auto recognized = recognizer().recognize(image, {RecognitionLevel::Accurate, c.languages});
        if (!recognized.ok() || recognized.value().isEmpty()) return QStringLiteral("<nothing read>");
        RecognizedLine read = recognized.value().first();
        qsizetype start = 0;
        for (qsizetype k = 0; k < c.at; ++k) start = read.text.indexOf(u' ', start) + 1;
        const QStringView word = QStringView(read.text).mid(start, c.misread.size());
        if ((c.at > 0 && start == 0) || word.size() != c.misread.size()
            || !std::all_of(word.begin(), word.end(), [](QChar c) { return c.isLetter(); }))
            return QStringLiteral("<read: %1>").arg(read.text);
        read.text.replace(start, c.misread.size(), c.misread);
        return mend(read, image).text.mid(start);
    }

    // A picture of the set, over another scene and font where `other` is not 0, words of its
    // drawn line as they must stand in its sure reading, and what must not (as it was misread).
    struct WordsCase {
        const char* file;
        int other;
        const char* words;
        const char* absent = nullptr;
    };
    static void expectWordsRead(const QList<WordsCase>& cases)
    {
        for (const WordsCase& c : cases) {
            const std::optional<testing::SceneCase> scene = testing::sceneCase(c.file, c.other);
            ASSERT_TRUE(scene) << c.file;
            const QString text = sureText(renderSubtitle(scene->spec).image, scene->recognitionLanguages);
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.words))) << c.file << " " << c.other << ": " << text.toStdString();
            if (c.absent) {
                EXPECT_FALSE(text.contains(QString::fromUtf8(c.absent))) << c.file << " " << c.other << ": " << text.toStdString();
            }
        }
    }

    // `line` drawn outlined over a bright scene and its first line as read (none where the
    // reading is not `line` itself).
    static std::optional<std::pair<QImage, RecognizedLine>> readOutlined(const QString& line, const QStringList& languages,
                                                                         quint32 seed)
    {
        SubtitleSpec spec;
        spec.lines = {line};
        spec.backdrop = Backdrop::Bright;
        spec.outline = QColor(Qt::black);
        spec.seed = seed;
        QImage image = renderSubtitle(spec).image;
        const auto recognized = recognizer().recognize(image, {RecognitionLevel::Accurate, languages});
        if (!recognized.ok() || recognized.value().isEmpty() || recognized.value().first().text != line) return std::nullopt;
        return std::pair{std::move(image), recognized.value().first()};
    }

    // `read` with `letter` read over the room of its space at `space`, where only the ground is:
    // in place of the space, or after it where `keepSpace`; its glyph's box between the glyphs
    // around the space. None where those glyphs are missing.
    static std::optional<RecognizedLine> withLetterOverSpace(RecognizedLine read, qsizetype space, QChar letter, bool keepSpace)
    {
        auto glyphAt = [&read](qsizetype start) {
            return std::find_if(read.glyphs.cbegin(), read.glyphs.cend(), [start](const GlyphBox& g) { return g.start == start; })
                - read.glyphs.cbegin();
        };
        const qsizetype last = glyphAt(space - 1);
        const qsizetype next = glyphAt(space + 1);
        if (last >= read.glyphs.size() || next >= read.glyphs.size()) return std::nullopt;
        TextBox between = read.glyphs.at(next).box;
        between.minX = read.glyphs.at(last).box.maxX + 0.0005;
        between.maxX = read.glyphs.at(next).box.minX - 0.0005;
        if (between.minX >= between.maxX) return std::nullopt;
        const qsizetype at = keepSpace ? space + 1 : space;
        if (keepSpace) {
            read.text.insert(at, letter);
            for (GlyphBox& glyph : read.glyphs) {
                if (glyph.start >= at) ++glyph.start;
            }
        } else {
            read.text[at] = letter;
        }
        read.glyphs.insert(next, GlyphBox{at, 1, between});
        return read;
    }
};

TEST_F(TesseractTextRecognizerTest, RenderedSubtitlesComeOutExactly)
{
    const QList<FixtureCase> cases{
        {"russian", {QStringLiteral("Ты опоздал на поезд, Геральт.")}, kRussian, {16, 22, 32, 44, 60}},
        {"english", {QStringLiteral("Where did you hide the key?")}, kEnglish, {16, 22, 32, 44, 60}},
        {"ukrainian і ї є", {QStringLiteral("Єдине, що я бачив, це їжак і сніг.")}, kUkrainian, {16, 22, 32, 44, 60}},
        // At 44 px "їй" once came back as "Їй" from the other models of the set.
        {"ukrainian ґ", {QStringLiteral("Я не знаю, що їй сказати, ґазда.")}, kUkrainian, {22, 32, 44, 60}},
        {"ukrainian Ґ and г", {QStringLiteral("Ґанок, ґудзик і гарна гора.")}, kUkrainian, {22, 32, 44, 60}},
        {"two lines",
         {QStringLiteral("Первая строка субтитров идёт здесь,"), QStringLiteral("а вторая строка чуть короче.")},
         kRussian, {16, 22, 32, 44, 60}},
        {"yellow name", {QStringLiteral("Борис: Держись ближе ко мне.")}, kRussian, {22, 32, 44, 60}, Backdrop::Dark,
         {}, QColor(255, 200, 40)},
        {"blue name", {QStringLiteral("Борис: Держись ближе ко мне.")}, kRussian, {22, 32, 44, 60}, Backdrop::Dark,
         {}, QColor(90, 160, 255)},
        // Over a scene, large outlined text once came back with stray marks and wrong capitals.
        {"outlined over a scene", {QStringLiteral("Where did you hide the key?")}, kEnglish, {16, 22, 32, 44, 60},
         Backdrop::Noise, QColor(Qt::black)},
        {"outlined russian over a scene", {QStringLiteral("Ты опоздал на поезд, Геральт.")}, kRussian,
         {16, 22, 32, 44, 60}, Backdrop::Noise, QColor(Qt::black)},
        {"outlined over another scene", {QStringLiteral("Where did you hide the key?")}, kEnglish, {16, 22, 32, 44, 60},
         Backdrop::Noise, QColor(Qt::black), {}, 3},
        {"outlined russian over another scene", {QStringLiteral("Ты опоздал на поезд, Геральт.")}, kRussian,
         {16, 22, 32, 44, 60}, Backdrop::Noise, QColor(Qt::black), {}, 3},
        // Words in the other script of the set, which the first model alone reads as its own
        // look-alikes («Магси$», «Вагоп»): the other model reads them.
        {"english words in a russian line", {QStringLiteral("Скажи Marcus, что Baron уже здесь.")}, kRussian, {22, 44}},
        {"outlined english words in a russian line", {QStringLiteral("Скажи Marcus, что Baron уже здесь.")}, kRussian,
         {44}, Backdrop::Noise, QColor(Qt::black)},
        // A Russian line in a zone of the Ukrainian set, which the Ukrainian model alone reads
        // first.
        {"russian letters read with ukrainian first", {QStringLiteral("Ты объяснишь это всё потом?")}, kUkrainian,
         {22, 44}},
    };
    for (const FixtureCase& c : cases) {
        for (int size : c.sizes) {
            SubtitleSpec spec;
            spec.lines = c.lines;
            spec.pixelSize = size;
            spec.backdrop = c.backdrop;
            spec.outline = c.outline;
            spec.nameColour = c.nameColour;
            spec.seed = c.seed;
            const QString text = sureText(renderSubtitle(spec).image, c.languages);
            EXPECT_EQ(text, c.lines.join(QLatin1Char('|'))) << c.name << " at " << size << " px";
        }
    }
}

// Small outlined text over a speckled scene: the closing full stop, as small as the scene's
// specks, once went with them. Scenes and sizes other than the hard-scene set's.
TEST_F(TesseractTextRecognizerTest, AClosingFullStopOverASpeckledSceneIsKept)
{
    const QStringList kSpanish{QStringLiteral("es-ES")};
    const struct {
        const char* line;
        QStringList languages;
        int size;
        quint32 seed;  // of the scene
    } cases[] = {
        {"Ты опоздал на поезд, Геральт.", kRussian, 16, 11},
        {"Ты опоздал на поезд, Геральт.", kRussian, 20, 29},
        {"Tell Marcus I will be there soon.", kEnglish, 18, 11},
        {"Tell Marcus I will be there soon.", kEnglish, 20, 29},
        {"No podemos quedarnos aquí mañana.", kSpanish, 16, 11},
        {"No podemos quedarnos aquí mañana.", kSpanish, 18, 29},
    };
    for (const auto& c : cases) {
        SubtitleSpec spec;
        spec.lines = {QString::fromUtf8(c.line)};
        spec.pixelSize = c.size;
        spec.backdrop = Backdrop::Noise;
        spec.outline = QColor(Qt::black);
        spec.seed = c.seed;
        const auto recognized = recognizer().recognize(renderSubtitle(spec).image, {RecognitionLevel::Accurate, c.languages});
        ASSERT_TRUE(recognized.ok()) << c.line;
        ASSERT_EQ(recognized.value().size(), 1) << c.line << " at " << c.size << " px, scene " << c.seed;
        const QString text = recognized.value().first().text;
        EXPECT_TRUE(text.endsWith(u'.') && !text.endsWith(QLatin1String("..")))
            << c.line << " at " << c.size << " px, scene " << c.seed << ": " << text.toStdString();
    }
}

TEST_F(TesseractTextRecognizerTest, DarkTextOnALightPictureIsReadToo)
{
    SubtitleSpec spec;
    spec.lines = {QStringLiteral("Dark text on a light page.")};
    spec.backdrop = Backdrop::Light;
    spec.textColour = QColor(20, 20, 20);
    const auto recognized = recognizer().recognize(renderSubtitle(spec).image, {RecognitionLevel::Accurate, kEnglish});
    ASSERT_TRUE(recognized.ok());
    EXPECT_EQ(joined(recognized.value()), spec.lines.first());
}

// A ground of middle brightness (a green of luminance 128, greys just either side of it):
// which side the text lies on is told by the text itself, not by the ground alone.
TEST_F(TesseractTextRecognizerTest, TextOnAGroundOfMiddleBrightnessIsReadInEitherColour)
{
    const struct {
        const char* name;
        QColor ground, text;
    } cases[] = {
        {"white on green", QColor(0x00, 0xaa, 0x5a), Qt::white},
        {"black on green", QColor(0x00, 0xaa, 0x5a), QColor(15, 15, 15)},
        {"white on a grey just darker than the middle", QColor(120, 120, 120), Qt::white},
        {"white on a grey just lighter than the middle", QColor(136, 136, 136), Qt::white},
        {"black on a grey just darker than the middle", QColor(120, 120, 120), QColor(10, 10, 10)},
    };
    for (const auto& c : cases) {
        SubtitleSpec spec;
        spec.lines = {QStringLiteral("Где ты была всю ночь?")};
        spec.ground = c.ground;
        spec.textColour = c.text;
        const auto recognized = recognizer().recognize(renderSubtitle(spec).image, {RecognitionLevel::Accurate, kRussian});
        ASSERT_TRUE(recognized.ok()) << c.name;
        EXPECT_EQ(joined(recognized.value()), spec.lines.first()) << c.name;
    }
}

// The confidence scale: the 0.4 cut keeps every real line above and leaves a picture without
// text with nothing at or above it.
TEST_F(TesseractTextRecognizerTest, TheConfidenceCutSeparatesTextFromNoise)
{
    for (quint32 seed : {1u, 2u, 3u, 4u, 5u}) {
        SubtitleSpec spec;
        spec.backdrop = Backdrop::Noise;
        spec.seed = seed;
        const auto recognized = recognizer().recognize(renderSubtitle(spec).image, {RecognitionLevel::Accurate, kRussian});
        ASSERT_TRUE(recognized.ok());
        for (const RecognizedLine& line : recognized.value())
            EXPECT_LT(line.confidence, 0.4f) << "seed " << seed << ": " << line.text.toStdString();
    }
    for (int size : {16, 32, 60}) {
        SubtitleSpec spec;
        spec.lines = {QStringLiteral("Ты опоздал на поезд, Геральт.")};
        spec.pixelSize = size;
        const auto recognized = recognizer().recognize(renderSubtitle(spec).image, {RecognitionLevel::Accurate, kRussian});
        ASSERT_TRUE(recognized.ok());
        ASSERT_EQ(recognized.value().size(), 1);
        EXPECT_GE(recognized.value().first().confidence, 0.4f) << size;
    }
}

TEST_F(TesseractTextRecognizerTest, BoxesAreNormalisedWithTheOriginAtTheBottomLeft)
{
    SubtitleSpec spec;
    spec.lines = {QStringLiteral("Борис: Держись ближе ко мне."), QStringLiteral("Мы почти пришли.")};
    spec.nameColour = QColor(255, 200, 40);
    spec.pixelSize = 40;
    const auto rendered = renderSubtitle(spec);
    const auto recognized = recognizer().recognize(rendered.image, {RecognitionLevel::Accurate, kRussian});
    ASSERT_TRUE(recognized.ok());
    ASSERT_EQ(recognized.value().size(), 2);
    const double tolerance = 0.03;  // Tesseract's boxes are the ink's, ours the path's
    for (int i = 0; i < 2; ++i) {
        const TextBox& got = recognized.value().at(i).box;
        const TextBox& drawn = rendered.lineBoxes.at(i);
        EXPECT_NEAR(got.minX, drawn.minX, tolerance) << i;
        EXPECT_NEAR(got.maxX, drawn.maxX, tolerance) << i;
        EXPECT_NEAR(got.midY(), drawn.midY(), 0.08) << i;
    }
    EXPECT_GT(recognized.value().at(0).box.midY(), recognized.value().at(1).box.midY());

    const RecognizedLine& first = recognized.value().first();
    const auto name = first.boxFor(0, first.text.indexOf(QLatin1Char(':')));
    ASSERT_TRUE(name.has_value());
    EXPECT_NEAR(name->minX, rendered.nameBoxes.first()->minX, tolerance);
    EXPECT_NEAR(name->maxX, rendered.nameBoxes.first()->maxX, tolerance);
    EXPECT_FALSE(first.boxFor(first.text.indexOf(QLatin1Char(' ')), 1).has_value()) << "a space has no ink";
}

TEST_F(TesseractTextRecognizerTest, CallsFromSeveralThreadsGetTheirOwnLines)
{
    auto read = [](QString text, QStringList languages) {
        SubtitleSpec spec;
        spec.lines = {text};
        const auto recognized = recognizer().recognize(renderSubtitle(spec).image, {RecognitionLevel::Accurate, languages});
        return recognized.ok() ? joined(recognized.value()) : QString();
    };
    recognizer().prepare(kEnglish);
    std::vector<std::future<QString>> results;
    const QStringList texts{QStringLiteral("Первая реплика героя."), QStringLiteral("Вторая реплика героя."),
                            QStringLiteral("The third line here."), QStringLiteral("Четвёртая реплика.")};
    for (const QString& text : texts)
        results.push_back(std::async(std::launch::async, read, text, text.startsWith(u'T') ? kEnglish : kRussian));
    for (int i = 0; i < texts.size(); ++i) EXPECT_EQ(results[i].get(), texts.at(i));
}

TEST_F(TesseractTextRecognizerTest, AScreenshotIsReadAtTheFastLevel)
{
    SubtitleSpec spec;
    spec.size = QSize(1280, 720);
    spec.lines = {QStringLiteral("Субтитр унизу екрана.")};
    spec.centreY = 0.85;
    const auto recognized = recognizer().recognize(renderSubtitle(spec).image, {RecognitionLevel::Fast, kUkrainian});
    ASSERT_TRUE(recognized.ok());
    EXPECT_EQ(joined(recognized.value()), spec.lines.first());
    EXPECT_LT(recognized.value().first().box.maxY, 0.55);
}

// Pictures of the hard-scene set where the engine's first choice for one or two letters of a
// word was wrong and a letter it weighed beside it was right, or the one look-alike letter or
// the case the dictionary knows the word with, or the other reading's word one letter apart.
TEST_F(TesseractTextRecognizerTest, AMisreadLetterComesBackFromTheEnginesOwnChoices)
{
    struct Case {
        const char* file;
        const char* word;
    };
    const QList<Case> cases{
        {"rounded-00-ru.png", "ждал"},       // «жоол»: two letters
        {"name-02-ru.png", "всю"},           // «ваю»
        {"bright-16-es.png", "mañana"},      // «mañama», with the Spanish dictionary
        {"bright-24-pt.png", "está"},        // «esté», with the Portuguese one
        {"capitals-01-ru.png", "Ёлки"},        // «Елки»: «Ё» weighed beside «Е»
        {"rounded-02-ru.png", "доме"},         // «ооме» read surer, «доме» by the other reading
        {"busy-18-pt.png", "posso"},           // «possá», likewise
        {"bright-shadow-03-ru.png", "найди"},  // «наиди»: the breve lost
        {"small-07-uk.png", "учора"},          // «учара»
        {"name-09-en.png", "storm"},           // «starm»
        {"small-19-pt.png", "chave"},          // «Chave»: «c» weighed beside «C»
        {"busy-08-en.png", "key"},             // «Key»
        {"busy-00-ru.png", "Ты"},              // «ТЫ»
    };
    const QList<testing::SceneCase> scenes = testing::sceneCases();
    for (const Case& c : cases) {
        const auto scene = std::find_if(scenes.cbegin(), scenes.cend(),
                                        [&](const testing::SceneCase& scene) { return scene.file == QLatin1String(c.file); });
        ASSERT_NE(scene, scenes.cend()) << c.file;
        const auto lines = recognizer().recognize(testing::renderSubtitle(scene->spec).image,
                                                  {RecognitionLevel::Accurate, scene->recognitionLanguages});
        ASSERT_TRUE(lines.ok()) << c.file;
        QStringList words;  // of every line, without the marks around them
        for (const RecognizedLine& line : lines.value()) {
            for (QString word : line.text.split(QLatin1Char(' '))) {
                while (!word.isEmpty() && !word.back().isLetter()) word.chop(1);
                while (!word.isEmpty() && !word.front().isLetter()) word.remove(0, 1);
                words.append(word);
            }
        }
        EXPECT_TRUE(words.contains(QString::fromUtf8(c.word))) << c.file << ": " << joined(lines.value()).toStdString();
    }
}

// A zone's outline is read on a second engine while the first reading runs, and that reading is
// stopped halfway when the first turns out sure. Sure and unsure pictures, of a set of two
// scripts and of one, read one after the other in either order: each comes out the same, so a
// stopped reading leaves nothing behind for the next zone.
TEST_F(TesseractTextRecognizerTest, AReadingStoppedHalfwayLeavesTheNextZoneAlone)
{
    const QStringList files{QStringLiteral("light-00-ru.png"), QStringLiteral("busy-02-ru.png"),
                            QStringLiteral("shapes-00-ru.png"), QStringLiteral("light-06-es.png"),
                            QStringLiteral("busy-12-es.png"), QStringLiteral("shapes-09-es.png")};
    const QList<testing::SceneCase> scenes = testing::sceneCases();
    QList<testing::SceneCase> picked;
    for (const QString& file : files) {
        const auto scene = std::find_if(scenes.cbegin(), scenes.cend(),
                                        [&](const testing::SceneCase& scene) { return scene.file == file; });
        ASSERT_NE(scene, scenes.cend()) << file.toStdString();
        picked.append(*scene);
    }
    TesseractTextRecognizer own;  // engines of its own, so that the first order is the first use
    auto read = [&](const testing::SceneCase& scene) {
        const auto lines = own.recognize(testing::renderSubtitle(scene.spec).image,
                                         {RecognitionLevel::Accurate, scene.recognitionLanguages});
        return lines.ok() ? joined(lines.value()) : QStringLiteral("<failed>");
    };
    QStringList forward;
    for (const testing::SceneCase& scene : picked) forward.append(read(scene));
    for (qsizetype i = picked.size() - 1; i >= 0; --i)
        EXPECT_EQ(read(picked.at(i)), forward.at(i)) << picked.at(i).file.toStdString();
    // The plain pages are read whole.
    EXPECT_EQ(forward.at(0), picked.at(0).expected);
    EXPECT_EQ(forward.at(3), picked.at(3).expected);
}

// On a dark scene the outline is read after the first reading, or beside it once a zone of the
// other script has been read (a Latin line where the Russian models lead, which they alone
// misread): either way the zone reads the same.
TEST_F(TesseractTextRecognizerTest, AZoneOnAPlainGroundReadsTheSameWithItsOutlineReadAfterOrBesideTheFirst)
{
    const QList<testing::SceneCase> scenes = testing::sceneCases();
    auto scene = [&](const char* file) {
        const auto found = std::find_if(scenes.cbegin(), scenes.cend(), [&](const testing::SceneCase& scene) {
            return scene.file == QLatin1String(file);
        });
        EXPECT_NE(found, scenes.cend()) << file;
        return found == scenes.cend() ? testing::SceneCase{} : *found;
    };
    const testing::SceneCase russian = scene("large-01-ru.png");
    const testing::SceneCase latin = scene("large-15-es.png");
    TesseractTextRecognizer own;
    auto read = [&](const testing::SceneCase& scene) {
        const auto lines = own.recognize(testing::renderSubtitle(scene.spec).image, {RecognitionLevel::Accurate, kRussian});
        return lines.ok() ? joined(lines.value()) : QStringLiteral("<failed>");
    };
    const QString russianFirst = read(russian);
    const QString after = read(latin);   // the last zone was Russian: the outline follows the first
    const QString beside = read(latin);  // the last zone was Latin: the outline begins beside it
    EXPECT_TRUE(after.contains(QLatin1String("escondiste"))) << after.toStdString();
    EXPECT_EQ(beside, after);
    EXPECT_EQ(read(russian), russianFirst);
}

// A pale ground out of focus behind white text with a thin dark outline, the picture itself a
// little soft: the outline blurs into a grey only a little darker than the ground and the fill
// is about as bright as the ground, so neither the ground's threshold nor what the outline
// encloses holds the letters. A person reads them by their outlines, and so must the reader.
TEST_F(TesseractTextRecognizerTest, AThinOutlineBlurredOnAPaleGroundOutOfFocusIsRead)
{
    const struct {
        const char* name;
        QString line;
        QStringList languages;
        const char* family;
        double outlineWidth;  // 0: the usual 1/12 of the size
        int pixelSize;
        quint32 seed;
        bool readWhole;  // the serif's and the blurred usual outline's letters still come back partly misread
    } cases[] = {
        {"hairline outline, sans", QStringLiteral("Nobody trusts the old Baron anymore."), kEnglish, "DejaVu Sans", 1.5, 32, 43, true},
        {"hairline outline, serif", QStringLiteral("We should leave before the rain comes."), kEnglish, "DejaVu Serif", 1.5, 28, 41, false},
        {"usual outline", QStringLiteral("Мы почти пришли, держись рядом."), kRussian, "DejaVu Sans", 0, 28, 47, false},
    };
    for (const auto& c : cases) {
        SubtitleSpec spec;
        spec.lines = {c.line};
        spec.family = QString::fromLatin1(c.family);
        spec.pixelSize = c.pixelSize;
        spec.backdrop = Backdrop::Bright;
        spec.groundBlur = 9;
        spec.textBlur = 1;
        spec.outline = QColor(30, 24, 20);
        spec.outlineWidth = c.outlineWidth;
        spec.seed = c.seed;
        const auto rendered = renderSubtitle(spec);
        const QString text = sureText(rendered.image, c.languages);
        if (c.readWhole) EXPECT_EQ(text, c.line) << c.name;

        // Read as what is darker than the ground around it, the line's ink is found where it was
        // drawn; the same scene in focus holds edges of its own, and nothing is taken from it.
        const auto dark = TesseractTextRecognizer::preparedImage(rendered.image, RecognitionLevel::Accurate,
                                                                 TesseractTextRecognizer::Polarity::DarkerThanGround);
        const TextBox& drawn = rendered.lineBoxes.first();
        const double width = rendered.image.width();
        EXPECT_NEAR(dark.ink.left() / width, drawn.minX, 0.01) << c.name;
        EXPECT_NEAR((dark.ink.right() + 1) / width, drawn.maxX, 0.01) << c.name;
        SubtitleSpec sharp = spec;
        sharp.groundBlur = 0;
        sharp.textBlur = 0;
        EXPECT_TRUE(TesseractTextRecognizer::preparedImage(renderSubtitle(sharp).image, RecognitionLevel::Accurate,
                                                           TesseractTextRecognizer::Polarity::DarkerThanGround)
                        .ink.isEmpty())
            << c.name;
    }
}

// A name and its line with a hairline outline on a pale ground out of focus, the fill dimmed by
// the blur below the ground: read by the outline, or as a whole darker than the ground, the
// strokes merge and letters inside words are lost («“ca» for «fica», «Mañ ma» for «Mañana»,
// «ave» for «leave»); read by the fill the outline's darkest ring seals off from the ground, the line is
// whole. The fill is found where the line was drawn.
TEST_F(TesseractTextRecognizerTest, AnOutlineMergedWithItsFillOutOfFocusIsReadByTheFillItSeals)
{
    const QStringList kPortuguese{QStringLiteral("pt-BR")};
    const QStringList kSpanish{QStringLiteral("es-ES")};
    const struct {
        const char* name;
        QString line;
        QStringList languages;
        const char* family;
        bool bold;
        int pixelSize;
        int groundBlur;
        QColor nameColour;
        quint32 seed;
    } cases[] = {
        {"portuguese, large", QStringLiteral("Pedro: Ninguém sabe onde fica a ponte antiga."), kPortuguese, "Roboto", false, 40, 6,
         QColor(255, 220, 120), 90524},
        {"spanish, bold", QStringLiteral("Tomás: Mañana buscaremos el camino hacia la montaña."), kSpanish, "Roboto", true, 30,
         6, QColor(255, 170, 90), 61006},
        {"english", QStringLiteral("Marcus: We should leave before the storm comes."), kEnglish, "Open Sans", false, 30, 9,
         QColor(255, 170, 90), 61009},
        // The name read apart as what is of its colour comes back as «Шарає»: the known name stays.
        {"ukrainian, pale blue name", QStringLiteral("Тарас: Ми знайшли ключ біля старої криниці."), kUkrainian,
         "DejaVu Sans", false, 30, 9, QColor(150, 210, 255), 90131},
    };
    for (const auto& c : cases) {
        SubtitleSpec spec;
        spec.lines = {c.line};
        spec.family = QString::fromLatin1(c.family);
        spec.bold = c.bold;
        spec.pixelSize = c.pixelSize;
        spec.backdrop = Backdrop::Bright;
        spec.groundBlur = c.groundBlur;
        spec.outline = QColor(Qt::black);
        spec.outlineWidth = 1.5;
        spec.nameColour = c.nameColour;
        spec.seed = c.seed;
        const auto rendered = renderSubtitle(spec);
        const QString text = sureText(rendered.image, c.languages);
        EXPECT_EQ(text, c.line) << c.name;

        const auto fill = TesseractTextRecognizer::preparedImage(rendered.image, RecognitionLevel::Accurate,
                                                                 TesseractTextRecognizer::Polarity::RingSealedFill);
        const TextBox& drawn = rendered.lineBoxes.first();
        const double width = rendered.image.width();
        EXPECT_NEAR(fill.ink.left() / width, drawn.minX, 0.01) << c.name;
        EXPECT_NEAR((fill.ink.right() + 1) / width, drawn.maxX, 0.01) << c.name;
    }
}

// Outlined letters whose whole picture is out of focus, not only the ground behind them: the
// blur has run the outline's dark into each stroke's fill, so that even the fill the ring seals
// glues letters («пр цил 1» for «пришли») or loses a line's end. Brought back into focus first,
// each letter seals its own fill; the colon after the name, whose dots hold no fill, is still
// there, even where the blur has run its two dots into one dark column or the name's last letter
// into one of them. Drawn like the hard
// scenes' blurred kind over other scenes and in other fonts.
TEST_F(TesseractTextRecognizerTest, ALineOutOfFocusAsAWholeIsReadByItsFillBroughtBackIntoFocus)
{
    const struct {
        const char* file;
        quint32 shift;  // added to the scene's seed, and fonts on
        bool whole;     // else only the name with its colon: the serif's last word still comes back misread
    } cases[] = {
        {"name-blur-01-ru.png", 1, true},  // «держи -»: the line's end lost
        {"name-blur-01-ru.png", 2, true},  // «Борис Мы почти пр цил 1, держ 1сь»
        {"name-blur-09-es.png", 1, true},  // «Tomés: ¿Dónde escondiste la leva, Temés?»
        {"name-blur-07-en.png", 4, true},  // nothing read
        {"name-blur-03-uk.png", 4, false},  // the colon's two dots blurred into one dark column
        {"name-blur-05-uk.png", 0, true},   // «Олена Я»: the name's last letter blurred into the lower dot
        // The refocused fill still loses thin strokes: read by the letters whole, ring and fill.
        {"name-blur-13-pt.png", 1, true},   // «João: As cri nças já»
        {"name-blur-11-es.png", 2, true},   // «Garela»
        {"name-blur-11-es.png", 4, true},   // «La señora Garc'a ya se fue»: the name lost
        {"name-blur-05-uk.png", 1, false},  // «О ена:Я не знаю»
        // Only the vivid name read sure, its pale line not at all: the line is read refocused too.
        {"name-blur-13-pt.png", 3, true},  // «João:» alone
        {"name-blur-13-pt.png", 4, true},  // «Re»
        {"name-blur-09-es.png", 4, true},  // «Tomás ¿Donde escondiste la llave Tome:»
        // A lone known word read sure among the line's pieces under the cut («ate») holds no share
        // of known words that a whole line's reading must keep.
        {"name-blur-05-uk.png", 3, false},  // nothing read
        // A bold serif whose blue name only the letters read whole find: the name is put in for
        // the fill's words over it, the line still misread.
        {"name-blur-03-uk.png", 0, false},  // «па Cade, 118 я бачив»
    };
    const QList<testing::SceneCase> scenes = testing::sceneCases(QStringLiteral("name-blur"));
    const QStringList fonts = testing::sceneFonts();
    for (const auto& c : cases) {
        const auto found = std::find_if(scenes.cbegin(), scenes.cend(),
                                        [&](const testing::SceneCase& scene) { return scene.file == QLatin1String(c.file); });
        ASSERT_NE(found, scenes.cend()) << c.file;
        SubtitleSpec spec = found->spec;
        spec.seed += c.shift;
        if (const qsizetype font = fonts.indexOf(spec.family); font >= 0)
            spec.family = fonts.at((font + c.shift) % fonts.size());
        const QString text = sureText(renderSubtitle(spec).image, found->recognitionLanguages);
        if (c.whole) {
            EXPECT_EQ(text, spec.lines.first()) << c.file << " +" << c.shift;
        }
        EXPECT_TRUE(text.startsWith(found->name + QStringLiteral(": "))) << c.file << " +" << c.shift << ": " << text.toStdString();
    }
}

// A pale orange name before a white line, both with a hairline outline blurred on a pale
// ground out of focus: read with the line, the name's letters come back misread («Jogo:»);
// read apart as what is of its colour, the name is clear.
TEST_F(TesseractTextRecognizerTest, ANameInItsOwnColourIsReadApartFromTheLine)
{
    const QStringList kPortuguese{QStringLiteral("pt-BR")};
    const struct {
        const char* name;
        QString line;
        QString speaker;
        QStringList languages;
        quint32 seed;
    } cases[] = {
        {"portuguese", QStringLiteral("João: As crianças já estão na estação."), QStringLiteral("João"), kPortuguese, 11094},
        {"portuguese, another line", QStringLiteral("João: Onde está a chave do porão?"), QStringLiteral("João"), kPortuguese, 11094},
    };
    for (const auto& c : cases) {
        SubtitleSpec spec;
        spec.lines = {c.line};
        spec.family = QStringLiteral("Open Sans");
        spec.bold = true;
        spec.pixelSize = 44;
        spec.backdrop = Backdrop::Bright;
        spec.groundBlur = 9;
        spec.textBlur = 1;
        spec.outline = QColor(Qt::black);
        spec.outlineWidth = 1.5;
        spec.nameColour = QColor(255, 170, 90);
        spec.seed = c.seed;
        const QString text = sureText(renderSubtitle(spec).image, c.languages);
        EXPECT_TRUE(text.startsWith(c.speaker + QLatin1Char(':'))) << c.name << ": " << text.toStdString();
    }
}

// Pictures of the hard-scene set with a speaker's name in its own colour: over a pale ground out
// of focus a line of known words the engine was unsure of (0.31), a name whose colon the line
// read as a point and letters a blurred outline glues together; over a busy scene a name after
// a wire read as a letter; over a busy scene a name beside a line whose box specks stretched.
TEST_F(TesseractTextRecognizerTest, ASpeakersNameAndLineOverAHardGroundAreReadWhole)
{
    struct Case {
        const char* file;
        const char* opening;  // what the line must open with
        const char* word;     // and a word of it after the name
    };
    const QList<Case> cases{
        {"name-blur-07-en.png", "Marcus: ", "should"},
        {"name-blur-12-pt.png", "João: ", "sabe"},
        {"name-blur-13-pt.png", "João: ", "crianças"},  // «ariameas»: strokes grown into each other
        {"name-07-uk.png", "Олена", "Чому"},             // «у Олена Чому…»
        // Specks stretched the line's box to twice its letters' height, the name's last letters
        // read as a mark before the line: «¿Dónde escondiste…» without the name.
        {"name-12-es.png", "Tomás: ", "escondiste"},
        {"name-00-ru.png", "поезд,", "поезд,"},          // a piece of the row: «по езд,», a false space
    };
    const QList<testing::SceneCase> scenes = testing::sceneCases();
    for (const Case& c : cases) {
        const auto scene = std::find_if(scenes.cbegin(), scenes.cend(),
                                        [&](const testing::SceneCase& scene) { return scene.file == QLatin1String(c.file); });
        ASSERT_NE(scene, scenes.cend()) << c.file;
        const auto lines = recognizer().recognize(testing::renderSubtitle(scene->spec).image,
                                                  {RecognitionLevel::Accurate, scene->recognitionLanguages});
        ASSERT_TRUE(lines.ok()) << c.file;
        // The line above the cut that holds the word (specks of the scene may make lines of their own).
        const auto line = std::find_if(lines.value().cbegin(), lines.value().cend(), [&](const RecognizedLine& line) {
            return line.confidence >= 0.4f && line.text.split(QLatin1Char(' ')).contains(QString::fromUtf8(c.word));
        });
        ASSERT_NE(line, lines.value().cend()) << c.file << ": " << joined(lines.value()).toStdString();
        EXPECT_TRUE(line->text.startsWith(QString::fromUtf8(c.opening))) << c.file << ": " << line->text.toStdString();
    }
}

// A first reading left unsure by the scene's marks alone may skip the later readings, but not
// where one of its known words was itself read unsure: over this scene the outline's reading
// reads «Where did you hide they?», «they» at 38 points, and only the wide reading after it has
// «the key» (the scene of the set's name-08 drawn one seed and one font on).
TEST_F(TesseractTextRecognizerTest, AKnownWordReadUnsureStillHasTheLaterReadings)
{
    const QList<testing::SceneCase> scenes = testing::sceneCases(QStringLiteral("name"));
    const auto scene = std::find_if(scenes.cbegin(), scenes.cend(),
                                    [](const testing::SceneCase& scene) { return scene.file == QLatin1String("name-08-en.png"); });
    ASSERT_NE(scene, scenes.cend());
    SubtitleSpec spec = scene->spec;
    const QStringList fonts = testing::sceneFonts();
    spec.seed += 1;
    if (const qsizetype font = fonts.indexOf(spec.family); font >= 0) spec.family = fonts.at((font + 1) % fonts.size());
    const QString text = sureText(renderSubtitle(spec).image, scene->recognitionLanguages);
    EXPECT_TRUE(text.contains(QLatin1String("hide the"), Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("they"))) << text.toStdString();
}

// Where the engine's box of a line's last letter ends short of its ink, the room beside the
// line holds that letter again and was read as a piece opening with it: «ficar r aqui» (the
// set's name-18), «puentee ahora» (shapes-11 over the next scene and font).
TEST_F(TesseractTextRecognizerTest, ALineEndIsNotReadTwiceByThePieceBesideIt)
{
    struct Case {
        const char* file;
        int other;
        const char* expected;
    };
    const QList<Case> cases{
        {"name-18-pt.png", 0, "João: Não posso ficar aqui, João."},
        {"shapes-11-es.png", 1, "La señora García ya se fue. ¡Corre hacia el puente ahora!"},
    };
    for (const Case& c : cases) {
        const std::optional<testing::SceneCase> scene = testing::sceneCase(c.file, c.other);
        ASSERT_TRUE(scene) << c.file;
        const QString text = sureText(renderSubtitle(scene->spec).image, scene->recognitionLanguages);
        EXPECT_EQ(QString(text).replace(QLatin1Char('|'), QLatin1Char(' ')), QString::fromUtf8(c.expected)) << c.file;
    }
}

// Over the set's busy scene of name-12 the line read «…, Tomas?» after the name «Tomás:» read
// apart in its own colour.
TEST_F(TesseractTextRecognizerTest, TheSpeakersNameSpokenInTheLineKeepsItsMarks)
{
    const std::optional<testing::SceneCase> scene = testing::sceneCase("name-12-es.png", 0);
    ASSERT_TRUE(scene);
    const QString text = sureText(renderSubtitle(scene->spec).image, scene->recognitionLanguages);
    // A speck of the scene may make a line of its own.
    EXPECT_TRUE(text.contains(QStringLiteral("Tomás: "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(", Tomás?"))) << text.toStdString();
}

// The Ukrainian dictionary takes any word in Latin letters for correct, so a word of a
// Ukrainian line that the engine read in Latin letters («cuir» for «сніг») passed for known and
// was never read again by the line's own models.
// A Ukrainian zone is read first by the Ukrainian model alone, which reads its words whole
// («Єдине», «що я») where the Russian one beside it did not; where it reads unsure, the
// readings after it have every model, whose English one takes a short word for a lone Latin
// letter («I» for «їй»): the first reading's word stands.
TEST_F(TesseractTextRecognizerTest, AUkrainianZoneReadFirstByItsOwnModelKeepsItsWords)
{
    expectWordsRead({
        {"name-06-uk.png", 0, "що їй сказати"},
        {"name-04-uk.png", 2, "що я бачив"},
        {"busy-04-uk.png", 2, "Єдине"},
    });
}

TEST_F(TesseractTextRecognizerTest, AWordReadInLatinLettersInsideAUkrainianLineIsReadInItsScript)
{
    QList<testing::SceneCase> cases;
    for (const testing::SceneCase& c : testing::sceneCases(QStringLiteral("busy"))) {
        if (c.file == QLatin1String("busy-04-uk.png")) cases.append(c);
    }
    ASSERT_EQ(cases.size(), 1);
    const testing::SceneCase& c = cases.first();
    const QString text = sureText(renderSubtitle(c.spec).image, c.recognitionLanguages);
    EXPECT_TRUE(text.contains(QStringLiteral("сніг"))) << text.toStdString();
}

// On a pale ground out of focus the fill's letters read by every model gave one Ukrainian line
// three Latin words («Олена: Cane, me я бачив, це їжеак і exir.»), two of them known English
// words; the word's own picture cut out read nothing. Each is read again by the Ukrainian model
// from the letters brought back into focus.
TEST_F(TesseractTextRecognizerTest, LatinWordsOfABlurredUkrainianLineAreReadInItsScript)
{
    const std::optional<testing::SceneCase> scene = testing::sceneCase("name-blur-03-uk.png", 0);
    ASSERT_TRUE(scene);
    const QString text = sureText(renderSubtitle(scene->spec).image, scene->recognitionLanguages);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Олена: Єдине, "))) << text.toStdString();
    EXPECT_FALSE(std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.script() == QChar::Script_Latin; }))
        << text.toStdString();
}

// Words the dictionary knows read for other known words one letter away («Tall» for «Tell»,
// «rum» for «run», «Walt» for «Wait») or for none it knows («befaje»), and a line's opening words read as one glyph where a
// shape's edge cuts through them («a behind» for «If I fall behind»): scenes of the hard-scene
// set, some drawn on other seeds and fonts.
TEST_F(TesseractTextRecognizerTest, AKnownWordOneLetterFromTheWordMeantIsToldByItsLetters)
{
    expectWordsRead({
        {"name-10-en.png", 0, "Marcus: Tell Marcus", "Tall"},
        {"english-03-en.png", 0, "then run to", "rum"},
        {"english-00-en.png", 0, "Wait", "Walt"},
        {"english-00-en.png", 2, "Wait,", "Watt"},
        {"bright-shadow-19-pt.png", 2, "Onde está", "Onda"},
        {"mixed-09-en.png", 0, "leave before", "befaje"},   // no dictionary knew the word read
        {"scene-10-es.png", 1, "No podemos", "podémos"},
        {"english-05-en.png", 0, "If I fall behind,", "a behind"},
    });
}

TEST_F(TesseractTextRecognizerTest, ALineEndsWhereItsInkEnds)
{
    // Lines whose last letters the engine read as a piece of their own (too short beside a line
    // box the scene has stretched, or too unsure to count), or that the ground's threshold lost
    // over a pale patch of the scene: «со м», «ночь, Ан», «от подв», «сказати, ґазд».
    // And lines whose closing full stop neither reading kept: «с охоты», «от подвала | Ты…»;
    // a last word glued and misread with the words after it: «ficaregfur» for «ficar aqui, João.»,
    // where the outline's picture of the row holds the scene's dark streaks.
    struct Case {
        const char* file;
        const char* last;  // the line's last word as drawn: its letters, or with `mark` all of it
        int other = 0;     // another scene and font behind the same line
        bool mark = false;
    };
    const QList<Case> cases{
        {"busy-01-ru.png", "мной.", 0, true}, {"busy-02-ru.png", "Анна?", 0, true}, {"busy-03-ru.png", "подвала.", 0, true},
        {"mixed-06-uk.png", "ґазда.", 0, true}, {"bright-00-ru.png", "Геральт"}, {"busy-17-pt.png", "estação", 2},
        {"capitals-03-ru.png", "охоты.", 0, true}, {"mixed-03-ru.png", "подвала.", 0, true},
        {"mixed-18-pt.png", "João.", 1, true}, {"small-03-ru.png", "подвала.", 0, true}, {"busy-18-pt.png", "João"},
        {"large-14-es.png", "fue.", 0, true},  // the stop read as a comma
    };
    for (const Case& c : cases) {
        const std::optional<testing::SceneCase> scene = testing::sceneCase(c.file, c.other);
        ASSERT_TRUE(scene) << c.file;
        const auto lines = recognizer().recognize(renderSubtitle(scene->spec).image, {RecognitionLevel::Accurate, scene->recognitionLanguages});
        ASSERT_TRUE(lines.ok()) << c.file;
        const bool whole = std::any_of(lines.value().cbegin(), lines.value().cend(), [&](const RecognizedLine& line) {
            const QString last = line.text.section(QLatin1Char(' '), -1);
            const QString drawn = QString::fromUtf8(c.last);
            if (c.mark) return line.confidence >= 0.4f && last == drawn;
            return line.confidence >= 0.4f && last.startsWith(drawn) && (last.size() == drawn.size() || !last.at(drawn.size()).isLetter());
        });
        EXPECT_TRUE(whole) << c.file << " " << c.other << ": " << joined(lines.value()).toStdString();
    }
    // A line that goes on in the next subtitle keeps its closing comma, on a flat and a busy ground.
    for (const Backdrop backdrop : {Backdrop::Dark, Backdrop::Busy}) {
        for (const char* text : {"Если ты придёшь завтра,", "Si vienes mañana,"}) {
            SubtitleSpec spec;
            spec.lines = {QString::fromUtf8(text)};
            spec.backdrop = backdrop;
            if (backdrop == Backdrop::Busy) spec.outline = QColor(Qt::black);
            spec.pixelSize = 36;
            spec.seed = 11;
            const QStringList languages = text[0] == 'S' ? QStringList{QStringLiteral("es-ES")} : kRussian;
            const auto lines = recognizer().recognize(renderSubtitle(spec).image, {RecognitionLevel::Accurate, languages});
            ASSERT_TRUE(lines.ok()) << text;
            const bool comma = std::any_of(lines.value().cbegin(), lines.value().cend(), [](const RecognizedLine& line) {
                return line.confidence >= 0.4f && line.text.endsWith(QLatin1Char(','));
            });
            EXPECT_TRUE(comma) << text << ": " << joined(lines.value()).toStdString();
        }
    }
}

TEST_F(TesseractTextRecognizerTest, AOneLetterWordBetweenTwoWordsIsReadAgainWithThem)
{
    // The thin «і» that a busy or bright ground swallowed (a space twice as wide as the line's
    // others) or turned into «0» or «1», and an «и» read glued to the word before it.
    expectWordsRead({
        {"bright-06-uk.png", 0, "ґудзик і гарна"}, {"mixed-05-uk.png", 0, "ґудзик і гарна"},
        {"mixed-05-uk.png", 3, "ґудзик і гарна"},  {"busy-05-uk.png", 2, "зик і "},
        {"rounded-01-ru.png", 0, "Вот и всё"},
    });
}

TEST_F(TesseractTextRecognizerTest, ALineOverAGroundAsLightOrBusyAsItsLettersIsReadByTheFillTheirRingsSeal)
{
    // Crisp outlined lines whose ground is, behind part of them, a white patch or a pale sky as
    // light as their fill, or a busy scene: the outline's readings left words no dictionary
    // knows («це как вні», «пооэль», «етозла ка»). Then lines whose fill reading won but lost a
    // piece of a word, a mark, a first letter's case or a word at the line's start that the
    // reading it beat had: «бач в», «Їжак», «дважды» without its stop, «fi e», «зы», «señora»
    // without «La». And words the scene's ink glued together that the fill, though it lost,
    // read parted («Asgrianças», «держисьрядом»).
    expectWordsRead({
        {"bright-05-uk.png", 0, "Єдине, що я бачив, це їжак"},
        {"bright-04-ru.png", 0, "на поезд, Геральт."},
        {"mixed-00-ru.png", 0, "Ты опоздал на поезд,"},
        {"capitals-00-ru.png", 4, "Щит остался в лагере у реки."},
        {"bright-shadow-14-es.png", 3, "La señora García ya se fue."},
        {"shapes-03-uk.png", 0, "Єдине, що я бачив, це їжак і сніг. Ґанок,"},
        {"rounded-05-ru.png", 1, "постучали дважды."},
        {"scene-05-uk.png", 1, "сказати, ґазда."},
        {"mixed-14-es.png", 2, "ya se fue."},
        {"mixed-02-ru.png", 2, "Где ты была"},
        {"shapes-11-es.png", 2, "La señora"},
        {"busy-17-pt.png", 0, "As crianças já"},
        {"busy-01-ru.png", 4, "держись рядом"},
    });
}

TEST_F(TesseractTextRecognizerTest, AWordKnownWithAndWithoutAMarkTakesTheFormItsInkShows)
{
    // Each line is read, the drawn word is put back in the other form, as the engine may read
    // it, and the ink decides: a mark over the letter gives it back, none takes it off; over an
    // «i» the round dot is the letter's own. «Nao» is no word, «Não» is.
    const QStringList kPortuguese{QStringLiteral("pt-BR")};
    const QStringList kSpanish{QStringLiteral("es-ES")};
    const QSet<QString> words{QStringLiteral("esta"), QStringLiteral("está"), QStringLiteral("ano"), QStringLiteral("año"),
                              QStringLiteral("hacia"), QStringLiteral("hacía"), QStringLiteral("pode"), QStringLiteral("pôde"),
                              QStringLiteral("Não")};
    const auto known = [&words](const QString& word) { return words.contains(word); };
    const struct {
        const char* name;
        QString line;
        QString drawn;
        QString misread;
        QStringList languages;
        const char* family;
        int pixelSize;
        Backdrop backdrop;
        quint32 seed;
    } cases[] = {
        {"acute kept, sans on shapes", QStringLiteral("Onde está a chave do porão?"), QStringLiteral("está"),
         QStringLiteral("esta"), kPortuguese, "Roboto", 26, Backdrop::Shapes, 14},
        {"acute kept, serif on a bright scene", QStringLiteral("Você não sabe o que está dizendo."), QStringLiteral("está"),
         QStringLiteral("esta"), kPortuguese, "DejaVu Serif", 28, Backdrop::Bright, 20},
        {"acute taken off", QStringLiteral("Onde esta a chave do porão?"), QStringLiteral("esta"), QStringLiteral("está"),
         kPortuguese, "Roboto", 24, Backdrop::Shapes, 3},
        {"tilde kept", QStringLiteral("El año pasado fuimos al puente."), QStringLiteral("año"), QStringLiteral("ano"),
         kSpanish, "DejaVu Sans", 30, Backdrop::Noise, 5},
        {"circumflex kept", QStringLiteral("Ele não pôde ficar aqui."), QStringLiteral("pôde"), QStringLiteral("pode"),
         kPortuguese, "DejaVu Sans", 30, Backdrop::Bright, 8},
        {"tilde put on a word no dictionary knows bare", QStringLiteral("Não posso ficar aqui, João."), QStringLiteral("Não"),
         QStringLiteral("Nao"), kPortuguese, "DejaVu Sans", 30, Backdrop::Bright, 18},
        {"acute over an i kept", QStringLiteral("Él hacía el camino solo."), QStringLiteral("hacía"), QStringLiteral("hacia"),
         kSpanish, "DejaVu Sans", 32, Backdrop::Noise, 9},
        {"dot of an i", QStringLiteral("Corre hacia el puente ahora."), QStringLiteral("hacia"), QStringLiteral("hacía"),
         kSpanish, "DejaVu Sans", 32, Backdrop::Noise, 11},
    };
    for (const auto& c : cases) {
        SubtitleSpec spec;
        spec.lines = {c.line};
        spec.family = QString::fromLatin1(c.family);
        spec.pixelSize = c.pixelSize;
        spec.backdrop = c.backdrop;
        spec.outline = QColor(Qt::black);
        spec.seed = c.seed;
        const QImage image = renderSubtitle(spec).image;
        const auto recognized = recognizer().recognize(image, {RecognitionLevel::Accurate, c.languages});
        ASSERT_TRUE(recognized.ok()) << c.name;
        std::optional<RecognizedLine> read;
        for (const RecognizedLine& line : recognized.value()) {
            if (line.text.contains(c.drawn)) read = line;
        }
        ASSERT_TRUE(read) << c.name << ": " << joined(recognized.value()).toStdString();
        RecognizedLine misread = *read;
        misread.text.replace(misread.text.indexOf(c.drawn), c.drawn.size(), c.misread);
        const RecognizedLine mended = TesseractTextRecognizer::withAccentsByInk(misread, image, known);
        EXPECT_EQ(mended.text, read->text) << c.name;
        // Where the form read is the drawn one, the ink keeps it.
        EXPECT_EQ(TesseractTextRecognizer::withAccentsByInk(*read, image, known).text, read->text) << c.name;
    }
}

TEST_F(TesseractTextRecognizerTest, ALetterDrawnAsGheTakesItWhereThatMakesAKnownWord)
{
    // Each line is read, the drawn word (the `at`th of the line, read right or not) put back as
    // the engine may misread it, and the letter's ink decides: «Ґ» is a stem on the left under a
    // bar turned up at its end, capital where it is as tall as one. «Т» and «Р» drawn stay,
    // though «Ґанок» is a word too.
    const QSet<QString> words{QStringLiteral("Ґанок"), QStringLiteral("Танок"), QStringLiteral("Ранок"),
                              QStringLiteral("ґазда"), QStringLiteral("Ґазда"), QStringLiteral("Мазда")};
    const auto known = [&words](const QString& word) { return words.contains(word); };
    const struct {
        const char* name;
        QString line;
        QString drawn;
        QString misread;
        qsizetype at;
        const char* family;
        Backdrop backdrop;
        quint32 seed;
    } cases[] = {
        {"capital read as «Т»", QStringLiteral("Ґанок, ґудзик і гарна гора."), QStringLiteral("Ґанок"), QStringLiteral("Танок"), 0,
         "DejaVu Sans", Backdrop::Bright, 6},
        {"capital read as «Р», on a busy scene", QStringLiteral("Ґанок, ґудзик і гарна гора."), QStringLiteral("Ґанок"),
         QStringLiteral("Ранок"), 0, "DejaVu Sans", Backdrop::Noise, 3},
        {"small letter read as a capital", QStringLiteral("Я не знаю, що їй сказати, ґазда."), QStringLiteral("ґазда"),
         QStringLiteral("Мазда"), 6, "DejaVu Sans", Backdrop::Noise, 16},
        {"«Т» drawn", QStringLiteral("Танок почався біля гори."), QStringLiteral("Танок"), QStringLiteral("Танок"), 0,
         "DejaVu Sans", Backdrop::Bright, 6},
        {"«Р» drawn", QStringLiteral("Ранок почався біля гори."), QStringLiteral("Ранок"), QStringLiteral("Ранок"), 0,
         "DejaVu Sans", Backdrop::Noise, 9},
    };
    for (const auto& c : cases) {
        SubtitleSpec spec;
        spec.lines = {c.line};
        spec.family = QString::fromLatin1(c.family);
        spec.pixelSize = 30;
        spec.backdrop = c.backdrop;
        spec.outline = QColor(Qt::black);
        spec.seed = c.seed;
        const QImage image = renderSubtitle(spec).image;
        const auto recognized = recognizer().recognize(image, {RecognitionLevel::Accurate, kUkrainian});
        ASSERT_TRUE(recognized.ok()) << c.name;
        ASSERT_FALSE(recognized.value().isEmpty()) << c.name;
        RecognizedLine read = recognized.value().first();
        // The word's letters as read: the `at`th word without its marks.
        qsizetype start = 0;
        for (qsizetype k = 0; k < c.at; ++k) start = read.text.indexOf(u' ', start) + 1;
        ASSERT_TRUE(c.at == 0 || start > 0) << c.name << ": " << read.text.toStdString();
        qsizetype end = start;
        while (end < read.text.size() && read.text.at(end).isLetter()) ++end;
        read.text.replace(start, end - start, c.misread);
        const QString mended = TesseractTextRecognizer::withGheByInk(read, image, known).text;
        EXPECT_EQ(mended.mid(start, c.drawn.size()), c.drawn) << c.name << ": " << mended.toStdString();
    }
}

// Ukrainian «і» alone between two words, a thin outlined stroke whose dot is a pixel or two, was
// lost on a bright scene («їжак сніг»); a blot of the scene or a letter's piece in a wide space
// put one where none was drawn («Чому і ги», «що і я» over other scenes and fonts), and a
// dotted «і» read as «!» must not be read twice («ґудзик! і гарна»).
TEST_F(TesseractTextRecognizerTest, ALoneUkrainianIIsReadByItsStroke)
{
    expectWordsRead({
        {"bright-05-uk.png", 0, "їжак і сніг."},
        {"bright-shadow-07-uk.png", 1, "прийшов", "Чому і"},
        {"mixed-07-uk.png", 1, "бачив", "що і я"},
        {"shapes-03-uk.png", 2, "гарна гора.", "і гарна"},
    });
    // The reading without its «і»: the stroke comes back only between two known words.
    const std::optional<testing::SceneCase> scene = testing::sceneCase("bright-05-uk.png", 0);
    ASSERT_TRUE(scene);
    const QImage image = renderSubtitle(scene->spec).image;
    const auto recognized = recognizer().recognize(image, {RecognitionLevel::Accurate, scene->recognitionLanguages});
    ASSERT_TRUE(recognized.ok());
    std::optional<RecognizedLine> read;
    for (const RecognizedLine& line : recognized.value()) {
        if (line.text.contains(QStringLiteral("їжак і сніг"))) read = line;
    }
    ASSERT_TRUE(read) << joined(recognized.value()).toStdString();
    RecognizedLine lost = *read;
    const qsizetype at = lost.text.indexOf(QStringLiteral("і сніг"));
    lost.text.remove(at, 2);
    lost.glyphs.removeIf([at](const GlyphBox& glyph) { return glyph.start == at; });
    for (GlyphBox& glyph : lost.glyphs) {
        if (glyph.start > at) glyph.start -= 2;
    }
    const QSet<QString> words{QStringLiteral("Єдине"), QStringLiteral("що"), QStringLiteral("я"), QStringLiteral("бачив"),
                              QStringLiteral("це"), QStringLiteral("їжак"), QStringLiteral("сніг")};
    const auto known = [&words](const QString& word) { return words.contains(word); };
    const RecognizedLine mended = TesseractTextRecognizer::withLoneSmallIByInk(lost, image, known);
    EXPECT_EQ(mended.text, read->text);
    EXPECT_EQ(mended.glyphs.size(), read->glyphs.size());
    const auto unknownAfter = [&known](const QString& word) { return word != QStringLiteral("сніг") && known(word); };
    EXPECT_EQ(TesseractTextRecognizer::withLoneSmallIByInk(lost, image, unknownAfter).text, lost.text);
}

// A capital inside a sentence glued from an edge of the scene to a small word («escondiste Bla
// llave» over name-12's busy scene: «bla» is a word too) goes where no capital's ink stands
// under its glyph; a capital drawn there stays, though the word without it is known as well
// («Ana na»).
TEST_F(TesseractTextRecognizerTest, ACapitalGluedFromTheSceneToASmallWordGoes)
{
    expectWordsRead({{"name-12-es.png", 0, "escondiste la llave", "Bla"}});
    const QSet<QString> words{QStringLiteral("Eu"), QStringLiteral("vi"), QStringLiteral("Ana"), QStringLiteral("na"),
                              QStringLiteral("casa")};
    const auto known = [&words](const QString& word) { return words.contains(word); };
    const auto read = readOutlined(QStringLiteral("Eu vi Ana na casa."), {QStringLiteral("pt-BR")}, 4);
    ASSERT_TRUE(read);
    const auto& [image, line] = *read;
    EXPECT_EQ(TesseractTextRecognizer::withStrayCapitalsDropped(line, image, known).text, line.text);
    // A «B» read over the space before «na».
    const std::optional<RecognizedLine> glued = withLetterOverSpace(line, line.text.indexOf(QStringLiteral(" na")), u'B', true);
    ASSERT_TRUE(glued);
    ASSERT_EQ(glued->text, QStringLiteral("Eu vi Ana Bna casa."));
    EXPECT_EQ(TesseractTextRecognizer::withStrayCapitalsDropped(*glued, image, known).text, line.text);
}

// A speck or a stroke of the scene in the space between two words read as a letter or a hyphen
// glued them («прийшовгучора», «thesrest», «Where-did» over other scenes and fonts); a hyphen
// drawn with the words stays («что-то»), and a letter drawn there stays though the word without
// it parts into two known words («при шов»), and so does a name no dictionary knows («Оле ан»
// for «Оленан»).
TEST_F(TesseractTextRecognizerTest, AStrayPieceReadBetweenTwoWordsIsTheSpace)
{
    expectWordsRead({
        {"small-07-uk.png", 2, "прийшов учора,"},
        {"english-01-en.png", 1, "carry the rest"},
        {"name-07-uk.png", 2, "прийшов учора", "Оле ан"},
        {"busy-08-en.png", 2, "Where did you"},
        {"bright-shadow-06-uk.png", 2, "що їй сказати"},
    });
    // A hyphen drawn with the words stays, outlined or shadowed.
    for (const bool outlined : {true, false}) {
        SubtitleSpec hyphened;
        hyphened.lines = {QStringLiteral("Он сказал что-то тихо.")};
        hyphened.backdrop = Backdrop::Bright;
        if (outlined) hyphened.outline = QColor(Qt::black);
        else hyphened.shadow = QColor(Qt::black);
        hyphened.seed = 6;
        const QString text = sureText(renderSubtitle(hyphened).image, kRussian);
        EXPECT_TRUE(text.contains(QStringLiteral("сказал что-"))) << outlined << ": " << text.toStdString();
    }
    const auto read = readOutlined(QStringLiteral("Чому ти не прийшов учора, Іване?"), kUkrainian, 5);
    ASSERT_TRUE(read);
    const auto& [image, line] = *read;
    const QSet<QString> words{QStringLiteral("Чому"), QStringLiteral("ти"), QStringLiteral("не"), QStringLiteral("при"),
                              QStringLiteral("шов"), QStringLiteral("прийшов"), QStringLiteral("учора")};
    const auto known = [&words](const QString& word) { return words.contains(word); };
    // A letter read in the space after «прийшов».
    const std::optional<RecognizedLine> glued = withLetterOverSpace(line, line.text.indexOf(QStringLiteral(" учора")), u'г', false);
    ASSERT_TRUE(glued);
    EXPECT_EQ(TesseractTextRecognizer::withSpecksInSpacesDropped(*glued, image, known).text, line.text);
    // «прийшов» unknown: its «й» is a letter of the fill.
    const auto unknownWhole = [&known](const QString& word) { return word != QStringLiteral("прийшов") && known(word); };
    EXPECT_EQ(TesseractTextRecognizer::withSpecksInSpacesDropped(line, image, unknownWhole).text, line.text);
}

TEST_F(TesseractTextRecognizerTest, ACapitalInsideASentenceIsToldByItsHeight)
{
    // A word inside a sentence read with a capital drawn as its small letter is, only larger
    // («Найди», «Гарна», «Storm», and «Їй», «І» whose dots stand apart), over a busy and a
    // bright scene: its first letter's ink stands as high as the small letters beside it. A
    // name there whose small form is a word too («Вера») stands higher and keeps its capital.
    const QStringList words{QStringLiteral("найди"), QStringLiteral("гарна"), QStringLiteral("storm"),
                            QStringLiteral("вера"),  QStringLiteral("їй"),    QStringLiteral("і")};
    const auto known = [&words](const QString& word) { return words.contains(word); };
    const MisreadWord cases[] = {
        {QStringLiteral("Сначала найди ключ от подвала."), 1, QStringLiteral("Найди"), QStringLiteral("найди"), kRussian,
         Backdrop::Noise},
        {QStringLiteral("Ґанок, ґудзик і гарна гора."), 3, QStringLiteral("Гарна"), QStringLiteral("гарна"), kUkrainian,
         Backdrop::Bright},
        {QStringLiteral("We should leave before the storm comes."), 5, QStringLiteral("Storm"), QStringLiteral("storm"),
         kEnglish, Backdrop::Noise},
        {QStringLiteral("Я не знаю, що їй сказати, ґазда."), 4, QStringLiteral("Їй"), QStringLiteral("їй"), kUkrainian,
         Backdrop::Noise},
        {QStringLiteral("Єдине, що я бачив, це їжак і сніг."), 6, QStringLiteral("І"), QStringLiteral("і"), kUkrainian,
         Backdrop::Bright},
        {QStringLiteral("Мы ждали, Вера придёт."), 2, QStringLiteral("Вера"), QStringLiteral("Вера"), kRussian,
         Backdrop::Noise},
        {QStringLiteral("Мы ждали, Вера придёт."), 2, QStringLiteral("Вера"), QStringLiteral("Вера"), kRussian,
         Backdrop::Bright},
    };
    for (const auto& c : cases) {
        const QString mended = mendedFrom(c, [&](const RecognizedLine& read, const QImage& image) {
            return TesseractTextRecognizer::withSmallFirstLettersByInk(read, image, known);
        });
        EXPECT_TRUE(mended.startsWith(c.wanted)) << c.line.toStdString() << ": " << mended.toStdString();
    }
}

TEST_F(TesseractTextRecognizerTest, AShchaReadAsAShaIsToldByItsTail)
{
    // «Щ» read as «Ш», a capital and a small letter, over a busy and a bright scene: the tail
    // under its right stem gives it back. A «Ш» drawn, where «Щ» would make a word too, has no
    // tail and stays.
    const QStringList words{QStringLiteral("щит"), QStringLiteral("шит"), QStringLiteral("щенка")};
    const auto known = [&words](const QString& word) { return words.contains(word); };
    const MisreadWord cases[] = {
        {QStringLiteral("Щит остался в лагере у реки."), 0, QStringLiteral("Шит"), QStringLiteral("Щит"), kRussian, Backdrop::Noise},
        {QStringLiteral("Щит остался в лагере у реки."), 0, QStringLiteral("Шит"), QStringLiteral("Щит"), kRussian, Backdrop::Bright},
        {QStringLiteral("Он нашёл щенка у реки."), 2, QStringLiteral("шенка"), QStringLiteral("щенка"), kRussian, Backdrop::Noise},
        {QStringLiteral("Шит остался в лагере у реки."), 0, QStringLiteral("Шит"), QStringLiteral("Шит"), kRussian, Backdrop::Noise},
    };
    for (const auto& c : cases) {
        const QString mended = mendedFrom(c, [&](const RecognizedLine& read, const QImage& image) {
            return TesseractTextRecognizer::withShchaByInk(read, image, known);
        });
        EXPECT_TRUE(mended.startsWith(c.wanted)) << c.line.toStdString() << ": " << mended.toStdString();
    }
}

TEST_F(TesseractTextRecognizerTest, AOneReadForAnIIsToldByItsInk)
{
    // English «I» and a Ukrainian «І» opening a name, read as «1» over other scenes and fonts:
    // their ink is a stroke whose top reaches both ways alike or not at all.
    expectWordsRead({
        {"english-02-en.png", 1, "I know what"},
        {"english-05-en.png", 2, "If I fall"},
        {"busy-07-uk.png", 2, "учора, Іване?"},
    });
    // A «1» drawn in the same place of a line, sans and serif (whose thin flag the fill parts
    // from the stem): its flag reaches left only.
    const struct {
        const char* family;
        Backdrop backdrop;
    } drawn[] = {{"DejaVu Sans", Backdrop::Noise}, {"DejaVu Sans", Backdrop::Bright}, {"DejaVu Serif", Backdrop::Noise}};
    for (const auto& c : drawn) {
        SubtitleSpec spec;
        spec.lines = {QStringLiteral("We have 1 key left.")};
        spec.family = QString::fromLatin1(c.family);
        spec.pixelSize = 28;
        spec.backdrop = c.backdrop;
        spec.outline = QColor(Qt::black);
        const QString text = sureText(renderSubtitle(spec).image, kEnglish);
        EXPECT_TRUE(text.contains(QStringLiteral("have 1 key"))) << c.family << ": " << text.toStdString();
    }
}

TEST_F(TesseractTextRecognizerTest, AMarkBetweenWordsIsReadByItsInk)
{
    // Commas the engine lost inside a line («пришли держись»), read as «;» or as a closing «:»,
    // and stops it lost before a new sentence or at the line's end, over busy, bright and
    // shaped scenes, some over another scene and font. And lines where the ink between two
    // words holds no mark, or a comma whose tail the fill lost, which must get none: a speck
    // of the scene under «Tell» («Tell, Marcus»), one over the baseline before «I» («Corre.»),
    // a comma's head alone before a name («поезд. Геральт»), a read comma with a speck over it,
    // and dark letters on a page, whose enclosed page took a comma for «:».
    expectWordsRead({
        {"busy-01-ru.png", 0, "пришли, держись"},
        {"busy-00-ru.png", 0, "поезд, Геральт."},
        {"bright-shadow-18-pt.png", 0, "aqui, João."},
        {"busy-06-uk.png", 0, "сказати, ґазда."},
        {"bright-shadow-06-uk.png", 0, "сказати, ґазда."},
        {"bright-00-ru.png", 0, "Геральт."},
        {"scene-00-ru.png", 0, "Геральт."},  // a speck of the scene beyond the stop
        {"shapes-05-uk.png", 0, "ґазда. Чому"},
        {"shapes-12-pt.png", 0, "dizendo. As"},
        {"shapes-08-en.png", 1, "soon. Nobody"},
        // A stop before the next sentence read as a comma, its ink a round dot; and commas
        // before a name whose tail under the baseline the fill lost, which stay commas.
        {"shapes-08-en.png", 2, "soon. Nobody"},
        {"shapes-00-ru.png", 2, "Геральт. Мы"},
        {"mixed-07-uk.png", 0, "учора, Іване"},
        {"bright-08-uk.png", 0, "учора, Іване"},
        {"small-07-uk.png", 1, "учора, Іване"},
        {"busy-14-es.png", 1, "se fue."},
        {"busy-10-en.png", 1, "Tell Marcus"},
        {"bright-shadow-15-es.png", 2, "", "Corre."},
        {"mixed-00-ru.png", 1, "поезд, Геральт", "поезд. Геральт"},
        {"light-02-uk.png", 1, "бачив, це"},
        {"shapes-05-uk.png", 3, "учора, Іване"},  // a speck over the comma made it «:»
        // Thin commas whose fill kept a bit of their tail or only their head (at 16 px, or in a
        // thin outline on a pale ground after a sure reading): told by their stroke.
        {"small-01-ru.png", 0, "пришли, держись"},
        {"small-05-uk.png", 0, "Ґанок, ґудзик"},
        {"english-00-en.png", 0, "Wait, I can"},
        {"shapes-05-uk.png", 0, "учора, Іване"},
        {"shapes-03-uk.png", 2, "Єдине, що я бачив, це"},
        {"small-01-ru.png", 4, "пришли, держись"},  // read as a stop before a small letter
        // Closing stops whose fill is lost, told the same way; not a name's colon's lower dot.
        {"mixed-03-ru.png", 0, "поезд, Геральт."},
        {"busy-18-pt.png", 3, "aqui, João."},
        {"english-00-en.png", 2, "coming closer."},
        {"name-00-ru.png", 3, "", "Борис."},  // its colon put back by the name's colour
        // A comma read as a bracket no bracket opened; closing marks left astray after the line
        // or a false space: «Ґанок) ґудзик», «porão? .», «porão”?», «Tom ás ?».
        {"shapes-03-uk.png", 0, "Ґанок, ґудзик"},
        {"name-19-pt.png", 0, "porão?", "? ."},
        {"shapes-14-pt.png", 0, "porão?", "\u201D"},
        {"busy-12-es.png", 0, "¿Dónde escondiste"},  // its «¿» read as «a», the question in another piece
        {"busy-12-es.png", 0, "Tomás?"},
    });
}

TEST_F(TesseractTextRecognizerTest, WordsLostOrGluedInEveryReadingComeBack)
{
    // An «I» after a speaker's colon that no reading holds, its ink a lone stroke in the gap; a
    // word glued over a speck in the space read as a letter («Ondesestá» in two readings,
    // «Ondeséfij» in the one that won). And lines where a stroke beside a gap is a letter of the
    // words around it: the «l» of «leave», the «t» of «then» and «the», whose glyph boxes lie
    // off their ink, and the stem of a «d» its fill parted from the bowl, none of them an «I».
    expectWordsRead({
        {"english-01-en.png", 0, "Tobias I will carry"},  // the colon is the zone's to put back
        {"name-19-pt.png", 0, "João: Onde está a chave"},
        // A row read in three pieces, its middle word misread alone («Você | ma, | sabe, o…»),
        // read again with the words beside it; over another scene the row's name came back too.
        {"name-16-pt.png", 0, "Você não sabe o que"},  // its comma the reading together did not see
        {"name-19-pt.png", 1, "Onde está a chave"},
        // A word respelled by one letter from the engine's choices («thre» -> «tire», «chaé» ->
        // «chai», «stor»), read again alone, over the set's scenes and another.
        {"mixed-09-en.png", 0, "before the storm"},
        {"busy-19-pt.png", 0, "a chave do"},
        {"bright-11-en.png", 3, "the storm comes"},
        {"busy-09-en.png", 0, "should leave before"},
        {"name-09-en.png", 0, "We should leave before"},  // «Ve» -> «We» read alone is «Vie»
        {"small-11-en.png", 0, "trusts the Baron"},
        {"english-03-en.png", 0, "call, then run"},
        {"name-10-en.png", 1, "will be there"},
        {"shapes-07-en.png", 1, "should leave before"},
        {"small-09-en.png", 3, "should leave"},
        // A word the engine read without the hook of «ґ» («Ганок»), respelled from its choices
        // («Гапок»): read alone, it has the hook.
        {"busy-05-uk.png", 0, "Ґанок,", "Гапок"},
        // Two words glued, their space lost and a letter misread where they meet («lallleve»),
        // read again alone as the two words.
        {"shapes-09-es.png", 0, "escondiste la llave, Tomás"},
        // Three words glued where a busy scene's streaks cross the spaces, the last one's end
        // read apart («тудзиілібарі а», «dichavérdo»): read again with that end, as a fill.
        {"busy-05-uk.png", 0, "ґудзик і гарна гора", "тудзи"},
        {"busy-19-pt.png", 1, "Onde está a chave do porão", "dichav"},
    });
}

TEST_F(TesseractTextRecognizerTest, ASmallUReadAsACapitalInsideASentenceIsToldByItsTail)
{
    // «Уже» inside a sentence over a busy scene: the small letter's tail reaches under the
    // baseline. A name's «У» there stands on the baseline and stays, plain or outlined.
    const std::optional<testing::SceneCase> scene = testing::sceneCase("capitals-01-ru.png", 0);
    ASSERT_TRUE(scene);
    const QString text = sureText(renderSubtitle(scene->spec).image, scene->recognitionLanguages);
    EXPECT_TRUE(text.contains(QStringLiteral("Ёлки уже в"))) << text.toStdString();
    for (const bool outlined : {false, true}) {
        SubtitleSpec spec;
        spec.lines = {QStringLiteral("Мы ждали, Устинья придёт.")};
        spec.pixelSize = 22;
        if (outlined) {
            spec.backdrop = Backdrop::Noise;
            spec.outline = QColor(Qt::black);
        }
        const QString name = sureText(renderSubtitle(spec).image, kRussian);
        EXPECT_TRUE(name.contains(QStringLiteral("Устинья"))) << outlined << ": " << name.toStdString();
    }
}

// A zone of two lines is read as two bands of rows at once: each line comes back whole, in
// order, and where it stands in the frame, whether the picture was scaled up (small text), left
// as it is or scaled down (large text), and over a bright scene whose outline is read too.
TEST_F(TesseractTextRecognizerTest, ATwoLineZoneReadInBandsKeepsItsLinesInOrderAndInPlace)
{
    const QStringList lines{QStringLiteral("Мы почти пришли, держись рядом."), QStringLiteral("Сначала найди ключ от подвала.")};
    for (int size : {18, 32, 60}) {
        SubtitleSpec spec;
        spec.lines = lines;
        spec.pixelSize = size;
        const auto rendered = renderSubtitle(spec);
        const auto recognized = recognizer().recognize(rendered.image, {RecognitionLevel::Accurate, kRussian});
        ASSERT_TRUE(recognized.ok()) << size;
        ASSERT_EQ(joined(recognized.value()), lines.join(QLatin1Char('|'))) << size;
        // The rows of each line's light ink in the picture, against the rows its box covers.
        const QImage& image = rendered.image;
        std::vector<std::pair<int, int>> inkRows;
        bool inLine = false;
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            const bool lit = std::any_of(row, row + image.width(), [](QRgb p) { return qGray(p) > 128; });
            if (lit && !inLine) inkRows.emplace_back(y, y);
            if (lit) inkRows.back().second = y;
            inLine = lit;
        }
        ASSERT_EQ(inkRows.size(), 2u) << size;
        const int tolerance = std::max(3, size / 10);
        for (int i = 0; i < 2; ++i) {
            const TextBox& box = recognized.value().at(i).box;
            const int top = int(std::lround((1 - box.maxY) * image.height()));
            const int bottom = int(std::lround((1 - box.minY) * image.height()));
            EXPECT_NEAR(top, inkRows.at(i).first, tolerance) << size << " px, line " << i;
            EXPECT_NEAR(bottom, inkRows.at(i).second + 1, tolerance) << size << " px, line " << i;
            for (const GlyphBox& glyph : recognized.value().at(i).glyphs) {
                EXPECT_GE(glyph.box.minY, box.minY - 0.01) << size << " px, line " << i;
                EXPECT_LE(glyph.box.maxY, box.maxY + 0.01) << size << " px, line " << i;
            }
        }
    }
    SubtitleSpec bright;
    bright.lines = lines;
    bright.backdrop = Backdrop::Bright;
    bright.outline = QColor(Qt::black);
    EXPECT_EQ(sureText(renderSubtitle(bright).image, kRussian), lines.join(QLatin1Char('|')));
}

// Every engine a zone's bands were read on has ended its work once the zone's lines are back:
// the recogniser may go (and its engines with it) at once.
TEST(TesseractBands, ARecogniserEndedRightAfterATwoLineZoneEndsCleanly)
{
    SubtitleSpec spec;
    spec.lines = {QStringLiteral("Where did you hide the key?"), QStringLiteral("We should leave before the storm.")};
    spec.backdrop = Backdrop::Bright;
    spec.outline = QColor(Qt::black);
    const QImage image = renderSubtitle(spec).image;
    for (int round = 0; round < 2; ++round) {
        TesseractTextRecognizer recognizer;
        recognizer.prepare(kEnglish);
        const auto recognized = recognizer.recognize(image, {RecognitionLevel::Accurate, kEnglish});
        ASSERT_TRUE(recognized.ok());
        EXPECT_EQ(recognized.value().size(), 2);
    }
}

TEST(TesseractBands, TextRowsArePartedOnlyByClearRows)
{
    // Dark pieces on a white picture 40 columns wide, for lines 20 rows high.
    struct Case {
        const char* what;
        QList<QRect> ink;
        QList<std::pair<int, int>> bands;  // rows, top and bottom
    };
    const QList<Case> cases{
        {"two lines", {QRect(2, 10, 30, 20), QRect(4, 42, 20, 20)}, {{10, 29}, {42, 61}}},
        {"a mark two rows over a letter", {QRect(5, 8, 4, 3), QRect(2, 13, 30, 20)}, {{8, 32}}},
        {"a comma's tail reaching near the next line", {QRect(2, 10, 30, 20), QRect(20, 30, 2, 6), QRect(2, 39, 30, 20)},
         {{10, 58}}},
        {"a speck row over a line", {QRect(10, 2, 3, 3), QRect(2, 20, 30, 20)}, {{2, 39}}},
        {"a speck row nearer the lower line", {QRect(2, 10, 30, 20), QRect(10, 45, 3, 3), QRect(2, 54, 30, 20)},
         {{10, 29}, {45, 73}}},
        {"one line", {QRect(2, 10, 30, 20)}, {{10, 29}}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        QImage grey(40, 90, QImage::Format_Grayscale8);
        grey.fill(255);
        for (const QRect& piece : c.ink) {
            for (int y = piece.top(); y <= piece.bottom(); ++y) std::fill_n(grey.scanLine(y) + piece.left(), piece.width(), 0);
        }
        QList<std::pair<int, int>> rows;
        for (const auto& band : TesseractTextRecognizer::textBands(grey, 20)) rows.append({band.top, band.bottom});
        EXPECT_EQ(rows, c.bands) << c.what;
    }
}

// Real letters: marks over capitals, «ё» and «й», a comma's tail and the descenders of one line
// stay in its band, at every size the recogniser scales to.
TEST(TesseractBands, RenderedLinesStayWholeWithTheirMarks)
{
    for (int size : {16, 24, 40}) {
        SubtitleSpec spec;
        spec.lines = {QStringLiteral("Ёжик, Йорк, Ángel, ¿Qué?"), QStringLiteral("Ñandú, Éxito, Щука, «Дуэт»;")};
        spec.pixelSize = size;
        spec.lineSpacing = 1.5;
        const auto prepared = TesseractTextRecognizer::preparedImage(renderSubtitle(spec).image, RecognitionLevel::Accurate);
        const int lineHeight = int(std::lround(prepared.lineHeight * prepared.scale));
        const auto bands = TesseractTextRecognizer::textBands(prepared.grey, lineHeight);
        ASSERT_EQ(bands.size(), 2) << size;
        for (int y = 0; y < prepared.grey.height(); ++y) {
            const uchar* row = prepared.grey.constScanLine(y);
            if (std::none_of(row, row + prepared.grey.width(), [](uchar v) { return v < 128; })) continue;
            EXPECT_TRUE(std::any_of(bands.cbegin(), bands.cend(), [y](const auto& b) { return y >= b.top && y <= b.bottom; }))
                << size << " px: ink in row " << y << " outside every band";
        }
    }
}

TEST(TesseractBands, BandsAreSharedOutSoTheCostliestRunCostsLeast)
{
    // Bands one line (10 rows) high each but where given, costing their widths per line.
    struct Case {
        const char* what;
        QList<std::pair<int, int>> bands;  // width, height
        qsizetype groups;
        QList<std::pair<qsizetype, qsizetype>> runs;
    };
    const QList<Case> cases{
        {"two even lines", {{500, 10}, {500, 10}}, 2, {{0, 0}, {1, 1}}},
        {"a long line before two short ones", {{1000, 10}, {100, 10}, {100, 10}}, 2, {{0, 0}, {1, 2}}},
        {"two short lines before a long one", {{100, 10}, {100, 10}, {1000, 10}}, 2, {{0, 1}, {2, 2}}},
        {"a band of three lines costs three", {{400, 30}, {500, 10}, {500, 10}}, 2, {{0, 0}, {1, 2}}},
        {"one engine", {{500, 10}, {500, 10}}, 1, {{0, 1}}},
        {"more engines than bands", {{500, 10}, {300, 10}}, 3, {{0, 0}, {1, 1}}},
        {"three engines", {{300, 10}, {300, 10}, {300, 10}}, 3, {{0, 0}, {1, 1}, {2, 2}}},
        // Two runs cost as little as three here: the third engine is left alone.
        {"a tie takes fewer runs", {{300, 10}, {300, 10}, {300, 10}, {300, 10}}, 3, {{0, 1}, {2, 3}}},
    };
    for (const Case& c : cases) {
        QList<TesseractTextRecognizer::RowBand> bands;
        int top = 0;
        for (const auto& [width, height] : c.bands) {
            bands.append({top, top + height - 1, 0, width - 1});
            top += height + 5;
        }
        EXPECT_EQ(TesseractTextRecognizer::bandGroups(bands, 10, c.groups), c.runs) << c.what;
    }
}

TEST(TesseractMarks, AMarkIsToldByItsPieces)
{
    // Pieces of ink after a word, in pixels downwards, against a baseline at row 40 under
    // small letters 20 rows high: a comma reaches under the baseline, a stop ends on it, «:»
    // and «;» hold a dot at the letters' middle. A speck high in the row, a flat smear under
    // it and two pieces side by side are no mark.
    struct Case {
        const char* what;
        QList<QRect> pieces;
        QChar mark;
    };
    const QList<Case> cases{
        {"comma", {QRect(100, 37, 4, 8)}, u','},
        {"thin comma", {QRect(100, 38, 2, 5)}, u','},
        {"stop", {QRect(100, 37, 4, 4)}, u'.'},
        {"colon", {QRect(100, 26, 4, 4), QRect(100, 37, 4, 4)}, u':'},
        {"semicolon", {QRect(100, 26, 4, 4), QRect(100, 37, 4, 8)}, u';'},
        {"speck over the letters", {QRect(100, 15, 3, 2)}, QChar()},
        {"speck over the baseline", {QRect(100, 36, 2, 1)}, QChar()},
        {"smear under the baseline", {QRect(100, 39, 7, 5)}, QChar()},
        {"comma's head alone", {QRect(100, 39, 2, 2)}, QChar()},
        {"side by side", {QRect(100, 37, 3, 4), QRect(110, 37, 3, 4)}, QChar()},
        {"speck above a stop", {QRect(100, 16, 3, 1), QRect(100, 37, 4, 4)}, QChar()},
    };
    for (const Case& c : cases) EXPECT_EQ(TesseractTextRecognizer::markByInk(c.pieces, 40, 20), c.mark) << c.what;
}

TEST(TesseractMarks, AStopIsARoundDotAndACommaHeadStandsTaller)
{
    // The one piece a mark's fill kept on the baseline, against the small letters' height: a
    // stop's dot at small and large sizes; a comma's head with the top of its tail, at a thin
    // and a bold stroke, whose part under the baseline is lost.
    struct Case {
        const char* what;
        QRect piece;
        int xHeight;
        bool dot;
    };
    const QList<Case> cases{
        {"small stop", QRect(0, 0, 2, 3), 15, true},
        {"bold stop", QRect(0, 0, 5, 5), 20, true},
        {"thin comma's head", QRect(0, 0, 2, 6), 15, false},
        {"bold comma's head", QRect(0, 0, 5, 8), 14, false},
        {"comma's head doubled", QRect(0, 0, 6, 10), 20, false},
    };
    for (const Case& c : cases) EXPECT_EQ(TesseractTextRecognizer::roundDot(c.piece, c.xHeight), c.dot) << c.what;
}

TEST(TesseractLetters, ALoneStrokeIsTheLanguagesOneStrokeWord)
{
    struct Case {
        const char* read;
        bool english;
        bool ukrainian;
        const char* expected;
    };
    const QList<Case> cases{
        {"Wait, | can hear them.", true, false, "Wait, I can hear them."},
        {"| know what l heard, [ swear.", true, false, "I know what I heard, I swear."},
        {"Tobias: | will carry it.", true, false, "Tobias: I will carry it."},
        {"|'m sure l'll go, |'ve said |'d stay.", true, false, "I'm sure I'll go, I've said I'd stay."},
        {"\"| said so.\"", true, false, "\"I said so.\""},
        {"l'homme et l'enfant", true, false, "l'homme et l'enfant"},       // French keeps its «l'»
        {"Run to the mill |", true, false, "Run to the mill |"},             // a stray mark at the end
        {"Call 1 or 2 | 3", true, false, "Call 1 or 2 | 3"},                 // no word after it
        {"il | walk", true, false, "il I walk"},
        {"Wait, | can hear them.", false, false, "Wait, | can hear them."},  // no English read
        {"ґудзик | гарна гора", false, true, "ґудзик і гарна гора"},
        {"ґудзик i гарна гора", false, true, "ґудзик і гарна гора"},
        {"| ми пішли", false, true, "І ми пішли"},
        {"ґудзик | гарна гора", true, false, "ґудзик | гарна гора"},          // Russian and English: a bar
        {"Ганок, ґудзик і гарна", false, true, "Ганок, ґудзик і гарна"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TesseractTextRecognizer::withLoneStrokesRead(QString::fromUtf8(c.read), c.english, c.ukrainian),
                  QString::fromUtf8(c.expected))
            << c.read;
    }
}

TEST(TesseractLetters, LatinCapitalsInsideALowerCaseCyrillicLineAreItsSmallLetters)
{
    struct Case {
        const char* read;
        const char* expected;
    };
    const QList<Case> cases{
        {"Щедрый купец отдал нам всё CBOE.", "Щедрый купец отдал нам всё свое."},
        {"В доме MUWUHA, в углу темно.", "В доме мишина, в углу темно."},
        {"CBOE купец отдал нам всё.", "CBOE купец отдал нам всё."},           // the first word
        {"Он купил BMW и уехал домой.", "Он купил BMW и уехал домой."},        // three letters: a name
        {"Он играет в HALO каждый вечер.", "Он играет в HALO каждый вечер."},  // «L» has no look-alike
        {"ВСЕ НА ВЫХОД, CBOE ОРУЖИЕ", "ВСЕ НА ВЫХОД, CBOE ОРУЖИЕ"},           // a line in capitals
        {"Tell MOTHER we are here", "Tell MOTHER we are here"},                // no Cyrillic line
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TesseractTextRecognizer::withLookAlikeCapitalsRead(QString::fromUtf8(c.read)), QString::fromUtf8(c.expected))
            << c.read;
    }
}

TEST(TesseractLetters, RussianWordsWrittenOnlyWithYoGetItBack)
{
    struct Case {
        const char* read;
        const char* expected;
    };
    const QList<Case> cases{
        {"Ее брат еще не вернулся.", "Её брат ещё не вернулся."},
        {"Это мое, а не твое.", "Это моё, а не твоё."},
        {"Идем, он придет позже", "Идём, он придёт позже"},
        {"Все ушли, уже темнеет", "Все ушли, уже темнеет"},  // «все» may be «всё» or not
        {"Неее ещеее", "Неее ещеее"},                        // parts of words stay
        {"Her name is Ее", "Her name is Её"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TesseractTextRecognizer::withYoRestored(QString::fromUtf8(c.read)), QString::fromUtf8(c.expected)) << c.read;
}

TEST(TesseractLetters, ADigitInsideAWordIsTheLetterItLooksLike)
{
    struct Case {
        const char* read;
        const char* expected;
    };
    const QList<Case> cases{
        {"5орис: Мы почти пришли.", "Борис: Мы почти пришли."},      // a capital before small letters
        {"before the st0rm comes", "before the storm comes"},
        {"ЗАМ0К закрыт", "ЗАМОК закрыт"},
        {"He 5ays so", "He Says so"},
        {"Он прошёл 10км за 5 часов", "Он прошёл 10км за 5 часов"},  // more than one digit, a number alone
        {"В 3д очках", "В 3д очках"},                               // too few letters
        {"Call 1ater", "Call 1ater"},                              // «1» opening a Latin word
        {"abc5где", "abc5где"},                                    // two scripts
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TesseractTextRecognizer::withDigitLookAlikesRead(QString::fromUtf8(c.read)), QString::fromUtf8(c.expected))
            << c.read;
    }
}

// A line read as `text`, each character its own glyph 0.01 wide, left to right.
RecognizedLine lineOfOneGlyphEach(const char* text)
{
    RecognizedLine line;
    line.text = QString::fromUtf8(text);
    for (qsizetype i = 0; i < line.text.size(); ++i) line.glyphs.append(GlyphBox{i, 1, TextBox{i * 0.01, 0, i * 0.01 + 0.01, 1}});
    return line;
}

// Each glyph left in `mended` still stands on the character it stood on in `read` (made by
// lineOfOneGlyphEach).
void expectGlyphsOnTheirCharacters(const RecognizedLine& read, const RecognizedLine& mended, const char* what)
{
    for (const GlyphBox& glyph : mended.glyphs) {
        ASSERT_LT(glyph.start, mended.text.size()) << what;
        const qsizetype original = qsizetype(std::lround(glyph.box.minX / 0.01));
        EXPECT_EQ(mended.text.at(glyph.start), read.text.at(original)) << what;
    }
}

// Each glyph of `read` still stands on one character, left to right, inside the line's box,
// and together they spell its text without the spaces.
void expectGlyphsInOrder(const RecognizedLine& read, const char* what)
{
    QString glyphs;
    double right = 0;
    for (const GlyphBox& glyph : read.glyphs) {
        ASSERT_LT(glyph.start, read.text.size()) << what;
        EXPECT_GE(glyph.box.minX, right) << what;
        EXPECT_GE(glyph.box.minX, read.box.minX - 1e-9) << what;
        right = glyph.box.maxX;
        glyphs += read.text.mid(glyph.start, glyph.length);
    }
    EXPECT_EQ(glyphs, QString(read.text).remove(QLatin1Char(' '))) << what;
}

TEST(TesseractLetters, StrayMarksBeforeTheFirstWordAreDroppedWithTheirGlyphs)
{
    struct Case {
        const char* read;
        const char* expected;
    };
    const QList<Case> cases{
        {". Чому ти не прийшов?", "Чому ти не прийшов?"},
        {"= As crianças", "As crianças"},
        {"“Marcus: Nobody trusts him.", "Marcus: Nobody trusts him."},  // no quote closes it
        {"‘Сначала найди ключ", "Сначала найди ключ"},
        {"_Мы почти пришли", "Мы почти пришли"},
        {"\\We should leave", "We should leave"},
        {"“Run,” he said.", "“Run,” he said."},                        // closed later
        {"'Go, don't wait", "Go, don't wait"},                         // an apostrophe inside a word closes nothing
        {"\"Go now\"", "\"Go now\""},
        {"— Куда ты?", "— Куда ты?"},                                  // a dialogue dash
        {"¿Dónde estás?", "¿Dónde estás?"},
        {"... и тогда", "... и тогда"},                                // an ellipsis goes on a sentence
        {"«Стой», — сказал он", "«Стой», — сказал он"},
        {"!!", "!!"},                                                  // nothing after it
    };
    for (const Case& c : cases) {
        const RecognizedLine line = lineOfOneGlyphEach(c.read);
        const RecognizedLine cleaned = TesseractTextRecognizer::withStrayMarksDropped(line);
        EXPECT_EQ(cleaned.text, QString::fromUtf8(c.expected)) << c.read;
        expectGlyphsOnTheirCharacters(line, cleaned, c.read);
    }
}

// The room after a line's end, read as a piece of its own, may hold the line's last letters
// again where the engine's box of them ended short of their ink.
TEST(TesseractLetters, ALineEndReadAgainBesideItGoesFromThePiece)
{
    constexpr double kLineHeight = 22;
    struct Case {
        const char* piece;
        const char* before;  // the line whose end the piece's room opens at
        double startsAfter;  // pixels from that end to the piece's first glyph
        const char* expected;
    };
    const QList<Case> cases{
        {"r aqui,", "João: Não posso ficar", 1, "aqui,"},
        {"e ahora!", "¡Corre hacia el puente", 1, "ahora!"},
        {"юч от подвала.", "Сначала найди ключ", 3, "от подвала."},
        {"R AQUI,", "NÃO POSSO FICAR", 1, "AQUI,"},              // in any case
        {"re", "¡Corre", 0, ""},                                 // nothing but the echo
        {"a casa", "vou para", 7, "a casa"},                     // a word of its own a space after the line
        {"a casa", "vou a", 0, "a casa"},                        // as long as the line's last word
        {"o mar", "ficar", 1, "o mar"},                          // not its end
        {"r aqui,", "ficar.", 1, "r aqui,"},                     // the line closed: what follows is new
        {"r aqui,", "ficar -", 1, "r aqui,"},                    // nor after a mark standing apart
        {"5 ahora", "puente", 1, "5 ahora"},                     // letters only are an echo
    };
    for (const Case& c : cases) {
        const RecognizedLine piece = lineOfOneGlyphEach(c.piece);
        const RecognizedLine kept = TesseractTextRecognizer::withEchoedEndDropped(piece, QString::fromUtf8(c.before),
                                                                                  c.startsAfter, kLineHeight);
        EXPECT_EQ(kept.text, QString::fromUtf8(c.expected)) << c.piece << " after " << c.before;
        expectGlyphsOnTheirCharacters(piece, kept, c.piece);
        if (!kept.glyphs.isEmpty()) EXPECT_DOUBLE_EQ(kept.box.minX, std::max(piece.box.minX, kept.glyphs.first().box.minX)) << c.piece;
    }
}

TEST(TesseractLetters, TheSpeakersNameSpokenInTheLineIsSpelledAsTheName)
{
    struct Case {
        const char* read;
        const char* expected;
    };
    const QList<Case> cases{
        {"Tomás: ¿Dónde escondiste la llave, Tomas?", "Tomás: ¿Dónde escondiste la llave, Tomás?"},
        {"João: Onde está, Joao?", "João: Onde está, João?"},
        {"Ana María: Hola, Maria.", "Ana María: Hola, María."},        // either word of a name of two
        {"Tomás: ¿Y Tomas? Tomás sabe.", "Tomás: ¿Y Tomás? Tomás sabe."},
        {"Tomás: ¿Dónde está Tomasa?", "Tomás: ¿Dónde está Tomasa?"},  // another word
        {"Tomás: Hola, tomas.", "Tomás: Hola, tomas."},                // not the name's case
        {"Son las 10:30, Tomas", "Son las 10:30, Tomas"},              // no name before the colon
        {"el de Tomás: Tomas", "el de Tomás: Tomas"},                  // nor a name of small words
        {"Tomás sabe", "Tomás sabe"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TesseractTextRecognizer::withSpeakerNameSpelled(QString::fromUtf8(c.read)), QString::fromUtf8(c.expected))
            << c.read;
}

TEST(TesseractLetters, SpecksReadAfterTheLastSentenceEndAreDroppedWithTheirGlyphs)
{
    struct Case {
        const char* read;
        const char* expected;
    };
    const QList<Case> cases{
        {"Onde está a chave do porão? j »", "Onde está a chave do porão?"},
        {"Onde está a chave do porão? p", "Onde está a chave do porão?"},
        {"Где ты была всю ночь, Анна? и", "Где ты была всю ночь, Анна?"},
        {"Where are you? I", "Where are you? I"},              // a capital opens a sentence
        {"Você? É.", "Você? É."},
        {"Ну что? ну.", "Ну что? ну."},                          // a sentence end of its own
        {"Wait... and then", "Wait... and then"},              // longer than a speck
        {"Он ушёл. в 5", "Он ушёл. в 5"},                        // a digit
        {"Tell Marcus I will be there soon.", "Tell Marcus I will be there soon."},
        {"Là-bas ok", "Là-bas ok"},                            // no sentence end before it
    };
    for (const Case& c : cases) {
        const RecognizedLine line = lineOfOneGlyphEach(c.read);
        const RecognizedLine cleaned = TesseractTextRecognizer::withStrayTailDropped(line);
        EXPECT_EQ(cleaned.text, QString::fromUtf8(c.expected)) << c.read;
        for (const GlyphBox& glyph : cleaned.glyphs) {
            ASSERT_LT(glyph.start, cleaned.text.size()) << c.read;
            EXPECT_EQ(cleaned.text.at(glyph.start), line.text.at(glyph.start)) << c.read;
        }
    }
}

TEST(TesseractLetters, ClosingMarksLeftAstrayAreMendedWithTheirGlyphs)
{
    struct Case {
        const char* read;
        const char* expected;
        bool spacedMarks = false;
    };
    const QList<Case> cases{
        {"Onde está a chave do porão? .", "Onde está a chave do porão?"},   // marks alone after the end
        {"Мы почти пришли, держись рядом со мной. ..", "Мы почти пришли, держись рядом со мной."},
        {"Onde está a chave do porão”?", "Onde está a chave do porão?"},    // a quote no quote opened
        {"Он сказал «да»?", "Он сказал «да»?"},
        {"Ele disse \"porão\"?", "Ele disse \"porão\"?"},
        {"la llave, Tom ás ?", "la llave, Tom ás?"},                       // a false space before «?»
        {"Wait , I can hear them", "Wait, I can hear them"},
        {"Où es-tu ?", "Où es-tu ?", true},                                // French sets it apart
        {"Wait ... and then", "Wait ... and then"},                        // an ellipsis going on
        {"Куда ты? — Туда.", "Куда ты? — Туда."},
        {"Where are you? I", "Where are you? I"},
        {"Tobias : I will", "Tobias: I will"},                             // however far the mark
        {"la llave ? Tomás", "la llave? Tomás"},                           // a capital may follow
        {"на ! оезд", "на ! оезд"},                                        // a small letter: a letter misread
        {"aquí — ahora", "aquí — ahora"},                                  // a dash keeps its spaces
    };
    for (const Case& c : cases) {
        const RecognizedLine line = lineOfOneGlyphEach(c.read);
        const RecognizedLine mended = TesseractTextRecognizer::withClosingMarksMended(line, c.spacedMarks);
        EXPECT_EQ(mended.text, QString::fromUtf8(c.expected)) << c.read;
        expectGlyphsOnTheirCharacters(line, mended, c.read);
    }
}

TEST(TesseractLetters, AnOpeningQuestionMarkReadAsALetterComesBack)
{
    const QSet<QString> words{QStringLiteral("dónde"), QStringLiteral("adónde"), QStringLiteral("qué"),
                              QStringLiteral("vas"), QStringLiteral("ayer"), QStringLiteral("nada")};
    const auto known = [&words](const QString& word) { return words.contains(word); };
    struct Case {
        const char* read;
        const char* expected;
    };
    const QList<Case> cases{
        {"adónde escondiste la llave, Tomás?", "¿Dónde escondiste la llave, Tomás?"},  // «adónde» is a word too
        {"iQué vas a hacer?", "¿Qué vas a hacer?"},
        {"Nada. adónde vas?", "Nada. ¿Dónde vas?"},                                    // the second sentence
        {"¿Dónde vas?", "¿Dónde vas?"},
        {"adónde vas.", "adónde vas."},                  // no question
        {"Tomás, ¿adónde vas?", "Tomás, ¿adónde vas?"},  // it has its mark
        {"ayer fue?", "ayer fue?"},                      // «yer» is no word
        {"a dónde vas?", "a dónde vas?"},                // a word of its own
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TesseractTextRecognizer::withOpeningQuestionMarkRead(QString::fromUtf8(c.read), known),
                  QString::fromUtf8(c.expected))
            << c.read;
    }
}

TEST(TesseractLetters, MarksStandingApartBeforeTheFirstWordAreDroppedWithTheirGlyphs)
{
    // Each character one glyph box 10 px wide and 16 px high (small letters of 32 px text) in a
    // 1600 × 200 frame, the next starting where the last ended; `gap` pixels more after the
    // opening's last character.
    const QSize frame(1600, 200);
    auto lineOf = [&](const char* text, qsizetype openingEnd, int gap) {
        RecognizedLine line;
        line.text = QString::fromUtf8(text);
        double x = 400;
        for (qsizetype i = 0; i < line.text.size(); ++i) {
            if (i == openingEnd) x += gap;
            line.glyphs.append(GlyphBox{i, 1, TextBox{x / frame.width(), 0.45, (x + 10) / frame.width(), 0.45 + 16.0 / frame.height()}});
            x += 10;
        }
        return line;
    };
    struct Case {
        const char* read;
        qsizetype openingEnd;  // where the gap stands
        int gap;               // pixels
        const char* expected;
    };
    const QList<Case> cases{
        {"i ‘ Nobody trusts the Baron", 4, 60, "Nobody trusts the Baron"},
        {"' . We should leave", 4, 40, "We should leave"},
        {"mo s quedarnos aquí", 5, 40, "mo s quedarnos aquí"},     // letters of a word misread
        {"в Москве было тихо", 2, 0, "в Москве было тихо"},        // a word a space from the next
        {"e João ficou aqui", 2, 4, "e João ficou aqui"},
        {"— Corre hacia el puente", 2, 60, "— Corre hacia el puente"},  // a line of dialogue
        {"Я не знаю", 1, 4, "Я не знаю"},
        {"abcd efgh ijkl", 5, 60, "abcd efgh ijkl"},                // more than three characters
    };
    for (const Case& c : cases) {
        const RecognizedLine line = lineOf(c.read, c.openingEnd, c.gap);
        const RecognizedLine cleaned = TesseractTextRecognizer::withApartOpeningDropped(line, frame);
        EXPECT_EQ(cleaned.text, QString::fromUtf8(c.expected)) << c.read;
        const qsizetype dropped = line.text.size() - cleaned.text.size();
        for (const GlyphBox& glyph : cleaned.glyphs) {
            ASSERT_LT(glyph.start, cleaned.text.size()) << c.read;
            EXPECT_EQ(cleaned.text.at(glyph.start), line.text.at(glyph.start + dropped)) << c.read;
        }
    }
}

TEST(TesseractLetters, AClosingCommaOrColonShapedAsAFullStopIsOne)
{
    // Small letters from 0.40 to 0.50 of the frame's height (origin at the bottom); the closing
    // mark's box as given.
    struct Case {
        const char* read;
        TextBox mark;  // minY and maxY matter
        const char* expected;
    };
    const QList<Case> cases{
        {"ya se fue,", {0, 0.40, 0, 0.42}, "ya se fue."},   // a dot on the baseline
        {"ya se fue,", {0, 0.37, 0, 0.42}, "ya se fue,"},   // a tail below it
        {"ґазда:", {0, 0.40, 0, 0.48}, "ґазда:"},           // two dots up to the letters' top
        {"ґазда:", {0, 0.395, 0, 0.43}, "ґазда."},
        {"Я не знаю,", {0, 0.36, 0, 0.42}, "Я не знаю,"},
        {"ya se fue.", {0, 0.40, 0, 0.42}, "ya se fue."},
    };
    for (const Case& c : cases) {
        RecognizedLine line;
        line.text = QString::fromUtf8(c.read);
        for (qsizetype i = 0; i + 1 < line.text.size(); ++i)
            line.glyphs.append(GlyphBox{i, 1, TextBox{i * 0.01, 0.40, i * 0.01 + 0.01, 0.50}});
        line.glyphs.append(GlyphBox{line.text.size() - 1, 1, c.mark});
        EXPECT_EQ(TesseractTextRecognizer::withClosingStopByShape(line).text, QString::fromUtf8(c.expected)) << c.read;
    }
}

// A word's glyphs and what the engine weighed for each, written "W a l|t:79|i:75 t": glyphs
// apart by spaces, each the character read and after «|» the others with their confidence.
std::pair<QStringList, QList<QList<TesseractTextRecognizer::CharacterChoice>>> glyphChoices(const char* written)
{
    QStringList glyphs;
    QList<QList<TesseractTextRecognizer::CharacterChoice>> choices;
    for (const QString& glyph : QString::fromUtf8(written).split(QLatin1Char(' '))) {
        const QStringList parts = glyph.split(QLatin1Char('|'));
        glyphs.append(parts.first());
        QList<TesseractTextRecognizer::CharacterChoice> weighed{{parts.first(), 90}};
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QStringList choice = parts.at(i).split(QLatin1Char(':'));
            weighed.append({choice.at(0), choice.at(1).toFloat()});
        }
        choices.append(weighed);
    }
    return {glyphs, choices};
}

TEST(TesseractLetters, AnUnknownWordIsSpelledFromTheEnginesOwnChoices)
{
    // As Hunspell checks: a word in small letters in any case, a name as written or in capitals.
    const QStringList words{"hear", "wait", "watt", "щит", "шил", "ждал", "good", "мі", "má", "Walt", "the"};
    const auto known = [&](const QString& word) {
        return words.contains(word.toLower()) || words.contains(word) || words.contains(word.left(1) + word.mid(1).toLower());
    };
    struct Case {
        const char* glyphs;
        const char* expected;
    };
    const QList<Case> cases{
        {"l|h:30 e a r", "hear"},
        {"Ш|Щ:50 и т|л:40", "Щит"},          // «Шил» was weighed less surely
        {"L|h:30 E A R ,", "HEAR,"},         // the case of the letter replaced; marks stay
        {"« l|h:30 e a r »", "«hear»"},
        {"ж о|д:40 о|а:38 л", "ждал"},       // two letters
        {"q|g:60 v|o:60 v|o:60 d", "qvvd"},  // three are too many
        {"w a l|t:79|i:75 t .", "walt."},    // «watt» and «wait» about as sure
        {"W a l|i:75 t", "Walt"},            // a known word stays
        {"l|h:0 e a r", "lear"},             // not weighed at all
        {"l|һ:60 e a r", "lear"},            // a Cyrillic letter in a Latin word
        {"l|4:60 e a r", "lear"},            // a digit is another rule's
        {"к|м:5 і", "кі"},                   // a short word needs a surer letter
        {"к|м:40 і", "мі"},
        {"n|m:68 ã|á:55", "nã"},             // and one letter at most
        {"t h|n:50 e", "the"},
    };
    for (const Case& c : cases) {
        const auto [glyphs, choices] = glyphChoices(c.glyphs);
        EXPECT_EQ(TesseractTextRecognizer::wordFromChoices(glyphs, choices, known), QString::fromUtf8(c.expected)) << c.glyphs;
    }
    // Choices that do not match the glyphs are not guessed at.
    auto [glyphs, choices] = glyphChoices("l|h:30 e a r");
    choices.removeLast();
    EXPECT_EQ(TesseractTextRecognizer::wordFromChoices(glyphs, choices, known), QStringLiteral("lear"));
}

TEST(TesseractLetters, AWordGluedOverASpeckReadAsALetterPartsIntoTheTwoWordsAroundIt)
{
    // Lower case as Hunspell checks; «ondes» is a word too.
    const QStringList words{"onde", "ondes", "está", "sem", "se", "amar", "mar"};
    const auto known = [&](const QString& word) { return words.contains(word.toLower()); };
    struct Case {
        const char* glyphs;  // as glyphChoices writes them: the letter read weighed at 90
        const char* expected;
    };
    const QList<Case> cases{
        {"O n d e s|r:76 e s t á", "Onde está"},  // the letter it doubted left out, not «Ondes está»
        {"O n d e s e s t á", ""},                // sure of every letter: the gaps' to tell
        {"O n d e s|r:40 e s t á", ""},           // another letter weighed, far less surely
        {"O n d e s|S:80 e s t á", ""},           // only the same letter in the other case
        {"O n d e s|1:80 e s t á", ""},           // or a digit
        {"s e m|n:80 a|o:80 m a r", ""},          // «se amar» or «sem mar»
        {"a s|r:80 e s t á", ""},                 // one letter is no part
    };
    for (const Case& c : cases) {
        const auto [glyphs, choices] = glyphChoices(c.glyphs);
        EXPECT_EQ(TesseractTextRecognizer::gluedWordParts(glyphs.join(QString()), choices, known), QString::fromUtf8(c.expected))
            << c.glyphs;
    }
    // Choices that do not match the letters are not guessed at.
    auto [glyphs, choices] = glyphChoices("O n d e s|r:76 e s t á");
    choices.removeLast();
    EXPECT_EQ(TesseractTextRecognizer::gluedWordParts(glyphs.join(QString()), choices, known), QString());
}

TEST(TesseractLetters, ACapitalInsideASentenceIsSmallWhereTheEngineWeighedItsSmallLetterAsSurely)
{
    const QStringList words{"key", "chave", "baron", "їй"};
    const auto known = [&](const QString& word) { return words.contains(word.toLower()); };
    using Choice = TesseractTextRecognizer::CharacterChoice;
    struct Case {
        const char* read;
        bool inside;
        QList<Choice> first;  // what was weighed for the first glyph
        const char* expected;
    };
    const QList<Case> cases{
        {"Key?", true, {{"K", 96}, {"k", 71}, {"x", 16}}, "key?"},
        {"Chave", true, {{"e", 78}, {"C", 71}, {"c", 68}}, "chave"},  // the capital need not lead
        {"Їй", true, {{"Ї", 80}, {"ї", 75}}, "їй"},
        {"Key?", false, {{"K", 96}, {"k", 71}}, "Key?"},               // opening a sentence
        {"Baron", true, {{"B", 95}, {"b", 40}}, "Baron"},              // the small letter unsure
        {"Baron", true, {{"B", 95}, {"b", 60}}, "Baron"},              // far behind the capital
        {"Анна", true, {{"А", 90}, {"а", 85}}, "Анна"},                // a name: unknown in small letters
        {"Key", true, {{"K", 96}, {"R", 14}}, "Key"},                  // the small letter not weighed
        {"KEY", true, {{"K", 96}, {"k", 90}}, "KEY"},                  // a word of capitals
    };
    for (const Case& c : cases)
        EXPECT_EQ(TesseractTextRecognizer::withSmallFirstLetterChosen(QString::fromUtf8(c.read), c.inside, c.first, known),
                  QString::fromUtf8(c.expected))
            << c.read;
}

TEST(TesseractLetters, ANameOpeningASentenceIsTheCommonWordTheEngineWeighedAboutAsSurely)
{
    // As a dictionary knows them: a name only with its capital, a common word either way.
    const QStringList names{"Walt", "Watt", "Marcus"};
    const QStringList words{"wait", "watt", "tall", "tell", "malt"};
    const auto known = [&](const QString& word) { return names.contains(word) || words.contains(word.toLower()); };
    using Choice = TesseractTextRecognizer::CharacterChoice;
    const QList<Choice> sure{{"x", 95}};  // a letter read without doubt; its text does not matter
    struct Case {
        const char* read;
        bool inside;
        qsizetype at;          // the glyph read unsure
        QList<Choice> weighed;  // what was weighed for it
        const char* expected;
    };
    const QList<Case> cases{
        {"Walt", false, 2, {{"l", 87}, {"i", 65}, {"r", 11}}, "Wait"},
        {"Walt,", false, 2, {{"l", 87}, {"i", 65}}, "Wait,"},               // the mark stays
        {"Walt", true, 2, {{"l", 87}, {"i", 65}}, "Walt"},                  // a capital inside a sentence is a name
        {"Walt", false, 2, {{"l", 87}, {"i", 45}}, "Walt"},                 // the other letter unsure
        {"Walt", false, 2, {{"l", 98}, {"i", 60}}, "Walt"},                 // far behind the one read
        {"Walt", false, 2, {{"l", 87}, {"i", 65}, {"t", 62}}, "Walt"},      // «Wait» or «Watt»: no telling
        {"Tall", false, 1, {{"a", 94}, {"e", 70}}, "Tall"},                 // a common word stays
        {"Marcus", false, 0, {{"M", 89}, {"W", 70}}, "Marcus"},            // nothing known one letter away
        {"Walt", false, 0, {{"W", 80}, {"M", 75}}, "Malt"},                 // the capital swapped stays a capital
    };
    for (const Case& c : cases) {
        const QString read = QString::fromUtf8(c.read);
        QList<QList<Choice>> choices(read.size(), sure);
        choices[c.at] = c.weighed;
        EXPECT_EQ(TesseractTextRecognizer::withNameAtSentenceStartSpelled(read, c.inside, choices, known),
                  QString::fromUtf8(c.expected))
            << c.read;
    }
    // Without a set of choices for every character the glyphs cannot be told.
    EXPECT_EQ(TesseractTextRecognizer::withNameAtSentenceStartSpelled(QStringLiteral("Walt"), false,
                                                                      {{{"W", 90}}, {{"a", 90}}, {{"l", 87}, {"i", 65}}}, known),
              QStringLiteral("Walt"));
}

TEST(TesseractLetters, AYoTheEngineWeighedAsSurelyAsItsEIsKeptWhereTheDictionaryKnowsIt)
{
    const QStringList words{"ёлки", "елки", "всё", "все", "идём", "идем"};
    const auto known = [&](const QString& word) { return words.contains(word.toLower()); };
    using Choice = TesseractTextRecognizer::CharacterChoice;
    const QList<Choice> sure{{"x", 95}};  // a letter read without doubt; its text does not matter
    struct Case {
        const char* read;
        QList<Choice> e;  // what was weighed for the word's «е»
        const char* expected;
    };
    const QList<Case> cases{
        {"Елки", {{"Е", 83}, {"Ё", 81}}, "Ёлки"},
        {"все.", {{"е", 90}, {"ё", 76}}, "всё."},  // a mark after the word
        {"все", {{"е", 90}, {"ё", 70}}, "все"},    // the dots far less sure
        {"все", {{"е", 50}, {"ё", 40}}, "все"},    // nor sure at all
        {"идем", {{"ё", 60}, {"е", 55}}, "идём"},
        {"Ежик", {{"Е", 80}, {"Ё", 80}}, "Ежик"},  // unknown with «ё»
    };
    for (const Case& c : cases) {
        const QString read = QString::fromUtf8(c.read);
        QList<QList<Choice>> choices;
        for (const QChar ch : read) choices.append(ch.toLower() == QChar(0x0435) ? c.e : sure);
        EXPECT_EQ(TesseractTextRecognizer::withYoChosen(read, choices, known), QString::fromUtf8(c.expected)) << c.read;
    }
    // Without a set of choices for every character the glyphs cannot be told.
    EXPECT_EQ(TesseractTextRecognizer::withYoChosen(QStringLiteral("Елки"), {{{"Ё", 90}}}, known), QStringLiteral("Елки"));
}

TEST(TesseractLetters, AUkrainianGheAndItsHookedPairAreChosenByTheDictionary)
{
    const QStringList words{"гарна", "гора", "ґанок", "ґудзик", "танок", "ґазда", "газда", "гуґл", "тон", "ґон"};
    const auto known = [&](const QString& word) { return words.contains(word.toLower()); };
    struct Case {
        const char* read;
        const char* expected;
    };
    const QList<Case> cases{
        {"Ганок, ґудзик і ґарна ґора.", "Ґанок, ґудзик і гарна гора."},
        {"ГАНОК І ҐОРА", "ҐАНОК І ГОРА"},   // capitals
        {"Ганок, гора", "Ганок, гора"},      // no letter only Ukrainian writes: perhaps Russian
        {"Танок, гудзик і", "Танок, ґудзик і"},  // a known word stays, whatever it was meant to be
        {"газда, ґазда", "газда, ґазда"},        // both known: as read
        {"гугл і", "гуґл і"},                    // one of two
        {"ґрім", "ґрім"},                        // neither known
        {"тудзик, Танок і", "ґудзик, Танок і"},  // «т» for «ґ», not the other way
        {"ґанок", "ґанок"},
        {"Ганек, ґудзик і", "Ґанок, ґудзик і"},  // with «е» read for «о»
        {"Ген і ґора", "Ген і гора"},            // not in a word of three: too many neighbours
    };
    for (const Case& c : cases)
        EXPECT_EQ(TesseractTextRecognizer::withGheSpelled(QString::fromUtf8(c.read), known), QString::fromUtf8(c.expected)) << c.read;
}

TEST(TesseractLetters, ALookAlikeLetterGivesWayToTheOneKnownWordItMakes)
{
    // Lower case as Hunspell checks, so a known word is known with a capital too.
    const QStringList words{"сначала", "найди", "ключ", "от", "ёлки", "уже", "учора", "воне", "мораль", "поезд",
                            "ты", "the", "storm", "comes", "что", "сей", "сёи", "вой", "moral", "учора",
                            "ґанок", "гонок", "ґудзик"};
    const auto known = [&](const QString& word) { return words.contains(word.toLower()); };
    struct Case {
        const char* read;
        const char* expected;
    };
    const QList<Case> cases{
        {"Сначала наиди ключ от", "Сначала найди ключ от"},  // the breve lost
        {"Борис: СнаФала найди", "Борис: Сначала найди"},    // «Ф» inside a word of small letters
        {"Фто, что", "Фто, что"},                            // but not opening one
        {"Елки уже", "Ёлки уже"},
        {"прийшов учара, Іване", "прийшов учора, Іване"},     // «а» for «о»
        {"прийшов учора, ване", "прийшов учора, ване"},       // not in a word of four: too many neighbours
        {"before the starm comes.", "before the storm comes."},
        {"на поезд, Учара.", "на поезд, Учара."},             // a name inside the sentence stays a name
        {"поезд. Учара", "поезд. Учора"},                     // after the sentence's end it is a word
        {"Moral, Maral", "Moral, Maral"},
        {"сеи", "сеи"},                                       // two known words: which one is a guess
        {"Ганок, гудзик", "Ганок, гудзик"},                   // «Гонок» or, hooked, «Ґанок»; the hook alone is not this rule's
        {"вои", "вой"},
        {"ты", "ты"},                                         // short words stay
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TesseractTextRecognizer::withLookAlikeLettersSpelled(QString::fromUtf8(c.read), known),
                  QString::fromUtf8(c.expected))
            << c.read;
}

TEST(TesseractLetters, AWordOfCapitalsInALineOfSmallLettersTakesItsSmallForm)
{
    const QStringList words{"ты", "опоздал", "на", "поезд", "где", "была", "всю", "ночь", "анна", "мы", "ждём",
                            "помогут", "беги", "отсюда", "я", "жду", "вас", "leave", "so", "the", "storm", "is", "near"};
    // Hunspell knows an abbreviation only in capitals.
    const auto known = [&](const QString& word) { return words.contains(word.toLower()) || word == QStringLiteral("США"); };
    struct Case {
        const char* read;
        const char* expected;
    };
    const QList<Case> cases{
        {"ТЫ опоздал на поезд", "Ты опоздал на поезд"},          // opening the line: its capital stays
        {"Где ты была всю НОЧЬ, Анна?", "Где ты была всю ночь, Анна?"},  // inside a sentence: all small
        {"Где ты была ВСЮ ночь", "Где ты была всю ночь"},
        {"Я ЖДУ вас здесь", "Я ЖДУ вас здесь"},                 // «у» is not drawn as «У» is
        {"leave, the storm is SO near", "leave, the storm is so near"},
        {"Мы ждём, США помогут", "Мы ждём, США помогут"},        // an abbreviation
        {"ТЫ И ВСЮ НОЧЬ опоздал на поезд", "ТЫ И ВСЮ НОЧЬ опоздал на поезд"},  // a shout: two words of capitals
        {"ТЫ опоздал", "ТЫ опоздал"},                            // too few small words to tell the line's case
        {"БЕГИ отсюда, Анна", "БЕГИ отсюда, Анна"},              // nor «е» as «Е»
        {"ТЫ ОПОЗДАЛ НА ПОЕЗД", "ТЫ ОПОЗДАЛ НА ПОЕЗД"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TesseractTextRecognizer::withCapitalsInSmallWordsRead(QString::fromUtf8(c.read), known),
                  QString::fromUtf8(c.expected))
            << c.read;
}

TEST(TesseractLetters, ALineUnderTheCutCountsAsTextOnlyWhenItsWordsAreKnown)
{
    const QStringList words{"we", "should", "lean", "before", "the", "comes", "me", "cur", "axes", "poe",
                            "я", "олени", "мы", "почти", "пришли", "держись", "рядом", "со", "мной"};
    const auto known = [&](const QString& word) { return words.contains(word.toLower()); };
    struct Case {
        const char* text;
        bool isText;
    };
    const QList<Case> cases{
        {"Marcus: We should lean before the stormm comes.", true},  // six of eight known
        {"Мы почти пришли, держись рядом", true},
        {"Олена: Cyne, myo x Garmm, me Saxe 1 cur.", false},       // two of seven known
        {"Ольхих Я нэ axes, Wyo TH олени, Poe.", false},           // both scripts
        {"we the me", false},                                      // too few long words
        {"Marcus: We should lean before stormm comes xqz.", false},  // five of eight known
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TesseractTextRecognizer::readsAsKnownWords(QString::fromUtf8(c.text), known), c.isText) << c.text;
}

TEST(TesseractLetters, AWordGluedFromTwoIsPartedWhereTheSpaceStandsOut)
{
    // Lower case as Hunspell checks; Latin dictionaries know every letter by its name.
    const QStringList words{"rum", "to", "run", "спи", "ту", "спит", "у", "на", "иди", "газ", "да", "of", "b", "eat",
                            "is", "it", "this", "his", "tobias", "bias", "уже", "в"};
    const auto known = [&](const QString& word) { return words.contains(word.toLower()); };
    constexpr double kLine = 30;  // px
    struct Case {
        const char* glyphs;  // space-separated
        QList<double> gaps;  // px before each glyph after the first
        int expected;        // the glyph the second word starts at, -1: left whole
    };
    const QList<Case> cases{
        {"r u m t o", {-12, -2, 9, -14}, 3},       // «rum to»
        {"r u m t o ,", {-12, -2, 9, -14, 1}, 3},  // a mark after the word stays with it
        {"r u m t o", {-12, -2, 5, -14}, -1},      // no wider than a letter's gap may be
        {"r u m t o", {-12, 6, 9, -14}, -1},       // another gap about as wide
        {"н а и д и", {5, 5, 4, 5}, -1},           // «наиди»: the boxes show no space
        {"с п и т у", {4, 5, 12, 4}, 3},           // «спи ту», not «спит у»: where the boxes part
        {"с п и т у", {4, 5, 4, 12}, 4},
        {"t h i s i s", {1, 1, 1, 10, 1}, 4},      // «this is»: «t» and «s» are no words alone
        {"у ж е в", {1, 1, 10}, 3},                // a Cyrillic letter alone is the dictionary's to tell
        {"t o b i a s", {1, 1, 10, 1, 1}, -1},     // a known word stays
        {"T o b i a s", {1, 1, 10, 1, 1}, -1},     // a name, not «To bias»
        {"b e a t", {10, 1, 1}, -1},               // a Latin consonant is no word alone
        {"r u m", {1, 1}, -1},                     // too short to be two words
        {"r u m - t o", {1, 1, 10, 1, 1}, -1},     // parted at a hyphen only
        {"r u m t o", {-12, -2, 9}, -1},           // gaps that do not match the glyphs
    };
    for (const Case& c : cases) {
        const QStringList glyphs = QString::fromUtf8(c.glyphs).split(QLatin1Char(' '));
        EXPECT_EQ(TesseractTextRecognizer::gluedWordSplit(glyphs, c.gaps, kLine, known), c.expected) << c.glyphs;
    }
}

TEST(TesseractLetters, AKnownWordReadAsTwoPiecesLosesItsFalseSpace)
{
    // Lower case as Hunspell checks.
    const QStringList words{"на", "по", "поезд", "llave", "tom", "tomás", "puente", "ah", "ora", "ahora", "иди", "со"};
    const auto known = [&](const QString& word) { return words.contains(word.toLower()); };
    constexpr double kLetters = 20;  // px
    struct Case {
        const char* words;    // space-separated, as read
        QList<double> gaps;   // px between each word and the next
        QList<bool> dropped;  // for each space
    };
    const QList<Case> cases{
        {"на по езд,", {12, 4}, {false, true}},          // «поезд»: the room a third of a space
        {"на по езд,", {12, 9}, {false, false}},         // about a space
        {"llave, Tom ás?", {14, 5}, {false, true}},      // a capital before the false space
        {"llave, Tom Ás", {14, 5}, {false, false}},      // a capital after it opens a word
        {"puente ah ora!", {13, 5}, {false, true}},      // two known pieces: hardly a space
        {"puente ah ora!", {13, 7}, {false, false}},     // two known words half a space apart
        {"на по, езд", {12, 4}, {false, false}},         // a mark between the pieces
        {"на иди", {2}, {false}},                        // «наиди» is no word
        {"по езд", {3}, {true}},                         // no other space: against the letters
        {"по езд", {8}, {false}},
        {"на по езд", {4}, {false, false}},              // gaps that do not match the words
        {"на по eзд", {12, 4}, {false, false}},          // pieces of two scripts
        {"на по езд", {12, qInf()}, {false, false}},     // a piece without glyphs stays apart
        {"Tom ás ?", {3, 3}, {true, false}},             // the room before a lone mark is no space to measure by
    };
    for (const Case& c : cases) {
        const QStringList pieces = QString::fromUtf8(c.words).split(QLatin1Char(' '));
        QList<bool> expected = c.dropped;
        if (c.gaps.size() != pieces.size() - 1) expected = QList<bool>(pieces.size() - 1, false);
        EXPECT_EQ(TesseractTextRecognizer::falseSpaces(pieces, c.gaps, kLetters, known), expected) << c.words;
    }
}

// A line of `text` in a frame 1000 px wide and 100 high: each character a glyph 10 px wide and
// 20 high starting `x` px from the left, one pixel between letters, each space `spaces` px wide
// in turn.
RecognizedLine lineAt(const char* text, double x, QList<double> spaces, float confidence = 0.9f)
{
    RecognizedLine line;
    line.text = QString::fromUtf8(text);
    line.confidence = confidence;
    const double top = 0.6, bottom = 0.4;
    const double from = x;
    for (qsizetype i = 0; i < line.text.size(); ++i) {
        if (line.text.at(i) == u' ') {
            x += spaces.isEmpty() ? 12 : spaces.takeFirst();
            continue;
        }
        line.glyphs.append(GlyphBox{i, 1, TextBox{x / 1000, bottom, (x + 10) / 1000, top}});
        x += 11;
    }
    line.box = TextBox{from / 1000, bottom, x / 1000, top};
    return line;
}

TEST(TesseractLetters, AnOpeningGlyphSpreadOverSeveralWordsTakesThemFromAReadingOfItsStart)
{
    const QStringList words{"if", "fall", "behind", "dónde", "la", "escondiste", "a"};
    const auto known = [&](const QString& word) { return words.contains(word.toLower()); };
    const QSize frame(1000, 50);  // the fixture's letters: 10 px wide, 10 px tall
    // The line as read where a shape's edge cut it: its first glyph spans `width` pixels, where
    // the reading of its start saw several words.
    auto cut = [](const char* text, double width) {
        RecognizedLine line = lineAt(text, 100, {100});
        line.glyphs[0].box.maxX = (100 + width) / 1000;
        return line;
    };
    struct Case {
        const char* name;
        RecognizedLine line;
        RecognizedLine start;  // the first word read again with what stands before it
        const char* expected;
    };
    const QList<Case> cases{
        {"one glyph over three words", cut("а behind", 90), lineAt("If | fall", 100, {}), "If | fall behind"},
        {"an opening mark", cut("a escondiste", 90), lineAt("¿Dónde la", 100, {}), "¿Dónde la escondiste"},
        {"a glyph as wide as a letter", cut("а behind", 10), lineAt("If | fall", 100, {}), "а behind"},
        {"a word no dictionary knows", cut("а behind", 90), lineAt("Hl lal", 100, {}), "а behind"},
        {"in small letters: the line goes on from the one above", cut("а behind", 90), lineAt("if | fall", 100, {}),
         "а behind"},
        {"a single word", cut("а behind", 90), lineAt("Ifall", 100, {}), "а behind"},
    };
    for (const Case& c : cases) {
        const RecognizedLine read = TesseractTextRecognizer::withSpreadOpeningReadAgain(c.line, c.start, frame, known);
        EXPECT_EQ(read.text, QString::fromUtf8(c.expected)) << c.name;
        expectGlyphsInOrder(read, c.name);
    }
}

TEST(TesseractLetters, FalseSpacesGoFromLinesAndBetweenPiecesOfARow)
{
    const QStringList words{"на", "по", "поезд", "llave", "tom", "tomás", "мы", "ехали"};
    const auto known = [&](const QString& word) { return words.contains(word.toLower()); };
    const QSize frame(1000, 100);
    struct Case {
        const char* name;
        QList<RecognizedLine> lines;
        const char* expected;  // the lines' texts, '|' between them
    };
    const QList<Case> cases{
        {"in one line", {lineAt("мы ехали на по езд", 50, {12, 12, 12, 3})}, "мы ехали на поезд"},
        {"the piece after the false space read as a line of its own",
         {lineAt("¿dónde la llave, Tom", 50, {14, 14, 14}), lineAt("ás?", 50 + 17 * 11 + 3 * 14 + 3, {})},
         "¿dónde la llave, Tomás?"},
        {"a piece a space away stays a line of its own",
         {lineAt("¿dónde la llave, Tom", 50, {14, 14, 14}), lineAt("ás?", 50 + 17 * 11 + 3 * 14 + 13, {})},
         "¿dónde la llave, Tom|ás?"},
        {"a piece of another row stays", {lineAt("мы ехали на по", 50, {12, 12, 12}), [] {
              RecognizedLine below = lineAt("езд", 50 + 11 * 11 + 3 * 12 + 2, {});
              for (GlyphBox& glyph : below.glyphs) glyph.box = TextBox{glyph.box.minX, 0.1, glyph.box.maxX, 0.3};
              below.box = TextBox{below.box.minX, 0.1, below.box.maxX, 0.3};
              return below;
          }()},
         "мы ехали на по|езд"},
        {"a line under the cut is left as read", {lineAt("мы ехали на по езд", 50, {12, 12, 12, 3}, 0.3f)},
         "мы ехали на по езд"},
    };
    for (const Case& c : cases) {
        const QList<RecognizedLine> read = TesseractTextRecognizer::withFalseSpacesJoined(c.lines, known, frame);
        QStringList texts;
        for (const RecognizedLine& line : read) texts.append(line.text);
        EXPECT_EQ(texts.join(QLatin1Char('|')), QString::fromUtf8(c.expected)) << c.name;
        // Each glyph still stands on its own character, left to right, within the line's box.
        QString original;
        for (const RecognizedLine& line : c.lines) original += line.text;
        original.remove(QLatin1Char(' '));
        QString glyphs;
        for (const RecognizedLine& line : read) {
            double right = 0;
            for (const GlyphBox& glyph : line.glyphs) {
                ASSERT_LT(glyph.start, line.text.size()) << c.name;
                EXPECT_GE(glyph.box.minX, right) << c.name;
                EXPECT_GE(glyph.box.minX, line.box.minX - 1e-9) << c.name;
                EXPECT_LE(glyph.box.maxX, line.box.maxX + 1e-9) << c.name;
                right = glyph.box.maxX;
                glyphs += line.text.mid(glyph.start, glyph.length);
            }
        }
        EXPECT_EQ(glyphs, original) << c.name;
    }
}

TEST(TesseractLetters, ALineOpeningWithASmallLetterTakesItsFirstWordFromAReadingOfItsStart)
{
    const QStringList words{"la", "señora", "dónde", "escondiste", "ya", "a"};
    const auto known = [&](const QString& word) { return words.contains(word.toLower()); };
    struct Case {
        const char* name;
        RecognizedLine line;
        RecognizedLine start;  // the first word read again with what stands before it
        const char* expected;
    };
    const QList<Case> cases{
        {"a first letter lost", lineAt("a señora", 100, {}), lineAt("La", 89, {}), "La señora"},
        {"a first mark misread as a letter", lineAt("adónde escondiste", 100, {}), lineAt("¿Dónde", 100, {}),
         "¿Dónde escondiste"},
        {"the scene's ink read before it", lineAt("a señora", 100, {}), lineAt("x; La", 45, {}), "La señora"},
        {"a reading no dictionary knows", lineAt("a señora", 100, {}), lineAt("Ga", 89, {}), "a señora"},
        {"a reading in small letters: the line goes on from the one above", lineAt("a señora", 100, {}),
         lineAt("la", 89, {}), "a señora"},
        {"a reading of other letters", lineAt("escondiste la", 100, {}), lineAt("Dónde", 89, {}), "escondiste la"},
        {"a line opening with a capital", lineAt("Ya señora", 100, {}), lineAt("La", 89, {}), "Ya señora"},
    };
    for (const Case& c : cases) {
        const RecognizedLine read = TesseractTextRecognizer::withOpeningReadAgain(c.line, c.start, known);
        EXPECT_EQ(read.text, QString::fromUtf8(c.expected)) << c.name;
        expectGlyphsInOrder(read, c.name);
    }
}

TEST(TesseractLetters, AShortPieceOfTheScenesInkJustAboveOrBelowALineIsDropped)
{
    const QStringList words{"we", "should", "leave", "before", "the", "storm", "rs", "yes", "все"};
    const auto known = [&](const QString& word) { return words.contains(word.toLower()); };
    // The line spans 0.35–0.65 across and 0.40–0.52 up; a piece is given by its text, its box
    // and its confidence.
    auto line = [](const char* text, TextBox box, float confidence) {
        RecognizedLine l;
        l.text = QString::fromUtf8(text);
        l.box = box;
        l.confidence = confidence;
        return l;
    };
    const RecognizedLine words6 = line("We should leave before the storm.", {0.35, 0.40, 0.65, 0.52}, 0.8f);
    struct Case {
        const char* name;
        RecognizedLine piece;
        bool dropped;
    };
    const QList<Case> cases{
        {"two small letters above, a letter's plural the dictionary holds", line("rs", {0.47, 0.65, 0.50, 0.80}, 0.46f), true},
        {"a dash and small letters just below", line("— ima", {0.48, 0.35, 0.53, 0.39}, 0.49f), true},
        {"a capital: a name or a sentence's start", line("Ima", {0.48, 0.35, 0.53, 0.39}, 0.49f), false},
        {"a known word of three letters", line("yes.", {0.48, 0.35, 0.53, 0.39}, 0.49f), false},
        {"a known Cyrillic word", line("все.", {0.48, 0.35, 0.53, 0.39}, 0.49f), false},
        {"more letters than a speck makes", line("imaro", {0.48, 0.35, 0.53, 0.39}, 0.49f), false},
        {"fair text", line("ima", {0.48, 0.35, 0.53, 0.39}, 0.65f), false},
        {"far below the line", line("ima", {0.48, 0.10, 0.53, 0.14}, 0.49f), false},
        {"wider than a piece beside the line", line("ima", {0.40, 0.35, 0.52, 0.39}, 0.49f), false},
        {"past the line's end", line("ima", {0.63, 0.35, 0.68, 0.39}, 0.49f), false},
        {"on the line's own row", line("ima", {0.48, 0.41, 0.53, 0.51}, 0.49f), false},
    };
    for (const Case& c : cases) {
        const QList<RecognizedLine> read = TesseractTextRecognizer::withStrayPiecesDropped({c.piece, words6}, known);
        QStringList texts;
        for (const RecognizedLine& l : read) texts.append(l.text);
        const QString expected = c.dropped ? words6.text : c.piece.text + QLatin1Char('|') + words6.text;
        EXPECT_EQ(texts.join(QLatin1Char('|')), expected) << c.name;
    }
    // Beside a line of two words, or one below the cut, or surer than the line, the piece stays.
    const RecognizedLine rs = line("rs", {0.47, 0.65, 0.50, 0.80}, 0.46f);
    for (const RecognizedLine& other : {line("Tom said", {0.35, 0.40, 0.65, 0.52}, 0.8f),
                                        line("We should leave before the storm.", {0.35, 0.40, 0.65, 0.52}, 0.35f),
                                        line("We should leave before the storm.", {0.35, 0.40, 0.65, 0.52}, 0.45f)})
        EXPECT_EQ(TesseractTextRecognizer::withStrayPiecesDropped({rs, other}, known).size(), 2) << other.text.toStdString();
}

TEST(TesseractLetters, ALetterOfTheOtherScriptIsReadAsItsLookAlikeWhereThatMakesAWord)
{
    const QStringList words{"behind", "not", "wait", "for", "me", "can", "hear", "them", "open",
                            "сап", "море", "все", "здесь", "уже", "і", "сніг", "їжак", "от", "не"};
    const auto known = [&](const QString& word) { return words.contains(word.toLower()); };
    struct Case {
        const char* read;
        const char* expected;
    };
    const QList<Case> cases{
        {"а behind, do not wait", "a behind, do not wait"},   // a Cyrillic «а» in an English line
        {"І will not wait", "I will not wait"},               // a Ukrainian «І»
        {"Walt | сап hear them coming closer.", "Walt | can hear them coming closer."},  // a known word either way
        {"We should ореп the door.", "We should open the door."},  // «п» as «n»
        {"Tell her: СAN you hear?", "Tell her: СAN you hear?"},    // mixed scripts in one word stay
        {"We saw море at sea.", "We saw море at sea."},            // «м» has no look-alike
        {"Они сап hear", "Они сап hear"},                          // no line of one script
        {"сап", "сап"},                                            // no line around it
        {"then сапе here", "then сапе here"},                      // «cane» unknown
        {"Bce здесь уже.", "Все здесь уже."},                 // Latin look-alikes in a Russian line
        {"Їжак I сніг", "Їжак і сніг"},                       // the small «і» inside a sentence
        {"р behind, do not wait", "р behind, do not wait"},   // a Latin consonant is no word alone
        {"Мое is not here", "Мое is not here"},               // «Moe» is no word
        {"а behind", "а behind"},                             // one word of the line's script
        {"Say да or нет", "Say да or нет"},                   // no line of one script
        {"Всё здесь уже", "Всё здесь уже"},
        {"найди ключ OT подвала.", "найди ключ от подвала."},  // small «т» read as a capital
        {"Щенок спит у двери He буди его", "Щенок спит у двери не буди его"},
        {"Щенок спит. He буди его", "Щенок спит. Не буди его"},  // a sentence opens with it
        {"Борис: He буди его", "Борис: Не буди его"},             // after a speaker's name too
    };
    for (const Case& c : cases)
        EXPECT_EQ(TesseractTextRecognizer::withOtherScriptLettersRead(QString::fromUtf8(c.read), known), QString::fromUtf8(c.expected)) << c.read;
}

TEST(TesseractLanguages, LocaleCodesMapToInstalledModelsInOrder)
{
    const QStringList installed{"eng", "rus", "ukr", "spa", "por"};
    struct Case {
        QStringList locales;
        QString expected;
    };
    const QList<Case> cases{
        {{"ru-RU", "en-US"}, "rus+eng"},
        {{"uk-UA", "ru-RU", "en-US"}, "ukr+rus+eng"},
        {{"en-US", "ru-RU"}, "eng+rus"},
        {{"es-ES"}, "spa"},
        {{"pt-BR"}, "por"},
        {{"pt_PT", "PT-br"}, "por"},              // each model once, any spelling of the code
        {{"de-DE", "fr-FR"}, ""},                 // not installed here
        {{"de-DE", "en-US"}, "eng"},
        {{"auto"}, TesseractTextRecognizer::kAutoLanguages},
        {{"auto", "uk-UA"}, QString::fromLatin1(TesseractTextRecognizer::kAutoLanguages) + "+ukr"},
        {{"xx-YY"}, ""},
        {{}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TesseractTextRecognizer::languageSet(c.locales, installed), c.expected) << c.locales.join(',').toStdString();
}

TEST(TesseractLanguages, NoModelForTheLanguagesIsUnsupported)
{
    QTemporaryDir empty;
    TesseractTextRecognizer recognizer(empty.path());
    EXPECT_TRUE(recognizer.installedLanguages().isEmpty());
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::black);
    const auto result = recognizer.recognize(image, {RecognitionLevel::Accurate, kRussian});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.failure().kind, FailureKind::Unsupported);
}

TEST(TesseractLanguages, ABrokenModelFileIsReportedNotCrashedOn)
{
    QTemporaryDir folder;
    QFile broken(folder.filePath(QStringLiteral("rus.traineddata")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a model");
    broken.close();
    TesseractTextRecognizer recognizer(folder.path());
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::black);
    const auto result = recognizer.recognize(image, {RecognitionLevel::Accurate, kRussian});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.failure().kind, FailureKind::Unsupported);
}

}  // namespace
}  // namespace tolveramin
