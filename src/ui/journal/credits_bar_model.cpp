#include "ui/journal/credits_bar_model.h"

#include "features/l10n.h"

#include <cmath>

namespace tolveramin {

CreditsBarModel::CreditsBarModel(QObject* parent) : QObject(parent) {}

void CreditsBarModel::setLeft(double left)
{
    if (left == m_left) return;
    m_left = left;
    emit leftChanged();
    emit fillWidthChanged();
}

void CreditsBarModel::setAvailable(double available)
{
    if (available == m_available) return;
    m_available = available;
    emit availableChanged();
    emit fillWidthChanged();
}

QString CreditsBarModel::percentText() const
{
    // std::round takes halves away from zero.
    const long long percent = std::llround(std::isfinite(m_left) ? m_left * 100.0 : 0.0);
    return L10n::tr(L10n::tr(QStringLiteral("осталось")) + u' ' + QString::number(percent) + u'%');
}

double CreditsBarModel::fillWidth() const
{
    const double width = std::isfinite(m_left) ? m_left * m_available : 0.0;
    return std::max(kMinimumFill, width);
}

QColor CreditsBarModel::colorFor(double left)
{
    if (left > 0.5) return green();
    if (left > 0.2) return amber();
    return red();
}

}  // namespace tolveramin
