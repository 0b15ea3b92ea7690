// A ".tolveramin.json" export file from another installation.
#include "speakers/character_exchange.h"

#include <cstddef>
#include <cstdint>

// Decodes the input and, when it is accepted, encodes the result and decodes that again: the
// second decode must succeed with as many characters and as many voices, or the run traps.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tolveramin;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto file = decodeExportFile(bytes);
    if (file) {
        const auto again = decodeExportFile(encodeExportFile(*file));
        if (!again || again->characters.size() != file->characters.size() || again->voices.size() != file->voices.size())
            __builtin_trap();
    }
    return 0;
}
