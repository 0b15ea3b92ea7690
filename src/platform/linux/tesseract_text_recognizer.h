#pragma once

#include "platform/linux/hunspell_spell_checker.h"
#include "platform/text_recognizer.h"

#include <QRect>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace tolveramin {

// Text recognition with Tesseract 5's LSTM engine. Each language set ("rus+eng") gets one
// engine instance that lives on a worker thread of its own ("tolveramin.ocr.rus+eng"): it is
// made there on first use (or on prepare()) and kept for the life of the recognizer, because
// loading the models costs far more than recognising a frame. Calls for one set queue up on
// its worker; different sets run side by side.
class TesseractTextRecognizer final : public TextRecognizer {
public:
    // `dataPath` holds the *.traineddata files; empty: $TESSDATA_PREFIX, else the system's.
    explicit TesseractTextRecognizer(QString dataPath = {});
    // Waits for the work in hand, then ends the workers.
    ~TesseractTextRecognizer() override;

    Result<QList<RecognizedLine>> recognize(const QImage& image, const RecognitionOptions& options) override;
    void prepare(const QStringList& languages) override;

    // The Tesseract language string for locale codes in order of preference, keeping only the
    // models in `installed` and each model once: {"uk-UA", "ru-RU", "en-US"} → "ukr+rus+eng".
    // "auto" stands for kAutoLanguages. Empty when nothing is left.
    [[nodiscard]] static QString languageSet(const QStringList& locales, const QStringList& installed);
    // Subtitles of unknown language (a video's "auto" source): English first (most videos),
    // Russian for Cyrillic, Spanish for the accented Latin letters. Chosen with
    // tolveramin-ocr-probe on rendered lines in seven languages: "eng+rus" reads English,
    // Russian, German and French but turns Spanish into Cyrillic; adding "spa" mends Spanish for
    // about 10 % more time, while all five installed models cost 60 % more per frame and three
    // times the start-up. Ukrainian і, ї and Portuguese ã still need their own model.
    static constexpr const char* kAutoLanguages = "eng+rus+spa";
    // Model names found in the data folder ("eng", "rus"…), "osd" left out.
    [[nodiscard]] QStringList installedLanguages() const;

    // The letters that are one upright stroke, where the model reads a bare bar («|», «l», a
    // bracket): standing alone before a word, or opening «'m», «'ll», «'ve», «'d», it is «I»
    // in a Latin line when English is read, and «і» («І» opening the line) in a Cyrillic line
    // when Ukrainian is read, where a Latin «i» alone is that letter too. Other lines, and a
    // stroke at a line's end or glued to a word, stay as read. Every character keeps its place.
    [[nodiscard]] static QString withLoneStrokesRead(QString text, bool english, bool ukrainian);

    // A word of four or more Latin capitals that all have a Cyrillic look-alike («CBOE»), inside
    // a line of lower-case Cyrillic words when Russian or Ukrainian is read: the model took a
    // word of small letters for capitals of the other script (round faces draw «в» as a small
    // «B»). It becomes that word in lower-case Cyrillic («свое»). The first word and lines in
    // capitals stay as read. Every character keeps its place.
    [[nodiscard]] static QString withLookAlikeCapitalsRead(QString text);


    // A Ukrainian word `known` does not know that holds «г» or «ґ» (either case), where one of
    // them put for the other makes a known word («ґарна» → «гарна», «Ганок» → «Ґанок»): the
    // hook of «ґ» is a pixel or two, which the model and the height of the stem both misjudge.
    // A «т» may be a «ґ» too («тудзик» → «ґудзик»): a thin outline makes the hook and the bar
    // look alike. Only in a line holding a letter only Ukrainian writes (і, ї, є, ґ).
    // Known words stay as read; every character keeps its place.
    [[nodiscard]] static QString withGheSpelled(QString text, const std::function<bool(const QString&)>& known);

    // A word `known` does not know, of three letters or more, where one letter put for its
    // look-alike makes the one known word such a swap gives: «и»/«й» (the breve is a pixel or
    // two on a busy ground), «е»/«ё», «а»/«о» and «е»/«о» (round faces close and open them
    // alike), a capital «Ф» inside a word for «ч», and «a»/«o» in Latin words («starm» →
    // «storm»). Where two swaps make known words, the word stays as read; so does every known
    // word. Every character keeps its place.
    [[nodiscard]] static QString withLookAlikeLettersSpelled(QString text, const std::function<bool(const QString&)>& known);

