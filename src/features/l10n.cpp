#include "features/l10n.h"

#include "core/diagnostics.h"
#include "core/text.h"

#include <QFile>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace tolveramin::L10n {

namespace {

const QString kTableResource = QStringLiteral(":/tolveramin/l10n/uk.json");

struct Table {
    QHash<QString, QString> pairs;
    // The same pairs in the file's order: templates are tried in this order.
    std::vector<std::pair<QString, QString>> ordered;
};

// The compiled-in table cannot be missing or broken in a built program; if it were, every
// text would stay Russian and the log says why.
Table loadTable()
{
    Table table;
    QFile file(kTableResource);
    if (!file.open(QIODevice::ReadOnly)) {
        Diagnostics::write(QStringLiteral("l10n: cannot open %1").arg(kTableResource));
        return table;
    }
    const QByteArray bytes = file.readAll();
    const auto json = nlohmann::ordered_json::parse(bytes.constData(),
                                                    bytes.constData() + bytes.size(),
                                                    nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded() || !json.is_object()) {
        Diagnostics::write(QStringLiteral("l10n: %1 is not a JSON object").arg(kTableResource));
        return table;
    }
    table.ordered.reserve(json.size());
    table.pairs.reserve(qsizetype(json.size()));
    for (const auto& [key, value] : json.items()) {
        if (!value.is_string()) continue;
        QString russian = QString::fromStdString(key);
        QString ukrainian = QString::fromStdString(value.get<std::string>());
        table.pairs.insert(russian, ukrainian);
        table.ordered.emplace_back(std::move(russian), std::move(ukrainian));
    }
    return table;
}

const Table& loadedTable()
{
    static const Table table = loadTable();
    return table;
}

// "%" and then, tried in this order: "@", ".<digits>f", "lld", "ld", "d", "f".
const text::Regex& placeholderPattern()
{
    static const text::Regex pattern(QStringLiteral("%(?:@|\\.[0-9]+f|lld|ld|d|f)"));
    return pattern;
}

struct Template {
    text::Regex pattern;
    QStringList pieces;  // the Ukrainian literal texts around the placeholders
    qsizetype literal = 0;  // characters of the key outside its placeholders
};

struct State {
    std::mutex lock;
    bool ukrainian = false;
    QHash<QString, QString> cache;
    std::optional<std::vector<Template>> templates;  // built on the first template translation
};

State& state()
{
    static State s;
    return s;
}

// The literal texts of `text` around its placeholders: one more than there are placeholders.
QStringList literalPieces(const QString& text, const std::vector<text::Regex::Match>& found)
{
    QStringList pieces;
    qsizetype from = 0;
    for (const auto& m : found) {
        pieces.append(text.mid(from, m.start - from));
        from = m.end;
    }
    pieces.append(text.mid(from));
    return pieces;
}

std::optional<Template> makeTemplate(const QString& key, const QString& value)
{
    const std::vector<text::Regex::Match> found = placeholderPattern().allMatches(key);
    if (found.empty()) return std::nullopt;

    const QStringList keyPieces = literalPieces(key, found);
    QString pattern = QStringLiteral("^");
    for (qsizetype i = 0; i + 1 < keyPieces.size(); ++i)
        pattern += text::Regex::escape(keyPieces.at(i)) + QStringLiteral("(.+?)");
    // "\z", not "$": "$" also matches before a final line break, which would then be left
    // out of the last group and lost from the translated text.
    pattern += text::Regex::escape(keyPieces.last()) + QStringLiteral("\\z");

    // A key that is little more than its placeholders ("%@ %@") would match almost anything.
    if (text::graphemeCount(key) - 2 * qsizetype(found.size()) < 3) return std::nullopt;

    text::Regex compiled(pattern, text::Regex::DotAll);
    if (!compiled.isValid()) return std::nullopt;

    QStringList pieces = literalPieces(value, placeholderPattern().allMatches(value));
    if (pieces.size() != qsizetype(found.size()) + 1) return std::nullopt;
    return Template{std::move(compiled), std::move(pieces), keyPieces.join(QString()).size()};
}

std::vector<Template> buildTemplates(const Table& table)
{
    std::vector<Template> templates;
    for (const auto& [key, value] : table.ordered)
        if (auto t = makeTemplate(key, value)) templates.push_back(std::move(*t));
    // The most particular first: «Открыть %@ и выбрать его окно» before «Открыть %@», which
    // would take the rest of the text for its value.
    std::stable_sort(templates.begin(), templates.end(),
                     [](const Template& a, const Template& b) { return a.literal > b.literal; });
    return templates;
}

// Called with the lock held.
// Errors wrap errors ("Ошибка озвучки: " around a cloud failure that names its service), so a
// captured value that is not a key of its own is matched against the templates too, one level
// further at most.
constexpr int kNestedTemplates = 2;

std::optional<QString> templateTranslation(State& s, const Table& table, const QString& text, int depth = 0)
{
    if (!s.templates) s.templates = buildTemplates(table);
    for (const Template& t : *s.templates) {
        const std::optional<text::Regex::Match> match = t.pattern.firstMatch(text);
        if (!match) continue;
        QString result = t.pieces.first();
        for (qsizetype i = 1; i < t.pieces.size(); ++i) {
            const QString& captured = match->groups.at(i);
            // A captured value goes through the table, else the templates; not the cache.
            if (const auto pair = table.pairs.constFind(captured); pair != table.pairs.cend())
                result += *pair;
            else if (depth < kNestedTemplates)
                result += templateTranslation(s, table, captured, depth + 1).value_or(captured);
            else
                result += captured;
            result += t.pieces.at(i);
        }
        return result;
    }
    return std::nullopt;
}

}  // namespace

