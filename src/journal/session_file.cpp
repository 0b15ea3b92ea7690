/*
 * Converts one session to JSON bytes and back, without touching the disk or keeping state. The
 * encoding side builds objects key by key. The decoding side reads through small typed helpers
 * that answer none for a missing key or a wrong type, and refuses the whole session as soon as one
 * part is refused. Both sides share the key names and the id and time conversions below, so a
 * change to one side needs the same change in the other.
 */
#include "journal/session_file.h"

#include "core/dub_language.h"
#include "core/gender.h"
#include "speech/voice_provider.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace tolveramin::SessionFile {

namespace {

using Json = nlohmann::ordered_json;

// 2001-01-01 00:00:00 UTC in milliseconds since 1970.
constexpr qint64 kReferenceMsecs = 978307200000LL;

std::string utf8(const QString& text) { return text.toStdString(); }

// Keys come out in the order they are set here, because the JSON type keeps insertion order. Each
// key has its counterpart in readLine.
Json lineObject(const JournalLine& line)
{
    Json out = Json::object();
    out["id"] = utf8(idText(line.id));
    out["date"] = referenceSeconds(line.date);
    if (line.speaker) out["speaker"] = utf8(*line.speaker);
    out["gender"] = utf8(kGenderText.rawValue(line.gender));
    out["source"] = utf8(line.source);
    out["spoken"] = utf8(line.spoken);
    out["language"] = utf8(kDubLanguageText.rawValue(line.language));
    out["provider"] = utf8(kVoiceProviderText.rawValue(line.provider));
    if (line.elevenModel) out["elevenModel"] = utf8(*line.elevenModel);
    return out;
}

// Looks the key up without inserting it. A missing key and a value of another type both give none,
// so a caller that must tell them apart goes through optionalField.
std::optional<QString> text(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// Accepts whole numbers as well as fractions.
std::optional<QDateTime> time(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number()) return std::nullopt;
    const double seconds = it->get<double>();
    // The bound is about 3,170 years either side of 2001. It keeps the later multiplication by
    // 1000 near 1e14, well inside the 64-bit range the rounding needs.
    if (!std::isfinite(seconds) || std::abs(seconds) > 1e11) return std::nullopt;
    return fromReferenceSeconds(seconds);
}

std::optional<QUuid> uuid(const Json& object, const char* key)
{
    const std::optional<QString> raw = text(object, key);
    // Only the bare 36-character form: no braces, no URN.
    if (!raw || raw->size() != 36) return std::nullopt;
    const QUuid id = QUuid::fromString(*raw);
    // A failed parse and the valid all-zero id both come back as a null id, so only the text
    // itself tells them apart.
    if (id.isNull() && raw->compare(QStringLiteral("00000000-0000-0000-0000-000000000000")) != 0) return std::nullopt;
    return id;
}

// A key that may be left out but, when present, must have its type.
template <typename T, typename Read>
bool optionalField(const Json& object, const char* key, Read read, std::optional<T>& out)
{
    // An absent key succeeds and leaves `out` as it was. A present key with the wrong type, JSON
    // null included, fails.
    if (!object.contains(key)) return true;
    out = read(object, key);
    return out.has_value();
}

std::optional<JournalLine> readLine(const Json& object)
{
    if (!object.is_object()) return std::nullopt;
    JournalLine line;
    const auto id = uuid(object, "id");
    const auto date = time(object, "date");
    const auto gender = text(object, "gender");
    const auto source = text(object, "source");
    const auto spoken = text(object, "spoken");
    const auto language = text(object, "language");
    const auto provider = text(object, "provider");
    // This check must come before the values are dereferenced below. An empty string passes, since
    // only presence and type count here.
    if (!id || !date || !gender || !source || !spoken || !language || !provider) return std::nullopt;
    const auto g = kGenderText.parse(*gender);
    const auto l = kDubLanguageText.parse(*language);
    const auto p = kVoiceProviderText.parse(*provider);
    // An enumeration value that the tables do not know refuses the line, and through decode the
    // session.
    if (!g || !l || !p) return std::nullopt;
    if (!optionalField<QString>(object, "speaker", text, line.speaker)) return std::nullopt;
    if (!optionalField<QString>(object, "elevenModel", text, line.elevenModel)) return std::nullopt;
    line.id = *id;
    line.date = *date;
    line.gender = *g;
    line.source = *source;
    line.spoken = *spoken;
    line.language = *l;
    line.provider = *p;
    return line;
}

}  // namespace

// Qt writes the hex digits in lower case, hence the conversion. File names and stored ids both
// come from here, so they match.
QString idText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

QString fileName(const QUuid& id) { return idText(id) + QStringLiteral(".json"); }

// Half past one second into 2001 UTC gives 1.5 for 00:00:01.500; earlier moments give negative
// numbers.
double referenceSeconds(const QDateTime& time)
{
    return double(time.toMSecsSinceEpoch() - kReferenceMsecs) / 1000.0;
}

QDateTime fromReferenceSeconds(double seconds)
{
    // Rounding matters because 1.005 * 1000 falls just below 1005 in a double, and truncation
    // would lose a millisecond. The argument must be finite and in range, which `time` checks for
    // decoded values.
    return QDateTime::fromMSecsSinceEpoch(kReferenceMsecs + qint64(std::llround(seconds * 1000.0)), Qt::UTC);
}

QByteArray encode(const JournalSession& session)
{
    Json out = Json::object();
    out["id"] = utf8(idText(session.id));
    out["started"] = referenceSeconds(session.started);
    if (session.ended) out["ended"] = referenceSeconds(*session.ended);
    out["sourceLabel"] = utf8(session.sourceLabel);
    Json lines = Json::array();
    for (const JournalLine& line : session.lines) lines.push_back(lineObject(line));
    out["lines"] = std::move(lines);
    // A lone surrogate in a recognised text must not cost the session its file.
    const std::string bytes = out.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

std::optional<JournalSession> decode(const QByteArray& bytes)
{
    // With exceptions switched off, malformed input comes back as a discarded value instead of a
    // throw.
    const Json root = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) return std::nullopt;
    JournalSession session;
    const auto id = uuid(root, "id");
    const auto started = time(root, "started");
    const auto label = text(root, "sourceLabel");
    const auto lines = root.find("lines");
    if (!id || !started || !label || lines == root.end() || !lines->is_array()) return std::nullopt;
    if (!optionalField<QDateTime>(root, "ended", time, session.ended)) return std::nullopt;
    session.id = *id;
    session.started = *started;
    session.sourceLabel = *label;
    // Lines keep their array order, which is the order they were voiced. An empty array is
    // accepted.
    for (const Json& raw : *lines) {
        std::optional<JournalLine> line = readLine(raw);
        if (!line) return std::nullopt;
        session.lines.append(std::move(*line));
    }
    return session;
}

}  // namespace tolveramin::SessionFile
