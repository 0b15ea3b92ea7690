// The texts the program shows but composes itself (statuses, failures, voice list errors, check
// rows) reach the window in Russian and are translated there. This scan follows them from where
// they are made: it finds every call that hands a text to be shown, builds the text as the
// program builds it (values as stand-ins), switches the interface to Ukrainian and runs it
// through L10n, as the window does. A text that stays Russian fails.
#include "features/l10n.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

const QString kValue = u"Xyz"_s;  // a stand-in for a value the program fills in

// Letters of Russian that Ukrainian does not have.
bool hasRussianOnlyLetter(const QString& text)
{
    static const QRegularExpression letters(u"[ыэъёЫЭЪЁ]"_s);
    return text.contains(letters);
}

bool hasCyrillic(const QString& text)
{
    static const QRegularExpression letters(u"\\p{Cyrillic}"_s);
    return text.contains(letters);
}

// The source with comments blanked; string literals stay.
QString withoutComments(const QString& source)
{
    QString out = source;
    const qsizetype n = out.size();
    for (qsizetype i = 0; i < n;) {
        if (out[i] == u'"' || out[i] == u'\'') {
            const QChar q = out[i++];
            while (i < n && out[i] != q) i += out[i] == u'\\' ? 2 : 1;
            ++i;
        } else if (out.mid(i, 2) == u"//"_s) {
            while (i < n && out[i] != u'\n') out[i++] = u' ';
        } else if (out.mid(i, 2) == u"/*"_s) {
            while (i < n && out.mid(i, 2) != u"*/"_s) {
                if (out[i] != u'\n') out[i] = u' ';
                ++i;
            }
            if (i < n) out[i++] = u' ', out[i++] = u' ';
        } else {
            ++i;
        }
    }
    return out;
}

