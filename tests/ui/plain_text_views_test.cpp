// Every view text of the program is plain text: a QML Text left to guess its format renders a
// string that looks like markup as rich text and loads the pictures an <img> in it names, and
// window titles, captions and lines come from outside. The scan reads every .qml under src/.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace tolveramin {
namespace {

using namespace Qt::StringLiterals;

// The file with comments removed and string contents blanked (quotes kept), so braces,
// names and "textFormat" inside them are not taken for code. Offsets stay those of the file.
QString codeOnly(const QString& qml)
{
    QString out = qml;
    qsizetype i = 0;
    const qsizetype n = out.size();
    while (i < n) {
        const QChar c = out[i];
        if (c == u'/' && i + 1 < n && out[i + 1] == u'/') {
            while (i < n && out[i] != u'\n') out[i++] = u' ';
        } else if (c == u'/' && i + 1 < n && out[i + 1] == u'*') {
            while (i < n && !(out[i] == u'*' && i + 1 < n && out[i + 1] == u'/')) {
                if (out[i] != u'\n') out[i] = u' ';
                ++i;
            }
            if (i < n) out[i++] = u' ';
            if (i < n) out[i++] = u' ';
        } else if (c == u'"' || c == u'\'' || c == u'`') {
            ++i;
            while (i < n && out[i] != c) {
                if (out[i] == u'\\' && i + 1 < n) out[i++] = u' ';
                if (out[i] != u'\n') out[i] = u' ';
                ++i;
            }
            ++i;
        } else {
            ++i;
        }
    }
    return out;
}

// The block opened at `open` with its children's blocks blanked, so only the object's own
// bindings are left; offsets stay those of the file, from `open` on.
QString ownBody(const QString& code, qsizetype open)
{
    QString body;
    int depth = 0;
    for (qsizetype i = open; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'{') ++depth;
        if (c == u'}') --depth;
        body += (depth == 1 || c == u'\n') ? c : u' ';
        if (depth == 0) break;
    }
    return body;
}

// The binding of `property` in an object's own body, as it stands in the original file.
QString binding(const QString& original, const QString& code, qsizetype open, const QString& property)
{
    const QRegularExpression re(u"(?:^|[\\s;{])"_s + QRegularExpression::escape(property) + u"\\s*:\\s*([^;\\n]*)"_s);
    const auto m = re.match(ownBody(code, open));
    if (!m.hasMatch()) return {};
    static const QRegularExpression closing(u"[\\s}]+$"_s);
    return original.mid(open + m.capturedStart(1), m.capturedLength(1)).remove(closing);
}

struct Finding {
    int line;
    QString type;
    QString why;
};

// Texts that may use markup, each with its reason: the binding must start as written here.
struct Allowed {
    QString file;
    QString textBinding;
};
const QList<Allowed> kMarkupAllowed{
    // The browser steps: fixed interface texts with **bold** marks.
    {u"VideoPanel.qml"_s, u"modelData.replace("_s},
    // The two method buttons: an inline list of interface texts.
    {u"VideoPanel.qml"_s, u"modelData.title"_s},
    // The dictionary's help: fixed interface texts with **bold** marks, escaped first.
    {u"PronunciationPanel.qml"_s, u"L10n.tr(modelData).replace("_s},
    // The design system's button takes its caller's format, which the scan holds to plain
    // text below.
    {u"SoftButton.qml"_s, u"control.text"_s},
    // The provider picker: the program's own list of service names.
    {u"KeyGuideSheet.qml"_s, u"modelData"_s},
};

bool allowed(const QString& file, const QString& textBinding)
{
    for (const Allowed& a : kMarkupAllowed)
        if (file.endsWith(u'/' + a.file) || file == a.file)
            if (textBinding.startsWith(a.textBinding)) return true;
    return false;
}

