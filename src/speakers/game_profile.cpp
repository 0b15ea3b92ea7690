/*
 * Turns the profile list into JSON bytes and back, and picks the name shown for a profile;
 * decoding is all or nothing, so one bad entry rejects the list.
 */
#include "speakers/game_profile.h"

#include "core/data_folder.h"

#include <nlohmann/json.hpp>

namespace tolveramin {

using Json = nlohmann::ordered_json;

QString GameProfile::displayName(const std::function<QString(const QString&)>& translate) const
{
    // Both must match: a renamed default profile, or another game named like the default, keeps
    // its name as typed.
    if (id == kDefaultID && name == kDefaultName) return translate ? translate(name) : name;
    return name;
}

QByteArray encodeProfiles(const QList<GameProfile>& profiles)
{
    Json array = Json::array();
    for (const GameProfile& p : profiles) {
        Json item = Json::object();
        item["id"] = p.id.toStdString();
        item["name"] = p.name.toStdString();
        array.push_back(std::move(item));
    }
    return QByteArray::fromStdString(array.dump());
}

std::optional<QList<GameProfile>> decodeProfiles(const QByteArray& bytes)
{
    // With exceptions off, bytes that do not parse give a discarded value, which the next test
    // catches.
    const Json json = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (json.is_discarded() || !json.is_array()) return std::nullopt;
    // An empty array decodes to an empty list, not to none; readProfiles sets aside only bytes
    // that give none.
    QList<GameProfile> out;
    for (const auto& item : json) {
        if (!item.is_object()) return std::nullopt;
        const auto id = item.find("id");
        const auto name = item.find("name");
        if (id == item.end() || name == item.end() || !id->is_string() || !name->is_string()) return std::nullopt;
        GameProfile profile{QString::fromStdString(id->get<std::string>()),
                            QString::fromStdString(name->get<std::string>())};
        // The id becomes part of a file name ("heroes/<id>.json").
        if (!DataFolder::isSafeName(profile.id)) return std::nullopt;
        out.append(std::move(profile));
    }
    return out;
}

}  // namespace tolveramin