// The arguments of the call whose bracket opens at `open`, split at the commas of its own level.
QStringList arguments(const QString& code, qsizetype open)
{
    QStringList args;
    QString current;
    int depth = 0;
    for (qsizetype i = open; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype start = i++;
            while (i < code.size() && code[i] != c) i += code[i] == u'\\' ? 2 : 1;
            if (depth >= 1) current += code.mid(start, i - start + 1);
            continue;
        }
        if (c == u'(' || c == u'{' || c == u'[') {
            if (depth++ == 0) continue;
        } else if (c == u')' || c == u'}' || c == u']') {
            if (--depth == 0) {
                args << current.trimmed();
                break;
            }
        } else if (c == u',' && depth == 1) {
            args << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    return args;
}

// The operands of `expression` joined by "+" at its own level.
QStringList operands(const QString& expression)
{
    QStringList out;
    QString current;
    int depth = 0;
    for (qsizetype i = 0; i < expression.size(); ++i) {
        const QChar c = expression[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype start = i++;
            while (i < expression.size() && expression[i] != c) i += expression[i] == u'\\' ? 2 : 1;
            current += expression.mid(start, i - start + 1);
            continue;
        }
        if (c == u'(' || c == u'{' || c == u'[') ++depth;
        if (c == u')' || c == u'}' || c == u']') --depth;
        if (c == u'+' && depth == 0) {
            out << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    out << current.trimmed();
    return out;
}

// One operand as the program fills it: a literal (its "%1" filled by .arg), a character, or a
// value. A choice between literals (cond ? "a" : "b") gives its first.
QString evaluate(const QString& operand)
{
    // A literal, and the literals right after it that the compiler joins to it.
    static const QRegularExpression literal(
        u"^\\(?\\s*(?:QStringLiteral\\(|QLatin1String\\(|u8?)?((?:\\s*\"(?:[^\"\\\\]|\\\\.)*\")+)"_s);
    static const QRegularExpression piece(u"\"((?:[^\"\\\\]|\\\\.)*)\""_s);
    static const QRegularExpression choice(u"\\?\\s*(?:QStringLiteral\\(|u)?\"((?:[^\"\\\\]|\\\\.)*)\""_s);
    static const QRegularExpression character(u"^QLatin1Char\\('(.)'\\)|^u'(.)'"_s);
    static const QRegularExpression numbered(u"%[0-9]"_s);
    QString text;
    if (const auto m = literal.match(operand); m.hasMatch()) {
        for (auto it = piece.globalMatch(m.captured(1)); it.hasNext();) text += it.next().captured(1);
    } else if (const auto c = choice.match(operand); c.hasMatch()) text = c.captured(1);
    else if (const auto ch = character.match(operand); ch.hasMatch()) return ch.captured(1) + ch.captured(2);
    else return kValue;
    text.replace(u"\\n"_s, u"\n"_s).replace(u"\\\""_s, u"\""_s);
    return text.replace(numbered, kValue);
}

QString compose(const QString& expression)
{
    static const QRegularExpression trimmed(u"^\\((.*)\\)\\.trimmed\\(\\)$"_s, QRegularExpression::DotMatchesEverythingOption);
    if (const auto m = trimmed.match(expression.trimmed()); m.hasMatch()) return compose(m.captured(1)).trimmed();
    QString out;
    for (const QString& operand : operands(expression)) out += evaluate(operand);
    return out;
}

// The calls that hand a text to the window, with the place of the shown text among their
// arguments.
struct Sink {
    QString callee;
    int argument;
};
const QList<Sink> kSinks{
    {u"setStatus"_s, 0},       // the status line
    {u"failed"_s, 0},          // the local engine's status
    {u"Failure"_s, 1},         // a failure's user text, shown where it ends
    {u"speechError"_s, 0},     // the cloud voices' failures
    {u"ttsFailure"_s, 1},      // the local engine's failures
    {u"webFailure"_s, 1},      // the web translator's failures
    {u"onError"_s, 0},         // the speech engine's error line
    {u"progress"_s, 0},        // the self-check's progress line
    {u"add"_s, 3},             // a self-check row's detail
    {u"row"_s, 2},             // a check row's detail
    {u"row"_s, 0},             // a check row's title
};

struct Shown {
    QString where;
    QString russian;
};

QList<Shown> shownTexts()
{
    QList<Shown> out;
    const QString root = QStringLiteral(TOLVERAMIN_SOURCE_DIR "/src");
    QDirIterator it(root, {u"*.cpp"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString code = withoutComments(QString::fromUtf8(file.readAll()));
        for (const Sink& sink : kSinks) {
            const QRegularExpression call(u"(?<![\\w])"_s + sink.callee + u"\\s*[({]"_s);
            for (auto m = call.globalMatch(code); m.hasNext();) {
                const auto found = m.next();
                const QStringList args = arguments(code, found.capturedEnd() - 1);
                if (args.size() <= sink.argument) continue;
                const QString text = compose(args.at(sink.argument));
                if (!hasCyrillic(text)) continue;
                const int line = int(code.left(found.capturedStart()).count(u'\n')) + 1;
                out << Shown{path.mid(root.size() + 1) + u':' + QString::number(line), text};
            }
        }
    }
    return out;
}

// Whether the table gives `text` a Ukrainian form that is the same as the Russian («Картинка»,
// «Пауза: %@»): such a text is translated, though it comes back unchanged.
bool sameInUkrainian(const QString& text)
{
    static const QRegularExpression placeholder(u"%(?:@|\\.[0-9]+f|lld|ld|d|f)"_s);
    for (auto it = L10n::table().cbegin(); it != L10n::table().cend(); ++it) {
        if (it.key() != it.value()) continue;
        QString pattern = u"^"_s;
        qsizetype from = 0;
        for (auto m = placeholder.globalMatch(it.key()); m.hasNext();) {
            const auto found = m.next();
            pattern += QRegularExpression::escape(it.key().mid(from, found.capturedStart() - from)) + u"(.+?)"_s;
            from = found.capturedEnd();
        }
        pattern += QRegularExpression::escape(it.key().mid(from)) + u"$"_s;
        if (QRegularExpression(pattern).match(text).hasMatch()) return true;
    }
    return false;
}

class UkrainianInterface : public ::testing::Test {
protected:
    void SetUp() override { L10n::setUkrainian(true); }
    void TearDown() override { L10n::setUkrainian(false); }
};

TEST_F(UkrainianInterface, EveryComposedStatusAndErrorIsShownInUkrainian)
{
    const QList<Shown> texts = shownTexts();
    ASSERT_FALSE(texts.isEmpty()) << "the scan found no shown texts";
    QString russian;
    for (const Shown& s : texts) {
        const QString shown = L10n::tr(s.russian);
        if (hasRussianOnlyLetter(shown) || (shown == s.russian && !sameInUkrainian(s.russian)))
            russian += s.where + u": \""_s + s.russian + u"\" → \""_s + shown + u"\"\n"_s;
    }
    EXPECT_TRUE(russian.isEmpty()) << "shown in Russian in the Ukrainian interface (add the pair, or its "
                                      "format string, to data/l10n/uk.json):\n"
                                   << russian.toStdString();
}

// Errors wrap errors: the wrapper and what it wraps are both translated, however they were
// composed.
TEST_F(UkrainianInterface, AWrappedErrorIsTranslatedInsideItsWrapper)
{
    const struct {
        QString russian;
        QString ukrainian;
    } cases[] = {
        {u"Ошибка озвучки: Не удалось прочитать звук."_s, u"Помилка озвучення: Не вдалося прочитати звук."_s},
        {u"Ошибка озвучки: Нет API-ключа для ElevenLabs."_s, u"Помилка озвучення: Немає API-ключа для ElevenLabs."_s},
        {u"Ошибка озвучки: OpenAI: ошибка 503."_s, u"Помилка озвучення: OpenAI: помилка 503."_s},
        {u"Локальный движок не запустился: Не удалось запустить движок: spawn failed"_s,
         u"Локальний рушій не запустився: Не вдалося запустити рушій: spawn failed"_s},
    };
    for (const auto& c : cases) EXPECT_EQ(L10n::tr(c.russian), c.ukrainian) << c.russian.toStdString();
}

TEST(ShownTextScan, BuildsTheTextAsTheProgramComposesIt)
{
    const struct {
        QString expression;
        QString text;
    } cases[] = {
        {u"QStringLiteral(\"Нет API-ключа для \") + name + QLatin1Char('.')"_s, u"Нет API-ключа для Xyz."_s},
        {u"QStringLiteral(\"Локальный движок: ошибка %1\").arg(answer->status)"_s, u"Локальный движок: ошибка Xyz"_s},
        {u"info.title + QStringLiteral(\" не установлен.\")"_s, u"Xyz не установлен."_s},
        {u"(videoMode ? QStringLiteral(\"Не удалось: \") : QStringLiteral(\"Нет: \")) + reason"_s, u"Не удалось: Xyz"_s},
        {u"u\"Готово\"_s"_s, u"Готово"_s},
        {u"QStringLiteral(\"Первая часть, \"\n \"вторая.\")"_s, u"Первая часть, вторая."_s},
    };
    for (const auto& c : cases) EXPECT_EQ(compose(c.expression), c.text) << c.expression.toStdString();

    // The arguments of a call, commas inside strings and inner calls kept.
    EXPECT_EQ(arguments(u"f(a, g(b, c), \"d, e\")"_s, 1), (QStringList{u"a"_s, u"g(b, c)"_s, u"\"d, e\""_s}));
}

}  // namespace
}  // namespace tolveramin
