/*
 * Finds who speaks in a subtitle line and what the label tells about that speaker. `lines` cuts a
 * stacked block into pieces, `split` takes the label off one piece, and `spokenText` strips what
 * should not be read aloud. The role, group and gender functions then judge a label by word
 * tables, mostly on its lower-case form. Patterns and word sets are function-local statics, built
 * on first use and only read afterwards. In most functions the order of the tests decides the
 * result, since the first one that applies returns.
 */
#include "speakers/speaker_parser.h"

#include "core/text.h"
#include "speakers/word_tables.h"

#include <QSet>

#include <unicode/uchar.h>

namespace tolveramin::SpeakerParser {

namespace {

const text::Regex& compiled(const QString& pattern, unsigned options)
{
    // Built once and kept for the whole process; a fixed pattern that fails is a build fault.
    auto* regex = new text::Regex(pattern, options);
    if (!regex->isValid()) qFatal("speaker parser: pattern does not compile: %s", qPrintable(regex->errorText()));
    return *regex;
}

// One to three capitalised words before a colon, at the start or after any whitespace, so a label
// can stand behind other text. Whitespace must follow the colon, which keeps forms such as
// «Глава:2» out. Group 1 is the label and group 2 the text after it; `DotAll` lets that text run
// over line breaks.
const text::Regex& nameLabel()
{
    static const text::Regex& r = compiled(QStringLiteral(
        "(?:^|\\s)([A-ZА-ЯЁ][A-Za-zА-Яа-яЁё'\\.\\-]{1,20}(?:\\s[A-ZА-ЯЁ][A-Za-zА-Яа-яЁё'\\.\\-]{1,20}){0,2})\\s?:\\s+(\\S.*)$"),
        text::Regex::DotAll);
    return r;
}

// A capitalised word with one or two lower-case words after it, as in «Старый рыбак: Клюёт!». It
// is tied to the start of the line, because in mid-text such a run could be an ordinary phrase.
const text::Regex& roleLabel()
{
    static const text::Regex& r = compiled(QStringLiteral(
        "^\\s*([A-ZА-ЯЁ][a-zа-яё\\-]{2,20}(?:\\s[a-zа-яё\\-]{2,20}){1,2})\\s?:\\s+(\\S.*)$"),
        text::Regex::DotAll);
    return r;
}

// The dash must have whitespace on both sides, so a hyphenated word is not cut. Ordinary sentences
// also use such dashes, so `split` accepts this form just for labels in capitals.
const text::Regex& dashLabel()
{
    static const text::Regex& r = compiled(QStringLiteral(
        "^\\s*([A-ZА-ЯЁ][A-Za-zА-Яа-яЁё'\\.]{1,20}(?:\\s[A-ZА-ЯЁ][A-Za-zА-Яа-яЁё'\\.]{1,20}){0,1})\\s+[—–-]\\s+(\\S.*)$"),
        text::Regex::DotAll);
    return r;
}

// Matches only the whitespace between a sentence end and the next label; both neighbours are
// lookarounds, so no text is lost in the cut. «Привет. Анна: Да.» breaks after the first full
// stop.
const text::Regex& stackBreak()
{
    static const text::Regex& r = compiled(QStringLiteral(
        "(?<=[.!?…»\"”])\\s+(?=[A-ZА-ЯЁ][A-Za-zА-Яа-яЁё'\\.\\-]{1,20}(?:\\s[A-Za-zА-Яа-яЁё'\\.\\-]{1,20}){0,2}\\s?:\\s)"),
        text::Regex::None);
    return r;
}

// Looser than the patterns of `split`: the words may begin in either case, but the label must open
// the text. The match takes in the colon and the whitespace after it, so removing it leaves the
// bare speech.
const text::Regex& leadingLabel()
{
    static const text::Regex& r = compiled(QStringLiteral(
        "^\\s*[A-Za-zА-Яа-яЁё][A-Za-zА-Яа-яЁё'\\-]*(?:\\s[A-Za-zА-Яа-яЁё][A-Za-zА-Яа-яЁё'\\-]*){0,2}\\s?:\\s+"),
        text::Regex::None);
    return r;
}

const text::Regex& blankRuns()
{
    static const text::Regex& r = compiled(QStringLiteral("\\s{2,}"), text::Regex::None);
    return r;
}

QSet<QString> setOf(const char* table)
{
    const QStringList& list = WordTables::list(table);
    return QSet<QString>(list.begin(), list.end());
}

const QSet<QString>& notNames()
{
    static const QSet<QString> s = setOf("not_names");
    return s;
}
const QSet<QString>& femaleWords()
{
    static const QSet<QString> s = setOf("female_words");
    return s;
}
const QSet<QString>& maleWords()
{
    static const QSet<QString> s = setOf("male_words");
    return s;
}
const QSet<QString>& groupWords()
{
    static const QSet<QString> s = setOf("group_words");
    return s;
}
const QSet<QString>& surnameEndings()
{
    static const QSet<QString> s = setOf("surname_endings");
    return s;
}

// The role stems that are single words, and the two that are phrases.
const QStringList& roleStems()
{
    static const QStringList stems = [] {
        QStringList out;
        for (const QString& stem : WordTables::list("role_words"))
            if (!stem.contains(u' ')) out << stem;
        return out;
    }();
    return stems;
}
const QStringList& rolePhrases()
{
    static const QStringList phrases = [] {
        QStringList out;
        for (const QString& stem : WordTables::list("role_words"))
            if (stem.contains(u' ')) out << stem;
        return out;
    }();
    return phrases;
}

// Words are the pieces between U+0020 spaces; empty pieces are dropped.
QStringList wordsOf(const QString& text)
{
    return text.split(u' ', Qt::SkipEmptyParts);
}

// Empty text gives 0, which is neither upper nor lower case, so both case tests below answer false
// for it.
char32_t firstCodePoint(const QString& text)
{
    if (text.isEmpty()) return 0;
    return text.toUcs4().value(0);
}

bool beginsLower(const QString& word)
{
    return u_isULowercase(static_cast<UChar32>(firstCodePoint(word)));
}

bool beginsUpper(const QString& word)
{
    return u_isUUppercase(static_cast<UChar32>(firstCodePoint(word)));
}

// Asks for a Unicode numeric value, so signs such as «Ⅳ» or «½» count as well as plain digits.
bool hasDigit(const QString& text)
{
    for (const char32_t c : text.toUcs4())
        if (u_getNumericValue(static_cast<UChar32>(c)) != U_NO_NUMERIC_VALUE) return true;
    return false;
}

bool endsWithAny(const QString& word, const QStringList& endings)
{
    for (const QString& ending : endings)
        if (word.endsWith(ending)) return true;
    return false;
}

bool containsPhraseStem(const QString& lowered)
{
    for (const QString& phrase : rolePhrases())
        if (lowered.contains(phrase)) return true;
    return false;
}

bool isRoleWord(const QString& word)
{
    const QString lowered = text::lower(word);
    for (const QString& stem : roleStems()) {
        if (!lowered.startsWith(stem)) continue;
        const QString rest = lowered.mid(stem.size());
        // A stem of up to three letters is too weak to stand before a long remainder: it can match
        // a five-letter word but not a six-letter one.
        if (stem.size() <= 3 && rest.size() >= 3) continue;
        // A remainder listed as a surname ending marks a surname built on a role word. The search
        // goes on, since another stem may still fit.
        if (surnameEndings().contains(rest)) continue;
        return true;
    }
    return false;
}

bool looksLikeVerb(const QString& word)
{
    return endsWithAny(text::lower(word), WordTables::list("verb_endings"));
}

bool roleGenderWords(const QString& label)
{
    for (const QString& word : wordsOf(label))
        if (femaleWords().contains(word) || maleWords().contains(word)) return true;
    return false;
}

// Gives one speaker one spelling however the subtitle writes it: «ОХРАННИК» becomes «Охранник»,
// and a listed alias becomes its canonical name. A single capital letter keeps its form. Aliases
// are compared in lower case after this step, and the first matching entry wins.
QString normalize(const QString& label)
{
    QString name = label;
    if (label == text::upper(label) && text::graphemeCount(label) >= 2) {
        QStringList words = wordsOf(text::lower(label));
        for (QString& word : words) {
            const QString first = text::graphemePrefix(word, 1);
            word = text::upper(first) + word.mid(first.size());
        }
        name = words.join(u' ');
    }
    const QString lowered = text::lower(name);
    for (const auto& [form, canonical] : aliases())
        if (form == lowered) return canonical;
    return name;
}

// Runs one label pattern and filters out matches that are not speakers. `rest` is written only on
// success, so a refused match leaves the caller's value untouched.
std::optional<QString> acceptedName(const text::Regex& pattern, const QString& line, bool capitalsOnly, QString& rest)
{
    const auto match = pattern.firstMatch(line);
    if (!match || match->groups.size() < 3 || match->groups.at(1).isNull() || match->groups.at(2).isNull())
        return std::nullopt;
    const QString label = match->groups.at(1);
    if (capitalsOnly && label != text::upper(label)) return std::nullopt;
    const QString name = normalize(label);
    const QStringList words = wordsOf(name);
    if (words.isEmpty() || notNames().contains(words.first())) return std::nullopt;
    // A lone word of five letters or more with a verb ending is taken as speech before a colon,
    // not as a name. Shorter words are spared, since an ending would make up much of a short name.
    if (words.size() == 1 && text::graphemeCount(text::lower(name)) >= 5 && looksLikeVerb(name)) return std::nullopt;
    rest = match->groups.at(2);
    return name;
}

bool isTrimmed(QChar c)
{
    return c.isSpace() || c == u'-' || c == u'—' || c == u'–';
}

}  // namespace

const QList<QPair<QString, QString>>& aliases()
{
    return WordTables::pairs("aliases");
}

const text::Regex& stageDirection()
{
    static const text::Regex& r = compiled(QStringLiteral("\\[[^\\]]*\\]|\\([^)]*\\)|\\*[^*]*\\*"), text::Regex::None);
    return r;
}

Split split(const QString& line)
{
    // The order matters: the first accepted label wins. A match that `acceptedName` refuses does
    // not end the search; the next pattern still gets the whole line.
    const struct {
        const text::Regex& pattern;
        bool capitalsOnly;
    } patterns[] = {{nameLabel(), false}, {roleLabel(), false}, {dashLabel(), true}};
    for (const auto& p : patterns) {
        QString rest;
        if (auto name = acceptedName(p.pattern, line, p.capitalsOnly, rest)) return {std::move(name), rest};
    }
    return {std::nullopt, line};
}

QStringList lines(const QString& text)
{
    QStringList pieces;
    qsizetype from = 0;
    for (const auto& match : stackBreak().allMatches(text)) {
        pieces << text.mid(from, match.start - from);
        from = match.end;
    }
    pieces << text.mid(from);
    QStringList kept;
    for (const QString& piece : pieces) {
        const QString trimmed = piece.trimmed();
        // Pieces of one character or none, such as a stray dash, are dropped. If that leaves
        // nothing, the original text is returned untrimmed.
        if (text::graphemeCount(trimmed) > 1) kept << trimmed;
    }
    return kept.isEmpty() ? QStringList{text} : kept;
}

QString spokenText(const QString& input)
{
    QString text = input;
    const qsizetype close = text.indexOf(u']');
    if (close >= 0) {
        const QString before = text.left(close);
        // A closing bracket with no opening one before it is the tail of a tag cut off by the
        // subtitle: «кашель] Привет» keeps « Привет». The limit of 24 characters stops a late
        // stray bracket from swallowing real speech.
        if (!before.contains(u'[') && text::graphemeCount(before) <= 24) text = text.mid(close + 1);
    }
    // The replacement is a space so that words on either side do not run together; `blankRuns`
    // later folds the doubled ones.
    text = stageDirection().replaceAll(text, QStringLiteral(" "));
    if (const auto label = leadingLabel().firstMatch(text)) {
        const QString lowered = text::lower(text.mid(label->start, label->end - label->start));
        bool speech = false;
        for (const QString& word : WordTables::list("label_lead_words")) {
            // A label that begins with a listed word is part of the speech and stays. The next
            // character must be a space or a colon, so a longer word that merely starts the same
            // way does not count.
            if (lowered.startsWith(word) && lowered.size() > word.size()) {
                const QChar next = lowered.at(word.size());
                if (next == u' ' || next == u':') speech = true;
            }
        }
        if (!speech) text.remove(label->start, label->end - label->start);
    }
    text = blankRuns().replaceAll(text, QStringLiteral(" "));
    qsizetype begin = 0, end = text.size();
    while (begin < end && isTrimmed(text.at(begin))) ++begin;
    while (end > begin && isTrimmed(text.at(end - 1))) --end;
    return text.mid(begin, end - begin);
}

// Tests run from the surest sign to the weakest. A number («Охранник 2») or a later word in lower
// case («Старый рыбак») makes a role at once. After that, a later capitalised word that is no role
// word makes the label a personal name, even if the first word is a role.
bool isRole(const QString& label)
{
    if (hasDigit(label)) return true;
    const QStringList words = wordsOf(label);
    for (qsizetype i = 1; i < words.size(); ++i)
        if (beginsLower(words[i])) return true;
    if (containsPhraseStem(text::lower(label))) return true;
    for (qsizetype i = 1; i < words.size(); ++i)
        if (beginsUpper(words[i]) && !isRoleWord(words[i])) return false;
    for (const QString& word : words)
        if (isRoleWord(word)) return true;
    return false;
}

bool isGroupRole(const QString& label)
{
    const QStringList words = wordsOf(text::lower(label));
    if (words.isEmpty()) return false;
    for (const QString& word : words)
        if (groupWords().contains(word)) return true;
    // With no listed group word, a last word in «ы» or «и» is read as a Russian plural, as in
    // «Охранники».
    return words.last().endsWith(u'ы') || words.last().endsWith(u'и');
}

// True for a label of two or three words that describes a voice without giving its gender. Each
// test removes labels that say more: numbers, groups, role phrases, gendered adjectives, and role
// words outside the listed heads.
bool isDescriptiveLabel(const QString& label)
{
    if (hasDigit(label) || isGroupRole(label)) return false;
    const QString lowered = text::lower(label);
    if (containsPhraseStem(lowered)) return false;
    const QStringList words = wordsOf(label);
    if (words.size() < 2 || words.size() > 3) return false;
    for (const QString& word : words) {
        const QString w = text::lower(word);
        for (const QString& adjective : WordTables::list("gender_adjectives"))
            if (w.startsWith(adjective)) return false;
        if (isRoleWord(word)) {
            bool head = false;
            for (const QString& stem : WordTables::list("descriptive_heads"))
                if (w.startsWith(stem)) head = true;
            if (!head) return false;
        }
    }
    return !roleGenderWords(lowered);
}

// Whole listed words outrank endings, and among them the first in the label decides. Endings are
// tried on the first two words only, where the adjective and its noun usually stand. Female
// endings are tested on both words before any male one, so they win when the two disagree.
Gender roleGender(const QString& label)
{
    const QStringList words = wordsOf(text::lower(label));
    if (words.isEmpty()) return Gender::Unknown;
    for (const QString& word : words) {
        if (femaleWords().contains(word)) return Gender::Female;
        if (maleWords().contains(word)) return Gender::Male;
    }
    const QStringList& female = WordTables::list("female_endings");
    for (qsizetype i = 0; i < std::min<qsizetype>(2, words.size()); ++i)
        if (endsWithAny(words[i], female)) return Gender::Female;
    const QStringList& male = WordTables::list("male_endings");
    for (qsizetype i = 0; i < std::min<qsizetype>(2, words.size()); ++i)
        if (endsWithAny(words[i], male)) return Gender::Male;
    return Gender::Unknown;
}

}  // namespace tolveramin::SpeakerParser
