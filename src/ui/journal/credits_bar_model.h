#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tolveramin {

// The rules of one credits bar: its colour from the fraction left alone, the percentage in
// its heading and the width of its coloured part. Main thread.
class CreditsBarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The fraction left, 0 to 1 (larger values are not cut).
    Q_PROPERTY(double left READ left WRITE setLeft NOTIFY leftChanged)
    Q_PROPERTY(QColor color READ color NOTIFY leftChanged)
    // "осталось 75%", translated.
    Q_PROPERTY(QString percentText READ percentText NOTIFY leftChanged)
    // The width of the whole bar, and of its coloured part.
    Q_PROPERTY(double available READ available WRITE setAvailable NOTIFY availableChanged)
    Q_PROPERTY(double fillWidth READ fillWidth NOTIFY fillWidthChanged)

public:
    // The coloured part is never narrower than this, so an empty bar still shows its colour.
    static constexpr double kMinimumFill = 4;

    explicit CreditsBarModel(QObject* parent = nullptr);

    [[nodiscard]] double left() const { return m_left; }
    void setLeft(double left);
    [[nodiscard]] QColor color() const { return colorFor(m_left); }
    [[nodiscard]] QString percentText() const;

    [[nodiscard]] double available() const { return m_available; }
    void setAvailable(double available);
    // `left` × the available width, at least kMinimumFill.
    [[nodiscard]] double fillWidth() const;

    // Green above one half, amber above one fifth, else red; the red and amber of the trial
    // lines too.
    [[nodiscard]] static QColor colorFor(double left);
    [[nodiscard]] static QColor green() { return QColor(90, 240, 176); }
    [[nodiscard]] static QColor amber() { return QColor(255, 196, 106); }
    [[nodiscard]] static QColor red() { return QColor(255, 107, 107); }

signals:
    void leftChanged();
    void availableChanged();
    void fillWidthChanged();

private:
    double m_left = 0;
    double m_available = 0;
};

}  // namespace tolveramin
