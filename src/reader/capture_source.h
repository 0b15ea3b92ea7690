#pragma once

#include <QString>

#include <optional>

namespace tolveramin {

// One source the reader can capture: the whole screen or one window.
struct CaptureSource {
    // "screen" for the whole screen; "app:" + the client's raw value for a streaming client's
    // window; else the window number in decimal.
    QString id;
    std::optional<quint32> windowID;  // none for the whole screen
    QString appName;                  // "Весь экран" for the whole screen; the client's title for a client
    QString title;                    // empty for the whole screen and for clients
    std::optional<QString> bundleID;  // the application's id; for a client its own id

    bool operator==(const CaptureSource&) const = default;

    [[nodiscard]] bool isStreamingClient() const { return id.startsWith(QStringLiteral("app:")); }
    // What the pickers show: the application and the first 32 characters of the title.
    [[nodiscard]] QString label() const;
    // The key the choice is remembered by: the bundle id, else the application's name.
    [[nodiscard]] QString key() const { return bundleID.value_or(appName); }

    static inline const QString kScreenID = QStringLiteral("screen");
    static inline const QString kScreenName = QStringLiteral("Весь экран");
    [[nodiscard]] static CaptureSource wholeScreen() { return {kScreenID, std::nullopt, kScreenName, {}, {}}; }
};

}  // namespace tolveramin
