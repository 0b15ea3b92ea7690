import QtQuick
import QtQuick.Controls
import Tolveramin.Controls

// A button with a Russian title and a role: TitledRoleButton { title: "Удалить"; role:
// TitledRoleButton.Destructive; onClicked: … }. In a DialogButtonBox a cancel button
// rejects the dialog; a destructive one is drawn in the warning colour.
Button {
    id: control

    enum Role { Plain, Destructive, Cancel }

    property string title
    property int role: TitledRoleButton.Plain

    text: L10n.tr(title)
    DialogButtonBox.buttonRole: role === TitledRoleButton.Destructive ? DialogButtonBox.DestructiveRole
                              : role === TitledRoleButton.Cancel ? DialogButtonBox.RejectRole
                              : DialogButtonBox.InvalidRole
    // undefined resets the colour to the style's own.
    palette.buttonText: role === TitledRoleButton.Destructive ? "#c62828" : undefined
}
