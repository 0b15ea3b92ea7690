/*
 * Resolves a service id to the address its requests go to, and checks whether a URL still points
 * at that service. Both base() and belongsTo() find the row in kServices and pass it to
 * configured(), which takes the first it finds of an override, the environment variable, and then
 * the configured base or the built-in address. The setters fill tables that share one mutex, while
 * the environment is read anew by each lookup that gets that far. A refused environment value
 * becomes an invalid QUrl, which base() and url() hand on and belongsTo() answers with false.
 */
#include "core/service_hosts.h"

#include "core/diagnostics.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <array>

namespace tolveramin {
namespace {

constexpr std::array kServices{
    ServiceHosts::Service{"openai", "https://api.openai.com"},
    ServiceHosts::Service{"elevenlabs", "https://api.elevenlabs.io"},
    ServiceHosts::Service{"gemini", "https://generativelanguage.googleapis.com"},
    ServiceHosts::Service{"cartesia", "https://api.cartesia.ai"},
    ServiceHosts::Service{"minimax", "https://api.minimax.io"},
    ServiceHosts::Service{"azure", "https://{region}.tts.speech.microsoft.com"},
    ServiceHosts::Service{"mymemory", "https://api.mymemory.translated.net"},
    // No built-in address: the account service's origin is a setting (setConfiguredBase).
    ServiceHosts::Service{"account", ""},
};

const QString kRegionLabel = QStringLiteral("{region}");

struct State {
    QMutex mutex;
    QHash<QString, QUrl> overrides;
    QHash<QString, QUrl> configuredBases;  // for rows without a built-in address
    QSet<QString> loggedRefusals;  // "service value", so a bad environment value is logged once
};

// Created at the first call, which the language guarantees happens once even when several threads
// arrive together. The tables inside may only be touched with the mutex held.
State& state()
{
    static State s;
    return s;
}

// The match is exact and case-sensitive: "OpenAI" finds nothing. The pointer refers to the
// constant table, so it stays valid for the whole run.
const ServiceHosts::Service* findService(const QString& id)
{
    for (const auto& service : kServices) {
        if (id == QLatin1String(service.id))
            return &service;
    }
    return nullptr;
}

// The origin of a URL without any path, so a base compares and joins cleanly.
QUrl originOf(const QUrl& url)
{
    QUrl origin;
    origin.setScheme(url.scheme());
    origin.setHost(url.host());
    // A port the URL does not name is -1 and stays so; no default is filled in.
    origin.setPort(url.port());
    return origin;
}

// Lookup and insert happen under one lock, so two threads refusing the same value cannot both log
// it. The lock ends before the write. A different bad value for the same service is logged again.
void logRefusalOnce(const QString& service, const QString& value, const QString& where)
{
    {
        State& s = state();
        QMutexLocker lock(&s.mutex);
        const QString key = service + QLatin1Char(' ') + value;
        if (s.loggedRefusals.contains(key))
            return;
        s.loggedRefusals.insert(key);
    }
    Diagnostics::write(QStringLiteral("service-hosts: refused %1 for %2: %3 (only loopback with a port)")
                           .arg(where, service, Diagnostics::escaped(value)));
}

// What the service's address is now: an override, the environment, or the built-in row.
// `standIn` tells which one; an invalid URL means the environment value was refused.
struct Configured {
    QUrl base;       // for the built-in row of a regional service: still holds "{region}"
    // Also true for a configured base, even an ordinary https one: belongsTo() then compares with
    // that exact origin instead of applying the rules for built-in hosts.
    bool standIn = false;
};

// Each lock covers only its table lookup. The first must be released before the environment is
// checked, because logRefusalOnce() takes the same non-recursive mutex and would deadlock.
Configured configured(const ServiceHosts::Service& service)
{
    const QString id = QLatin1String(service.id);
    {
        State& s = state();
        QMutexLocker lock(&s.mutex);
        const auto it = s.overrides.constFind(id);
        if (it != s.overrides.constEnd())
            return {*it, true};
    }
    const QString variable = ServiceHosts::environmentVariable(id);
    // A variable that is set but empty still counts: its value fails isLoopbackBase(), so the
    // service ends up without an address instead of using the next source.
    if (qEnvironmentVariableIsSet(variable.toLatin1().constData())) {
        const QString value = qEnvironmentVariable(variable.toLatin1().constData());
        const QUrl url(value, QUrl::StrictMode);
        if (!ServiceHosts::isLoopbackBase(url)) {
            logRefusalOnce(id, value, variable);
            return {QUrl(), true};
        }
        return {originOf(url), true};
    }
    // With nothing configured, value() gives a default QUrl, which is invalid, so base() has no
    // address to offer and belongsTo() matches nothing.
    if (QLatin1String(service.base).isEmpty()) {
        State& s = state();
        QMutexLocker lock(&s.mutex);
        // Compared exactly like a stand-in: scheme, host and port of the setting.
        return {s.configuredBases.value(id), true};
    }
    return {QUrl(QLatin1String(service.base)), false};
}

bool isRegional(const ServiceHosts::Service& service)
{
    return QLatin1String(service.base).contains(kRegionLabel);
}

// "https://{region}.tts.speech.microsoft.com" → ".tts.speech.microsoft.com"
QString regionalSuffix(const ServiceHosts::Service& service)
{
    // Needs a regional row. In the example the label starts at index 8 and is 8 characters long,
    // so the suffix begins at 16, with its leading dot.
    const QString base = QLatin1String(service.base);
    return base.mid(base.indexOf(kRegionLabel) + kRegionLabel.size()).toLower();
}

}  // namespace

std::span<const ServiceHosts::Service> ServiceHosts::all()
{
    return kServices;
}

QString ServiceHosts::environmentVariable(const QString& service)
{
    return QStringLiteral("TOLVERAMIN_HOST_") + service.toUpper();
}

// The region becomes part of a host name, so a dot, slash or "@" in it could lead to another host.
// An empty region is refused as well.
bool ServiceHosts::isValidRegion(const QString& region)
{
    if (region.isEmpty() || region.size() > 40)
        return false;
    for (const QChar c : region) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')))
            return false;
    }
    return true;
}

