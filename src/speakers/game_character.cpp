/*
 * Converts character records to JSON and back, and answers questions about a single record, such
 * as its gender or the voice of a slot. Writing runs from encodeCharacterFile() through
 * charactersToJson() to toJson(); reading runs from decodeCharacterFile() through
 * charactersFromJson() to fromJson(). Reading is all or nothing: one bad value fails its record,
 * and one bad record fails the whole list. Unset optional fields are left out on writing, and a
 * missing or null key reads back as unset, so "not set" stays distinct from zero, false or an
 * empty list.
 */
#include "speakers/game_character.h"

#include <string>

namespace tolveramin {

using Json = nlohmann::ordered_json;

namespace {

std::string utf8(const QString& text)
{
    return text.toStdString();
}

// get<std::string>() throws on any other type, so callers test is_string() first.
QString qtext(const Json& value)
{
    return QString::fromStdString(value.get<std::string>());
}

Failure unreadable(const QString& why)
{
    // `why` goes only into the log text; the Russian sentence is the same for every cause.
    return Failure{FailureKind::InvalidInput, QStringLiteral("Запись героя повреждена."),
                   QStringLiteral("character record: %1").arg(why)};
}

Json stringArray(const QStringList& list)
{
    Json array = Json::array();
    for (const QString& item : list) array.push_back(utf8(item));
    return array;
}

// Reads one key of a record: absent or null gives an empty optional, a value of the wrong
// type a failure. Each reader below returns false on a wrong type.
class RecordReader {
public:
    // Only a reference is kept, so the JSON object must outlive the reader and the pointers find()
    // returns.
    explicit RecordReader(const Json& object) : m_object(object) {}

    const Json* find(const char* key) const
    {
        const auto it = m_object.find(key);
        if (it == m_object.end() || it->is_null()) return nullptr;
        return &*it;
    }

    std::optional<QString> wrong;  // the first key with a wrong value

    template <typename T, typename Read>
    std::optional<T> optional(const char* key, Read read)
    {
        const Json* value = find(key);
        if (!value) return std::nullopt;
        std::optional<T> out = read(*value);
        // To the caller a failed read looks like an absent key, so the key is noted here, and
        // fromJson() checks `wrong` once after its last field.
        if (!out && !wrong) wrong = QString::fromLatin1(key);
        return out;
    }

private:
    const Json& m_object;
};

std::optional<QString> readString(const Json& v)
{
    if (!v.is_string()) return std::nullopt;
    return qtext(v);
}

std::optional<qint64> readInteger(const Json& v)
{
    // Tested first because is_number_integer() is true for unsigned values too, and a large one
    // would wrap to a negative number in the signed branch. So 9223372036854775807 is taken and
    // 9223372036854775808 refused. A value written as 3.0 is a floating-point number and is
    // refused as well.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) return std::nullopt;
        return static_cast<qint64>(u);
    }
    if (v.is_number_integer()) return v.get<std::int64_t>();
    return std::nullopt;
}

std::optional<double> readNumber(const Json& v)
{
    // Whole numbers pass as well: a speed written as 1 reads as 1.0.
    if (!v.is_number()) return std::nullopt;
    return v.get<double>();
}

std::optional<bool> readBool(const Json& v)
{
    if (!v.is_boolean()) return std::nullopt;
    return v.get<bool>();
}

std::optional<QStringList> readStrings(const Json& v)
{
    if (!v.is_array()) return std::nullopt;
    QStringList out;
    for (const auto& item : v) {
        // One wrong element fails the whole list, so no entry is dropped silently.
        if (!item.is_string()) return std::nullopt;
        out << qtext(item);
    }
    return out;
}

std::optional<QMap<QString, QString>> readVoiceMap(const Json& v)
{
    if (!v.is_object()) return std::nullopt;
    QMap<QString, QString> out;
    for (const auto& [key, value] : v.items()) {
        if (!value.is_string()) return std::nullopt;
        out.insert(QString::fromStdString(key), qtext(value));
    }
    return out;
}

template <typename E, std::size_t N>
auto readEnum(const EnumText<E, N>& names)
{
    // The returned reader holds `names` by reference, so the table must outlive it.
    return [&names](const Json& v) -> std::optional<E> {
        if (!v.is_string()) return std::nullopt;
        return names.parse(qtext(v));
    };
}

}  // namespace

