// Every Russian literal that the program passes through tr must have a Ukrainian form in
// data/l10n/uk.json with the same placeholders in the same order. This test reads every
// source file under src/ (C++ and QML), finds those literals and names the file and line of
// each one without a pair; it also checks the table itself.
#include "features/l10n.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

// Selects the lexical rules and the spelling of the call to look for; .js files are read as Qml.
enum class SourceKind { Cpp, Qml };

// A literal found in a source, with its line counted from 1. The text has its escapes decoded,
// which is the form the table's keys have after JSON parsing.
struct TrLiteral {
    int line = 0;
    QString text;
    bool operator==(const TrLiteral&) const = default;
};

void PrintTo(const TrLiteral& l, std::ostream* os) { *os << l.line << ": \"" << l.text.toStdString() << '"'; }

bool isIdentifierChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// The source with comments blanked out (line breaks kept), and which characters are code:
// not inside a comment, a string or a character literal.
struct Lexed {
    // Has the same length as the source, so a position or line number found in one holds in the
    // other.
    QString text;
    std::vector<bool> code;
};

// The index just past the closing quote of the literal that opens at `open`.
qsizetype endOfQuoted(const QString& s, qsizetype open)
{
    const QChar quote = s.at(open);
    // A backslash steps over two characters, so an escaped quote does not end the literal: in
    // "a\"b" the index goes 1, 2, 4, 5 and the result is 6. A bare line break stops the search,
    // which keeps an unclosed quote from swallowing the lines after it.
    qsizetype i = open + 1;
    while (i < s.size() && s.at(i) != quote && s.at(i) != u'\n') i += s.at(i) == u'\\' ? 2 : 1;
    // The two-character step can pass the end of the text, so the result is capped at its size.
    return std::min(i + 1, s.size());
}

// For C++ raw strings: the identifier right before a quote is R, u8R, uR, UR or LR.
bool opensRawString(const QString& s, qsizetype quote)
{
    // Walks back over the whole identifier, so a name that merely ends in R, such as BAR, is not
    // taken for a raw prefix.
    qsizetype start = quote;
    while (start > 0 && isIdentifierChar(s.at(start - 1))) --start;
    const QStringView prefix = QStringView(s).mid(start, quote - start);
    return prefix == u"R" || prefix == u"u8R" || prefix == u"uR" || prefix == u"UR" || prefix == u"LR";
}

// A quote after a number is a digit separator (1'000), not a character literal.
bool isDigitSeparator(const QString& s, qsizetype quote)
{
    // Earlier separators are walked over too: at the second quote of 1'000'000 the walk ends on
    // the 1, a digit. For u'a' it ends on the u, so that quote opens a character literal.
    qsizetype start = quote;
    while (start > 0 && (isIdentifierChar(s.at(start - 1)) || s.at(start - 1) == u'\'')) --start;
    return start < quote && s.at(start).isDigit();
}

// Goes through the source once, jumping over each comment or literal as a whole. That is why //
// inside a string starts no comment and a quote inside a comment opens no string.
Lexed lex(const QString& s, SourceKind kind)
{
    Lexed out{s, std::vector<bool>(size_t(s.size()), true)};
    // Comments turn into spaces rather than being removed, so positions do not shift.
    auto blank = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            if (out.text[i] != u'\n') out.text[i] = u' ';
            out.code[size_t(i)] = false;
        }
    };
    // Only the flags are cleared, quotes included; the text stays because the literal readers
    // below take it from here.
    auto literal = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) out.code[size_t(i)] = false;
    };
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s.at(i);
        const QChar next = i + 1 < s.size() ? s.at(i + 1) : QChar();
        if (c == u'/' && next == u'/') {
            // The line break itself is not blanked and stays code.
            qsizetype end = s.indexOf(u'\n', i);
            if (end < 0) end = s.size();
            blank(i, end);
            i = end;
        } else if (c == u'/' && next == u'*') {
            qsizetype end = s.indexOf(u"*/"_s, i + 2);
            // An unclosed block comment runs to the end of the source.
            end = end < 0 ? s.size() : end + 2;
            blank(i, end);
            i = end;
        } else if (c == u'"' && kind == SourceKind::Cpp && opensRawString(s, i)) {
            // Has to be tried before the ordinary quote branch, because in R"(a"b)" the inner
            // quote ends nothing. The literal closes at a parenthesis, the delimiter and a quote,
            // hence the delimiter's length plus 2.
            const qsizetype paren = s.indexOf(u'(', i);
            const QString delimiter = s.mid(i + 1, paren - i - 1);
            qsizetype end = paren < 0 ? -1 : s.indexOf(u')' + delimiter + u'"', paren);
            end = end < 0 ? s.size() : end + delimiter.size() + 2;
            literal(i, end);
            i = end;
        } else if (c == u'"' || (c == u'\'' && (kind == SourceKind::Qml || !isDigitSeparator(s, i)))
                   || (c == u'`' && kind == SourceKind::Qml)) {
            const qsizetype end = endOfQuoted(s, i);
            literal(i, end);
            i = end;
        } else {
            ++i;
        }
    }
    return out;
}

