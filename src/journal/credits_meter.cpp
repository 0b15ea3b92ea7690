/*
 * Turns reported usage into estimated costs and request counts per provider, kept in one settings
 * record per month. The record functions compute a cost and queue add() on the meter's thread;
 * add() updates the stored record, the m_month copy that spent() and requestsToday() read, and a
 * running trial, then signals. Months follow m_localZone while days follow m_pacific, so the two
 * can turn at different moments. refreshEleven() stands apart: it fetches a quota over HTTP and
 * keeps it in memory.
 */
#include "journal/credits_meter.h"

#include "core/http_client.h"
#include "core/service_hosts.h"
#include "core/user_defaults.h"
#include "speech/remote_tts.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QPointer>
#include <QThread>

#include <cmath>

namespace tolveramin {

namespace {

// Builds a settings or record key: head "cost.", a provider with raw value P and kind K give
// "cost.P.K". Without a kind the key is "cost.P", the provider's total.
QString prefixed(const QString& head, VoiceProvider provider, const QString& kind = {})
{
    QString key = head + rawValue(provider);
    if (!kind.isEmpty()) key += u'.' + kind;
    return key;
}

QDateTime fromWall(WallTime time)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

}  // namespace

CreditsMeter::CreditsMeter(UserDefaults& defaults, const Clock& clock, QTimeZone localZone, QTimeZone pacific,
                           QObject* parent)
    : QObject(parent), m_defaults(defaults), m_clock(clock), m_localZone(std::move(localZone)),
      m_pacific(std::move(pacific))
{
    // An invalid zone falls back to the system's. This must precede the load of m_month, whose key
    // depends on m_localZone.
    if (!m_localZone.isValid()) m_localZone = QTimeZone::systemTimeZone();
    if (!m_pacific.isValid()) m_pacific = QTimeZone::systemTimeZone();
    m_month = storedMonth(monthKey(now(), m_localZone));
}

CreditsMeter::~CreditsMeter() = default;

CreditsMeter& CreditsMeter::shared()
{
    static CreditsMeter* meter = [] {
        // moveToThread() has to be called from the thread the object lives in, which holds here
        // because this thread has just made it. Without an application object the meter stays on
        // the creating thread.
        auto* made = new CreditsMeter(UserDefaults::standard());
        // Asked for first by a request task on another thread: it still lives on the main one.
        if (QCoreApplication* app = QCoreApplication::instance(); app && made->thread() != app->thread())
            made->moveToThread(app->thread());
        return made;
    }();
    return *meter;
}

// Rates are per million units. For Gemini, 10,000 in and 2,000 out cost (1,000 + 800) / 1,000,000
// = 0.0018; any other provider takes the second pair of rates, which gives 0.0072 for the same
// amounts.
double CreditsMeter::textCost(VoiceProvider provider, qint64 input, qint64 output)
{
    if (provider == VoiceProvider::Gemini) return (double(input) * 0.10 + double(output) * 0.40) / 1'000'000.0;
    return (double(input) * 0.40 + double(output) * 1.60) / 1'000'000.0;
}

// 1,000 in and 4,000 out cost (500 + 40,000) / 1,000,000 = 0.0405.
double CreditsMeter::geminiSpeechCost(qint64 input, qint64 output)
{
    return (double(input) * 0.5 + double(output) * 10.0) / 1'000'000.0;
}

double CreditsMeter::openAISpeechCost(qint64 characters) { return double(characters) * 15.0 / 1'000'000.0; }

void CreditsMeter::recordText(VoiceProvider provider, qint64 input, qint64 output)
{
    post(provider, textCost(provider, input, output), kText);
}

void CreditsMeter::recordGeminiSpeech(qint64 input, qint64 output)
{
    post(VoiceProvider::Gemini, geminiSpeechCost(input, output), kVoice);
}

void CreditsMeter::recordOpenAISpeech(qint64 characters)
{
    post(VoiceProvider::OpenAI, openAISpeechCost(characters), kVoice);
}

// Callable from other threads, as the arguments are captured by value and add() runs in the event
// loop of the meter's thread. With the meter as context object, a call still queued when it is
// destroyed is dropped.
void CreditsMeter::post(VoiceProvider provider, double cost, const QString& kind)
{
    // Always queued, also from the meter's own thread: a caller never finds the record
    // changed under it within its own call.
    QMetaObject::invokeMethod(
        this, [this, provider, cost, kind] { add(provider, cost, kind); }, Qt::QueuedConnection);
}

// The zone decides the month: 23:30 UTC on 31 January 2024 is already February at UTC+3 and gives
// "credits.2024-02". An invalid date gives "credits.0000-00".
QString CreditsMeter::monthKey(const QDateTime& moment, const QTimeZone& zone)
{
    const QDate date = moment.toTimeZone(zone).date();
    return QString::asprintf("credits.%04d-%02d", date.isValid() ? date.year() : 0,
                             date.isValid() ? date.month() : 0);
}

QTimeZone CreditsMeter::pacificZone()
{
    QTimeZone zone(QByteArrayLiteral("America/Los_Angeles"));
    return zone.isValid() ? zone : QTimeZone::systemTimeZone();
}

// 06:30 UTC on 10 June 2024 is 23:30 on 9 June in Los Angeles, so the result is 07:00 UTC on 10
// June. Exactly at midnight it gives the following one. When no later midnight can be computed,
// the moment itself comes back, so the result is never earlier than the input.
QDateTime CreditsMeter::nextPacificMidnight(const QDateTime& moment, const QTimeZone& pacific)
{
    const QDate today = moment.toTimeZone(pacific).date();
    if (!today.isValid()) return moment;
    // The first moment of the next day: midnight, or the first time that exists when the zone
    // skips midnight; of a midnight that occurs twice, the first.
    const QDateTime next = today.addDays(1).startOfDay(pacific);
    return next.isValid() && next > moment ? next : moment;
}

QDateTime CreditsMeter::now() const { return fromWall(m_clock.wallNow()); }

QDateTime CreditsMeter::dailyReset() const { return nextPacificMidnight(now(), m_pacific); }

// Holds only the day of the month, as in "req.09." plus the provider. Around a month's turn,
// February's local record can hold "req.31." while it is still 31 January in the Pacific zone.
QString CreditsMeter::dayKey(VoiceProvider provider, const QString& kind) const
{
    const QDate day = now().toTimeZone(m_pacific).date();
    return prefixed(QString::asprintf("req.%02d.", day.isValid() ? day.day() : 0), provider, kind);
}

QJsonObject CreditsMeter::storedMonth(const QString& key) const
{
    const QJsonObject stored = m_defaults.dictionaryValue(key).value_or(QJsonObject());
    // A record with anything but numbers in it is not ours: it starts again empty.
    for (auto it = stored.begin(); it != stored.end(); ++it)
        if (!it.value().isDouble()) return {};
    return stored;
}

double CreditsMeter::spent(VoiceProvider provider, const QString& kind) const
{
    return m_month.value(prefixed(QStringLiteral("cost."), provider, kind)).toDouble(0);
}

int CreditsMeter::requestsToday(VoiceProvider provider, const QString& kind) const
{
    // The key moves on with the Pacific day, so the new day's count starts from 0 without waiting
    // for add() to clear the old counters.
    return int(m_month.value(dayKey(provider, kind)).toDouble(0));
}

double CreditsMeter::budget(VoiceProvider provider) const
{
    return m_defaults.doubleValue(prefixed(QStringLiteral("budget."), provider)).value_or(0);
}

void CreditsMeter::setBudget(double value, VoiceProvider provider)
{
    // Zero is also what budget() gives when nothing is stored.
    if (!std::isfinite(value) || value < 0) value = 0;
    m_defaults.setDouble(prefixed(QStringLiteral("budget."), provider), value);
    emit changed();
}

int CreditsMeter::dailyLimit(VoiceProvider provider, const QString& kind) const
{
    return int(m_defaults.intValue(prefixed(QStringLiteral("daily."), provider, kind)).value_or(0));
}

void CreditsMeter::setDailyLimit(int value, VoiceProvider provider, const QString& kind)
{
    m_defaults.setInt(prefixed(QStringLiteral("daily."), provider, kind), qMax(0, value));
    emit changed();
}

std::optional<CreditsMeter::Trial> CreditsMeter::trial(VoiceProvider provider) const
{
    const double end = m_defaults.doubleValue(prefixed(QStringLiteral("trial.end."), provider)).value_or(0);
    // A trial exists only through its end time: a missing, zero or negative one means none,
    // whatever the other two keys hold.
    if (!(end > 0)) return std::nullopt;
    Trial trial;
    // The end is stored in seconds with a fraction. Rounding matters because the product can land
    // just below a whole millisecond; truncating would then shift the end and make setTrial() take
    // an unchanged trial for a new one.
    trial.end = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(end * 1000.0)), Qt::UTC);
    trial.credit = m_defaults.doubleValue(prefixed(QStringLiteral("trial.credit."), provider)).value_or(0);
    trial.spent = m_defaults.doubleValue(prefixed(QStringLiteral("trial.spent."), provider)).value_or(0);
    return trial;
}

