/*
 * Turns the reader's pipeline number, the dubbing language and the speaker's tint into values a
 * view can bind to: labelled stages with lit flags, a tooltip and a bar colour. For the wave bars,
 * waveTime supplies the seconds that waveFactor takes as t. The clock inside waveTime is the one
 * piece of state kept between calls; everything else depends on the arguments alone.
 */
#include "ui/main/pipeline_indicator_model.h"

#include "core/dub_language.h"

#include <QElapsedTimer>
#include <QVariantMap>

#include <cmath>

namespace tolveramin {

namespace {

bool translates(const QVariant& dubLanguage)
{
    if (dubLanguage.metaType() == QMetaType::fromType<DubLanguage>())
        return dubLanguage.value<DubLanguage>() != DubLanguage::Russian;
    // Text has to be tested before canConvert<int>, since a QString variant also reports that it
    // converts to int and "russian" would then be read as 0.
    if (dubLanguage.typeId() == QMetaType::QString) return dubLanguage.toString() != QStringLiteral("russian");
    if (dubLanguage.canConvert<int>()) return dubLanguage.toInt() != int(DubLanguage::Russian);
    return false;
}

QVariantMap stage(const QString& label, bool lit)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("lit"), lit}};
}

}  // namespace

QVariantList PipelineIndicatorModel::stages(int pipeline, const QVariant& dubLanguage)
{
    QVariantList out;
    // Lighting is cumulative: pipeline 3 lights "Вижу", "Текст" and "UA" but not "Голос". Without
    // the UA stage, 3 looks the same as 2.
    out << stage(QStringLiteral("Вижу"), pipeline >= 1);
    out << stage(QStringLiteral("Текст"), pipeline >= 2);
    // Every other dubbing language shows "UA" too: the stage is the translation.
    if (translates(dubLanguage)) out << stage(QStringLiteral("UA"), pipeline >= 3);
    out << stage(QStringLiteral("Голос"), pipeline >= 4);
    return out;
}

QString PipelineIndicatorModel::tooltip(int pipeline)
{
    switch (pipeline) {
    case 1: return QStringLiteral("Слушаю субтитры");
    case 2: return QStringLiteral("Реплика распознана");
    case 3: return QStringLiteral("Перевожу");
    case 4: return QStringLiteral("Озвучиваю");
    default: return QStringLiteral("Пауза");
    }
}

QColor PipelineIndicatorModel::barColor(const QVariant& speakerTint)
{
    bool ok = false;
    const qint64 raw = speakerTint.isValid() && !speakerTint.isNull() ? speakerTint.toLongLong(&ok) : 0;
    // The mask drops bits above the colour, so 0xFF336699 becomes 0x336699, that is 51, 102, 153.
    // A null tint or text that is no number leaves ok false and takes the default.
    const quint32 rgb = ok ? quint32(raw) & 0xFFFFFF : 0x5AF0B0;
    return QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

double PipelineIndicatorModel::waveFactor(double t, int index, bool active)
{
    if (!active) return 0.18;
    const double phase = 7.0 * t + 1.3 * double(index);
    // The product's absolute value lies in 0 to 1, which the scaling maps to 0.3 to 1.0.
    return std::abs(std::sin(phase) * std::cos(0.37 * phase)) * 0.7 + 0.3;
}

double PipelineIndicatorModel::waveTime()
{
    static QElapsedTimer start = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return double(start.nsecsElapsed()) / 1e9;
}

}  // namespace tolveramin
