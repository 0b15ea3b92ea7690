import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Account

// The main window's content behind the account: the content only while a user is signed in
// and owes no new password; until then the dimmed backdrop with the sign-in card (or a spinner
// while the account starts). Without an account service the content shows at once. A fresh
// card starts whenever the gate comes back to a card.
Item {
    id: gate
    property QtObject account: null
    property QtObject signIn: null
    // The content, built only while it is shown.
    property Component content: null
    readonly property AccountGateModel model: gateModel

    AccountGateModel {
        id: gateModel
        account: gate.account
        signIn: gate.signIn
    }
    Component.onCompleted: gateModel.shown()

    Loader {
        anchors.fill: parent
        active: gateModel.row === AccountGateModel.Content
        sourceComponent: gate.content
    }

    Loader {
        anchors.fill: parent
        active: gateModel.row !== AccountGateModel.Content
        sourceComponent: Item {
            AnimatedBackground { anchors.fill: parent }
            Rectangle {
                anchors.fill: parent
                color: Qt.rgba(0, 0, 0, 0.38)
            }
            // Any click outside the card lands here, not on the window behind.
            MouseArea { anchors.fill: parent }
            BusyIndicator {
                anchors.centerIn: parent
                visible: gateModel.row === AccountGateModel.Spinner
                running: visible
                width: 48
                height: 48
            }
            // Two placements: a card does not outlive its row.
            Loader {
                anchors.centerIn: parent
                width: 400
                sourceComponent: gateModel.row === AccountGateModel.SignIn ? signInCard
                               : gateModel.row === AccountGateModel.NewPassword ? newPasswordCard : null
            }
        }
    }
    Component {
        id: signInCard
        AuthCard { account: gate.account; signIn: gate.signIn; startMode: AuthCardModel.SignIn }
    }
    Component {
        id: newPasswordCard
        AuthCard { account: gate.account; signIn: gate.signIn; startMode: AuthCardModel.NewPassword }
    }

    // A link that would sign in to another account than the one held asks first.
    Dialog {
        objectName: "switchAccountDialog"
        anchors.centerIn: parent
        modal: true
        visible: gateModel.switchQuestion !== ""
        title: L10n.tr("Сменить аккаунт?")
        width: 420
        contentItem: Label { textFormat: Text.PlainText; text: gateModel.switchQuestion; wrapMode: Text.WordWrap }
        footer: DialogButtonBox {
            Button { text: L10n.tr("Войти"); DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
            Button { text: L10n.tr("Отмена"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        }
        onAccepted: gateModel.answerSwitch(true)
        onRejected: gateModel.answerSwitch(false)
    }
}
