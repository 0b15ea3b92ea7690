#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tolveramin::voiced {

// Reading the bodies of the server's requests: outside input from any local process.

struct RequestBody {
    std::optional<nlohmann::ordered_json> body;  // set when the body is usable
    int status = 0;                               // else the answer's status and error
    std::string error;
};

// A JSON object no longer than `limit`, whose text fields (those the routes read as text)
// are strings.
[[nodiscard]] RequestBody parseObjectBody(const std::string& bytes, std::size_t limit);

// The string at `key`, or an empty one.
[[nodiscard]] std::string stringField(const nlohmann::ordered_json& body, const char* key);

// Raw float32 samples, clamped to full scale (-1…1); a trailing 1 to 3 bytes are dropped,
// non-numbers become silence.
[[nodiscard]] std::vector<float> samplesOf(const std::string& body);

// Standard Base64 (line breaks allowed, padding ends it); nothing for another character.
[[nodiscard]] std::optional<std::string> base64Decode(const std::string& text);

}  // namespace tolveramin::voiced
