// Bytes that any local program or browser page can send to the caption endpoint, read as
// the endpoint reads them: growing one read at a time, then routed once a request is whole.
#include "video/caption_route.h"
#include "video/http_request.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tolveramin;
    const QByteArray all(reinterpret_cast<const char*>(data), qsizetype(size));
    // The first byte picks where the first read ends, as a slow sender would cut it.
    const qsizetype cut = size > 0 ? qsizetype(data[0]) % (all.size() + 1) : 0;
    for (const qsizetype seen : {cut, all.size()}) {
        const QByteArray buffer = all.first(seen);
        const HTTPParse parsed = HTTPRequest::parse(buffer);
        if (parsed.outcome == HTTPParse::Outcome::Request) {
            if (parsed.request.body.size() > buffer.size()) __builtin_trap();
            const CaptionRoute route = CaptionRoute::of(parsed.request, {47811, QStringLiteral("token")});
            if (route.text.size() > 2 * CaptionRoute::kTextLimit * 4) __builtin_trap();
        }
        if (parsed.outcome == HTTPParse::Outcome::Refuse && parsed.status != 400 && parsed.status != 413) __builtin_trap();
        if (parsed.outcome != HTTPParse::Outcome::More) break;
    }
    return 0;
}