bool ServiceHosts::isLoopbackBase(const QUrl& base)
{
    if (!base.isValid() || base.isRelative())
        return false;
    if (base.scheme() != QLatin1String("http") && base.scheme() != QLatin1String("https"))
        return false;
    if (!base.userInfo().isEmpty() || base.hasQuery() || base.hasFragment())
        return false;
    if (!base.path().isEmpty() && base.path() != QLatin1String("/"))
        return false;
    // port() is -1 when the URL names none, so this refuses both a missing port and port 0.
    if (base.port() < 1)
        return false;
    // QUrl returns an IPv6 host without its brackets, hence "::1" for [::1].
    const QString host = base.host();
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("::1")
        || host == QLatin1String("localhost");
}

QUrl ServiceHosts::base(const QString& service, const QString& region)
{
    const Service* row = findService(service);
    if (!row)
        return {};
    const Configured now = configured(*row);
    if (now.standIn || !isRegional(*row))
        return now.base;
    if (!isValidRegion(region))
        return {};
    // The label is replaced in the row's text before parsing, so the strict parser sees a complete
    // host name.
    QString text = QLatin1String(row->base);
    text.replace(kRegionLabel, region);
    return QUrl(text, QUrl::StrictMode);
}

QUrl ServiceHosts::url(const QString& service, const QString& path, const QString& region)
{
    QUrl url = base(service, region);
    if (!url.isValid())
        return {};
    // The path needs its leading "/": next to a host, a relative path such as "v1/voices" makes
    // the URL invalid and the result empty.
    url.setPath(path, QUrl::DecodedMode);
    return url.isValid() ? url : QUrl();
}

