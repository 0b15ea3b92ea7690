#include "ui/journal/budget_row_model.h"

#include "features/l10n.h"
#include "features/ui_locale.h"
#include "journal/credits_meter.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace tolveramin {

namespace {

// "%g" as C writes it: 12.5, 300, 0.25.
QString shortNumber(double value) { return QString::asprintf("%g", value); }

}  // namespace

BudgetRowModel::BudgetRowModel(QObject* parent) : QObject(parent) {}

QObject* BudgetRowModel::meter() const { return m_meter; }

void BudgetRowModel::setMeter(QObject* meter)
{
    auto* typed = qobject_cast<CreditsMeter*>(meter);
    if (typed == m_meter) return;
    if (m_meter) disconnect(m_meter, nullptr, this, nullptr);
    m_meter = typed;
    if (m_meter) connect(m_meter, &CreditsMeter::changed, this, &BudgetRowModel::changed);
    emit meterChanged();
    emit changed();
}

QString BudgetRowModel::provider() const { return m_provider; }

void BudgetRowModel::setProvider(const QString& raw)
{
    if (raw == m_provider) return;
    m_provider = raw;
    emit providerChanged();
    emit changed();
}

std::optional<VoiceProvider> BudgetRowModel::typedProvider() const
{
    if (!m_meter) return std::nullopt;
    return kVoiceProviderText.parse(m_provider);
}

QString BudgetRowModel::title() const
{
    const std::optional<VoiceProvider> p = kVoiceProviderText.parse(m_provider);
    return p ? tolveramin::title(*p) : QString();
}

QString BudgetRowModel::dollars(double amount)
{
    return amount < 0.1 ? QString::asprintf("$%.3f", amount) : QString::asprintf("$%.2f", amount);
}

