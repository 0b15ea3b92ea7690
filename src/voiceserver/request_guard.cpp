/*
 * Decides whether a request may go on, and whether an id has a permitted shape. The guard's
 * expected values are fixed at construction and check changes nothing, so one guard can serve
 * several threads at once.
 */
#include "voiceserver/request_guard.h"

namespace tolveramin::voiced {

namespace {
bool isAsciiAlnum(char c)
{
    // Spelled out because std::isalnum follows the locale and is undefined for negative char
    // values.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Compares in time that depends only on the lengths, so the token cannot be guessed a
// character at a time from answer times.
bool sameSecret(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
}  // namespace

RequestGuard::RequestGuard(std::string token, int port)
    : m_token(std::move(token)),
      m_hostIp("127.0.0.1:" + std::to_string(port)),
      m_hostName("localhost:" + std::to_string(port))
{
}

std::optional<RequestGuard::Refusal> RequestGuard::check(const std::string* host,
                                                         const std::string* origin,
                                                         const std::string* token) const
{
    if (origin) return Refusal{403, "requests from web pages are refused"};
    // The match is exact and includes the port: for port 8080, "localhost:8080" passes, while
    // "localhost" alone gets 403.
    if (!host || (*host != m_hostIp && *host != m_hostName))
        return Refusal{403, "wrong host"};
    // An empty m_token refuses everyone; otherwise an empty header would match it.
    if (m_token.empty() || !token || !sameSecret(*token, m_token))
        return Refusal{401, "missing or wrong token"};
    return std::nullopt;
}

bool isCustomVoiceId(std::string_view id)
{
    constexpr std::string_view prefix = "custom_";
    // The prefix has 7 characters, so the whole id has 8 to 39, and every id accepted here also
    // passes isVoiceId.
    if (id.size() <= prefix.size() || id.size() > prefix.size() + 32) return false;
    if (id.substr(0, prefix.size()) != prefix) return false;
    for (char c : id.substr(prefix.size()))
        if (!isAsciiAlnum(c)) return false;
    return true;
}

bool isVoiceId(std::string_view id)
{
    if (id.empty() || id.size() > 48) return false;
    for (char c : id)
        if (!isAsciiAlnum(c) && c != '_') return false;
    return true;
}

}  // namespace tolveramin::voiced