// Comments are spaces in the lexed text, so this passes over them as well.
void skipSpace(const QString& s, qsizetype& pos)
{
    while (pos < s.size() && s.at(pos).isSpace()) ++pos;
}

// Moves pos only on a match, so a caller can try several words in turn from the same place. No
// word boundary is checked after the word.
bool take(const QString& s, qsizetype& pos, QStringView word)
{
    if (QStringView(s).mid(pos).startsWith(word)) {
        pos += word.size();
        return true;
    }
    return false;
}

// The characters between the quotes, with the escapes of C++ and JavaScript decoded.
QString decodeEscapes(QStringView body)
{
    QString out;
    for (qsizetype i = 0; i < body.size(); ++i) {
        // A backslash that is the last character has nothing to escape and is kept as it is.
        if (body.at(i) != u'\\' || i + 1 == body.size()) {
            out += body.at(i);
            continue;
        }
        const QChar e = body.at(++i);
        auto hex = [&](qsizetype maxDigits) {
            qsizetype n = 0;
            while (n < maxDigits && i + 1 + n < body.size() && isxdigit(body.at(i + 1 + n).toLatin1())) ++n;
            const char32_t code = body.mid(i + 1, n).toUInt(nullptr, 16);
            i += n;
            out += QString::fromUcs4(&code, 1);
        };
        switch (e.unicode()) {
        case u'n': out += u'\n'; break;
        case u't': out += u'\t'; break;
        case u'r': out += u'\r'; break;
        case u'0': out += QChar(0); break;
        case u'\n': break;  // a line continuation
        case u'x': hex(2); break;
        case u'u':
            if (i + 1 < body.size() && body.at(i + 1) == u'{') {
                const qsizetype close = body.indexOf(u'}', i);
                const char32_t code = body.mid(i + 2, close - i - 2).toUInt(nullptr, 16);
                out += QString::fromUcs4(&code, 1);
                i = close;
            } else {
                hex(4);
            }
            break;
        case u'U': hex(8); break;
        default: out += e; break;  // \" \' \\ \? and the like
        }
    }
    return out;
}

// One C++ string literal at `pos` (with its encoding prefix, raw or not, and a Qt string
// suffix), or nothing.
std::optional<QString> cppLiteral(const Lexed& lexed, qsizetype& pos)
{
    const QString& s = lexed.text;
    // Works on a copy, so pos stays put when there is no literal here.
    qsizetype p = pos;
    // Longer prefixes come first: if u were tried before u8, the 8 would be left standing where
    // the quote is expected.
    for (QStringView prefix : {u"u8R", u"uR", u"UR", u"LR", u"u8", u"R", u"u", u"U", u"L"})
        if (take(s, p, prefix)) break;
    // The lexer must have marked this quote as part of a literal; a quote still counted as code
    // opens nothing.
    if (p >= s.size() || s.at(p) != u'"' || lexed.code[size_t(p)]) return std::nullopt;
    QString text;
    qsizetype end = 0;
    // Raw text is taken as written, while an ordinary body goes through the escape decoder.
    if (QStringView(s).mid(pos, p - pos).endsWith(u'R')) {
        const qsizetype paren = s.indexOf(u'(', p);
        if (paren < 0) return std::nullopt;
        const QString delimiter = s.mid(p + 1, paren - p - 1);
        const qsizetype close = s.indexOf(u')' + delimiter + u'"', paren);
        if (close < 0) return std::nullopt;
        text = s.mid(paren + 1, close - paren - 1);
        end = close + delimiter.size() + 2;
    } else {
        end = endOfQuoted(s, p);
        // The length leaves out both quotes: for "ab" at index 0 the end is 4, so the body is 2
        // characters long.
        text = decodeEscapes(QStringView(s).mid(p + 1, end - p - 2));
    }
    pos = end;
    // The suffix is optional. Anything else after the quote, such as .arg, is left for the caller
    // to reject.
    if (!take(s, pos, u"_qs")) take(s, pos, u"_s");
    return text;
}

