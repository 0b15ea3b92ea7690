#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <optional>

namespace tolveramin {

// The server's answer to "/health", as received. "ru", "uk" and "mt" are required; a body
// without them, or that is no JSON object, is no answer (the poll counts, nothing changes).
struct LocalEngineHealth {
    bool ru = false;
    bool uk = false;
    bool mt = false;
    std::optional<QString> error;
    std::optional<QString> quality;
    std::optional<bool> done;
    std::optional<bool> llm;

    [[nodiscard]] bool isDone() const { return done.value_or(false); }
    [[nodiscard]] static std::optional<LocalEngineHealth> decode(const QByteArray& body);
    friend bool operator==(const LocalEngineHealth&, const LocalEngineHealth&) = default;
};

// The engine's state for the interface. Two values are equal when they are the same kind
// and, for Failed, carry the same message.
struct LocalEngineStatus {
    enum class Kind { NotInstalled, Stopped, Starting, Ready, Failed };
    Kind kind = Kind::Stopped;
    QString message;   // only for Failed: Russian, shown as it is

    static LocalEngineStatus failed(QString message) { return {Kind::Failed, std::move(message)}; }
    [[nodiscard]] bool is(Kind k) const { return kind == k; }
    friend bool operator==(const LocalEngineStatus&, const LocalEngineStatus&) = default;
};

}  // namespace tolveramin
