/*
 * Tries the checks that stand between a request or command line and the voice server. A table
 * sends header combinations through a guard with a fixed token and port, and a separate test gives
 * the guard an empty token. The rest feeds voice ids and argument lists to plain functions, with
 * accepted and refused examples side by side. The tests share no state and can run in any order.
 */
#include "voiceserver/request_guard.h"
#include "voiceserver/server_options.h"

#include <gtest/gtest.h>

using namespace tolveramin::voiced;

namespace {
// A null header and an empty one are different cases: null means the header was not sent, while ""
// means it was sent with nothing in it.
struct GuardCase {
    const char* what;
    const char* host;    // nullptr: header absent
    const char* origin;
    const char* token;
    int status;          // 0: let through
};

class RequestGuardCases : public ::testing::TestWithParam<GuardCase> {};

TEST_P(RequestGuardCases, LetsOnlyOurOwnClientThrough)
{
    const RequestGuard guard("0123456789abcdef0123", 41234);
    const GuardCase& c = GetParam();
    // A std::string cannot be built from a null pointer, so absent headers get "" as a placeholder
    // here. The guard never sees that placeholder, because the call below passes nullptr for them
    // instead.
    const std::string host = c.host ? c.host : "", origin = c.origin ? c.origin : "",
                      token = c.token ? c.token : "";
    const auto refusal = guard.check(c.host ? &host : nullptr, c.origin ? &origin : nullptr,
                                     c.token ? &token : nullptr);
    if (c.status == 0) {
        EXPECT_FALSE(refusal.has_value()) << c.what;
    } else {
        // The assertion has to be fatal, since the next line dereferences the optional.
        ASSERT_TRUE(refusal.has_value()) << c.what;
        EXPECT_EQ(refusal->status, c.status) << c.what;
    }
}

// Each refused row changes one header of the accepted first row, so the status points to its
// cause: 401 for the token, 403 for the host or origin. An origin is refused even when it names
// the server's own address. The text "null" in the last row is a header value, not an absent
// header.
INSTANTIATE_TEST_SUITE_P(
    Table, RequestGuardCases,
    ::testing::Values(
        GuardCase{"our client", "127.0.0.1:41234", nullptr, "0123456789abcdef0123", 0},
        GuardCase{"localhost name", "localhost:41234", nullptr, "0123456789abcdef0123", 0},
        GuardCase{"no token", "127.0.0.1:41234", nullptr, nullptr, 401},
        GuardCase{"wrong token", "127.0.0.1:41234", nullptr, "0123456789abcdef0124", 401},
        GuardCase{"token prefix", "127.0.0.1:41234", nullptr, "0123456789", 401},
        GuardCase{"empty token", "127.0.0.1:41234", nullptr, "", 401},
        GuardCase{"rebound name", "evil.example:41234", nullptr, "0123456789abcdef0123", 403},
        GuardCase{"other port", "127.0.0.1:41235", nullptr, "0123456789abcdef0123", 403},
        GuardCase{"no port", "127.0.0.1", nullptr, "0123456789abcdef0123", 403},
        GuardCase{"no host", nullptr, nullptr, "0123456789abcdef0123", 403},
        GuardCase{"web page", "127.0.0.1:41234", "http://127.0.0.1:41234", "0123456789abcdef0123", 403},
        GuardCase{"null origin", "127.0.0.1:41234", "null", "0123456789abcdef0123", 403}));

TEST(RequestGuard, AServerWithoutATokenRefusesEveryone)
{
    const RequestGuard guard("", 41234);
    // The host is right and the sent token equals the configured one, both empty. A bare equality
    // test would let this request in.
    const std::string host = "127.0.0.1:41234", token = "";
    EXPECT_TRUE(guard.check(&host, nullptr, &token).has_value());
}

TEST(VoiceIds, OnlyPlainCustomIdsBecomeFileNames)
{
    for (const char* good : {"custom_abcd1234", "custom_A", "custom_0000"})
        EXPECT_TRUE(isCustomVoiceId(good)) << good;
    // The refused ids cover an empty tail after the prefix, path separators, dots, a space, a
    // capital in the prefix, letters outside ASCII and an overlong tail.
    for (const char* bad : {"custom_", "custom_../x", "custom_a/b", "custom_a.b", "../custom_a",
                            "custom_ab cd", "male_deep", "", "Custom_abcd", "custom_абвг",
                            "custom_aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"})
        EXPECT_FALSE(isCustomVoiceId(bad)) << bad;
    // The wider check does not ask for the custom_ prefix, so male_deep passes here though it
    // failed above, but separators, dots and spaces are still refused.
    EXPECT_TRUE(isVoiceId("male_deep"));
    EXPECT_TRUE(isVoiceId("ua_f02"));
    for (const char* bad : {"", "../x", "a/b", "a.b", "a b"}) EXPECT_FALSE(isVoiceId(bad)) << bad;
}

TEST(ServerOptions, ReadsTheClientsCommandLine)
{
    // Flags are followed by their values, except --listen-only, which stands alone.
    const auto parsed = parseOptions({"--port", "41234", "--base", "/tmp/LocalTTS", "--quality", "8bit",
                                      "--parent", "77", "--first", "ukrainian", "--ru-engine", "qwen",
                                      "--listen-only"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->port, 41234);
    EXPECT_EQ(parsed.options->base, "/tmp/LocalTTS");
    EXPECT_EQ(parsed.options->quality, "8bit");
    EXPECT_EQ(parsed.options->parent, 77);
    EXPECT_EQ(parsed.options->first, "ukrainian");
    EXPECT_EQ(parsed.options->ruEngine, "qwen");
    EXPECT_TRUE(parsed.options->listenOnly);
}

TEST(ServerOptions, RefusesBrokenCommandLines)
{
    // Ports must lie within 1 to 65535 and be digits to the end, so "12x" is not read as 12. A
    // missing or relative base, a negative parent, an unknown flag and a flag without its value
    // fail as well.
    const std::vector<std::vector<std::string>> broken = {
        {"--port", "0", "--base", "/b"},       {"--port", "70000", "--base", "/b"},
        {"--port", "12x", "--base", "/b"},     {"--port", "1234"},
        {"--port", "1234", "--base", "rel"},   {"--port", "1234", "--base", "/b", "--parent", "-3"},
        {"--port", "1234", "--base", "/b", "--colour", "red"}, {"--port"}};
    for (const auto& args : broken) {
        const auto parsed = parseOptions(args);
        EXPECT_FALSE(parsed.options) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        EXPECT_FALSE(parsed.error.empty());
    }
    // With --setup no port is needed.
    EXPECT_TRUE(parseOptions({"--setup", "--base", "/b"}).options);
}
}  // namespace
