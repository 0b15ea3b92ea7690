#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace tolveramin {

class CharacterLibrary;
class CustomVoiceEngine;

// The game profiles bar: the profiles to switch between, a new, renamed or deleted game, and
// the characters file of a game saved or loaded. A loaded file is read and checked first and
// its voices are shown for the user to confirm; only then are they added to the local engine
// and the characters made a new game. Results are one line (`message`), never a dialog; a
// cancelled choice or an unreadable file changes nothing. Each place that shows a bar has its
// own model (and its own message). Main thread.
class HeroProfileBarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program")
    // {id, name (display name, as written), current}.
    Q_PROPERTY(QVariantList profiles READ profiles NOTIFY profilesChanged)
    Q_PROPERTY(QString profileName READ profileName NOTIFY profilesChanged)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY profilesChanged)
    // "Удалить игру «…»?", translated.
    Q_PROPERTY(QString deleteQuestion READ deleteQuestion NOTIFY profilesChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // A checked file waiting for the user's yes: its game, its heroes and its voices.
    Q_PROPERTY(bool importPending READ importPending NOTIFY importPendingChanged)
    Q_PROPERTY(QString importSummary READ importSummary NOTIFY importPendingChanged)
    Q_PROPERTY(QStringList importVoices READ importVoices NOTIFY importPendingChanged)

public:
    struct Parts {
        CharacterLibrary* library = nullptr;   // required
        CustomVoiceEngine* voices = nullptr;    // required for import and export
        std::function<QString()> homeFolder;   // where the save dialog opens; QDir::homePath()
    };

    explicit HeroProfileBarModel(Parts parts, QObject* parent = nullptr);

    [[nodiscard]] QVariantList profiles() const;
    [[nodiscard]] QString profileName() const;
    [[nodiscard]] bool canDelete() const;
    [[nodiscard]] QString deleteQuestion() const;
    [[nodiscard]] const QString& message() const { return m_message; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] bool importPending() const { return !m_pending.isEmpty(); }
    [[nodiscard]] const QString& importSummary() const { return m_pendingSummary; }
    [[nodiscard]] const QStringList& importVoices() const { return m_pendingVoices; }

    Q_INVOKABLE void switchTo(const QString& id);
    // The answer of the name prompt: trimmed of blanks and line breaks; an empty one does nothing.
    Q_INVOKABLE void createGame(const QString& answer);
    Q_INVOKABLE void rename(const QString& answer);
    // The confirmed delete of the current game (its file goes to the Trash).
    Q_INVOKABLE void deleteCurrent();

    // "Герои — <game>.tolveramin.json" and that name in the home folder.
    Q_INVOKABLE QString suggestedFileName() const;
    Q_INVOKABLE QUrl suggestedFile() const;
    // The file chosen in the save dialog (an empty URL: cancelled, nothing happens).
    Q_INVOKABLE void exportTo(const QUrl& file);
    // The file chosen in the open dialog: read and checked; a file of another kind says so.
    Q_INVOKABLE void importFrom(const QUrl& file);
    Q_INVOKABLE void confirmImport();
    Q_INVOKABLE void cancelImport();

signals:
    void profilesChanged();
    void messageChanged();
    void busyChanged();
    void importPendingChanged();

private:
    void setMessage(const QString& message);
    void setBusy(bool busy);

    Parts m_parts;
    QString m_message;
    bool m_busy = false;
    QByteArray m_pending;
    QString m_pendingSummary;
    QStringList m_pendingVoices;
};

}  // namespace tolveramin
