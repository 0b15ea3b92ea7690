// A character file of the data folder, as damaged or edited as it may be.
#include "speakers/game_character.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tolveramin;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto characters = decodeCharacterFile(bytes);
    // What was read is written back and read again the same.
    if (characters) {
        const auto again = decodeCharacterFile(encodeCharacterFile(*characters));
        if (!again || again->size() != characters->size()) __builtin_trap();
    }
    return 0;
}
