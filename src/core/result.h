#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace tolveramin {

// What went wrong, for code that must react; the texts are for people.
enum class FailureKind {
    Unknown,
    InvalidInput,
    NotFound,
    Io,
    Cancelled,
    TimedOut,
    ServiceUnreachable,
    HttpStatus,
    KeyRejected,
    WindowGone,
    WaylandOnly,
    NoSoundServer,
    NoSecretStore,
    Unsupported,
};

// One failure with two texts: `userText` is Russian and shown as it is (views pass it
// through L10n::tr), `logText` is English for diagnostics.log, with outside values escaped
// and no secrets.
struct Failure {
    FailureKind kind = FailureKind::Unknown;
    QString userText;
    QString logText;
};

// Holds a value or a Failure (std::expected arrives with C++23).
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : m_state(std::in_place_index<1>, std::move(failure)) {}

    [[nodiscard]] bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    [[nodiscard]] T& value() & { return std::get<0>(m_state); }
    [[nodiscard]] const T& value() const& { return std::get<0>(m_state); }
    [[nodiscard]] T&& value() && { return std::get<0>(std::move(m_state)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    [[nodiscard]] const Failure& failure() const { return std::get<1>(m_state); }

private:
    std::variant<T, Failure> m_state;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : m_failure(std::move(failure)) {}

    [[nodiscard]] bool ok() const { return !m_failure.has_value(); }
    explicit operator bool() const { return ok(); }
    [[nodiscard]] const Failure& failure() const { return *m_failure; }

private:
    std::optional<Failure> m_failure;
};

}  // namespace tolveramin
