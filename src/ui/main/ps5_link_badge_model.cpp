/*
 * Builds the badge map for one state of the console watch, with the dot colour graded by latency
 * when the console answers. secondsSince turns two moments into a whole count fit for badge's
 * lostSeconds. Nothing is stored between calls.
 */
#include "ui/main/ps5_link_badge_model.h"

namespace tolveramin {

namespace {

const QString kLatencyHelp = QStringLiteral(
    "Задержка до консоли по вашей сети. До 40 мс — отлично, больше 150 мс — Wi‑Fi консоли не справляется, возможны обрывы.");

QVariantMap make(const QColor& dot, const QString& text, const QString& tooltip)
{
    return {{QStringLiteral("visible"), true},
            {QStringLiteral("dot"), dot},
            {QStringLiteral("text"), text},
            {QStringLiteral("tooltip"), tooltip}};
}

}  // namespace

QColor PS5LinkBadgeModel::latencyColor(int ms)
{
    // The help text in kLatencyHelp names the same 40 and 150, so a changed limit has to be
    // changed there too.
    if (ms < 40) return QColor::fromRgb(108, 242, 154);
    if (ms < 150) return QColor::fromRgb(255, 196, 106);
    return QColor::fromRgb(255, 106, 90);
}

QVariantMap PS5LinkBadgeModel::badge(const QString& state, int ms, bool awake, int lostSeconds)
{
    if (state == QStringLiteral("searching"))
        return make(QColor::fromRgbF(1, 1, 1, 0.5), QStringLiteral("PS5 · ищу в сети…"),
                    QStringLiteral("Ищу консоль в вашей сети. Если не находится — PS5 выключена или в другой сети."));
    // With 42 ms the text is "PS5 · 42 мс" when awake and "PS5 · покой · 42 мс" at rest, with an
    // amber dot in both cases.
    if (state == QStringLiteral("ok"))
        return make(latencyColor(ms),
                    (awake ? QStringLiteral("PS5 · ") : QStringLiteral("PS5 · покой · ")) + QString::number(ms)
                        + QStringLiteral(" мс"),
                    kLatencyHelp);
    if (state == QStringLiteral("lost"))
        return make(QColor::fromRgb(255, 106, 90),
                    QStringLiteral("PS5 не отвечает · ") + QString::number(lostSeconds) + QStringLiteral(" с"),
                    QStringLiteral("Консоль пропала из сети. Обычно это Wi‑Fi самой PS5 (лучше кабель). Дубляж "
                                   "продолжится сам, когда она вернётся."));
    // Any other state, "off" included, returns "visible" alone; the dot, text and tooltip keys are
    // absent.
    return {{QStringLiteral("visible"), false}};
}

int PS5LinkBadgeModel::secondsSince(const QDateTime& since, const QDateTime& now)
{
    if (!since.isValid() || !now.isValid()) return 0;
    const qint64 ms = since.msecsTo(now);
    // 2999 ms counts as 2 seconds. A start later than now, as after the clock was set back, gives
    // 0 instead of a negative count.
    return ms <= 0 ? 0 : int(ms / 1000);
}

}  // namespace tolveramin