// What the scan finds wrong in one QML file.
QList<Finding> scan(const QString& file, const QString& qml)
{
    const QString code = codeOnly(qml);
    QList<Finding> out;
    auto lineOf = [&](qsizetype at) { return int(code.left(at).count(u'\n')) + 1; };

    // Texts that render by format: they must say plain text.
    static const QRegularExpression textItem(u"(?<![\\w.])(Text|Label|TextArea|TextEdit)\\s*\\{"_s);
    for (auto it = textItem.globalMatch(code); it.hasNext();) {
        const auto m = it.next();
        const qsizetype open = m.capturedEnd() - 1;
        const QString type = m.captured(1);
        const QString format = binding(qml, code, open, u"textFormat"_s);
        const bool editLike = type == u"TextArea"_s || type == u"TextEdit"_s;
        const QString plain = editLike ? u"TextEdit.PlainText"_s : u"Text.PlainText"_s;
        if (format == plain) continue;
        if (!format.isEmpty() && allowed(file, binding(qml, code, open, u"text"_s))) continue;
        out << Finding{lineOf(m.capturedStart(1)), type,
                       format.isEmpty() ? u"no textFormat"_s : u"textFormat "_s + format};
    }

    // The program's button draws its label in the format its caller gives: only plain text.
    static const QRegularExpression softButton(u"(?<![\\w.])SoftButton\\s*\\{"_s);
    for (auto it = softButton.globalMatch(code); it.hasNext();) {
        const auto m = it.next();
        const QString format = binding(qml, code, m.capturedEnd() - 1, u"textFormat"_s);
        if (!format.isEmpty() && format != u"Text.PlainText"_s)
            out << Finding{lineOf(m.capturedStart()), u"SoftButton"_s, u"textFormat "_s + format};
    }

    // Stock controls draw their text through IconLabel, which guesses the format: one that
    // shows list data needs a plain contentItem of its own (PlainMenuItem for menus).
    static const QRegularExpression stockItem(
        u"(?<![\\w.])(MenuItem|Button|ToolButton|TabButton|ItemDelegate|CheckBox|RadioButton|Switch|CheckDelegate|"
        "RadioDelegate|SwitchDelegate|MenuBarItem)\\s*\\{"_s);
    for (auto it = stockItem.globalMatch(code); it.hasNext();) {
        const auto m = it.next();
        const qsizetype open = m.capturedEnd() - 1;
        const QString text = binding(qml, code, open, u"text"_s);
        if (!text.contains(u"modelData"_s) && !text.contains(u"model."_s)) continue;
        if (!binding(qml, code, open, u"contentItem"_s).isEmpty()) continue;
        if (allowed(file, text)) continue;
        out << Finding{lineOf(m.capturedStart(1)), m.captured(1), u"list data through IconLabel: "_s + text};
    }
    return out;
}

QString describe(const QString& file, const QList<Finding>& found)
{
    QString out;
    for (const Finding& f : found) out += u"%1:%2 %3: %4\n"_s.arg(file).arg(f.line).arg(f.type, f.why);
    return out;
}

TEST(PlainTextViews, TheScanFindsEveryTextThatCouldRenderMarkup)
{
    struct Case {
        const char* name;
        QString qml;
        QStringList found;  // "type: why" per finding
    };
    const QList<Case> cases{
        {"plain on its own line", u"Item {\n Text {\n  textFormat: Text.PlainText\n  text: x\n }\n}"_s, {}},
        {"plain on one line", u"Text { textFormat: Text.PlainText; text: x }"_s, {}},
        {"no format", u"Item {\n Label {\n  text: model.title\n }\n}"_s, {u"Label: no textFormat"_s}},
        {"rich from data", u"Text { textFormat: Text.RichText; text: row.label }"_s, {u"Text: textFormat Text.RichText"_s}},
        {"a child's format is not the parent's", u"Text {\n text: a\n Text { textFormat: Text.PlainText; text: b }\n}"_s,
         {u"Text: no textFormat"_s}},
        {"a comment or a string says nothing", u"Text {\n // textFormat: Text.PlainText\n text: \"textFormat: Text.PlainText\"\n}"_s,
         {u"Text: no textFormat"_s}},
        {"a string holding Text { is not an item", u"Item { property string s: \"Text { }\" }"_s, {}},
        {"an edit needs its own enum", u"TextEdit { textFormat: Text.PlainText; text: x }"_s,
         {u"TextEdit: textFormat Text.PlainText"_s}},
        {"an edit in plain text", u"TextArea { textFormat: TextEdit.PlainText }"_s, {}},
        {"wrap modes are no items", u"Item { property int w: Text.Wrap }"_s, {}},
        {"a menu entry of list data", u"MenuItem { required property var modelData; text: L10n.tr(modelData.label) }"_s,
         {u"MenuItem: list data through IconLabel: L10n.tr(modelData.label)"_s}},
        {"a menu entry of fixed text", u"MenuItem { text: L10n.tr(\"Обновить список\") }"_s, {}},
        {"a plain menu entry", u"PlainMenuItem { text: modelData.label }"_s, {}},
        {"a button in plain text", u"SoftButton { text: modelData.title; textFormat: Text.PlainText }"_s, {}},
        {"a button given rich text", u"SoftButton { text: modelData.title; textFormat: Text.RichText }"_s,
         {u"SoftButton: textFormat Text.RichText"_s}},
        {"a button with a plain content", u"Button {\n text: modelData.title\n contentItem: Text { textFormat: Text.PlainText; text: parent.text }\n}"_s, {}},
    };
    for (const Case& c : cases) {
        QStringList got;
        for (const Finding& f : scan(u"Fixture.qml"_s, c.qml)) got << f.type + u": "_s + f.why;
        EXPECT_EQ(got, c.found) << c.name;
    }
}

TEST(PlainTextViews, EveryViewTextOfTheProgramIsPlain)
{
    const QString src = QStringLiteral(TOLVERAMIN_SOURCE_DIR "/src");
    QDirIterator it(src, {u"*.qml"_s}, QDir::Files, QDirIterator::Subdirectories);
    QString problems;
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        ++files;
        const QString relative = path.mid(src.size() + 1);
        problems += describe(relative, scan(relative, QString::fromUtf8(file.readAll())));
    }
    ASSERT_GT(files, 0) << "no QML found under " << src.toStdString();
    EXPECT_TRUE(problems.isEmpty()) << "view texts that may render markup (give them textFormat: Text.PlainText):\n"
                                    << problems.toStdString();
}

}  // namespace
}  // namespace tolveramin