    // A word of capitals inside a line of small letters («ТЫ опоздал»), whose letters after the
    // first have small forms drawn as the capitals are, only smaller (Cyrillic «ы», «о», «т»…,
    // Latin «c», «o», «s», «v», «w», «x», «z»): the model misjudged their height on a busy
    // ground. It keeps its first capital and takes small letters after it where `known` knows
    // that word («Ты»). Abbreviations the dictionary knows only in capitals stay; so does a line
    // with two such words (a shout, a title). Every character keeps its place.
    [[nodiscard]] static QString withCapitalsInSmallWordsRead(QString text, const std::function<bool(const QString&)>& known);

    // A Spanish question whose opening «¿» the model read as a letter glued to the first word
    // («adónde escondiste…?» for «¿Dónde escondiste…?»): where the sentence ends in «?» with no
    // «¿» in it, and its first word opens with a small a, i, e, g, c, j, z or «¡» before three
    // letters or more that `known` knows as a word, that letter becomes «¿» and the word opens
    // with a capital: a sentence does not open with a small letter. Every character keeps its
    // place.
    [[nodiscard]] static QString withOpeningQuestionMarkRead(QString text, const std::function<bool(const QString&)>& known);

    // The Russian words that are only ever written with «ё» where the model read «е» (its
    // «ё» loses the dots on a busy ground): «ее» → «её», «еще» → «ещё», «свое» → «своё»… in
    // any case of the first letter. Every character keeps its place.
    [[nodiscard]] static QString withYoRestored(QString text);

    // A digit inside a word of three or more letters of one script, where the model took a
    // letter for its look-alike on a busy ground («5орис», «st0rm»): 0, 3, 4, 5, 6, 8 in a
    // Cyrillic word become «о», «з», «ч», «б», «б», «в»; 0, 1, 5 in a Latin one «o», «l»,
    // «s». A capital where the word opens with it before small letters, or where its letters
    // are all capitals. Words with more than one digit («10км») stay. Every character keeps
    // its place.
    [[nodiscard]] static QString withDigitLookAlikesRead(QString text);

