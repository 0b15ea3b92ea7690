// A JSON body sent to the voice server by any local process, read as the routes read it:
// the text fields, a voice's parameters, and an imported recording in Base64.
#include "voiceserver/request_body.h"
#include "voiceserver/voice_design.h"
#include "voiceserver/voice_params.h"
#include "voiceserver/wav_file.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tolveramin::voiced;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const RequestBody parsed = parseObjectBody(bytes, 1u << 20);
    if (!parsed.body) return 0;
    const auto& body = *parsed.body;
    const VoiceParams params = voiceParamsFrom(body);
    if (auto it = body.find("params"); it != body.end()) (void)voiceParamsFrom(*it);
    const std::string gender = stringField(body, "gender");
    (void)VoiceDesign::fromDescription(gender, stringField(body, "title") + " " + stringField(body, "instruct"));
    double t = 0.5;
    if (auto it = body.find("t"); it != body.end() && it->is_number()) t = it->get<double>();
    (void)VoiceDesign::blend(params, VoiceParams{}, t);
    if (const auto wav = base64Decode(stringField(body, "wav"))) (void)WavFile::decode(*wav);
    return 0;
}
