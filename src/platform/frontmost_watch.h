#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace tolveramin {

// The application whose window the user is working in, as the desktop names it: on X11 the
// two strings of the active window's WM_CLASS (instance and class; the class is what an
// application calls its id, for a Flatpak usually the app id).
struct FrontmostApplication {
    QString windowInstance;
    QString windowClass;
    bool operator==(const FrontmostApplication&) const = default;
};

// Tells which application is frontmost and when that changes. Main thread only.
class FrontmostWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~FrontmostWatch() override;

    // None when no window is active or the active window names no application.
    [[nodiscard]] virtual std::optional<FrontmostApplication> current() const = 0;

signals:
    // Another window became active (perhaps of the same application).
    void changed();
};

}  // namespace tolveramin