// Adjacent C++ literals are one literal.
std::optional<QString> cppLiterals(const Lexed& lexed, qsizetype& pos)
{
    // Stays empty when there is no literal at all, which differs from an empty literal "".
    std::optional<QString> joined;
    for (;;) {
        // The space is skipped on a copy, so pos ends right behind the last literal and not behind
        // the blanks after it.
        qsizetype p = pos;
        skipSpace(lexed.text, p);
        const std::optional<QString> next = cppLiteral(lexed, p);
        if (!next) return joined;
        joined = joined.value_or(QString()) + *next;
        pos = p;
    }
}

std::optional<QString> jsLiteral(const Lexed& lexed, qsizetype& pos)
{
    const QString& s = lexed.text;
    if (pos >= s.size() || (s.at(pos) != u'"' && s.at(pos) != u'\'') || lexed.code[size_t(pos)])
        return std::nullopt;
    const qsizetype end = endOfQuoted(s, pos);
    const QString text = decodeEscapes(QStringView(s).mid(pos + 1, end - pos - 2));
    pos = end;
    return text;
}

// "a" + "b" + …: literals joined with "+" are one literal.
std::optional<QString> jsLiterals(const Lexed& lexed, qsizetype& pos)
{
    // pos moves only once the whole chain has proved to be literals.
    qsizetype p = pos;
    skipSpace(lexed.text, p);
    std::optional<QString> joined = jsLiteral(lexed, p);
    if (!joined) return std::nullopt;
    for (;;) {
        qsizetype q = p;
        skipSpace(lexed.text, q);
        if (!take(lexed.text, q, u"+")) break;
        skipSpace(lexed.text, q);
        const std::optional<QString> next = jsLiteral(lexed, q);
        if (!next) return std::nullopt;  // a literal plus a value: composed, not a literal
        *joined += *next;
        p = q;
    }
    pos = p;
    return joined;
}

// The argument at `pos` (just after the opening parenthesis) when it is nothing but a
// literal, in one of the forms the code uses.
std::optional<QString> literalArgument(const Lexed& lexed, qsizetype pos, SourceKind kind)
{
    // Here pos is a copy, so the caller's search position is untouched.
    const QString& s = lexed.text;
    std::optional<QString> text;
    skipSpace(s, pos);
    if (kind == SourceKind::Qml) {
        text = jsLiterals(lexed, pos);
    } else if (take(s, pos, u"QStringLiteral") || take(s, pos, u"QString::fromUtf8")
               || take(s, pos, u"QString")) {
        skipSpace(s, pos);
        if (!take(s, pos, u"(")) return std::nullopt;
        text = cppLiterals(lexed, pos);
        skipSpace(s, pos);
        if (!take(s, pos, u")")) return std::nullopt;
    } else {
        text = cppLiterals(lexed, pos);
    }
    skipSpace(s, pos);
    // The closing parenthesis is what proves that the literal is the whole argument. In
    // tr(QStringLiteral("a") + label) a plus stands here instead, so nothing is returned.
    if (!text || !take(s, pos, u")")) return std::nullopt;
    return text;
}

// Line breaks survive the blanking of comments, so counting those before pos gives the line in the
// original source.
int lineAt(const QString& s, qsizetype pos) { return int(QStringView(s).left(pos).count(u'\n')) + 1; }

// `title: "…"` directly inside one of the titled controls, which pass it through L10n.tr.
void findTitles(const Lexed& lexed, std::vector<TrLiteral>& out)
{
    static const QRegularExpression control(u"\\bTitled(?:Button|RoleButton|Label|Toggle)\\s*\\{"_s);
    // \G ties the match to the offset passed in, so the pattern tests that one place instead of
    // searching ahead.
    static const QRegularExpression title(u"\\Gtitle\\s*:"_s);
    const QString& s = lexed.text;
    // The match stops at the opening brace, so a titled control nested in another is found and
    // scanned in its own right.
    for (auto it = control.globalMatch(s); it.hasNext();) {
        const auto match = it.next();
        if (!lexed.code[size_t(match.capturedStart())]) continue;
        // The opening brace is already behind the match, hence 1. A nested Item raises it to 2,
        // which hides that item's title.
        int depth = 1;
        for (qsizetype p = match.capturedEnd(); p < s.size() && depth > 0; ++p) {
            // Braces and words inside strings must not count.
            if (!lexed.code[size_t(p)]) continue;
            if (s.at(p) == u'{') ++depth;
            if (s.at(p) == u'}') --depth;
            // The check of the character before p rejects subtitle: and a dotted name such as
            // label.title:.
            if (depth != 1 || (p > 0 && (isIdentifierChar(s.at(p - 1)) || s.at(p - 1) == u'.')))
                continue;
            const auto t = title.match(s, p);
            if (!t.hasMatch()) continue;
            qsizetype q = t.capturedEnd();
            // The title counts only if the literal is the whole value. Just spaces and tabs are
            // skipped after it, because a line break ends the binding and has to be seen by the
            // check below.
            const std::optional<QString> text = jsLiterals(lexed, q);
            while (q < s.size() && (s.at(q) == u' ' || s.at(q) == u'\t')) ++q;
            if (text && (q == s.size() || s.at(q) == u'\n' || s.at(q) == u';' || s.at(q) == u'}'))
                out.push_back({lineAt(s, t.capturedStart()), *text});
        }
    }
}

