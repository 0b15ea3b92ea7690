// The reading rules of the zone over fake recogniser results.
#include "reader/zone_recognition.h"

#include "fakes/fake_clock.h"
#include "fakes/fake_text_recognizer.h"
#include "reader/qstring_printer.h"

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

// How far a line's centre may lie from 0.5. The same number also selects the mode: 0.2 and 0.3 get
// the edge rule of video, 0.12 does not.
constexpr double kGame = 0.12;
constexpr double kVideo = 0.3;

// A line centred at x 0.5 unless told, 0.1 high.
TextBox centredBox(double midY, double halfWidth = 0.2, double height = 0.1, double midX = 0.5)
{
    // Left, bottom, right, top, with y growing upwards: centredBox(0.5) is {0.3, 0.45, 0.7, 0.55}.
    return {midX - halfWidth, midY - height / 2, midX + halfWidth, midY + height / 2};
}

QString textOf(const QList<RecognizedLine>& lines, bool centeredOnly, double tolerance)
{
    return ZoneRecognition::joinedText(ZoneRecognition::keptLines(lines, centeredOnly, tolerance));
}

TEST(ZoneRecognition, TheConfidenceCutKeepsFourTenthsAndDropsLess)
{
    struct Case {
        float confidence;
        bool kept;
    };
    // 0.3999 must fail, so the confidence is not rounded to tenths before it is compared with 0.4.
    for (const Case c : {Case{0.39f, false}, Case{0.3999f, false}, Case{0.4f, true}, Case{0.95f, true}}) {
        const QList<RecognizedLine> lines{fakeLine(QStringLiteral("Привет, путник"), centredBox(0.5), c.confidence)};
        EXPECT_EQ(ZoneRecognition::keptLines(lines, true, kGame).size(), c.kept ? 1 : 0) << c.confidence;
    }
}

TEST(ZoneRecognition, LinesCutByTheZoneEdgeAreDroppedInVideoModeOnly)
{
    struct Case {
        const char* what;
        TextBox box;
        double tolerance;
        bool kept;
    };
    // The boxes are all centred in x, so the edge alone decides. In video mode the bands are 0.015
    // deep and include their border: a bottom at 0.015 or a top at 0.985 is cut, while 0.016 and
    // 0.984 are kept.
    const QList<Case> cases{
        {"touches the bottom, game", {0.3, 0.01, 0.7, 0.11}, kGame, true},
        {"touches the bottom, video", {0.3, 0.01, 0.7, 0.11}, kVideo, false},
        {"bottom exactly at the band, video", {0.3, 0.015, 0.7, 0.11}, kVideo, false},
        {"just above the band, video", {0.3, 0.016, 0.7, 0.11}, kVideo, true},
        {"touches the top, game", {0.3, 0.89, 0.7, 0.99}, kGame, true},
        {"touches the top, video", {0.3, 0.89, 0.7, 0.99}, kVideo, false},
        {"top exactly at the band, video", {0.3, 0.885, 0.7, 0.985}, kVideo, false},
        {"just under the top band, video", {0.3, 0.884, 0.7, 0.984}, kVideo, true},
        {"tolerance 0.2 counts as video", {0.3, 0.01, 0.7, 0.11}, 0.2, false},
    };
    for (const Case& c : cases) {
        const QList<RecognizedLine> lines{fakeLine(QStringLiteral("Строка субтитров"), c.box)};
        EXPECT_EQ(ZoneRecognition::keptLines(lines, true, c.tolerance).size(), c.kept ? 1 : 0) << c.what;
    }
}

