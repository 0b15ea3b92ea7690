/*
 * Finds the hint words for an age or a temperament by turning the enum value into its raw text and
 * looking that up as a key in the word table.
 */
#include "speakers/voice_hints.h"

#include "speakers/word_tables.h"

namespace tolveramin {

namespace {
template <typename E, std::size_t N>
const QStringList& hintsOf(const char* table, const EnumText<E, N>& names, E value)
{
    // Being static, the empty list can be returned by reference when no key matches.
    static const QStringList none;
    const QString raw = names.rawValue(value);
    for (const auto& [key, words] : WordTables::groups(table))
        if (key == raw) return words;
    return none;
}
}  // namespace

const QStringList& voiceHints(HeroAge age)
{
    return hintsOf("age_hints", kHeroAgeText, age);
}

const QStringList& voiceHints(Temperament temperament)
{
    return hintsOf("temperament_hints", kTemperamentText, temperament);
}

}  // namespace tolveramin
