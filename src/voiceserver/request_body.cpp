/*
 * Turns raw request bytes into JSON, sound samples or decoded binary, and reports bad JSON or
 * Base64 through the return value. parseObjectBody checks the types of the known text fields once,
 * so a later stringField on one of them returns an empty string only when the field is absent or
 * really empty.
 */
#include "voiceserver/request_body.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace tolveramin::voiced {

using json = nlohmann::ordered_json;

RequestBody parseObjectBody(const std::string& bytes, std::size_t limit)
{
    if (bytes.size() > limit) return {std::nullopt, 413, "body too large"};
    // With exceptions off, malformed text yields a discarded value, which is not an object and so
    // gets the same 400.
    json body = json::parse(bytes, nullptr, false);
    if (!body.is_object()) return {std::nullopt, 400, "body is not a JSON object"};
    // A text field of another type is a caller's mistake, not an empty text to be silent on.
    for (const char* key : {"text", "lang", "voice", "id", "gender", "title", "instruct", "ref_text", "wav", "a",
                            "b", "from", "to", "context"}) {
        // An absent field passes, but an explicit null is not a string and is refused.
        if (auto it = body.find(key); it != body.end() && !it->is_string())
            return {std::nullopt, 400, std::string("field \"") + key + "\" is not a string"};
    }
    return {std::move(body), 200, {}};
}

std::string stringField(const json& body, const char* key)
{
    auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::vector<float> samplesOf(const std::string& body)
{
    std::vector<float> samples(body.size() / 4);
    // Copied rather than cast, since the string's bytes need not be aligned for floats; 10 bytes
    // give 2 samples.
    if (!samples.empty()) std::memcpy(samples.data(), body.data(), samples.size() * 4);
    // Samples past full scale would overflow the sums of squares the routes make.
    for (float& s : samples) s = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
    return samples;
}

std::optional<std::string> base64Decode(const std::string& text)
{
    static const auto table = [] {
        std::array<int, 256> t{};
        t.fill(-1);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(alphabet[i])] = i;
        return t;
    }();
    std::string out;
    out.reserve(text.size() / 4 * 3);
    unsigned buffer = 0;
    int bits = 0;
    for (unsigned char c : text) {
        if (c == '=') break;
        if (c == '\n' || c == '\r') continue;
        const int v = table[c];
        if (v < 0) return std::nullopt;
        buffer = ((buffer << 6) | unsigned(v)) & 0xFFFFFFu;  // only the last few bits are ever needed
        bits += 6;
        // For "TWE=", T and W make 12 bits: "M" goes out and 4 stay. E makes 10: "a" goes out, and
        // the 2 left over are dropped at "=".
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xff));
        }
    }
    return out;
}

}  // namespace tolveramin::voiced