TEST(ZoneRecognition, OnlyCentredLinesAndTheirAlignedNeighboursCount)
{
    // The anchor: centred at 0.5, 0.1 high, its middle at y 0.6. The other lines fail the centred
    // rule, the first with its centre at 0.36, 0.14 off, so they can join only through their
    // place, edges and height relative to this one.
    const RecognizedLine top = fakeLine(QStringLiteral("Первая строка, по центру"), {0.3, 0.55, 0.7, 0.65});
    struct Case {
        const char* what;
        RecognizedLine other;
        bool joined;
    };
    // A neighbour needs one edge, left or right, within 0.03, and a similar height close by: 0.32
    // against 0.30 passes, 0.331 does not. Heights of 0.06 and 0.15 against 0.1 are both refused,
    // although edge and distance fit.
    const QList<Case> cases{
        // centres 1.2 line heights apart, left edges within 0.03; none of these is centred itself
        {"left-aligned shorter line below", fakeLine(QStringLiteral("вторая"), {0.32, 0.43, 0.40, 0.53}), true},
        {"right-aligned line below", fakeLine(QStringLiteral("вторая"), {0.55, 0.43, 0.72, 0.53}), true},
        {"edges 0.031 apart", fakeLine(QStringLiteral("вторая"), {0.331, 0.43, 0.40, 0.53}), false},
        {"too far below", fakeLine(QStringLiteral("вторая"), {0.3, 0.2, 0.45, 0.3}), false},
        {"much smaller text", fakeLine(QStringLiteral("вторая"), {0.3, 0.47, 0.45, 0.53}), false},
        {"half again as tall", fakeLine(QStringLiteral("вторая"), {0.3, 0.405, 0.45, 0.555}), false},
        {"unaligned label at the side", fakeLine(QStringLiteral("Меню"), {0.02, 0.55, 0.12, 0.65}), false},
    };
    for (const Case& c : cases) {
        const QString expected = c.joined ? top.text + u' ' + c.other.text : top.text;
        EXPECT_EQ(textOf({c.other, top}, true, kGame), expected) << c.what;
    }
    // Without the centred rule every line counts, top first.
    EXPECT_EQ(textOf({cases.last().other, top}, false, kGame), QStringLiteral("Меню Первая строка, по центру"));
}