    // Marks a busy ground leaves before a line's first word: a first word of marks only
    // («. Чому», «= As») but a dash, «¿», «¡» or an ellipsis; a quote opening the line that no
    // quote closes later («“Marcus: …», «‘Сначала»); an underscore, backslash, tilde or «=»
    // glued to the first word.
    // The glyphs after them move along.
    [[nodiscard]] static RecognizedLine withStrayMarksDropped(RecognizedLine line);
    // A line opening with a speaker's name before a colon («Tomás: ¿Dónde…, Tomas?»), where a
    // later word is that name but for the marks over its letters: the name read apart in its
    // own colour holds its marks, and the same name spoken in the line is spelled as it is.
    // Only a name of one or two capitalised words; the word keeps its case as read.
    [[nodiscard]] static QString withSpeakerNameSpelled(const QString& line);
    // A piece read in the room that opens where a line of its row ends, whose first word starts
    // within a few pixels of that end (less than 0.15 of `lineHeight` after it, `startsAfter` in
    // pixels) and is the end of that line's last word (`before`) read again, shorter than it and
    // in any case: «ficar» and «r aqui,», «puente» and «e ahora!». The engine's box of a last
    // letter may end short of its ink, and the room beside it then holds that ink again; a word
    // of its own stands at least a narrow space after the line. The word goes with its glyphs; a
    // piece that is nothing but such a word comes back empty.
    [[nodiscard]] static RecognizedLine withEchoedEndDropped(RecognizedLine piece, const QString& before,
                                                             double startsAfter, double lineHeight);
    // After the line's last sentence end («.», «?», «!», «…»), a tail of at most three characters
    // with no capital and no sentence end of its own («porão? j »», «chave? p») is the scene's
    // specks read as letters: a new sentence opens with a capital. Its glyphs go with it.
    [[nodiscard]] static RecognizedLine withStrayTailDropped(RecognizedLine line);
    // A line's closing «,» or «:» whose glyph neither reaches below the small letters' baseline
    // (a comma's tail) nor stands as high as half their height (a colon's upper dot) is a full
    // stop: on a busy ground the engine reads the stop's outline and a speck as either.
    [[nodiscard]] static RecognizedLine withClosingStopByShape(RecognizedLine line);
    // The mark at the end of each word and of the line, read again from its ink (what the
    // outline encloses in the line's strip of `image`): a comma is one piece that reaches under
    // the small letters' baseline, «;» that under a dot at their middle, «:» two dots, the lower
    // on the baseline, a stop one dot on it. A «;», «:» or a «)» no bracket opened whose ink is a
    // comma's becomes one (a comma read stays: the scene's specks beside it can make two pieces);
    // a comma the engine lost is put back, so is a stop before a capital or at the line's end;
    // a closing comma or colon shaped as a stop becomes one. A comma whose fill kept only its head
    // or a bit of its tail (thin letters, small text) is told by its stroke within its outline, so
    // is a closing stop whose fill is lost; a stop before a small letter whose stroke is a comma's
    // becomes one. A «У» read inside a sentence whose ink is a small «у»'s (its top at the small
    // letters' height, its tail under their baseline) becomes one.
    // Only where the ink between the two words holds nothing but the mark. With `lostCommasOnly`
    // (a reading sure enough to be settled) only a comma the engine lost inside the line is put back.
    [[nodiscard]] static RecognizedLine withInnerMarksByInk(RecognizedLine line, const QImage& image,
                                                            bool lostCommasOnly = false);
    // English «I» lost between two words of Latin letters (after a speaker's colon: «Tobias: will»):
    // where the ink just before a word's first letter, in the line's strip of `image` as the
    // outline encloses it, is one upright stroke of a capital's height on the baseline, nothing
    // above or below it, with clear room on both sides, that is not the last letter read before.
    [[nodiscard]] static RecognizedLine withLoneIByInk(RecognizedLine line, const QImage& image);
    // Ukrainian «і» lost between two words the dictionary knows («їжак сніг»): the same stroke
    // of the small letters' height, its dot over it or lost.
    [[nodiscard]] static RecognizedLine withLoneSmallIByInk(RecognizedLine line, const QImage& image,
                                                            const std::function<bool(const QString&)>& known);
    // A capital glued to a small word inside a sentence («escondiste Bla llave»), where the
    // word is unknown with it and known without it before a known small word: where the ink
    // under the capital's glyph is no letter of the line's fill (an edge of the scene), it goes.
    [[nodiscard]] static RecognizedLine withStrayCapitalsDropped(RecognizedLine line, const QImage& image,
                                                                 const std::function<bool(const QString&)>& known);
    // A speck of the scene in the space between two words read as a letter gluing them
    // («прийшовгучора», «thesrest»): where leaving out one letter of a word no dictionary knows
    // parts it into two known words, and no ink of a letter's height stands under that letter's
    // glyph (or only ink of another colour than the letters on both sides), it becomes the
    // space; so does a hyphen between two known words under which the line's ink holds nothing
    // or only such a stroke («Where-did»). Every other character keeps its place.
    [[nodiscard]] static RecognizedLine withSpecksInSpacesDropped(RecognizedLine line, const QImage& image,
                                                                  const std::function<bool(const QString&)>& known);
    // A word that a mark over one of its small vowels (or «n») taken off or put on turns into a
    // known word («esta»/«está», «hacia»/«hacía», «Nao»/«Não») takes the form its ink shows where
    // that form is a known word: a piece of ink of its own over the letter, above the small
    // letters' height, is the mark (an acute or a grave by its slant, a tilde by its breadth, a
    // circumflex by its narrower top; over an «i» a round dot is the letter's own), and no ink
    // there is the bare letter. Where the ink does not tell (the letters' ink not found, a shape
    // of the scene over the letter), the word stays.
    [[nodiscard]] static RecognizedLine withAccentsByInk(RecognizedLine line, const QImage& image,
                                                         const std::function<bool(const QString&)>& known);
    // In a Ukrainian line, a letter of a word drawn as «Ґ» or «Г» (a stem on the left under a bar
    // reaching right, nothing under the bar; «Ґ»'s bar turned up at its end), capital where it is
    // as tall as one, takes that letter where that makes a known word («Танок», «Ранок» →
    // «Ґанок»; «пазда» → «ґазда»); never where two letters of the word could.
    [[nodiscard]] static RecognizedLine withGheByInk(RecognizedLine line, const QImage& image,
                                                     const std::function<bool(const QString&)>& known);
    // A Cyrillic word read with «Ш» where «Щ» makes one the dictionary knows («Шит», «Шенок»)
    // takes «Щ» where that letter's ink has a tail under the baseline at its right: a word it
    // knows with «Ш» too takes it on that ink alone.
    [[nodiscard]] static RecognizedLine withShchaByInk(RecognizedLine line, const QImage& image,
                                                       const std::function<bool(const QString&)>& known);
    // A «1», the line's only digit, read for English «I» alone before a word («If 1 fall») or
    // for a Ukrainian «І» opening a known word («1ване»), takes the letter where its ink is an
    // upright stroke of a capital's height on the baseline whose top reaches no farther left of
    // the stem than right (an «I»'s serifs reach both ways, a «1»'s flag only left).
    [[nodiscard]] static RecognizedLine withOneReadForIByInk(RecognizedLine line, const QImage& image, bool english,
                                                             bool ukrainian, const std::function<bool(const QString&)>& known);
    // A word inside a sentence read with a capital whose small form is drawn alike, only smaller
    // («Сначала Найди», «і Гарна», «що Їй», a lone «І»), takes the small letter where the ink of its first letter
    // stands no higher than the small letters beside it and the dictionary knows the word so. A
    // name's capital stands higher and stays.
    [[nodiscard]] static RecognizedLine withSmallFirstLettersByInk(RecognizedLine line, const QImage& image,
                                                                   const std::function<bool(const QString&)>& known);
    // Closing marks the scene or a false space left astray: marks alone after the line's last
    // sentence end («porão? .»), a closing quote before the line's last mark that no quote
    // opened («porão”?»), and, unless `spacedMarks` (French sets «?» apart), the space before a
    // word of closing marks that follows a word's letters («Tomás ?»), but for a sentence's end
    // before a small letter (a letter misread: «на ! оезд»). The glyphs move along.
    [[nodiscard]] static RecognizedLine withClosingMarksMended(RecognizedLine line, bool spacedMarks);
    // What `pieces` of ink after a word (in pixels, downwards) make: «,», «;», «:», «.» or
    // nothing, by the small letters' `baseline` row and `xHeight`.
    [[nodiscard]] static QChar markByInk(const QList<QRect>& pieces, int baseline, int xHeight);
    // Whether a mark's one `piece` of ink is a stop's round dot rather than a comma's head with
    // the top of its tail: low for the small letters' `xHeight`, and not much taller than wide.
    [[nodiscard]] static bool roundDot(const QRect& piece, int xHeight);
    // The first words of a line, three characters at most and one letter at most, that stand
    // apart from the rest by far more than a space (a letters' height) are marks of the scene
    // beside the line («i ‘ Nobody…»); a word of the line («в Москве», «e João») stands a space
    // from the next, a misread word's letters («mo s» of «podemos») are more than one, and a
    // dash opens a line of dialogue. Its glyphs go with it. `frame`: the picture's size, which the boxes are fractions of.
    [[nodiscard]] static RecognizedLine withApartOpeningDropped(RecognizedLine line, QSize frame);