Result<void> ServiceHosts::setOverride(const QString& service, const QUrl& base)
{
    // The text goes to the log and into the returned Failure, so a user name or password in the
    // URL is dropped first.
    const QString shown = base.toString(QUrl::RemoveUserInfo);
    if (!findService(service)) {
        Diagnostics::write(QStringLiteral("service-hosts: no service %1").arg(Diagnostics::escaped(service)));
        return Failure{FailureKind::InvalidInput, QStringLiteral("Неизвестный сервис."),
                       QStringLiteral("service-hosts: no service %1").arg(Diagnostics::escaped(service))};
    }
    if (!isLoopbackBase(base)) {
        const QString log = QStringLiteral("service-hosts: refused override %1 for %2 (only loopback with a port)")
                                .arg(Diagnostics::escaped(shown), service);
        Diagnostics::write(log);
        return Failure{FailureKind::InvalidInput,
                       QStringLiteral("Подменять адрес сервиса можно только адресом этого компьютера."), log};
    }
    State& s = state();
    QMutexLocker lock(&s.mutex);
    // Only the origin is kept, so a trailing "/" disappears. A second override for the same
    // service replaces the first.
    s.overrides.insert(service, originOf(base));
    return {};
}

Result<void> ServiceHosts::setConfiguredBase(const QString& service, const QUrl& base)
{
    const Service* row = findService(service);
    const QString where = QStringLiteral("service-hosts: %1 address").arg(Diagnostics::escaped(service));
    // Rows with a built-in address are turned away here, so a setting cannot redirect "openai",
    // for example.
    if (!row || !QLatin1String(row->base).isEmpty())
        return Failure{FailureKind::InvalidInput, QStringLiteral("Неизвестный сервис."),
                       where + QStringLiteral(": not a configurable service")};
    State& s = state();
    if (base.isEmpty()) {
        QMutexLocker lock(&s.mutex);
        s.configuredBases.remove(service);
        return {};
    }
    // An https origin may name any port or none; plain http gets through only by way of the
    // loopback test below.
    const bool httpsOrigin = base.isValid() && !base.isRelative() && base.scheme() == QLatin1String("https")
                             && !base.host().isEmpty() && base.userInfo().isEmpty() && !base.hasQuery()
                             && !base.hasFragment() && (base.path().isEmpty() || base.path() == QLatin1String("/"));
    if (!httpsOrigin && !isLoopbackBase(base)) {
        const QString log = where + QStringLiteral(" refused: %1 (https origin, or loopback with a port)")
                                        .arg(Diagnostics::escaped(base.toString(QUrl::RemoveUserInfo)));
        Diagnostics::write(log);
        QMutexLocker lock(&s.mutex);
        // Unlike setOverride(), a refusal also drops the earlier address, so requests do not keep
        // going to an origin the settings no longer name.
        s.configuredBases.remove(service);
        return Failure{FailureKind::InvalidInput,
                       QStringLiteral("Адрес сервиса должен начинаться с https://."), log};
    }
    QMutexLocker lock(&s.mutex);
    s.configuredBases.insert(service, originOf(base));
    return {};
}

// Only overrides go: environment values and configured bases take effect again, and refusals
// already logged stay remembered.
void ServiceHosts::clearOverrides()
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    s.overrides.clear();
}

bool ServiceHosts::belongsTo(const QUrl& url, const QString& service)
{
    const Service* row = findService(service);
    if (!row || !url.isValid() || url.isRelative() || !url.userInfo().isEmpty())
        return false;
    const Configured now = configured(*row);
    if (now.standIn) {
        // After a refused or absent address there is no origin to compare with, so no URL belongs
        // to the service.
        if (!now.base.isValid())
            return false;
        return url.scheme() == now.base.scheme() && url.host() == now.base.host()
            && url.port() == now.base.port();
    }
    if (url.scheme() != QLatin1String("https") || (url.port() != -1 && url.port() != 443))
        return false;
    // The encoded form turns look-alike letters from other scripts into "xn--" labels.
    const QString host = url.host(QUrl::FullyEncoded).toLower();
    if (!isRegional(*row))
        return host == QUrl(QLatin1String(row->base)).host(QUrl::FullyEncoded);
    // For "westeurope.tts.speech.microsoft.com" the part before the suffix is "westeurope" and
    // passes. With "a.b" in front, the dot fails isValidRegion(), so deeper subdomains are
    // refused.
    const QString suffix = regionalSuffix(*row);
    if (!host.endsWith(suffix))
        return false;
    return isValidRegion(host.left(host.size() - suffix.size()));
}

}  // namespace tolveramin
