#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolveramin::voiced {

// The checks every request passes before any route sees it. The server listens on loopback
// only, but any local program and any web page in a local browser can reach loopback, so:
// - the per-launch token (given to us in the environment) must come back in kTokenHeader;
// - `Host` must name our loopback address and port (a page that rebinds a DNS name to
//   127.0.0.1 sends its own name);
// - a request with an `Origin` comes from a web page and is refused outright.
class RequestGuard {
public:
    RequestGuard(std::string token, int port);

    struct Refusal {
        int status;
        std::string error;   // English, safe to log
    };
    // `host`, `origin` and `token` are the header values, nullptr when absent.
    [[nodiscard]] std::optional<Refusal> check(const std::string* host, const std::string* origin,
                                               const std::string* token) const;

private:
    std::string m_token;
    std::string m_hostIp;
    std::string m_hostName;
};

// Ids that become file names: "custom_" and 1 to 32 ASCII letters or digits, nothing else
// (no "/", no ".", no "..").
[[nodiscard]] bool isCustomVoiceId(std::string_view id);

// Catalogue ids (built-in or custom) accepted in requests: 1 to 48 ASCII letters, digits
// and "_".
[[nodiscard]] bool isVoiceId(std::string_view id);

}  // namespace tolveramin::voiced