    // A character the engine weighed for one glyph, and its confidence in it (0–100).
    struct CharacterChoice {
        QString text;
        float confidence = 0;
    };

    // A word the dictionary does not know («lear», «Шит»), where swapping one of its letters, or
    // two in a word of four letters or more, for letters the engine itself weighed for those
    // glyphs gives a word it knows («hear», «Щит»): that word, the swap the engine was surest
    // of, unless another known word was weighed about as surely («walt»: «watt» or «wait»).
    // `glyphs` are the word's characters as read, `choices` what was weighed for each of them.
    // A swapped letter keeps the case of the one it replaces and the word stays in one script;
    // marks around the word stay. A known word, or one without such a swap, comes back as read.
    [[nodiscard]] static QString wordFromChoices(const QStringList& glyphs, const QList<QList<CharacterChoice>>& choices,
                                                 const std::function<bool(const QString&)>& known);

    // A word opening with a capital inside a sentence («the Key?», «a Chave»), where the engine
    // weighed the small letter for that glyph about as surely (at least kSmallLetterChoice, and
    // no more than kSmallLetterBehind points below the capital) and `known` knows the word with
    // it: the model misjudged the letter's height, and the word comes back with it small.
    // `first` is what was weighed for the word's first glyph. A word `known` does not know in
    // small letters (a name) and one opening a sentence come back as read; so do marks.
    [[nodiscard]] static QString withSmallFirstLetterChosen(const QString& word, bool insideSentence,
                                                            const QList<CharacterChoice>& first,
                                                            const std::function<bool(const QString&)>& known);

