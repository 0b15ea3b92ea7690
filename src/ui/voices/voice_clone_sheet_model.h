#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace tolveramin {

class CharacterLibrary;
class VoiceSettings;

// The sheet that clones an ElevenLabs voice from one to five recordings: the name, the gender,
// the files, the consent and the hero who gets the new voice. Creating uploads them with the
// saved ElevenLabs key; on success the hero gets the voice, the voice list reloads and the
// sheet closes; a failure stays in the sheet with its input. Closing the sheet does not stop
// an upload. Texts come out in the interface language. Main thread.
class VoiceCloneSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the voices panel")
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(bool female READ female WRITE setFemale NOTIFY changed)
    Q_PROPERTY(QString filesLabel READ filesLabel NOTIFY changed)
    Q_PROPERTY(bool consent READ consent WRITE setConsent NOTIFY changed)
    // "Не назначать" and then the heroes of the game profile, in the library's order.
    Q_PROPERTY(QStringList assignChoices READ assignChoices NOTIFY changed)
    Q_PROPERTY(int assignIndex READ assignIndex WRITE setAssignIndex NOTIFY changed)
    Q_PROPERTY(bool working READ working NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY changed)

public:
    static constexpr int kMaxFiles = 5;

    struct Parts {
        VoiceSettings* settings = nullptr;    // required
        CharacterLibrary* library = nullptr;  // required
        std::function<QCoro::Task<void>()> loadVoices;  // none: the list is not reloaded
    };
    explicit VoiceCloneSheetModel(Parts parts, QObject* parent = nullptr);
    ~VoiceCloneSheetModel() override;

    [[nodiscard]] bool isOpen() const { return m_open; }
    [[nodiscard]] QString name() const { return m_name; }
    void setName(const QString& name);
    [[nodiscard]] bool female() const { return m_female; }
    void setFemale(bool female);
    [[nodiscard]] QStringList files() const { return m_files; }
    [[nodiscard]] QString filesLabel() const;
    [[nodiscard]] bool consent() const { return m_consent; }
    void setConsent(bool consent);
    [[nodiscard]] QStringList assignChoices() const;
    [[nodiscard]] int assignIndex() const { return m_assignIndex; }
    void setAssignIndex(int index);
    [[nodiscard]] bool working() const { return m_working; }
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] bool canCreate() const;
    // The name as sent: spaces and tabs trimmed, line breaks kept.
    [[nodiscard]] static QString trimmedName(const QString& name);

    // Opens the sheet with its input fresh.
    Q_INVOKABLE void start();
    Q_INVOKABLE void close();
    // The chooser's files, in its order: more than five keep the first five.
    Q_INVOKABLE void setFiles(const QList<QUrl>& urls);
    void setFilePaths(const QStringList& paths);
    // Starts the upload; without a saved ElevenLabs key it does nothing.
    Q_INVOKABLE void create();

signals:
    void changed();
    void openChanged();
    // An upload ended: the new voice's id, or empty after a failure.
    void finished(const QString& voiceID);

private:
    QCoro::Task<void> upload(QString name, bool female, QStringList files, QString key, std::optional<QUuid> hero);

    Parts m_parts;
    bool m_open = false;
    QString m_name;
    bool m_female = false;
    QStringList m_files;
    bool m_consent = false;
    int m_assignIndex = 0;
    bool m_working = false;
    QString m_error;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace tolveramin