void CreditsMeter::setTrial(std::optional<QDateTime> end, double credit, VoiceProvider provider)
{
    const QString endKey = prefixed(QStringLiteral("trial.end."), provider);
    const QString creditKey = prefixed(QStringLiteral("trial.credit."), provider);
    const QString spentKey = prefixed(QStringLiteral("trial.spent."), provider);
    if (!end || !end->isValid()) {
        m_defaults.remove(endKey);
        m_defaults.remove(creditKey);
        m_defaults.remove(spentKey);
    } else {
        const std::optional<Trial> stored = trial(provider);
        // Must run before the new end is stored. Spending restarts only for a first trial or
        // another end; changing the credit alone keeps it.
        if (!stored || stored->end != *end) m_defaults.setInt(spentKey, 0);
        m_defaults.setDouble(endKey, double(end->toMSecsSinceEpoch()) / 1000.0);
        m_defaults.setDouble(creditKey, std::isfinite(credit) && credit > 0 ? credit : 0);
    }
    emit changed();
}

void CreditsMeter::add(VoiceProvider provider, double cost, const QString& kind)
{
    const QDateTime moment = now();
    const QString key = monthKey(moment, m_localZone);
    // Read from the store by the current month's key and not taken from m_month, so the first
    // request of a new month starts a new record.
    QJsonObject record = storedMonth(key);
    // The cost goes in twice, under the provider's total and under its kind. The kind must not be
    // empty, or both keys would be the same and the cost would count double.
    for (const QString& entry : {prefixed(QStringLiteral("cost."), provider),
                                 prefixed(QStringLiteral("cost."), provider, kind)})
        record.insert(entry, record.value(entry).toDouble(0) + cost);
    const QString today = dayKey(provider);
    for (const QString& entry : {today, dayKey(provider, kind)})
        record.insert(entry, record.value(entry).toDouble(0) + 1);
    // The counters of every other Pacific day go, of every provider: the free tiers reset.
    const QString todayPrefix = today.left(7);
    // The seven-character prefix spans "req.", two digits and the dot, as in "req.09.". keys()
    // returns a separate list, so entries can be removed inside the loop.
    for (const QString& entry : record.keys())
        if (entry.startsWith(QLatin1String("req.")) && !entry.startsWith(todayPrefix)) record.remove(entry);
    m_defaults.setDictionary(key, record);
    m_month = record;

    // Spending counts towards a trial only while its end lies ahead; from that moment on the
    // stored sum stays as it is.
    if (const std::optional<Trial> running = trial(provider); running && running->end > moment)
        m_defaults.setDouble(prefixed(QStringLiteral("trial.spent."), provider), running->spent + cost);
    emit changed();
}

