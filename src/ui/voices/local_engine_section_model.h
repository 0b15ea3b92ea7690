#pragma once

#include "localtts/local_voice_engine.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace tolveramin {

class DesktopServices;
class RuEnginePickerModel;
class VoiceSettings;

// The voices tab's block of the local voice engine, shown while the local voices are the voice
// service: the introduction and the download chooser while nothing is installed, the
// installer's step and progress while it runs, and once installed the engine's status, its
// restart, the Russian model, further downloads, the engine's folder and the self-check with
// its rows. The chooser's choices, whether it shows inside "Модель и файлы" and the self-check
// rows are the state of one shown section: shown() starts them afresh. Texts come out in the
// interface language. Main thread.
class LocalEngineSectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_MOC_INCLUDE("ui/voices/ru_engine_picker_model.h")
    Q_PROPERTY(bool shownHere READ shownHere NOTIFY changed)
    // "installing", "installed" or "notInstalled".
    Q_PROPERTY(QString form READ form NOTIFY changed)
    Q_PROPERTY(QString installStep READ installStep NOTIFY changed)
    Q_PROPERTY(double installProgress READ installProgress NOTIFY changed)
    // The status row: a symbol (none while starting: a spinner), its tone ("muted", "good",
    // "warning"), the text, and the restart button of a failed engine.
    Q_PROPERTY(QString statusIcon READ statusIcon NOTIFY changed)
    Q_PROPERTY(QString statusTone READ statusTone NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool restartShown READ restartShown NOTIFY changed)
    Q_PROPERTY(bool qualityShown READ qualityShown NOTIFY changed)
    Q_PROPERTY(QString quality READ quality NOTIFY changed)
    // "Докачать"/"Скрыть": shown while some pack (the optional voice pack too) is missing.
    Q_PROPERTY(bool moreButtonShown READ moreButtonShown NOTIFY changed)
    Q_PROPERTY(QString moreButtonTitle READ moreButtonTitle NOTIFY changed)
    Q_PROPERTY(bool showMore READ showMore NOTIFY changed)
    // The self-check: its header, whether it runs, and its rows [{title, detail, icon, tone}].
    Q_PROPERTY(QString checkHeader READ checkHeader NOTIFY checkChanged)
    Q_PROPERTY(bool checking READ checking NOTIFY checkChanged)
    Q_PROPERTY(QVariantList checkRows READ checkRows NOTIFY checkChanged)
    // The download chooser: [{key, title, detail, checked}], the button, its notes.
    Q_PROPERTY(QVariantList options READ options NOTIFY changed)
    Q_PROPERTY(QString downloadTitle READ downloadTitle NOTIFY changed)
    Q_PROPERTY(bool downloadEnabled READ downloadEnabled NOTIFY changed)
    Q_PROPERTY(bool spaceNoteShown READ spaceNoteShown NOTIFY changed)
    Q_PROPERTY(QString unpinnedNote READ unpinnedNote NOTIFY changed)
    Q_PROPERTY(QString installError READ installError NOTIFY changed)
    // The fast voices' offer and the Russian engine choice, shown under the status row.
    Q_PROPERTY(tolveramin::RuEnginePickerModel* ruEngine READ ruEngine CONSTANT)

public:
    struct Parts {
        LocalVoiceEngine* engine = nullptr;  // required
        VoiceSettings* settings = nullptr;   // required
        DesktopServices* desktop = nullptr;  // none: the folder button does nothing
        std::function<QCoro::Task<void>()> loadVoices;  // after an installation
        RuEnginePickerModel* ruEngine = nullptr;         // none: left out
    };

    // What the download chooser would fetch: the Russian variants and the Ukrainian pack.
    struct Plan {
        QStringList ru;
        bool uk = false;
        [[nodiscard]] bool empty() const { return ru.isEmpty() && !uk; }
    };

    explicit LocalEngineSectionModel(Parts parts, QObject* parent = nullptr);
    ~LocalEngineSectionModel() override;

    [[nodiscard]] bool shownHere() const;
    [[nodiscard]] QString form() const;
    [[nodiscard]] QString installStep() const;
    [[nodiscard]] double installProgress() const;
    [[nodiscard]] QString statusIcon() const;
    [[nodiscard]] QString statusTone() const;
    [[nodiscard]] QString statusText() const;
    [[nodiscard]] bool restartShown() const;
    [[nodiscard]] bool qualityShown() const;
    [[nodiscard]] QString quality() const;
    [[nodiscard]] bool moreButtonShown() const;
    [[nodiscard]] QString moreButtonTitle() const;
    [[nodiscard]] bool showMore() const { return m_showMore; }
    [[nodiscard]] QString checkHeader() const;
    [[nodiscard]] bool checking() const { return m_checking.has_value(); }
    [[nodiscard]] QVariantList checkRows() const;
    [[nodiscard]] QVariantList options() const;
    [[nodiscard]] Plan plan() const;
    [[nodiscard]] double totalGB() const;
    [[nodiscard]] QString downloadTitle() const;
    [[nodiscard]] bool downloadEnabled() const;
    [[nodiscard]] bool spaceNoteShown() const { return !plan().ru.isEmpty(); }
    [[nodiscard]] QString unpinnedNote() const;
    [[nodiscard]] QString installError() const;
    [[nodiscard]] RuEnginePickerModel* ruEngine() const { return m_parts.ruEngine; }

    // The section is shown: its own state starts afresh, and an installed, stopped engine starts.
    Q_INVOKABLE void shown();
    Q_INVOKABLE void restart();
    Q_INVOKABLE void cancelInstall();
    Q_INVOKABLE void setQuality(const QString& quality);
    Q_INVOKABLE void toggleMore();
    // A chooser option by its key ("fast", "clean", "ukrainian").
    Q_INVOKABLE void toggleOption(const QString& key);
    Q_INVOKABLE void download();
    Q_INVOKABLE void revealFolder();
    // Runs the self-check (ignored while one runs).
    Q_INVOKABLE void runCheck();

signals:
    void changed();
    void checkChanged();

private:
    void onInstallChanged();
    void resetChooser();
    QCoro::Task<void> check(QString quality);

    Parts m_parts;
    bool m_wasInstalling = false;
    bool m_showMore = false;
    bool m_fast = true;
    bool m_clean = false;
    bool m_ukrainian = true;
    std::optional<QString> m_checking;
    QList<SelfCheckItem> m_checkResults;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace tolveramin
