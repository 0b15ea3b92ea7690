#pragma once

#include "speech/voice_provider.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tolveramin {

class CreditsMeter;


// What the block of one provider whose balance the program estimates (Gemini, OpenAI) shows:
// the month's spending, against the user's budget when there is one, the trial credit and
// today's requests against the free tier's daily limits; and what its budget field and setup
// form read and save. Texts come translated. Recomputed whenever the meter changes. Main thread.
class BudgetRowModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* meter READ meter WRITE setMeter NOTIFY meterChanged)
    // The provider's raw value: "gemini", "openAI".
    Q_PROPERTY(QString provider READ provider WRITE setProvider NOTIFY providerChanged)
    Q_PROPERTY(QString title READ title NOTIFY providerChanged)
    Q_PROPERTY(bool hasBudget READ hasBudget NOTIFY changed)
    Q_PROPERTY(double budgetLeft READ budgetLeft NOTIFY changed)
    // "потрачено ≈ $2.50 из $10.00 · " and the usage line.
    Q_PROPERTY(QString budgetDetail READ budgetDetail NOTIFY changed)
    // Without a budget: "потрачено за месяц ≈ $2.50".
    Q_PROPERTY(QString spentText READ spentText NOTIFY changed)
    // "перевод $0.010, голос $0.020 · запросов сегодня: 3".
    Q_PROPERTY(QString usageLine READ usageLine NOTIFY changed)
    // "" (no trial), "ended", "bar" (with credit) or "days" (without).
    Q_PROPERTY(QString trialKind READ trialKind NOTIFY changed)
    Q_PROPERTY(QString trialText READ trialText NOTIFY changed)
    Q_PROPERTY(double trialLeft READ trialLeft NOTIFY changed)
    Q_PROPERTY(QString trialDetail READ trialDetail NOTIFY changed)
    // A trial without credit and a week or less to go.
    Q_PROPERTY(bool trialSoon READ trialSoon NOTIFY changed)
    // {title, left, detail} of each daily limit that is set: text first, then voice.
    Q_PROPERTY(QVariantList dailyBars READ dailyBars NOTIFY changed)
    Q_PROPERTY(QString budgetButtonText READ budgetButtonText NOTIFY changed)

public:
    explicit BudgetRowModel(QObject* parent = nullptr);

    [[nodiscard]] QObject* meter() const;
    void setMeter(QObject* meter);
    [[nodiscard]] QString provider() const;
    void setProvider(const QString& raw);
    [[nodiscard]] QString title() const;

    [[nodiscard]] bool hasBudget() const;
    [[nodiscard]] double budgetLeft() const;
    [[nodiscard]] QString budgetDetail() const;
    [[nodiscard]] QString spentText() const;
    [[nodiscard]] QString usageLine() const;
    [[nodiscard]] QString trialKind() const;
    [[nodiscard]] QString trialText() const;
    [[nodiscard]] double trialLeft() const;
    [[nodiscard]] QString trialDetail() const;
    [[nodiscard]] bool trialSoon() const;
    [[nodiscard]] QVariantList dailyBars() const;
    [[nodiscard]] QString budgetButtonText() const;

    // The budget field as it opens: the budget by "%g", empty without one.
    Q_INVOKABLE [[nodiscard]] QString budgetFieldText() const;
    // A comma is a decimal point; a text that is no number stores 0 (no budget).
    Q_INVOKABLE void saveBudget(const QString& text);
    // The setup form as it opens: {trialOn, limitText, limitVoice}, and with a trial also
    // {trialEnd (as the date field shows it), trialCredit}; without one the form keeps what
    // its end and credit fields hold.
    Q_INVOKABLE [[nodiscard]] QVariantMap openSetup();
    // The end field of a new form: 90 days from now.
    Q_INVOKABLE QString initialTrialEnd();
    // Saves the form. "" when saved; a Russian message (and nothing saved) when the end date
    // cannot be read.
    Q_INVOKABLE QString saveSetup(bool trialOn, const QString& trialEnd, const QString& trialCredit,
                                  const QString& limitText, const QString& limitVoice);

    // "$0.050" below a dime, "$1.50" from there on.
    [[nodiscard]] static QString dollars(double amount);
    // "12,5" and "12.5" are 12.5; anything else that is no number is 0.
    [[nodiscard]] static double parseAmount(const QString& text);
    // An optional sign and decimal digits only ("-3" is -3, " 5" and "5.0" are 0).
    [[nodiscard]] static int parseWholeNumber(const QString& text);
    // A date of the setup form's field: "31.12.2026".
    static constexpr const char* kDateFormat = "dd.MM.yyyy";

signals:
    void meterChanged();
    void providerChanged();
    void changed();

private:
    [[nodiscard]] std::optional<VoiceProvider> typedProvider() const;
    [[nodiscard]] QString shortDate(const QDateTime& moment) const;
    [[nodiscard]] int daysLeft(const QDateTime& end) const;

    QPointer<CreditsMeter> m_meter;
    QString m_provider;
    // The end the form holds, whose time of day a typed date keeps: an unchanged date is then
    // the same end, and the trial keeps its spent sum.
    QDateTime m_trialEnd;
};

}  // namespace tolveramin
