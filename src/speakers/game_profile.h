#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

#include <functional>
#include <optional>

namespace tolveramin {

// One game's set of characters. The id names the game's character, dictionary and voice-print
// files: "default", or eight lower-case hexadecimal characters for every other game.
struct GameProfile {
    QString id;
    QString name;

    static inline const QString kDefaultID = QStringLiteral("default");
    static inline const QString kDefaultName = QStringLiteral("Основная");

    // The default profile under its untouched name is shown in the interface language; any
    // other name is shown as the user gave it. `translate` is the interface lookup (L10n::tr).
    [[nodiscard]] QString displayName(const std::function<QString(const QString&)>& translate) const;

    friend bool operator==(const GameProfile&, const GameProfile&) = default;
};

// The profile list as stored: a compact JSON array of {"id", "name"} objects.
[[nodiscard]] QByteArray encodeProfiles(const QList<GameProfile>& profiles);
// None when the bytes are no such list, or an id could not name a file safely.
[[nodiscard]] std::optional<QList<GameProfile>> decodeProfiles(const QByteArray& bytes);

}  // namespace tolveramin

Q_DECLARE_METATYPE(tolveramin::GameProfile)
