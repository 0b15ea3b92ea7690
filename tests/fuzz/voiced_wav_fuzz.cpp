// A recording sent to the voice server or found in its voices folder.
#include "voiceserver/request_body.h"
#include "voiceserver/wav_file.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tolveramin::voiced;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (const auto audio = WavFile::decode(bytes)) {
        for (float s : audio->samples)
            if (!std::isfinite(s)) __builtin_trap();  // a non-number is counted, never passed on
    }
    (void)samplesOf(bytes);
    return 0;
}