std::vector<TrLiteral> findTrLiterals(const QString& source, SourceKind kind)
{
    const Lexed lexed = lex(source, kind);
    const QString& s = lexed.text;
    const QString call = kind == SourceKind::Cpp ? u"L10n::tr"_s : u"L10n.tr"_s;
    std::vector<TrLiteral> out;
    // Restarts one character after the last hit, so calls that were skipped or rejected do not
    // stop the search.
    for (qsizetype at = s.indexOf(call); at >= 0; at = s.indexOf(call, at + 1)) {
        if (!lexed.code[size_t(at)]) continue;
        // MyL10n is another name in both languages. A qualifier is accepted in C++, as in
        // tolveramin::L10n::tr, but in QML a dot in front means some other object's L10n.
        if (at > 0 && (isIdentifierChar(s.at(at - 1)) || (kind == SourceKind::Qml && s.at(at - 1) == u'.')))
            continue;
        qsizetype pos = at + call.size();
        // A longer function name that merely begins with tr is not the call.
        if (pos < s.size() && isIdentifierChar(s.at(pos))) continue;
        skipSpace(s, pos);
        if (!take(s, pos, u"(")) continue;
        if (const auto text = literalArgument(lexed, pos, kind)) out.push_back({lineAt(s, at), *text});
    }
    // Titles come after the calls, so the result is not sorted by line across the two; expected
    // lists have to keep this order.
    if (kind == SourceKind::Qml) findTitles(lexed, out);
    return out;
}

// ---- the scanner itself --------------------------------------------------------------

struct ScanCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    SourceKind kind;
    QString source;
    std::vector<TrLiteral> expected;
};

void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class L10nSourceScanner : public ::testing::TestWithParam<ScanCase> {};

TEST_P(L10nSourceScanner, FindsTheLiteralsPassedToTr)
{
    EXPECT_EQ(findTrLiterals(GetParam().source, GetParam().kind), GetParam().expected);
}

constexpr auto Cpp = SourceKind::Cpp;
constexpr auto Qml = SourceKind::Qml;

