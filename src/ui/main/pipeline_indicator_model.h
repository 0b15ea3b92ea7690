#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tolveramin {

// The rules of the pipeline indicator in the stage's top bar and of the wave bars it ends
// with (the mini view shows the bars alone): which stages show and light up for the reader's
// pipeline (0 idle … 4 speaking), its tooltip, the bars' colour and height factors. Pure.
class PipelineIndicatorModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit PipelineIndicatorModel(QObject* parent = nullptr) : QObject(parent) {}

    // [{label, lit}] in order: "Вижу", "Текст", "UA" (not for a Russian dub), "Голос". The
    // dubbing language as the settings publish it (the enum, its raw text or its number).
    Q_INVOKABLE static QVariantList stages(int pipeline, const QVariant& dubLanguage);
    Q_INVOKABLE static QString tooltip(int pipeline);
    // The speaker's colour 0xRRGGBB, else 0x5AF0B0.
    Q_INVOKABLE static QColor barColor(const QVariant& speakerTint);
    // Height factor of bar `index` (0–4) at `t` seconds: 0.3–1.0 while active, 0.18 at rest.
    Q_INVOKABLE static double waveFactor(double t, int index, bool active);
    // Seconds on the bars' shared clock, counted from their first use in this program.
    Q_INVOKABLE static double waveTime();
};

}  // namespace tolveramin
