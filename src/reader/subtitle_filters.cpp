/*
 * Decides by fixed messages, patterns and letter counts whether a line is dialogue or interface
 * text, and rewrites lines for speech. isInterfaceText takes off the speaker label, tries the
 * fixed messages and then branches on the script: mostly Cyrillic text is judged by capitals and
 * punctuation, English text by word count and case. quickTrim runs a table of regex replacements
 * in order and then capitalises sentence starts. The message and pattern tables are function-local
 * statics, built at first use and only read afterwards.
 */
#include "reader/subtitle_filters.h"

#include "core/text.h"
#include "reader/speaker_labels.h"

#include <QSet>

#include <array>

namespace tolveramin {

namespace {

using text::Regex;

// Russian and Ukrainian pairs of the same interface messages, lower-cased.
const QSet<QString>& interfaceStrings()
{
    // Matched against the whole lower-cased line, not searched for within it: «Загрузка уровня»
    // finds no entry here. An entry with a capital letter could not match.
    static const QSet<QString> strings{
        QStringLiteral("інші підключення"), QStringLiteral("другие подключения"),
        QStringLiteral("підключення"),      QStringLiteral("подключение"),
        QStringLiteral("подключение…"),     QStringLiteral("загрузка"),
        QStringLiteral("завантаження"),     QStringLiteral("пауза"),
        QStringLiteral("нажмите любую кнопку"), QStringLiteral("натисніть будь-яку кнопку"),
        QStringLiteral("игра сохранена"),   QStringLiteral("гра збережена"),
        QStringLiteral("сохранение"),       QStringLiteral("збереження"),
    };
    return strings;
}

// At its end, a run of at least two words in Cyrillic capitals, the first of 3 or more
// letters: a button hint after a line («Подожди здесь ОТКРЫТЬ КАРТУ»).
const Regex& trailingCapitalWords()
{
    // The leading group keeps the run from starting inside a word, and the end anchor means
    // capitals earlier in the line do not count.
    static const Regex r(
        QStringLiteral("(^|\\s)[А-ЯЁІЇЄҐ]{3,}(\\s[А-ЯЁІЇЄҐ]{1,}){1,}\\s*$"));
    return r;
}

// The outer group does not capture: the sentence-start rule below relies on group 1 being its own
// prefix, which $1 puts back.
const QString kFillers = QStringLiteral(
    "(?:э+-?э*|эм+|хм+|м-?м+|ну|в общем|короче|кстати|знаешь|слушай|понимаешь|как бы|типа|"
    "вообще-то|честно говоря|на самом деле|так сказать|видишь ли)");

struct Replacement {
    Regex pattern;
    QString by;
};

const std::array<Replacement, 4>& trimReplacements()
{
    // Each rule works on the result of the one before, so the collapse of spaces comes last and
    // also closes gaps the others leave. «Я, кстати, ушёл» becomes «Я ушёл». In the repetition
    // rule group 1 is the word and group 2 its second saying with the separator; later sayings
    // fall outside both and are dropped, so «нет, нет, нет, нет» gives «нет, нет».
    static const std::array<Replacement, 4> replacements{{
        // a filler set off by commas inside a sentence
        {Regex(QStringLiteral("(?i),\\s*") + kFillers + QStringLiteral("\\s*,\\s*")),
         QStringLiteral(" ")},
        // a filler at the start of a sentence
        {Regex(QStringLiteral("(?i)(^|[.!?…]\\s+)") + kFillers + QStringLiteral("[,.…]+\\s*")),
         QStringLiteral("$1")},
        // a Cyrillic word said three or more times in a row is kept twice
        {Regex(QStringLiteral(
             "(?i)\\b([а-яёіїєґ]+)([,!.…]?\\s+\\1)(?:[,!.…]?\\s+\\1)+\\b")),
         QStringLiteral("$1$2")},
        {Regex(QStringLiteral("\\s{2,}")), QStringLiteral(" ")},
    }};
    return replacements;
}

bool hasLetter(const QString& s)
{
    bool has = false;
    text::forEachCodePoint(s, [&](char32_t cp) { has = has || QChar::isLetter(cp); });
    return has;
}

bool isPunctuation(QChar c)
{
    switch (c.category()) {
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
        return true;
    default:
        return false;
    }
}

// Strips the ends only, so the hyphen in «будь-яку» survives. A string of nothing but punctuation
// comes back empty.
QString trimmedOfPunctuation(const QString& s)
{
    qsizetype start = 0;
    qsizetype end = s.size();
    while (start < end && isPunctuation(s.at(start))) ++start;
    while (end > start && isPunctuation(s.at(end - 1))) --end;
    return s.mid(start, end - start);
}

}  // namespace

bool SubtitleFilters::isCyrillic(char32_t codePoint)
{
    return codePoint >= 0x0400 && codePoint <= 0x04FF;
}

bool SubtitleFilters::isInterfaceText(const QString& input, bool english,
                                      const SpeakerLabels& labels)
{
    const SpeakerSplit split = labels.split(input);
    if (split.speaker) return false;
    const QString t = split.line.trimmed();

    // Known messages come before the letter rules, since one in mixed case, such as «Игра
    // сохранена.», would pass as dialogue below.
    if (interfaceStrings().contains(trimmedOfPunctuation(text::lower(t)))) return true;

    qsizetype letters = 0;
    qsizetype cyrillic = 0;
    bool anyLower = false;
    text::forEachCodePoint(t, [&](char32_t cp) {
        if (!QChar::isLetter(cp)) return;
        ++letters;
        if (isCyrillic(cp)) ++cyrillic;
        if (QChar::isLower(cp)) anyLower = true;
    });
    if (letters == 0) return true;  // digits, symbols, nothing

    // Half is enough: 3 Cyrillic letters out of 6 take this branch.
    if (double(cyrillic) >= double(letters) / 2.0) {
        // Must precede the case test: a sentence followed by a button hint contains small letters
        // and would return false there.
        if (trailingCapitalWords().contains(t)) return true;
        // Short replies such as «ДА» or «НЕТ» stay dialogue even in capitals.
        if (letters < 4) return false;
        // Digits have no case, so «УРОВЕНЬ 2» still equals its upper-case form and ends up as a
        // label.
        if (t != text::upper(t)) return false;
        for (const QChar c : t)
            if (QStringView(u",.!?…").contains(c)) return false;  // a shouted sentence
        return true;  // a label in capitals without punctuation
    }

    if (english && isEnglishText(t)) {
        qsizetype words = 0;
        // Pieces without a letter do not count: «Level 2» has one word and is taken for a label.
        for (const QString& piece : t.split(u' ', Qt::SkipEmptyParts))
            if (hasLetter(piece)) ++words;
        if (words < 2) return true;  // a single English word is a label
        return !anyLower;            // English capitals are a label, mixed case is dialogue
    }
    // Reached by mostly non-Cyrillic text when English is not expected or isEnglishText rejects
    // it.
    return true;
}

bool SubtitleFilters::isEnglishText(const QString& t)
{
    qsizetype letters = 0;
    qsizetype ascii = 0;
    text::forEachCodePoint(t, [&](char32_t cp) {
        if (!QChar::isLetter(cp)) return;
        ++letters;
        if (cp < 0x80) ++ascii;
    });
    if (letters < 2) return false;
    // Only the script is tested, not the language. «café noir» has 7 ASCII letters of 8, or 0.875,
    // and passes; «año» has 2 of 3, about 0.67, and fails.
    return double(ascii) >= 0.8 * double(letters);
}

QString SubtitleFilters::quickTrim(const QString& input)
{
    QString s = input;
    for (const Replacement& r : trimReplacements()) s = r.pattern.replaceAll(s, r.by);
    s = s.trimmed();

    QString out;
    out.reserve(s.size());
    // Stays set across spaces until a letter or another sign clears it, so in «3 дня» the digit
    // uses it up and the д stays small.
    bool sentenceStart = true;
    qsizetype letters = 0;
    text::forEachCodePoint(s, [&](char32_t cp) {
        if (QChar::isLetter(cp)) {
            ++letters;
            const char32_t written = sentenceStart ? QChar::toUpper(cp) : cp;
            sentenceStart = false;
            out += QString::fromUcs4(&written, 1);
            return;
        }
        out += QString::fromUcs4(&cp, 1);
        if (cp == U'.' || cp == U'!' || cp == U'?' || cp == U'…')
            sentenceStart = true;
        else if (!QChar::isSpace(cp))
            sentenceStart = false;
    });
    // Letters are counted after trimming: «Хм...» loses everything to the filler rule, has 0
    // letters left, and the input is returned as it came.
    return letters > 1 ? out : input;
}

QString SubtitleFilters::nameSample(const QString& name, DubLanguage language)
{
    switch (language) {
    case DubLanguage::Russian:
        return QStringLiteral("Меня зовут ") + name + QStringLiteral(". Так я буду звучать в игре.");
    case DubLanguage::Ukrainian:
        return QStringLiteral("Мене звати ") + name + QStringLiteral(". Так я звучатиму в грі.");
    case DubLanguage::Spanish:
        return QStringLiteral("Me llamo ") + name + QStringLiteral(". Así sonaré en el juego.");
    case DubLanguage::Portuguese:
        return QStringLiteral("Meu nome é ") + name
            + QStringLiteral(". É assim que vou soar no jogo.");
    }
    // The switch has no default, so a compiler can point out a language without a case; a value
    // outside the four gives an empty string.
    return QString();
}

}  // namespace tolveramin