QString tr(const QString& text)
{
    // Loaded outside the lock: a broken table is logged, and nothing is called out while
    // the lock is held. The table never changes once loaded.
    const Table& table = loadedTable();
    State& s = state();
    const std::lock_guard guard(s.lock);
    if (!s.ukrainian || text.isEmpty()) return text;
    if (const auto cached = s.cache.constFind(text); cached != s.cache.cend()) return *cached;

    QString result;
    if (const auto pair = table.pairs.constFind(text); pair != table.pairs.cend())
        result = *pair;
    else
        result = templateTranslation(s, table, text).value_or(text);

    // Bounded by emptying, not by eviction: it never holds more than kCacheLimit + 1.
    if (s.cache.size() > kCacheLimit) s.cache.clear();
    s.cache.insert(text, result);
    return result;
}

const QHash<QString, QString>& table()
{
    return loadedTable().pairs;
}

QStringList placeholders(const QString& text)
{
    QStringList out;
    for (const auto& m : placeholderPattern().allMatches(text)) out.append(m.groups.first());
    return out;
}

PluralForm pluralForm(qint64 n)
{
    const qint64 a = n < 0 ? -n : n;
    const qint64 lastTwo = a % 100;
    const qint64 last = a % 10;
    if (last == 1 && lastTwo != 11) return PluralForm::One;
    if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)) return PluralForm::Few;
    return PluralForm::Many;
}

QString plural(qint64 n, const QString& one, const QString& few, const QString& many)
{
    switch (pluralForm(n)) {
    case PluralForm::One: return one;
    case PluralForm::Few: return few;
    case PluralForm::Many: break;
    }
    return many;
}

void setUkrainian(bool ukrainian)
{
    State& s = state();
    const std::lock_guard guard(s.lock);
    s.ukrainian = ukrainian;
    s.cache.clear();
}

qsizetype cacheSizeForTesting()
{
    State& s = state();
    const std::lock_guard guard(s.lock);
    return s.cache.size();
}

}  // namespace tolveramin::L10n