// The recogniser may cut one subtitle line where its ink changes: a name in another colour, a
// word over a bright patch. The pieces of one row come back into one line in their order from
// left to right; what only stands on the row (a label, a stray mark) stays out.
TEST(ZoneRecognition, PiecesOfTheCentredLinesRowJoinIt)
{
    // 30 characters over 0.30 of the width: 0.01 a character.
    const RecognizedLine middle = fakeLine(QStringLiteral("не прийшов учора, Іване? Ну ж"), {0.38, 0.40, 0.67, 0.50});
    struct Case {
        const char* what;
        QList<RecognizedLine> pieces;
        QString expected;
    };
    // At 0.01 a character, gaps of up to 0.02 join and the gap of 0.04 does not. In the chain,
    // "Чому" ends 0.065 from the middle line and gets in only through "ти", 0.015 away from it. A
    // word without tall or hanging strokes has a low box, so "ма," is let in at 0.4 of the height
    // where "ну" and "Олена" are not; at 0.3 "ма" is refused too.
    const QList<Case> cases{
        {"a name just left of it",
         {fakeLine(QStringLiteral("Олена: Чому ти"), {0.22, 0.41, 0.365, 0.51})},
         QStringLiteral("Олена: Чому ти не прийшов учора, Іване? Ну ж")},
        {"a piece on each side, the left one touching",
         {fakeLine(QStringLiteral("бо"), {0.68, 0.40, 0.70, 0.49}), fakeLine(QStringLiteral("Чому ти"), {0.30, 0.40, 0.38, 0.50})},
         QStringLiteral("Чому ти не прийшов учора, Іване? Ну ж бо")},
        {"a chain of pieces, each near the last",
         {fakeLine(QStringLiteral("ти"), {0.33, 0.40, 0.36, 0.50}), fakeLine(QStringLiteral("Чому"), {0.28, 0.40, 0.315, 0.50})},
         QStringLiteral("Чому ти не прийшов учора, Іване? Ну ж")},
        {"four characters away", {fakeLine(QStringLiteral("Меню"), {0.30, 0.40, 0.34, 0.50})}, middle.text},
        {"a row lower", {fakeLine(QStringLiteral("Олена"), {0.30, 0.28, 0.37, 0.38})}, middle.text},
        {"far smaller text", {fakeLine(QStringLiteral("Олена"), {0.33, 0.43, 0.37, 0.47})}, middle.text},
        {"a word of small letters only, 0.4 of its height", {fakeLine(QStringLiteral("ма,"), {0.35, 0.43, 0.375, 0.47})},
         QStringLiteral("ма, не прийшов учора, Іване? Ну ж")},
        {"a word with a descender, 0.4 of its height", {fakeLine(QStringLiteral("ну"), {0.35, 0.43, 0.375, 0.47})}, middle.text},
        {"small letters far smaller still", {fakeLine(QStringLiteral("ма"), {0.35, 0.44, 0.37, 0.47})}, middle.text},
        {"no letters", {fakeLine(QStringLiteral("=>"), {0.68, 0.40, 0.70, 0.50})}, middle.text},
        {"under the confidence cut", {fakeLine(QStringLiteral("Олена:"), {0.30, 0.40, 0.37, 0.50}, 0.3f)}, middle.text},
    };
    for (const Case& c : cases) {
        // The middle line goes last, so the reading order cannot come from the list.
        QList<RecognizedLine> lines = c.pieces;
        lines.append(middle);
        EXPECT_EQ(textOf(lines, true, kGame), c.expected) << c.what;
    }
    // Two halves of one line, neither of them centred, are centred together.
    const QList<RecognizedLine> halves{
        fakeLine(QStringLiteral("где ты была всю ночь, Анна?"), {0.584, 0.40, 0.869, 0.50}),
        fakeLine(QStringLiteral("Мы почти пришли, держись рядом со мной,"), {0.131, 0.40, 0.560, 0.50})};
    EXPECT_EQ(textOf(halves, true, kGame), QStringLiteral("Мы почти пришли, держись рядом со мной, где ты была всю ночь, Анна?"));
    // The joined line keeps each piece's glyphs where its text now stands, so a name's box is had.
    RecognizedLine name = fakeLine(QStringLiteral("Олена:"), {0.30, 0.40, 0.37, 0.50});
    // A glyph box holds a start, a length and a box, and the start counts within its own piece.
    // Joining puts "Олена:" and a space in front, so the glyphs of "не" move from 0 to 7; left
    // unshifted, they would be found under the name.
    name.glyphs = {GlyphBox{0, 5, {0.30, 0.40, 0.36, 0.50}}, GlyphBox{5, 1, {0.36, 0.40, 0.37, 0.50}}};
    RecognizedLine rest = middle;
    rest.glyphs = {GlyphBox{0, 2, {0.38, 0.40, 0.40, 0.50}}};
    const QList<RecognizedLine> kept = ZoneRecognition::keptLines({name, rest}, true, kGame);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.first().boxFor(0, 6), (TextBox{0.30, 0.40, 0.37, 0.50}));
    EXPECT_EQ(kept.first().boxFor(7, 2), (TextBox{0.38, 0.40, 0.40, 0.50}));
    EXPECT_EQ(kept.first().box, (TextBox{0.30, 0.40, 0.67, 0.50}));
}

TEST(ZoneRecognition, AJoinedLineAnchorsTheNextOne)
{
    // The rows come lowest first, each 1.2 line heights below the one above and sharing its left
    // edge; the text must still start at the top.
    const QList<RecognizedLine> lines{
        fakeLine(QStringLiteral("третья"), {0.3, 0.19, 0.5, 0.29}),
        fakeLine(QStringLiteral("вторая"), {0.3, 0.31, 0.52, 0.41}),
        fakeLine(QStringLiteral("первая по центру"), {0.3, 0.43, 0.7, 0.53}),
    };
    EXPECT_EQ(textOf(lines, true, kGame), QStringLiteral("первая по центру вторая третья"));
}

