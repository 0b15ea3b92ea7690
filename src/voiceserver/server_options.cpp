/*
 * Walks the arguments once, filling a ServerOptions, and stops at the first mistake with a message
 * instead of options. Rules that depend on several options are checked after the loop, so the
 * order of arguments does not matter.
 */
#include "voiceserver/server_options.h"

#include <charconv>

namespace tolveramin::voiced {

namespace {
bool parseNumber(const std::string& text, long& out)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // The whole text must be a number: "80x" stops at the x, so ptr is not end and it fails.
    return ec == std::errc() && ptr == end && !text.empty();
}
}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& arguments)
{
    ServerOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        if (name == "--listen-only") { options.listenOnly = true; continue; }
        if (name == "--setup") { options.setup = true; continue; }
        // Flags without a value were handled above, so they may come last. The next argument is
        // taken as it stands: "--base --setup" makes "--setup" the folder, which the absolute path
        // check then refuses.
        if (i + 1 >= arguments.size()) return {std::nullopt, "missing value after " + name};
        const std::string& value = arguments[++i];
        long number = 0;
        if (name == "--port") {
            if (!parseNumber(value, number) || number < 1 || number > 65535)
                return {std::nullopt, "bad port " + value};
            options.port = static_cast<int>(number);
        } else if (name == "--parent") {
            if (!parseNumber(value, number) || number < 0) return {std::nullopt, "bad parent " + value};
            options.parent = number;
        } else if (name == "--base") {
            options.base = value;
        } else if (name == "--quality") {
            options.quality = value;
        } else if (name == "--first") {
            options.first = value;
        } else if (name == "--ru-engine") {
            options.ruEngine = value;
        } else {
            return {std::nullopt, "unknown option " + name};
        }
    }
    if (options.base.empty() || options.base[0] != '/')
        return {std::nullopt, "--base must be an absolute folder"};
    // Zero can only mean that no port was given, since the loop rejects 0 as a value.
    if (!options.setup && options.port == 0) return {std::nullopt, "--port is required"};
    return {options, {}};
}

}  // namespace tolveramin::voiced