double BudgetRowModel::parseAmount(const QString& text)
{
    QString dotted = text;
    dotted.replace(u',', u'.');
    bool ok = false;
    const double value = QLocale::c().toDouble(dotted.trimmed(), &ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

int BudgetRowModel::parseWholeNumber(const QString& text)
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    if (!whole.match(text).hasMatch()) return 0;
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

QString BudgetRowModel::shortDate(const QDateTime& moment) const
{
    const QTimeZone zone = m_meter ? m_meter->localZone() : QTimeZone::systemTimeZone();
    return UILocale::shared().locale().toString(moment.toTimeZone(zone).date(), QStringLiteral("d MMM"));
}

int BudgetRowModel::daysLeft(const QDateTime& end) const
{
    if (!m_meter || !end.isValid()) return 0;
    return int(m_meter->now().secsTo(end) / 86400);
}

bool BudgetRowModel::hasBudget() const
{
    const auto p = typedProvider();
    return p && m_meter->budget(*p) > 0;
}

double BudgetRowModel::budgetLeft() const
{
    const auto p = typedProvider();
    if (!p || !(m_meter->budget(*p) > 0)) return 0;
    return std::max(0.0, 1.0 - m_meter->spent(*p) / m_meter->budget(*p));
}

QString BudgetRowModel::usageLine() const
{
    const auto p = typedProvider();
    if (!p) return {};
    return L10n::tr(QStringLiteral("перевод")) + u' ' + dollars(m_meter->spent(*p, CreditsMeter::kText)) + QStringLiteral(", ") + L10n::tr(QStringLiteral("голос"))
        + u' ' + dollars(m_meter->spent(*p, CreditsMeter::kVoice)) + QStringLiteral(" · ") + L10n::tr(QStringLiteral("запросов сегодня"))
        + QStringLiteral(": ") + QString::number(m_meter->requestsToday(*p));
}

QString BudgetRowModel::budgetDetail() const
{
    const auto p = typedProvider();
    if (!p) return {};
    return L10n::tr(QStringLiteral("потрачено")) + QStringLiteral(" ≈ ") + dollars(m_meter->spent(*p)) + u' ' + L10n::tr(QStringLiteral("из")) + u' '
        + dollars(m_meter->budget(*p)) + QStringLiteral(" · ") + usageLine();
}

QString BudgetRowModel::spentText() const
{
    const auto p = typedProvider();
    if (!p) return {};
    return L10n::tr(L10n::tr(QStringLiteral("потрачено за месяц")) + QStringLiteral(" ≈ ") + dollars(m_meter->spent(*p)));
}

QString BudgetRowModel::trialKind() const
{
    const auto p = typedProvider();
    if (!p) return {};
    const std::optional<CreditsMeter::Trial> trial = m_meter->trial(*p);
    if (!trial) return {};
    if (trial->end <= m_meter->now()) return QStringLiteral("ended");
    return trial->credit > 0 ? QStringLiteral("bar") : QStringLiteral("days");
}

QString BudgetRowModel::trialText() const
{
    const QString kind = trialKind();
    if (kind.isEmpty() || kind == u"bar") return {};
    const CreditsMeter::Trial trial = *m_meter->trial(*typedProvider());
    if (kind == u"ended") return L10n::tr(L10n::tr(QStringLiteral("Пробный период закончился")) + u' ' + shortDate(trial.end));
    return L10n::tr(L10n::tr(QStringLiteral("Пробный период: осталось дней")) + u' ' + QString::number(std::max(0, daysLeft(trial.end)))
                    + QStringLiteral(" (") + L10n::tr(QStringLiteral("до")) + u' ' + shortDate(trial.end) + u')');
}

double BudgetRowModel::trialLeft() const
{
    if (trialKind() != u"bar") return 0;
    const CreditsMeter::Trial trial = *m_meter->trial(*typedProvider());
    return std::max(0.0, 1.0 - trial.spent / trial.credit);
}

QString BudgetRowModel::trialDetail() const
{
    if (trialKind() != u"bar") return {};
    const CreditsMeter::Trial trial = *m_meter->trial(*typedProvider());
    return L10n::tr(QStringLiteral("осталось дней")) + QStringLiteral(": ") + QString::number(std::max(0, daysLeft(trial.end)))
        + QStringLiteral(" (") + L10n::tr(QStringLiteral("до")) + u' ' + shortDate(trial.end) + QStringLiteral(") · ") + L10n::tr(QStringLiteral("потрачено"))
        + QStringLiteral(" ≈ ") + dollars(trial.spent) + u' ' + L10n::tr(QStringLiteral("из")) + u' ' + dollars(trial.credit);
}

bool BudgetRowModel::trialSoon() const
{
    if (trialKind() != u"days") return false;
    return daysLeft(m_meter->trial(*typedProvider())->end) <= 7;
}

QVariantList BudgetRowModel::dailyBars() const
{
    const auto p = typedProvider();
    if (!p) return {};
    QVariantList out;
    const QString reset = UILocale::shared().locale().toString(m_meter->dailyReset().toTimeZone(m_meter->localZone()).time(),
                                             QLocale::ShortFormat);
    const std::pair<QString, const char*> kinds[] = {{CreditsMeter::kText, "Бесплатно сегодня: перевод"},
                                                     {CreditsMeter::kVoice, "Бесплатно сегодня: озвучка"}};
    for (const auto& [kind, title] : kinds) {
        const int limit = m_meter->dailyLimit(*p, kind);
        if (limit < 1) continue;
        const int used = m_meter->requestsToday(*p, kind);
        out << QVariantMap{
            {QStringLiteral("title"), tr(title)},
            {QStringLiteral("left"), std::max(0.0, 1.0 - double(used) / double(limit))},
            {QStringLiteral("detail"), L10n::tr(QStringLiteral("запросов")) + u' ' + QString::number(used) + u' ' + L10n::tr(QStringLiteral("из")) + u' '
                                           + QString::number(limit) + QStringLiteral(" · ") + L10n::tr(QStringLiteral("обнулится в")) + u' '
                                           + reset},
        };
    }
    return out;
}

QString BudgetRowModel::budgetButtonText() const
{
    return hasBudget() ? L10n::tr(QStringLiteral("Изменить бюджет")) : L10n::tr(QStringLiteral("Задать бюджет — покажу % остатка"));
}

QString BudgetRowModel::budgetFieldText() const
{
    const auto p = typedProvider();
    if (!p || !(m_meter->budget(*p) > 0)) return {};
    return shortNumber(m_meter->budget(*p));
}

void BudgetRowModel::saveBudget(const QString& text)
{
    if (const auto p = typedProvider()) m_meter->setBudget(parseAmount(text), *p);
}

QString BudgetRowModel::initialTrialEnd()
{
    const QDateTime now = m_meter ? m_meter->now() : QDateTime::currentDateTimeUtc();
    const QTimeZone zone = m_meter ? m_meter->localZone() : QTimeZone::systemTimeZone();
    m_trialEnd = now.toTimeZone(zone).addDays(90);
    return m_trialEnd.date().toString(QString::fromLatin1(kDateFormat));
}

QVariantMap BudgetRowModel::openSetup()
{
    const auto p = typedProvider();
    if (!p) return {};
    QVariantMap form;
    const auto limitField = [&](const QString& kind) {
        const int limit = m_meter->dailyLimit(*p, kind);
        return limit < 1 ? QString() : QString::number(limit);
    };
    form.insert(QStringLiteral("limitText"), limitField(CreditsMeter::kText));
    form.insert(QStringLiteral("limitVoice"), limitField(CreditsMeter::kVoice));
    const std::optional<CreditsMeter::Trial> trial = m_meter->trial(*p);
    form.insert(QStringLiteral("trialOn"), trial.has_value());
    if (trial) {
        m_trialEnd = trial->end.toTimeZone(m_meter->localZone());
        form.insert(QStringLiteral("trialEnd"), m_trialEnd.date().toString(QString::fromLatin1(kDateFormat)));
        form.insert(QStringLiteral("trialCredit"), trial->credit > 0 ? shortNumber(trial->credit) : QString());
    }
    return form;
}

QString BudgetRowModel::saveSetup(bool trialOn, const QString& trialEnd, const QString& trialCredit,
                                  const QString& limitText, const QString& limitVoice)
{
    const auto p = typedProvider();
    if (!p) return {};
    std::optional<QDateTime> end;
    if (trialOn) {
        const QDate date = QDate::fromString(trialEnd.trimmed(), QString::fromLatin1(kDateFormat));
        if (!date.isValid()) return L10n::tr(QStringLiteral("Дата не распознана: введите её как 31.12.2026."));
        const QTimeZone zone = m_meter->localZone();
        const QTime time = m_trialEnd.isValid() ? m_trialEnd.toTimeZone(zone).time() : QTime(0, 0);
        end = QDateTime(date, time, zone);
    }
    m_meter->setTrial(end, parseAmount(trialCredit), *p);
    m_meter->setDailyLimit(parseWholeNumber(limitText), *p, CreditsMeter::kText);
    m_meter->setDailyLimit(parseWholeNumber(limitVoice), *p, CreditsMeter::kVoice);
    return {};
}

}  // namespace tolveramin