    // A word opening a sentence that the dictionary knows only with its capital, a name
    // («Walt»), where the engine weighed for one of its letters another about as surely (at
    // least 50, no more than 30 points below the one read) that makes a word it knows in small
    // letters («Wait»): that word. At a sentence's start the capital says nothing of a name, and
    // a common word is far likelier there than a name one letter from it. Where two such words
    // were weighed, or inside a sentence, or a word known in small letters, the word comes back as
    // read. `choices` are what was weighed for each of the word's characters; marks stay.
    [[nodiscard]] static QString withNameAtSentenceStartSpelled(const QString& word, bool insideSentence,
                                                                const QList<QList<CharacterChoice>>& choices,
                                                                const std::function<bool(const QString&)>& known);

    // A word read with «е» (either case) where the engine weighed «ё» for that glyph about as
    // surely (at least 50, no more than 15 points below) and `known` knows the word with it
    // («Елки» → «Ёлки»): the dots are a pixel each on a busy ground. `choices` are what was
    // weighed for each of the word's characters; a word without one set per character, or one
    // the dictionary does not know with «ё», comes back as read.
    [[nodiscard]] static QString withYoChosen(const QString& word, const QList<QList<CharacterChoice>>& choices,
                                              const std::function<bool(const QString&)>& known);

    // Whether a line read under the cut is still plainly text: four words of three letters or
    // more that `known` knows, at least three of every four words of two letters or more known,
    // and those words all of one script. A blurred outline makes the engine unsure of letters it
    // reads right («We should lean before the storm comes.» at 0.31), while the specks and
    // stripes of a scene read as unknown words or words of both scripts.
    [[nodiscard]] static bool readsAsKnownWords(const QString& text, const std::function<bool(const QString&)>& known);
    // The one way `word` parts into two known words of two letters or more each with one letter
    // between them left out that the engine was unsure of (`choices`, what it weighed for each
    // letter, hold another letter within a few points for it): a speck in the space read as a
    // letter («Ondesestá» → "Onde está"). Empty where there is none or more than one.
    [[nodiscard]] static QString gluedWordParts(const QString& word, const QList<QList<CharacterChoice>>& choices,
                                                const std::function<bool(const QString&)>& known);

    // Where a word the dictionary does not know was read as one though it is two («rumto» for
    // «rum to»): the glyph the second word starts at, or -1. `glyphs` are the word's characters
    // as read, `gaps` the space before each glyph after the first (glyphs less one, in pixels,
    // negative where the boxes overlap), `lineHeight` the line's in pixels. Only a word of one
    // script in lower case, of four letters or more, at the one gap that stands out from the
    // others by a good part of a space, where it parts into two known words; a lone Latin
    // letter is a word only as a vowel. The dictionary alone would part many a misread word
    // («наиди» as «на иди»).
    [[nodiscard]] static qsizetype gluedWordSplit(const QStringList& glyphs, const QList<double>& gaps, double lineHeight,
                                                  const std::function<bool(const QString&)>& known);

    // A word of the other script in a line whose other words are all of one script, two of them
    // at least («а» for «a» in an English line, «сап» for «can», «Bce» for «Все» in a Russian one): read as the
    // line's script where each of its letters has a look-alike there and the word so read is one
    // `known` knows; a lone Latin letter only as «I» or a vowel (dictionaries know every letter
    // by its name). Latin capitals inside a sentence of a Cyrillic line become small letters
    // where the dictionary knows the small word («ключ OT подвала»: small «т» looks like «T»).
    // Other words and marks stay.
    [[nodiscard]] static QString withOtherScriptLettersRead(QString t, const std::function<bool(const QString&)>& known);