QString uuidText(const QUuid& id)
{
    // toString() gives lower-case digits; ids are written in upper case, while parseUuid() takes
    // both.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parseUuid(const QString& text)
{
    // QUuid::fromString() also takes other spellings, such as one in braces. The length and the
    // loop admit only the plain form of 8-4-4-4-12 hex digits, with dashes at 8, 13, 18 and 23.
    if (text.size() != 36) return std::nullopt;
    for (int i = 0; i < 36; ++i) {
        const QChar c = text.at(i);
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (dash ? c != u'-' : !hex) return std::nullopt;
    }
    const QUuid id = QUuid::fromString(text);
    // fromString() reports a failure as a null id, so a null result is accepted only when the text
    // itself spells that id.
    if (id.isNull() && text != QStringLiteral("00000000-0000-0000-0000-000000000000")) return std::nullopt;
    return id;
}

Gender GameCharacter::resolvedGender() const
{
    // A confirmed gender overrules any number of votes, but a confirmed Unknown counts as none.
    // Without one the majority decides: 3 male against 2 female votes give Male, while 2 against
    // 2, or no votes, give Unknown.
    if (confirmedGender && *confirmedGender != Gender::Unknown) return *confirmedGender;
    if (maleVotes > femaleVotes) return Gender::Male;
    if (femaleVotes > maleVotes) return Gender::Female;
    return Gender::Unknown;
}

std::optional<QString> GameCharacter::voice(const QString& slot) const
{
    if (!voiceIDs) return std::nullopt;
    const auto it = voiceIDs->constFind(slot);
    // Having no map and having no entry look the same to the caller; an entry holding an empty
    // text is still returned as a voice.
    if (it == voiceIDs->constEnd()) return std::nullopt;
    return *it;
}

bool GameCharacter::isLocked(const QString& slot) const
{
    // Either list is enough, and the slot need not have a voice to be locked.
    return (pinnedVoices && pinnedVoices->contains(slot)) || (fixedVoices && fixedVoices->contains(slot));
}

Json GameCharacter::toJson() const
{
    // ordered_json keeps the order of insertion, so the order of the lines below is the order of
    // keys in the file.
    Json out = Json::object();
    out["id"] = utf8(uuidText(id));
    out["name"] = utf8(name);
    if (confirmedGender) out["confirmedGender"] = utf8(kGenderText.rawValue(*confirmedGender));
    out["femaleVotes"] = femaleVotes;
    out["maleVotes"] = maleVotes;
    // A map that is set but empty is written as {}, so the empty map setVoice() leaves behind
    // survives a save and a load.
    if (voiceIDs) {
        Json map = Json::object();
        for (auto it = voiceIDs->constBegin(); it != voiceIDs->constEnd(); ++it) map[utf8(it.key())] = utf8(it.value());
        out["voiceIDs"] = map;
    }
    if (temperament) out["temperament"] = utf8(kTemperamentText.rawValue(*temperament));
    if (manner) out["manner"] = utf8(*manner);
    if (age) out["age"] = utf8(kHeroAgeText.rawValue(*age));
    if (volume) out["volume"] = *volume;
    if (speed) out["speed"] = *speed;
    if (lineCount) out["lineCount"] = *lineCount;
    if (lastHeard) out["lastHeard"] = *lastHeard;
    if (pinnedVoices) out["pinnedVoices"] = stringArray(*pinnedVoices);
    if (autoVoiceTried) out["autoVoiceTried"] = *autoVoiceTried;
    if (fixedVoices) out["fixedVoices"] = stringArray(*fixedVoices);
    if (libraryMatched) out["libraryMatched"] = *libraryMatched;
    if (aliases) out["aliases"] = stringArray(*aliases);
    return out;
}

Result<GameCharacter> GameCharacter::fromJson(const Json& json)
{
    if (!json.is_object()) return unreadable(QStringLiteral("not an object"));
    RecordReader read(json);
    GameCharacter c;

    const Json* id = read.find("id");
    const Json* name = read.find("name");
    const Json* female = read.find("femaleVotes");
    const Json* male = read.find("maleVotes");
    // find() returns nothing for null as well, so a required key holding null counts as missing.
    if (!id || !name || !female || !male) return unreadable(QStringLiteral("a required key is missing"));
    if (!id->is_string()) return unreadable(QStringLiteral("\"id\" is no string"));
    const auto uuid = parseUuid(qtext(*id));
    if (!uuid) return unreadable(QStringLiteral("\"id\" is no UUID"));
    c.id = *uuid;
    if (!name->is_string()) return unreadable(QStringLiteral("\"name\" is no string"));
    c.name = qtext(*name);
    const auto femaleVotes = readInteger(*female);
    const auto maleVotes = readInteger(*male);
    if (!femaleVotes || !maleVotes) return unreadable(QStringLiteral("a vote count is no integer"));
    c.femaleVotes = *femaleVotes;
    c.maleVotes = *maleVotes;

    c.confirmedGender = read.optional<Gender>("confirmedGender", readEnum(kGenderText));
    c.voiceIDs = read.optional<QMap<QString, QString>>("voiceIDs", readVoiceMap);
    c.temperament = read.optional<Temperament>("temperament", readEnum(kTemperamentText));
    c.manner = read.optional<QString>("manner", readString);
    c.age = read.optional<HeroAge>("age", readEnum(kHeroAgeText));
    c.volume = read.optional<double>("volume", readNumber);
    c.speed = read.optional<double>("speed", readNumber);
    c.lineCount = read.optional<qint64>("lineCount", readInteger);
    c.lastHeard = read.optional<double>("lastHeard", readNumber);
    c.pinnedVoices = read.optional<QStringList>("pinnedVoices", readStrings);
    c.autoVoiceTried = read.optional<bool>("autoVoiceTried", readBool);
    c.fixedVoices = read.optional<QStringList>("fixedVoices", readStrings);
    c.libraryMatched = read.optional<bool>("libraryMatched", readBool);
    c.aliases = read.optional<QStringList>("aliases", readStrings);
    // Without this check a value of the wrong type would pass as unset, and the next save would
    // drop it from the file. Keys not read above are ignored and are not written back.
    if (read.wrong) return unreadable(QStringLiteral("\"%1\" has a wrong value").arg(*read.wrong));
    return c;
}

Json charactersToJson(const QList<GameCharacter>& characters)
{
    Json array = Json::array();
    for (const GameCharacter& c : characters) array.push_back(c.toJson());
    return array;
}

Result<QList<GameCharacter>> charactersFromJson(const Json& json)
{
    if (!json.is_array()) return unreadable(QStringLiteral("the list is no array"));
    QList<GameCharacter> out;
    out.reserve(static_cast<qsizetype>(json.size()));
    for (std::size_t i = 0; i < json.size(); ++i) {
        auto record = GameCharacter::fromJson(json[i]);
        if (!record) {
            Failure failure = record.failure();
            // The index counts from 0, so the second record is named "record 1" in the log.
            failure.logText += QStringLiteral(" (record %1)").arg(i);
            return failure;
        }
        out.append(std::move(record.value()));
    }
    return out;
}

QByteArray encodeCharacterFile(const QList<GameCharacter>& characters)
{
    return QByteArray::fromStdString(charactersToJson(characters).dump());
}

Result<QList<GameCharacter>> decodeCharacterFile(const QByteArray& bytes)
{
    // The last argument turns exceptions off, so broken text comes back as a discarded value.
    // Empty bytes are broken text too and fail, whereas an empty list is stored as [] and reads
    // back without failure.
    const Json json = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (json.is_discarded()) return unreadable(QStringLiteral("no JSON"));
    return charactersFromJson(json);
}

}  // namespace tolveramin