TEST(ZoneRecognition, NothingCentredGivesNothingEvenWithText)
{
    // The centres are at 0.15 and 0.85, both 0.35 off the middle. With the centred rule off the
    // same lines are both read, the higher one first.
    const QList<RecognizedLine> lines{fakeLine(QStringLiteral("Слева"), centredBox(0.5, 0.05, 0.1, 0.15)),
                                      fakeLine(QStringLiteral("Справа"), centredBox(0.3, 0.05, 0.1, 0.85))};
    EXPECT_TRUE(ZoneRecognition::keptLines(lines, true, kGame).isEmpty());
    EXPECT_EQ(textOf(lines, true, kVideo), QString()) << "0.35 off centre is too far even for video";
    EXPECT_EQ(textOf(lines, false, kGame), QStringLiteral("Слева Справа"));
}

TEST(ZoneRecognition, LinesComeTopFirstAndEqualCentresKeepTheirOrder)
{
    const QList<RecognizedLine> lines{fakeLine(QStringLiteral("нижняя"), centredBox(0.3)),
                                      fakeLine(QStringLiteral("верхняя"), centredBox(0.7)),
                                      fakeLine(QStringLiteral("левая"), centredBox(0.5, 0.05, 0.1, 0.45)),
                                      fakeLine(QStringLiteral("правая"), centredBox(0.5, 0.05, 0.1, 0.55))};
    EXPECT_EQ(textOf(lines, true, kGame), QStringLiteral("верхняя левая правая нижняя"));
    // Two pieces of one row too far apart to be joined, the right one found first and its box a
    // hair higher: still read left to right.
    const QList<RecognizedLine> row{fakeLine(QStringLiteral("João."), TextBox{0.569, 0.430, 0.603, 0.540}),
                                    fakeLine(QStringLiteral("João: Não posso"), TextBox{0.396, 0.425, 0.527, 0.545})};
    // The gap of 0.042 is nearly five characters at this text size, too wide for a join. Both
    // pieces are centred enough on their own and share the same middle in y, 0.485, so it is x
    // that must put "João: Não posso" first.
    EXPECT_EQ(textOf(row, true, kGame), QStringLiteral("João: Não posso João."));
}

TEST(ZoneRecognition, LinesMostlyWithoutLettersAreDropped)
{
    struct Case {
        QString line;
        bool kept;
    };
    // Two conditions are at work: at least two letters, which "A" and "Я!" miss, and a large
    // enough share of the characters, which 4 of 10 misses and 6 of 11 meets.
    const QList<Case> cases{
        {QStringLiteral("12:45"), false},
        {QStringLiteral("A"), false},
        {QStringLiteral("OK"), true},
        {QStringLiteral("Я!"), false},              // one letter
        {QStringLiteral("HP 100/100"), false},      // 2 letters of 10
        {QStringLiteral("Ну, 100%"), false},        // 2 of 8
        {QStringLiteral("Да, 10 штук"), true},      // 6 of 11
        {QStringLiteral("Да, 10 шт."), false},      // 4 of 10
        {QStringLiteral("й̆ё"), true},              // marks count with the letters
        {QStringLiteral("— …"), false},
        {QString(), false},
    };
    for (const Case& c : cases) EXPECT_EQ(ZoneRecognition::hasEnoughLetters(c.line), c.kept) << c.line.toStdString();
    // The time of day is centred as well, so it is its lack of letters that keeps it out; the
    // spaces round the other line are trimmed.
    const QList<RecognizedLine> lines{fakeLine(QStringLiteral("12:45"), centredBox(0.8)),
                                      fakeLine(QStringLiteral("  Где ты был?  "), centredBox(0.5))};
    EXPECT_EQ(textOf(lines, true, kGame), QStringLiteral("Где ты был?"));
}

