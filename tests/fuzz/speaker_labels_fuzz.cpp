// Subtitle text, as recognised from any game, through the speaker label parser.
#include "speakers/speaker_parser.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tolveramin;
    if (size > 4096) return 0;  // a subtitle block is far shorter
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const SpeakerParser::Split split = SpeakerParser::split(text);
    if (split.speaker) {
        (void)SpeakerParser::isRole(*split.speaker);
        (void)SpeakerParser::isGroupRole(*split.speaker);
        (void)SpeakerParser::isDescriptiveLabel(*split.speaker);
        (void)SpeakerParser::roleGender(*split.speaker);
    }
    for (const QString& line : SpeakerParser::lines(text)) (void)SpeakerParser::split(line);
    (void)SpeakerParser::spokenText(text);
    return 0;
}
