#pragma once

#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace tolveramin {

// A string-valued enumeration's table: each case with its raw value, in the listed order.
// rawValue() and parse() go through it; a text that is no raw value parses to nothing.
template <typename E, std::size_t N>
struct EnumText {
    std::array<std::pair<E, const char*>, N> cases;

    [[nodiscard]] QString rawValue(E value) const
    {
        for (const auto& [e, raw] : cases)
            if (e == value) return QString::fromLatin1(raw);
        return QString();
    }
    [[nodiscard]] std::optional<E> parse(const QString& raw) const
    {
        for (const auto& [e, text] : cases)
            if (raw == QLatin1String(text)) return e;
        return std::nullopt;
    }
    [[nodiscard]] std::array<E, N> all() const
    {
        std::array<E, N> out{};
        for (std::size_t i = 0; i < N; ++i) out[i] = cases[i].first;
        return out;
    }
};

}  // namespace tolveramin
