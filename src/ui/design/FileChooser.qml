import QtQuick
import Qt.labs.platform as Platform
import Tolveramin.Controls

// The file dialog of every panel. Where the desktop runs a file-chooser portal its own dialog
// is shown; elsewhere the program's file dialog, which speaks the interface language through
// Qt's own translations (loaded with the language) and takes the window's dark palette. Its
// buttons say what it does: «Сохранить» where it saves, never «Open».
//
// The panels name the file as the quick dialogs do: `selectedFile` is the proposed name before
// `open()` and the chosen file once `accepted` comes; `currentFolder` is where it opens.
Platform.FileDialog {
    id: chooser
    property url selectedFile
    property url currentFolder

    title: fileMode === Platform.FileDialog.SaveFile ? L10n.tr("Сохранить файл") : L10n.tr("Открыть файл")
    acceptLabel: fileMode === Platform.FileDialog.SaveFile ? L10n.tr("Сохранить") : L10n.tr("Открыть")
    rejectLabel: L10n.tr("Отмена")
    onSelectedFileChanged: if (selectedFile.toString() !== "") currentFile = selectedFile
    // The program's own dialog takes the proposed name only once it is shown (before, the name
    // field stays empty), so it is given again then.
    onVisibleChanged: if (visible && selectedFile.toString() !== "") currentFile = selectedFile
    onCurrentFolderChanged: if (currentFolder.toString() !== "") folder = currentFolder
    // The chosen file is known before `accepted` is emitted, so a panel's handler reads it.
    onFileChanged: selectedFile = file
}