// A name in its own colour whose colon was lost gets it back; the colours are painted where
// each word's glyph box says it stands. A light first word over a vivid patch of the scene, which
// shows round it too, is no name.
TEST(ZoneRecognition, ANamesColonIsPutBackWhereTheNamesColourDiffers)
{
    // `pale` is close to `yellow`, and `grey` differs from `white` in brightness alone: neither
    // difference is enough to mark a name.
    const QColor yellow(250, 210, 30), white(240, 240, 240), grey(150, 150, 150), pale(250, 220, 80);
    const QColor orange(250, 110, 40), blue(40, 60, 200);
    struct Word {
        const char* text;
        QColor colour;
    };
    struct Case {
        const char* what;
        QList<Word> words;
        const char* expected;
        QColor patch = {};  // the scene behind the first word, over and under it: its strokes in their colour
    };
    // A missing colon is added, and an apostrophe at the end of the name is replaced by it, while
    // the one inside "O’Neil" stays. The word has to be capitalised, longer than two letters and
    // in a vivid colour that the following words do not share. In "Old Tom" two words of one
    // colour are taken as one name, and the colon goes behind the second.
    const QList<Case> cases{
        {"a name in yellow", {{"Marcus", yellow}, {"Where", white}, {"now?", white}}, "Marcus: Where now?"},
        {"a name of two words", {{"Old", yellow}, {"Tom", yellow}, {"waits", white}}, "Old Tom: waits"},
        {"the colon was read", {{"Marcus:", yellow}, {"Where", white}, {"now?", white}}, "Marcus: Where now?"},
        {"the colon's dot read as an apostrophe", {{"Marcus’", yellow}, {"Where", white}, {"now?", white}}, "Marcus: Where now?"},
        {"the dot read as a straight one", {{"Marcus'", yellow}, {"Where", white}, {"now?", white}}, "Marcus: Where now?"},
        {"an apostrophe inside the name", {{"O’Neil", yellow}, {"Where", white}, {"now?", white}}, "O’Neil: Where now?"},
        {"all one colour", {{"Marcus", white}, {"Where", white}, {"now?", white}}, "Marcus Where now?"},
        {"a grey first word", {{"Marcus", grey}, {"Where", white}, {"now?", white}}, "Marcus Where now?"},
        {"not capitalised", {{"marcus", yellow}, {"where", white}, {"now?", white}}, "marcus where now?"},
        {"two letters", {{"Ed", yellow}, {"where", white}, {"now?", white}}, "Ed where now?"},
        {"colours only a little apart", {{"Marcus", yellow}, {"Where", pale}, {"now?", white}}, "Marcus Where now?"},
        {"a yellow line", {{"Marcus", yellow}, {"where", yellow}, {"now", yellow}, {"then?", yellow}}, "Marcus where now then?"},
        {"a white line over an orange patch", {{"Сначала", white}, {"найди", white}, {"ключ", white}}, "Сначала найди ключ", orange},
        {"an orange name over a blue patch", {{"Marcus", orange}, {"Where", white}, {"now?", white}}, "Marcus: Where now?", blue},
    };
    for (const Case& c : cases) {
        QImage frame(500, 40, QImage::Format_RGB32);
        frame.fill(QColor(10, 10, 10));
        RecognizedLine line;
        line.confidence = 0.9f;
        for (qsizetype i = 0; i < c.words.size(); ++i) {
            const QString word = QString::fromUtf8(c.words.at(i).text);
            // Words are 100 pixels wide and start 120 apart, so a fourth one ends at 470 of the
            // 500.
            const int x0 = 10 + 120 * int(i);
            const bool onPatch = i == 0 && c.patch.isValid();
            if (onPatch) {
                // The patch fills the full height, while the strokes take rows 10 to 29 and, over
                // a patch, every second column. Its colour is therefore found between the strokes
                // and also above and below the word's box, where a name's own ink does not reach.
                for (int y = 0; y < 40; ++y)
                    for (int x = x0; x < x0 + 100; ++x) frame.setPixel(x, y, c.patch.rgb());
            }
            for (int y = 10; y < 30; ++y)
                for (int x = x0; x < x0 + 100; x += onPatch ? 2 : 1) frame.setPixel(x, y, c.words.at(i).colour.rgb());
            if (i > 0) line.text.append(u' ');
            // Recorded after the space and before the word is appended, so line.text.size() is
            // where the word starts. 0.25 to 0.75 of the 40 rows are the painted ones.
            line.glyphs.append(GlyphBox{line.text.size(), word.size(), {x0 / 500.0, 0.25, (x0 + 100) / 500.0, 0.75}});
            line.text.append(word);
        }
        line.box = {0.02, 0.25, 0.98, 0.75};
        const RecognizedLine named = ZoneRecognition::withNameColon(line, frame);
        EXPECT_EQ(named.text, QString::fromUtf8(c.expected)) << c.what;
        // The words keep their boxes: the rest of the line is found where it was.
        const qsizetype last = named.text.lastIndexOf(u' ') + 1;
        // An added colon moves the last word, "now?" from 13 to 14, so the glyph starts behind the
        // name have to move with it.
        EXPECT_EQ(named.boxFor(last, named.text.size() - last), line.glyphs.last().box) << c.what;
    }
}

