#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace tolveramin {

class GameDictionary;
class Pronunciation;

// The pronunciation dictionary panel's rules: the user's replacements (newest first), the
// current game's fixed lines, adding and removing, listening, and the dictionary file that
// carries both to other players. Results of a save or a load are one line (`message`), never
// a dialog; a cancelled or unreadable choice leaves it as it was. Main thread.
class PronunciationPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program")
    // {id, from, to}, plain text.
    Q_PROPERTY(QVariantList entries READ entries NOTIFY entriesChanged)
    // {id, language ("RU"), source, text}, plain text.
    Q_PROPERTY(QVariantList fixes READ fixes NOTIFY fixesChanged)
    // "Исправленные реплики (3)", translated.
    Q_PROPERTY(QString fixesTitle READ fixesTitle NOTIFY fixesChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)

public:
    struct Parts {
        Pronunciation* pronunciation = nullptr;  // required
        GameDictionary* dictionary = nullptr;    // required
        std::function<QString()> gameName;       // the current game profile's name
        std::function<void(const QString&)> listen;  // speaks a sample; none: silent
    };

    explicit PronunciationPanelModel(Parts parts, QObject* parent = nullptr);

    [[nodiscard]] QVariantList entries() const;
    [[nodiscard]] QVariantList fixes() const;
    [[nodiscard]] QString fixesTitle() const;
    [[nodiscard]] const QString& message() const { return m_message; }

    // Both sides hold more than blanks and tabs (a line break counts as text).
    Q_INVOKABLE static bool canAdd(const QString& from, const QString& to);
    // Adds when canAdd; returns whether it did (the view then clears both fields).
    Q_INVOKABLE bool add(const QString& from, const QString& to);
    Q_INVOKABLE void removeEntry(const QString& id);
    Q_INVOKABLE void removeFix(const QString& id);
    Q_INVOKABLE void listen(const QString& text);

    // "Словарь — <game>.tolveramin.json", translated.
    Q_INVOKABLE QString suggestedFileName() const;
    // The same in the home folder, for the save dialog.
    Q_INVOKABLE QUrl suggestedFile() const;
    // The file chosen in the save dialog (an empty URL: cancelled, nothing happens).
    Q_INVOKABLE void exportTo(const QUrl& file);
    Q_INVOKABLE void importFrom(const QUrl& file);

signals:
    void entriesChanged();
    void fixesChanged();
    void messageChanged();

private:
    void setMessage(const QString& message);

    Parts m_parts;
    QString m_message;
};

}  // namespace tolveramin