    // Where one word was read as two pieces at a false space («по езд» for «поезд», «Tom ás» for
    // «Tomás»): for each space between `words` (a line's words as read, left to right), whether
    // it goes. `gaps` holds the room between each word's last glyph and the next word's first (in
    // pixels, one less than the words), `letterHeight` the line's letters' height in pixels. A
    // space goes where the pieces, letters of one script meeting at it with the second in lower
    // case, make a word `known` knows while one of them at least is no word, and the room is
    // narrow beside the line's other spaces (or, with no other space, beside its letters); the
    // spaces around a word of marks alone are not counted among those.
    [[nodiscard]] static QList<bool> falseSpaces(const QStringList& words, const QList<double>& gaps, double letterHeight,
                                                 const std::function<bool(const QString&)>& known);

    // `lines` without the spaces falseSpaces finds false in those above the cut (0.4), the
    // room between two words measured between their glyphs' boxes in `frame`'s pixels. A piece
    // of a row read as a line of its own («ás?» beside «… la llave, Tom»), whose first word goes
    // on the last word of the line before it there, first becomes one line with it. The glyphs
    // keep their boxes and move along with their characters.
    [[nodiscard]] static QList<RecognizedLine> withFalseSpacesJoined(QList<RecognizedLine> lines,
                                                                     const std::function<bool(const QString&)>& known,
                                                                     QSize frame);

    // `lines` without the scene's ink read as a short line of its own just above or below a line
    // of words («rs» over «We should leave…», «— ima» under «… aqui, João»): a piece within the
    // line's span and narrower than kStrayPieceWidth of it, at most kStrayPieceReach of its
    // heights away, less sure than the line and than fair text, with at most kStrayPieceLetters
    // letters, none of them a capital, and no word of three letters or more that `known` knows.
    // A short line a name opens or the dictionary knows («Анна:», «Все.») stays.
    [[nodiscard]] static QList<RecognizedLine> withStrayPiecesDropped(QList<RecognizedLine> lines,
                                                                      const std::function<bool(const QString&)>& known);

    // `line`, which opens with a small letter, with its first word taken from `start`, a reading
    // of that word with what stands just before it («La» for «a señora», «¿Dónde» for «adónde
    // escondiste»): where the reading's last word is a word `known` knows, opens with a capital
    // or an opening mark and ends in all the first word's letters, or in all of them but the
    // first. Its glyphs come along; otherwise `line` stays as it is.
    [[nodiscard]] static RecognizedLine withOpeningReadAgain(RecognizedLine line, const RecognizedLine& start,
                                                             const std::function<bool(const QString&)>& known);

    // `line`, whose first word is a glyph or two spread over what plainly held several words
    // (its ink wider than kSpreadWord of the line's letter heights for each of its characters:
    // «а» for «If I fall», where a shape's edge cut through the line), with that word taken from
    // `start`, a reading of it with what stands just before it: where that reading holds two
    // words or more, opens with a capital or an opening mark, and `known` knows every word of it
    // that has letters («If | fall»: a lone stroke is told as «I» later). Its glyphs come along;
    // otherwise `line` stays as it is. `frame`: the picture's size, which the boxes are fractions of.
    [[nodiscard]] static RecognizedLine withSpreadOpeningReadAgain(RecognizedLine line, const RecognizedLine& start,
                                                                   QSize frame,
                                                                   const std::function<bool(const QString&)>& known);

