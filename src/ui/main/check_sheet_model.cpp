/*
 * Maps self-check results to symbols, colours and one closing line; it keeps no state, so each
 * answer depends only on the arguments.
 */
#include "ui/main/check_sheet_model.h"

#include "features/l10n.h"

#include <QColor>

namespace tolveramin {

using namespace Qt::StringLiterals;

CheckSheetModel::CheckSheetModel(QObject* parent) : QObject(parent) {}

QVariantMap CheckSheetModel::mark(const QString& state)
{
    if (state == u"ok"_s) return {{u"symbol"_s, u"checkmark.circle.fill"_s}, {u"color"_s, QColor(47, 181, 127)}};
    if (state == u"warn"_s)
        return {{u"symbol"_s, u"exclamationmark.triangle.fill"_s}, {u"color"_s, QColor(229, 160, 0)}};
    if (state == u"fail"_s) return {{u"symbol"_s, u"xmark.octagon.fill"_s}, {u"color"_s, QColor(229, 72, 77)}};
    // Takes "info" and also any state not named above, so an unknown one still gets a mark.
    return {{u"symbol"_s, u"info.circle.fill"_s}, {u"color"_s, QColor::fromRgbF(1, 1, 1, 0.62f)}};
}

QVariantMap CheckSheetModel::summary(const QVariantList& results, bool checking)
{
    // The map then has no text or color, so shown has to be read first.
    if (checking || results.isEmpty()) return {{u"shown"_s, false}};
    qsizetype fails = 0;
    // A result without a state counts as no failure. One "ok", one "warn" and two "fail" results
    // give a count of 2.
    for (const QVariant& r : results)
        if (r.toMap().value(u"state"_s).toString() == u"fail"_s) ++fails;
    if (fails > 0)
        return {{u"shown"_s, true},
                {u"text"_s, L10n::tr(L10n::tr(u"Есть что исправить"_s) + u": "_s + QString::number(fails))},
                {u"color"_s, QColor(229, 72, 77)}};
    return {{u"shown"_s, true},
            {u"text"_s, L10n::tr(u"Всё в порядке — можно нажимать «Начать»."_s)},
            {u"color"_s, QColor(47, 181, 127)}};
}

}  // namespace tolveramin
