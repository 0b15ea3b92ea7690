#pragma once

#include "core/result.h"

#include <QString>
#include <QUrl>

#include <span>

namespace tolveramin {

// The one place that knows where each outside service lives. Code that talks to a service
// asks here for its address instead of writing a host name; tests point a service at a
// loopback fake, either through setOverride() or, for a whole program started by a test,
// through the environment variable TOLVERAMIN_HOST_<ID> (TOLVERAMIN_HOST_OPENAI=http://127.0.0.1:4100).
//
// Only loopback addresses with an explicit port are accepted as stand-ins: http or https on
// 127.0.0.1, [::1] or localhost, no user name, no path beyond "/", no query. A refused
// environment value leaves the service without an address (requests to it fail) rather than
// letting a test fall through to the real service; it is logged once.
//
// Callable from any thread.
class ServiceHosts {
public:
    // One row per service; a new service is one more row in service_hosts.cpp.
    struct Service {
        const char* id;    // stable lower-case id: "openai"
        const char* base;  // https origin; a regional service has "{region}" as its first label
    };
    [[nodiscard]] static std::span<const Service> all();

    // The service's base address (scheme, host, port; no path), or an invalid QUrl for an
    // unknown service, a refused environment value, or a regional service without a valid
    // region. `region` is only used by regional services ("azure": "westeurope").
    [[nodiscard]] static QUrl base(const QString& service, const QString& region = {});

    // The base address with `path` ("/v1/voices") as its path, or an invalid QUrl when there
    // is no base. The path is taken as decoded text, so "?" or "#" in it stay in the path.
    [[nodiscard]] static QUrl url(const QString& service, const QString& path,
                                  const QString& region = {});

    // Points a service at a loopback stand-in until clearOverrides(); wins over the
    // environment. Anything but a loopback address is refused (and logged), as is an unknown
    // service; the earlier address then stays.
    static Result<void> setOverride(const QString& service, const QUrl& base);
    static void clearOverrides();

    // For a service without a built-in address ("account"): its origin from the settings, an
    // https origin or a loopback stand-in. An empty URL, or a refused one, leaves the service
    // without an address (its requests fail and its key is sent nowhere). Overrides and the
    // environment still win over it.
    static Result<void> setConfiguredBase(const QString& service, const QUrl& base);

    // Whether `url` is an address of the service as it is configured now: for a real service
    // https on its own host (a regional one on any valid region), port 443, no user name; for a
    // stand-in the stand-in's scheme, host and port. A key is only sent where this holds.
    [[nodiscard]] static bool belongsTo(const QUrl& url, const QString& service);

    [[nodiscard]] static bool isLoopbackBase(const QUrl& base);
    // Azure-style region names: lower-case ASCII letters and digits.
    [[nodiscard]] static bool isValidRegion(const QString& region);
    [[nodiscard]] static QString environmentVariable(const QString& service);
};

}  // namespace tolveramin