    // Tesseract's line confidence (0–100, the mean of its word confidences) on the scale of
    // RecognizedLine::confidence, where 0.4 is the cut between text and noise.
    [[nodiscard]] static float calibratedConfidence(float tesseractConfidence);
    // The picture as Tesseract reads best: 8-bit grey, dark text on a light ground, cut to the
    // part of `image` that holds ink (`crop`, in its pixels) and scaled down by `scale` when
    // the text is large.
    struct PreparedImage {
        QImage grey;
        QRect crop;
        double scale = 1.0;
        bool settled = false;  // light text on a flat dark ground: no other reading can do better
        QRect ink;             // where the text's ink lies in `image`, empty when none was found
        int lineHeight = 0;    // of the text's lines, in pixels of `image`
        // Light text on a clearly dark ground, flat or not, or text on a page (a ground of one
        // level): the ground's threshold mostly reads it sure.
        bool plainGround = false;
    };
    // How light and dark are told apart: by the ground (which side of it the text lies), or
    // light text by the dark outline, shadow or ground that encloses its strokes. EnclosedColour
    // is EnclosedLight with dark meaning dark in every channel, so that a red or blue fill,
    // as dim as an outline by its luminance, still counts as light: a speaker's name.
    // EnclosedSoft takes a paler grey for dark, as a thin outline becomes once the picture is
    // blurred (a scaled video, a scene out of focus): only for pictures nothing else could read,
    // or whose reading glued words together.
    // EnclosedWide is EnclosedLight with the fill's dimmer edges counted as fill: thin strokes.
    // DarkerThanGround takes for ink whatever is darker than the ground's level around it, a
    // letter's blurred outline and fill together: for outlined text on a pale ground out of focus.
    // RingSealedFill takes there the fill alone: what the ring of an outline's darkest pixels
    // seals off from the ground, where the blur has merged outline and fill into bold blobs.
    // RingAndFill takes both together, each letter whole: where the blur is wide against a bold
    // serif's thin strokes, which the fill alone loses.
    enum class Polarity { ByGround, EnclosedLight, EnclosedColour, EnclosedSoft, EnclosedWide, DarkerThanGround,
                          RingSealedFill, RingAndFill };
    // `dotsStay`: the outlined specks of an enclosed picture stay, as a full stop or the dot of
    // «і» is, for a picture of a line's end alone (over a whole busy scene they are its sparks).
    // `stopsKept`: a speck closing a line as a full stop does stays (not for a piece of a line,
    // such as a name read apart, whose end is no line's end).
    [[nodiscard]] static PreparedImage preparedImage(const QImage& image, RecognitionLevel level,
                                                     Polarity polarity = Polarity::ByGround, bool dotsStay = false,
                                                     bool stopsKept = true);

    // A band of a prepared picture's text rows: the rows [top, bottom] and the columns
    // [left, right] its ink spans. Bands are parted by rows that hold no dark pixel at all, a
    // quarter of a line high at least, so that no letter, mark over a letter or comma's tail is
    // cut; a band lower than half a line (a mark, a speck of the scene) joins the nearer one.
    // `lineHeight`: of the text's lines, in the picture's own pixels.
    struct RowBand {
        int top = 0;
        int bottom = 0;
        int left = 0;
        int right = 0;
    };
    [[nodiscard]] static QList<RowBand> textBands(const QImage& grey, int lineHeight);
    // What reading a band costs: its ink's width for each line height of it, one at least.
    [[nodiscard]] static double bandCost(const RowBand& band, int lineHeight);
    // `bands` in at most `groups` runs of neighbours, each as [first, last] index, such that the
    // costliest run (by bandCost) costs least.
    [[nodiscard]] static QList<std::pair<qsizetype, qsizetype>> bandGroups(const QList<RowBand>& bands, int lineHeight,
                                                                         qsizetype groups);

private:
    class Worker;
    Worker& workerFor(const QString& languages);
    // A second engine of a set whose models are all of one script, for the outline's reading
    // beside the first one.
    Worker& besideWorkerFor(const QString& languages);
    // The engines a reading on `first` spreads its bands of rows over: `first` and up to
    // kBandEngines − 1 more of its models, made on first use.
    std::vector<Worker*> bandWorkersFor(Worker& first);

    QString m_dataPath;
    // Tells a word from a misreading where two readings differ or a word is spelled anew.
    HunspellSpellChecker m_spelling{QStringLiteral("/usr/share/hunspell"), HunspellSpellChecker::recognitionLanguages()};
    std::mutex m_lock;  // guards m_workers
    std::map<QString, std::unique_ptr<Worker>> m_workers;
    // Whether the last zone read was led by a model outside its first reading's script (an
    // English subtitle read with the Russian models first): a game's subtitles keep their
    // language, so the next zone's first reading is likely unsure by script alone.
    std::atomic<bool> m_otherScriptLed{false};
};

}  // namespace tolveramin
