/*
 * Reads a delivery from a subtitle line in three steps that do not call each other: detectMarks
 * weighs capitals and the final punctuation, findCue looks for telling words, and adjusted shifts
 * a given emotion by measured loudness. The word lists feed both wordCueTable and the search,
 * which goes through a copy that preparedCues builds once and keeps. List order matters, since the
 * search stops at its first hit.
 */
#include "speech/emotion.h"

#include "core/text.h"

#include <QStringList>

namespace tolveramin::EmotionMarks {
namespace {

constexpr const char* kQuiet[] = {"тсс", "тише", "шёпотом", "шепотом", "не шуми", "ни звука",
                                  "тихіше", "тихо!"};
constexpr const char* kHostile[] = {
    "заткнись", "убью", "сдохни", "урод", "ублюд", "мразь", "сволоч", "твою мать", "какого хрена",
    "какого черта", "какого чёрта", "пошёл ты", "пошел ты", "проваливай", "вали отсюда",
    "руки вверх", "лицом в пол", "ложись", "стоять", "ненавижу", "идиот", "кретин", "придурок",
    "замовкни", "вб'ю", "здохни", "покидьок", "ненавиджу"};
constexpr const char* kJoyful[] = {"ха-ха", "хаха", "ахах", "хе-хе", "хи-хи", "ура", "круто",
                                   "обожаю", "отлично", "отличн", "супер!", "классно", "чудово",
                                   "класно"};
constexpr const char* kPleading[] = {"пожалуйста", "прошу", "умоляю", "прости", "извини",
                                     "не надо", "помогите", "я боюсь", "страшно", "будь ласка",
                                     "благаю", "пробач", "вибач", "допоможіть"};

// Group order settles ties: a line with both "убью" and "тише" gives Quiet, wherever the words
// stand in it.
constexpr WordCueGroup kTable[] = {
    {WordCue::Quiet, kQuiet},
    {WordCue::Hostile, kHostile},
    {WordCue::Joyful, kJoyful},
    {WordCue::Pleading, kPleading},
};

// A cue word as it is searched: without "!", with its length in characters.
struct PreparedCue {
    WordCue cue;
    QString word;
    bool prefix;  // more than 5 characters: matches a word start
};

// Built on the first call; initialisation of a local static is thread-safe, so concurrent first
// callers are fine. Table order is kept.
const std::vector<PreparedCue>& preparedCues()
{
    static const std::vector<PreparedCue> cues = [] {
        std::vector<PreparedCue> out;
        for (const auto& group : kTable) {
            for (const char* word : group.words) {
                QString w = QString::fromUtf8(word);
                w.remove(QLatin1Char('!'));
                // Counted after "!" is gone: "супер!" has 6 characters but "супер" 5, so it
                // matches as a whole word. The mark has to go, because findCue blanks it in the
                // text too.
                out.push_back({group.cue, w, text::graphemeCount(w) > 5});
            }
        }
        return out;
    }();
    return cues;
}

// The first code point decides, so a letter with a combining accent counts once; an empty string
// yields 0, which is no letter.
bool isLetter(const QString& grapheme)
{
    const char32_t first = grapheme.toUcs4().value(0);
    return QChar::isLetter(first);
}

bool isUpperCase(const QString& grapheme)
{
    const QList<uint> scalars = grapheme.toUcs4();
    if (scalars.size() == 1 && QChar::isUpper(scalars.front())) return true;
    // Cased: upper- and lower-case forms differ, and this is the upper one.
    return grapheme == grapheme.toUpper() && grapheme != grapheme.toLower();
}

bool isClosingMark(const QString& g)
{
    static const QStringList marks{QStringLiteral("\u00BB"), QStringLiteral("\""), QStringLiteral("'"),
                                   QStringLiteral(")"),      QStringLiteral("]"),  QStringLiteral("\u201D"),
                                   QStringLiteral("\u2019")};
    return marks.contains(g);
}

bool isTailMark(const QString& g)
{
    return g == QLatin1String("!") || g == QLatin1String("?") || g == QLatin1String(".")
        || g == QStringLiteral("\u2026");
}

}  // namespace

Emotion detectMarks(const QString& text)
{
    const QStringList all = text::graphemes(text);
    qsizetype letters = 0;
    qsizetype upper = 0;
    for (const QString& g : all) {
        if (!isLetter(g)) continue;
        ++letters;
        if (isUpperCase(g)) ++upper;
    }
    // The minimum of 6 letters keeps short capitals such as "СТОЙ!" out (that one ends as Excited)
    // and rules out a division by zero. Exactly 7 capitals in 10 letters is not enough.
    if (letters >= 6 && double(upper) / double(letters) > 0.7) return Emotion::Shout;

    // Trailing spaces and closing quotes would hide the final marks: "Стой!" in quotes still gives
    // the tail "!".
    QStringList chars = text::graphemes(text.trimmed());
    while (!chars.isEmpty() && isClosingMark(chars.back())) chars.removeLast();
    qsizetype start = chars.size();
    while (start > 0 && isTailMark(chars[start - 1])) --start;
    const QString tail = chars.mid(start).join(QString());

    const bool bang = tail.contains(QLatin1Char('!'));
    const bool ask = tail.contains(QLatin1Char('?'));
    // Mixed marks are tested before single ones, so "Что?!" is a Shout, not a Question.
    if (bang && ask) return Emotion::Shout;
    if (tail.startsWith(QLatin1String("!!")) || tail.endsWith(QLatin1String("!!"))) return Emotion::Shout;
    if (bang) return Emotion::Excited;
    if (ask) return Emotion::Question;
    // A single full stop stays Neutral, while "Ну.." is Hesitant; "Что?.." has already left as a
    // Question.
    if (tail.contains(QChar(0x2026)) || tail.startsWith(QLatin1String(".."))) return Emotion::Hesitant;
    return Emotion::Neutral;
}

std::span<const WordCueGroup> wordCueTable() { return kTable; }

std::optional<WordCue> findCue(const QString& input)
{
    QString prepared = text::lower(input);
    // Hyphen and apostrophe are left out on purpose of matching: "ха-ха" and "вб'ю" contain them.
    static const QString blanked = QStringLiteral(",.!?\u2026:;\u00AB\u00BB\"()");
    for (QChar& c : prepared)
        if (blanked.contains(c)) c = QLatin1Char(' ');
    // The added spaces let the first and last words match like those in the middle.
    prepared = QLatin1Char(' ') + prepared + QLatin1Char(' ');

    const QString blank(QLatin1Char(' '));
    for (const PreparedCue& cue : preparedCues()) {
        // "сволоч" (6 characters) also finds "сволочи"; "ура" (3) does not find "ураган".
        const QString needle = cue.prefix ? blank + cue.word : blank + cue.word + blank;
        if (prepared.contains(needle)) return cue.cue;
    }
    return std::nullopt;
}

Emotion adjusted(Emotion emotion, std::optional<double> energy)
{
    if (!energy) return emotion;
    const double e = *energy;
    // Replaces even Whisper. A NaN energy fails all three comparisons and leaves the emotion as it
    // was.
    if (e >= 2.0) return Emotion::Shout;
    if (e >= 1.45) {
        switch (emotion) {
        case Emotion::Neutral:
        case Emotion::Question: return Emotion::Excited;
        case Emotion::Excited: return Emotion::Shout;
        default: return emotion;
        }
    }
    // Excited and Shout stay: a quiet voice does not cancel what the text shows.
    if (e <= 0.5) {
        switch (emotion) {
        case Emotion::Neutral:
        case Emotion::Question:
        case Emotion::Hesitant: return Emotion::Whisper;
        default: return emotion;
        }
    }
    return emotion;
}

}  // namespace tolveramin::EmotionMarks
