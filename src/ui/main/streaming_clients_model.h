#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tolveramin {

class AppLauncher;

// The tiles of the streaming clients in the source card: name, state line, tooltip, whether
// a tile can be pressed and how it is marked. Whether a client is installed is asked of the
// launcher each time a tile is drawn (its desktop entry may appear while the program runs).
// Main thread.
class StreamingClientsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application with its launcher")
    // The clients' raw values in the grid's order.
    Q_PROPERTY(QStringList clients READ clients CONSTANT)

public:
    struct Tile {
        QString name;
        QString status;   // the line under the name
        QString tooltip;
        bool enabled = true;
        bool dimmed = false;  // drawn at 0.45
        QString mark;     // "spinner", "check" or ""
        bool operator==(const Tile&) const = default;
    };

    // `launcher` may be null: every client then counts as not installed.
    explicit StreamingClientsModel(AppLauncher* launcher, QObject* parent = nullptr);

    [[nodiscard]] QStringList clients() const;

    // {name, status, tooltip, enabled, dimmed, mark} of the client with this raw value.
    Q_INVOKABLE QVariantMap tile(const QString& rawValue, bool hasWindow, bool isLaunching) const;

    // The rule. `running`: a window of the client is open at all.
    [[nodiscard]] static Tile tileFor(const QString& name, bool installed, bool hasStorePage, bool running,
                                      bool hasWindow, bool isLaunching);

private:
    AppLauncher* m_launcher;
};

}  // namespace tolveramin
