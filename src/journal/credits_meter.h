#pragma once

#include "core/cancel_token.h"
#include "core/clock.h"
#include "speech/voice_provider.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace tolveramin {

class UserDefaults;

// What the program itself has spent on the cloud services reached with the user's own keys:
// every cloud chat request and every priced cloud speech request is costed in US dollars
// (estimates) and added to the record of the current month, with a count of today's requests.
// Against these sums the user sets, per provider, a monthly budget, the daily request limits of
// a free tier and a trial credit with its end. The same object fetches and holds the quota
// that ElevenLabs reports.
//
// Keys in the settings store (P is the provider's raw value, K the kind "text" or "voice"):
// "credits.YYYY-MM" the month record, "budget.P", "daily.P.K", "trial.end.P" (seconds since
// 1970), "trial.credit.P", "trial.spent.P". In the month record: "cost.P", "cost.P.K",
// "req.DD.P", "req.DD.P.K" with DD the day of the month in Pacific time, the day on which the
// free tiers reset. The month follows the user's own time zone.
//
// Main thread: the readers, the setters and the one writer of the month record run there.
// Only the record operations may be called from any thread: they price the request at once
// and queue the addition to the meter's thread, which applies additions one at a time.
class CreditsMeter final : public QObject {
    Q_OBJECT

public:
    struct Trial {
        QDateTime end;
        double credit = 0;  // 0 when the user gave none
        double spent = 0;   // through this meter since the trial was set
    };
    struct ElevenQuota {
        qint64 used = 0;
        qint64 limit = 0;
        std::optional<QDateTime> reset;
        friend bool operator==(const ElevenQuota&, const ElevenQuota&) = default;
    };

    static inline const QString kText = QStringLiteral("text");
    static inline const QString kVoice = QStringLiteral("voice");

    // `localZone` is the user's own zone (the month); `pacific` the free tiers' zone. The
    // meter must be made on the thread it is to live on.
    CreditsMeter(UserDefaults& defaults, const Clock& clock = Clock::system(),
                 QTimeZone localZone = QTimeZone::systemTimeZone(), QTimeZone pacific = pacificZone(),
                 QObject* parent = nullptr);
    ~CreditsMeter() override;

    // The program's meter on the settings store and the machine's clock, made on first use
    // (on the main thread, wherever it is first asked for).
    static CreditsMeter& shared();

    // Prices, in dollars per request.
    [[nodiscard]] static double textCost(VoiceProvider provider, qint64 input, qint64 output);
    [[nodiscard]] static double geminiSpeechCost(qint64 input, qint64 output);
    [[nodiscard]] static double openAISpeechCost(qint64 characters);

    // Any thread; they return at once. A request that costs nothing is still counted.
    void recordText(VoiceProvider provider, qint64 input, qint64 output);
    void recordGeminiSpeech(qint64 input, qint64 output);
    void recordOpenAISpeech(qint64 characters);

    // "credits.2026-03" for a moment of March 2026 in the given zone.
    [[nodiscard]] static QString monthKey(const QDateTime& moment, const QTimeZone& zone);
    // America/Los_Angeles, or the system's zone when the system lacks it.
    [[nodiscard]] static QTimeZone pacificZone();
    // The first Pacific midnight after `moment` (the first existing time of that day when
    // midnight is skipped).
    [[nodiscard]] static QDateTime nextPacificMidnight(const QDateTime& moment, const QTimeZone& pacific);
    [[nodiscard]] QDateTime dailyReset() const;
    [[nodiscard]] QDateTime now() const;
    // The user's own zone, in which months turn and dates are shown.
    [[nodiscard]] const QTimeZone& localZone() const { return m_localZone; }

    [[nodiscard]] const QJsonObject& month() const { return m_month; }
    [[nodiscard]] double spent(VoiceProvider provider, const QString& kind = {}) const;
    [[nodiscard]] int requestsToday(VoiceProvider provider, const QString& kind = {}) const;

    [[nodiscard]] double budget(VoiceProvider provider) const;
    // Negative or not a number: 0, which means no budget.
    void setBudget(double value, VoiceProvider provider);
    [[nodiscard]] int dailyLimit(VoiceProvider provider, const QString& kind) const;
    void setDailyLimit(int value, VoiceProvider provider, const QString& kind);
    [[nodiscard]] std::optional<Trial> trial(VoiceProvider provider) const;
    // No end removes the trial with its spent sum; the same end keeps the spent sum, another
    // end starts it again from 0.
    void setTrial(std::optional<QDateTime> end, double credit, VoiceProvider provider);

    // Fetches the ElevenLabs quota with this key ("/v1/user/subscription"); the outcome is
    // `eleven` (the last good answer) and `elevenError` (the last failure). Main thread.
    QCoro::Task<void> refreshEleven(QString key, CancelToken cancel = {});
    [[nodiscard]] const std::optional<ElevenQuota>& eleven() const { return m_eleven; }
    [[nodiscard]] const QString& elevenError() const { return m_elevenError; }
    static inline const QString kElevenError =
        QStringLiteral("Остаток не получен: у ключа нет права «User: read» или нет интернета.");

    // "req.07.gemini", "req.07.gemini.text" on the seventh day of a Pacific month.
    [[nodiscard]] QString dayKey(VoiceProvider provider, const QString& kind = {}) const;

signals:
    // Any stored figure or the quota changed.
    void changed();

private:
    void post(VoiceProvider provider, double cost, const QString& kind);
    void add(VoiceProvider provider, double cost, const QString& kind);
    [[nodiscard]] QJsonObject storedMonth(const QString& key) const;

    UserDefaults& m_defaults;
    const Clock& m_clock;
    QTimeZone m_localZone;
    QTimeZone m_pacific;
    QJsonObject m_month;
    std::optional<ElevenQuota> m_eleven;
    QString m_elevenError;
};

}  // namespace tolveramin
