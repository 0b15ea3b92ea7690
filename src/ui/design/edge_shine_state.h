#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tolveramin {

// What the glint along a surface's edge does as the pointer comes and goes: it fades in
// within 0.3 s when shown, turns while `live`, fades out in 0.45 s when hidden (still
// turning), and its turning stops 0.5 s after it was hidden unless it is shown again first.
// On its first update a hidden glint is hidden and still at once, without a fade.
// The view binds its opacity animation to `opacity` and `fadeMs`, and pauses its turn
// while `spinning` is false. Main thread.
class EdgeShineState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY visibleChanged)
    Q_PROPERTY(bool live READ live WRITE setLive NOTIFY liveChanged)
    Q_PROPERTY(double strength READ strength WRITE setStrength NOTIFY strengthChanged)
    Q_PROPERTY(double opacity READ opacity NOTIFY opacityChanged)
    Q_PROPERTY(int fadeMs READ fadeMs NOTIFY opacityChanged)
    Q_PROPERTY(bool spinning READ spinning NOTIFY spinningChanged)
    Q_PROPERTY(double phase READ phase CONSTANT)
public:
    static constexpr int kShowMs = 300;
    static constexpr int kHideMs = 450;
    static constexpr int kPauseAfterHideMs = 500;

    explicit EdgeShineState(QObject* parent = nullptr);

    [[nodiscard]] bool visible() const { return m_visible; }
    void setVisible(bool visible);
    [[nodiscard]] bool live() const { return m_live; }
    void setLive(bool live);
    [[nodiscard]] double strength() const { return m_strength; }
    void setStrength(double strength);

    [[nodiscard]] double opacity() const { return m_opacity; }
    [[nodiscard]] int fadeMs() const { return m_fadeMs; }
    [[nodiscard]] bool spinning() const { return m_spinning; }
    // Drawn from [0, 1) once per glint, so neighbouring surfaces do not glint in step.
    [[nodiscard]] double phase() const { return m_phase; }
    [[nodiscard]] bool pausePending() const { return m_pause.isActive(); }

    // Applies the inputs; the view calls it once when it is complete, then every change does.
    Q_INVOKABLE void apply();
    // The delayed pause (the timer runs it; tests run it at once).
    void pauseNow();

signals:
    void visibleChanged();
    void liveChanged();
    void strengthChanged();
    void opacityChanged();
    void spinningChanged();

private:
    void setOutputs(double opacity, int fadeMs);
    void setSpinning(bool spinning);

    bool m_visible = false;
    bool m_live = false;
    double m_strength = 0.7;
    std::optional<bool> m_shown;
    double m_opacity = 0;
    int m_fadeMs = 0;
    bool m_spinning = false;
    double m_phase = 0;
    QTimer m_pause;
};

}  // namespace tolveramin
