import QtQuick
import QtQuick.Dialogs
import Tolveramin.Controls

// The file dialog of every panel: its title and buttons say what it does in the interface
// language («Сохранить» where it saves, never «Open»). Where the desktop runs a file-chooser
// portal the desktop's own dialog is shown instead.
FileDialog {
    title: fileMode === FileDialog.SaveFile ? L10n.tr("Сохранить файл") : L10n.tr("Открыть файл")
    acceptLabel: fileMode === FileDialog.SaveFile ? L10n.tr("Сохранить") : L10n.tr("Открыть")
    rejectLabel: L10n.tr("Отмена")
}