TEST(ZoneRecognition, RecognizeAsksForTheZoneAndMeasuresNamesOnlyWhenAsked)
{
    FakeTextRecognizer recognizer;
    FakeClock clock;
    QImage frame(200, 40, QImage::Format_RGB32);
    frame.fill(QColor(10, 10, 10));
    // A bright yellow name box over the left third.
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 60; ++x) frame.setPixel(x, y, qRgb(250, 210, 30));
    RecognizedLine named = fakeLine(QStringLiteral("Борис: Держись ближе."), {0.05, 0.25, 0.95, 0.75});
    // The first glyph box, 0.05 to 0.3 of 200 pixels, covers the yellow columns 10 to 59. The text
    // after the name starts at 7, behind the colon and a space.
    named.glyphs = {GlyphBox{0, 5, {0.05, 0.25, 0.3, 0.75}}, GlyphBox{5, 1, {0.3, 0.25, 0.32, 0.75}},
                    GlyphBox{7, 14, {0.34, 0.25, 0.95, 0.75}}};
    recognizer.answer({named});

    ZoneRecognitionParams params{true, kGame, {QStringLiteral("ru-RU"), QStringLiteral("en-US")}, false};
    auto reading = ZoneRecognition::recognize(recognizer, frame, params, clock.now());
    ASSERT_TRUE(reading.ok());
    EXPECT_EQ(reading->text, named.text);
    // nullopt means that names were not measured, which differs from the empty list further down,
    // where they were measured and none was found.
    EXPECT_FALSE(reading->names.has_value()) << "names are left as they were";
    ASSERT_EQ(recognizer.requests().size(), 1);
    EXPECT_EQ(recognizer.requests().first().level, RecognitionLevel::Accurate);
    EXPECT_EQ(recognizer.requests().first().languages, params.languages);

    params.wantNames = true;
    reading = ZoneRecognition::recognize(recognizer, frame, params, clock.now());
    ASSERT_TRUE(reading.ok() && reading->names.has_value());
    ASSERT_EQ(reading->names->size(), 1);
    EXPECT_EQ(reading->names->first().name, QStringLiteral("борис"));
    EXPECT_EQ(reading->names->first().line, QStringLiteral("Держись ближе."));
    // 250, 210 and 30 times 8 over 255 are 7.84, 6.59 and 0.94, cut to 7, 6 and 0.
    EXPECT_EQ(NameInks::bucket(reading->names->first().color), QStringLiteral("760"));
    EXPECT_EQ(reading->names->first().date, clock.now());

    recognizer.answer({fakeLine(QStringLiteral("Без имени"), centredBox(0.5))});
    reading = ZoneRecognition::recognize(recognizer, frame, params, clock.now());
    ASSERT_TRUE(reading.ok() && reading->names.has_value());
    EXPECT_TRUE(reading->names->isEmpty()) << "asked for names, none found: an empty list";

    recognizer.fail(Failure{FailureKind::Unsupported, QStringLiteral("нет"), QStringLiteral("no")});
    reading = ZoneRecognition::recognize(recognizer, frame, params, clock.now());
    // A recogniser error reaches the caller with its kind instead of turning into an empty text.
    ASSERT_FALSE(reading.ok());
    EXPECT_EQ(reading.failure().kind, FailureKind::Unsupported);
}

}  // namespace
}  // namespace tolveramin