INSTANTIATE_TEST_SUITE_P(Cases, L10nSourceScanner, ::testing::Values(
    ScanCase{"StringLiteralMacro", Cpp, u"x = L10n::tr(QStringLiteral(\"Голоса\"));"_s, {{1, u"Голоса"_s}}},
    ScanCase{"UdlSuffix", Cpp, u"L10n::tr(u\"Голоса\"_s)"_s, {{1, u"Голоса"_s}}},
    ScanCase{"PlainLiteral", Cpp, u"L10n::tr(\"Голоса\")"_s, {{1, u"Голоса"_s}}},
    ScanCase{"FromUtf8", Cpp, u"L10n::tr(QString::fromUtf8(\"Голоса\"))"_s, {{1, u"Голоса"_s}}},
    ScanCase{"AdjacentLiteralsOverLines", Cpp,
             u"int a;\nreturn tolveramin::L10n::tr( QStringLiteral( \"Шаг %lld \"\n   \"из %lld\" ) );"_s,
             {{2, u"Шаг %lld из %lld"_s}}},
    ScanCase{"AdjacentUdlLiterals", Cpp, u"L10n::tr(u\"Шаг \" u\"%lld\"_s)"_s, {{1, u"Шаг %lld"_s}}},
    ScanCase{"Escapes", Cpp, u"L10n::tr(u\"Кнопка \\\"Старт\\\"\\nниже\"_s)"_s,
             {{1, u"Кнопка \"Старт\"\nниже"_s}}},
    ScanCase{"RawString", Cpp, u"L10n::tr(QString::fromUtf8(R\"(Путь C:\\игры)\"))"_s,
             {{1, u"Путь C:\\игры"_s}}},
    ScanCase{"CommentsAreNotCode", Cpp,
             u"// L10n::tr(\"в комментарии\")\n/* L10n::tr(\"в блоке\") */ L10n::tr(u\"Окно\"_s);"_s,
             {{2, u"Окно"_s}}},
    ScanCase{"CallInsideAStringIsNotACall", Cpp, u"auto s = \"L10n::tr(\\\"в строке\\\")\";"_s, {}},
    ScanCase{"ComposedArgumentsAreNotLiterals", Cpp,
             u"L10n::tr(status); L10n::tr(QStringLiteral(\"Читаю: \") + label);\n"
             u"L10n::tr(u\"%1\"_s.arg(x)); MyL10n::tr(u\"нет\"_s);"_s, {}},
    ScanCase{"DigitSeparatorIsNotACharLiteral", Cpp,
             u"int n = 1'000; L10n::tr(u\"Голоса\"_s); char c = '\"';\nL10n::tr(u\"Окно\"_s);"_s,
             {{1, u"Голоса"_s}, {2, u"Окно"_s}}},
    ScanCase{"QmlQuotes", Qml, u"text: L10n.tr(\"Голоса\")\ntext: L10n.tr('Окно')"_s,
             {{1, u"Голоса"_s}, {2, u"Окно"_s}}},
    ScanCase{"QmlConcatenation", Qml, u"L10n.tr(\"Шаг %lld \" +\n \"из %lld\")"_s,
             {{1, u"Шаг %lld из %lld"_s}}},
    ScanCase{"QmlNonLiterals", Qml,
             u"L10n.tr(title); L10n.tr(\"Читаю: \" + name); Other.L10n.tr(\"нет\"); MyL10n.tr(\"нет\")"_s, {}},
    ScanCase{"QmlCommentsAndStrings", Qml,
             u"// L10n.tr(\"нет\")\nproperty string s: \"L10n.tr('нет')\"\n/* L10n.tr(\"нет\") */"_s, {}},
    ScanCase{"TitledControls", Qml,
             u"TitledButton { title: \"Закрыть\"; onClicked: close() }\n"
             u"TitledToggle {\n    title: \"Звук\"\n    Item { title: \"вложенный\" }\n"
             u"    subtitle: \"нет\"\n}\nTitledLabel { title: cond ? \"а\" : \"б\" }"_s,
             {{1, u"Закрыть"_s}, {3, u"Звук"_s}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the table and the sources --------------------------------------------------------

const QString kSourceDir = QStringLiteral(TOLVERAMIN_SOURCE_DIR);
// Initialised after kSourceDir because it follows it in the same file; the two must keep this
// order.
const QString kTablePath = kSourceDir + u"/data/l10n/uk.json"_s;

struct TableFile {
    bool parsed = false;
    std::vector<std::pair<QString, QString>> pairs;  // in file order, duplicates included
    QStringList lines;
};

TableFile readTableFile()
{
    TableFile table;
    QFile file(kTablePath);
    if (!file.open(QIODevice::ReadOnly)) return table;
    const QByteArray bytes = file.readAll();
    table.lines = QString::fromUtf8(bytes).split(u'\n');
    // Collected while parsing, since the finished object holds one entry per key and would hide a
    // key given twice.
    std::vector<std::string> keys;
    const auto json = nlohmann::ordered_json::parse(
        bytes.constData(), bytes.constData() + bytes.size(),
        [&](int depth, nlohmann::ordered_json::parse_event_t event, nlohmann::ordered_json& parsed) {
            // Depth 1 is the top-level object; keys of nested objects are left out.
            if (event == nlohmann::ordered_json::parse_event_t::key && depth == 1)
                keys.push_back(parsed.get<std::string>());
            return true;
        },
        /*allow_exceptions=*/false);
    // Broken JSON or another top-level type leaves parsed false, which the tests assert on before
    // using the pairs.
    if (json.is_discarded() || !json.is_object()) return table;
    table.parsed = true;
    for (const std::string& key : keys) {
        // A key given twice yields two pairs with the same value, the one the object kept.
        const auto& value = json.at(key);
        // A value that is not a string becomes an empty text, which the table test reports as
        // having no Ukrainian form.
        table.pairs.emplace_back(QString::fromStdString(key),
                                 value.is_string() ? QString::fromStdString(value.get<std::string>())
                                                   : QString());
    }
    return table;
}

int lineOfKey(const TableFile& table, const QString& key)
{
    // Dumping the key as JSON restores its quotes and escapes, so it can be compared with the raw
    // line. The pair has to begin its line with the colon right after the key; otherwise the
    // result is 0. For a repeated key the first line is given.
    const QString quoted = QString::fromStdString(nlohmann::json(key.toStdString()).dump());
    for (qsizetype i = 0; i < table.lines.size(); ++i)
        if (table.lines.at(i).trimmed().startsWith(quoted + u':')) return int(i) + 1;
    return 0;
}

TEST(L10nSources, TheTableIsSortedWithoutDuplicatesAndKeepsEveryPlaceholder)
{
    const TableFile table = readTableFile();
    ASSERT_TRUE(table.parsed) << kTablePath.toStdString() << " is not a JSON object";
    ASSERT_FALSE(table.pairs.empty());
    for (size_t i = 0; i < table.pairs.size(); ++i) {
        const auto& [key, value] = table.pairs[i];
        const std::string where = "data/l10n/uk.json:" + std::to_string(lineOfKey(table, key)) + ": \""
                                  + key.toStdString() + "\"";
        EXPECT_FALSE(key.isEmpty()) << where << ": empty key";
        EXPECT_FALSE(value.isEmpty()) << where << ": no Ukrainian text";
        EXPECT_EQ(L10n::placeholders(key), L10n::placeholders(value))
            << where << ": the Ukrainian form has other placeholders";
        if (i > 0) {
            // Compared by code point, because UTF-16 units sort differently: U+1F600 starts with
            // the unit D83D and would come before U+FF01.
            const QList<uint> previous = table.pairs[i - 1].first.toUcs4();
            const QList<uint> current = key.toUcs4();
            // The comparison is strict, so two equal neighbours fail just like two in the wrong
            // order.
            EXPECT_TRUE(std::lexicographical_compare(previous.begin(), previous.end(), current.begin(),
                                                     current.end()))
                << where << ": out of order or given twice (keep the keys sorted)";
        }
    }
}

TEST(L10nSources, TheProgramCarriesTheTableOfTheRepository)
{
    const TableFile file = readTableFile();
    ASSERT_TRUE(file.parsed);
    // A hash ignores order, so this compares content only; the order of the file is checked by the
    // test above.
    QHash<QString, QString> expected;
    for (const auto& [key, value] : file.pairs) expected.insert(key, value);
    EXPECT_EQ(L10n::table(), expected) << "rebuild: the compiled-in table is not data/l10n/uk.json";
}

TEST(L10nSources, EveryLiteralPassedToTrHasAUkrainianPair)
{
    const TableFile table = readTableFile();
    ASSERT_TRUE(table.parsed);
    QHash<QString, QString> pairs;
    for (const auto& [key, value] : table.pairs) pairs.insert(key, value);

    const QDir root(kSourceDir);
    int scanned = 0;
    QDirIterator it(kSourceDir + u"/src"_s, {u"*.cpp"_s, u"*.h"_s, u"*.hpp"_s, u"*.cc"_s, u"*.qml"_s, u"*.js"_s},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // A file that cannot be read ends the test with a failure instead of being passed over.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const SourceKind kind = path.endsWith(u".qml"_s) || path.endsWith(u".js"_s) ? SourceKind::Qml
                                                                                  : SourceKind::Cpp;
        ++scanned;
        for (const TrLiteral& literal : findTrLiterals(QString::fromUtf8(file.readAll()), kind)) {
            const std::string where = root.relativeFilePath(path).toStdString() + ":"
                                      + std::to_string(literal.line) + ": \"" + literal.text.toStdString()
                                      + "\"";
            const auto pair = pairs.constFind(literal.text);
            if (pair == pairs.cend()) {
                // Goes on after a failure, so one run lists all the literals without a pair.
                ADD_FAILURE() << where << " has no pair in data/l10n/uk.json";
                continue;
            }
            EXPECT_EQ(L10n::placeholders(literal.text), L10n::placeholders(*pair))
                << where << ": its Ukrainian form has other placeholders";
        }
    }
    // With a wrong source folder the loop would check nothing and the test would pass; this makes
    // it fail.
    EXPECT_GT(scanned, 0) << "no sources under " << kSourceDir.toStdString();
}

}  // namespace
}  // namespace tolveramin