// The parameters are taken by value so that they live in the coroutine's frame while it is
// suspended, when a caller's own variables may be gone.
QCoro::Task<void> CreditsMeter::refreshEleven(QString key, CancelToken cancel)
{
    HttpRequest request = HttpRequest::get(ServiceHosts::url(QStringLiteral("elevenlabs"),
                                                             QStringLiteral("/v1/user/subscription")));
    request.headers.set("xi-api-key", key.toUtf8());
    request.keyService = QStringLiteral("elevenlabs");
    request.transferTimeout = std::chrono::seconds(10);
    request.totalTimeout = std::chrono::seconds(10);

    // The meter can be destroyed while the request is under way, so no member may be touched after
    // the wait until this pointer is checked.
    QPointer<CreditsMeter> self(this);
    const Result<HttpResponse> reply = co_await HttpClient::shared().send(std::move(request), std::move(cancel));
    if (!self) co_return;

    std::optional<ElevenQuota> quota;
    if (reply.ok() && RemoteTTS::check(reply->status, reply->body, QStringLiteral("ElevenLabs")).ok()) {
        // A body that is not a JSON object gives an empty one here, so both numbers are missing
        // and the reply counts as failed.
        const QJsonObject body = QJsonDocument::fromJson(reply->body).object();
        const QJsonValue used = body.value(QLatin1String("character_count"));
        const QJsonValue limit = body.value(QLatin1String("character_limit"));
        if (used.isDouble() && limit.isDouble()) {
            // Both counts are required, the reset time is optional.
            quota = ElevenQuota{qint64(used.toDouble()), qint64(limit.toDouble()), std::nullopt};
            const QJsonValue reset = body.value(QLatin1String("next_character_count_reset_unix"));
            if (reset.isDouble())
                quota->reset = QDateTime::fromMSecsSinceEpoch(qint64(reset.toDouble() * 1000.0), Qt::UTC);
        }
    }
    // A failure sets only the error text and leaves the last known quota in place.
    if (quota) {
        m_eleven = quota;
        m_elevenError.clear();
    } else {
        m_elevenError = kElevenError;
    }
    emit changed();
}

}  // namespace tolveramin
