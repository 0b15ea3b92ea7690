import QtQuick
import QtQuick.Controls
import Tolveramin.Controls
import Tolveramin.Account

// The account's entry of the header menu: a submenu named after the account with "sign out"
// and "delete the account" (after a question), or, without an account service, a line saying
// sign-in is not set up.
Menu {
    id: menu
    property QtObject account: null
    readonly property AccountMenuModel model: menuModel

    title: menuModel.title
    // A menu is as wide as its frame, not as its lines: «Вход в аккаунт не настроен» was cut
    // to «…не нас…». It takes the width of its widest line.
    width: Math.max(implicitWidth, notSetUpItem.implicitWidth, signOutItem.implicitWidth, deleteItem.implicitWidth)

    AccountMenuModel {
        id: menuModel
        account: menu.account
    }

    MenuItem {
        id: notSetUpItem
        text: L10n.tr("Вход в аккаунт не настроен")
        enabled: false
        visible: menuModel.notSetUp
        height: visible ? implicitHeight : 0
    }
    MenuItem {
        id: signOutItem
        objectName: "signOutCommand"
        text: L10n.tr("Выйти из аккаунта")
        visible: !menuModel.notSetUp
        height: visible ? implicitHeight : 0
        onTriggered: menuModel.signOutNeedsWarning() ? signOutWarning.open() : menuModel.signOut()
    }
    MenuItem {
        id: deleteItem
        objectName: "deleteAccountCommand"
        text: L10n.tr("Удалить аккаунт…")
        visible: !menuModel.notSetUp
        height: visible ? implicitHeight : 0
        onTriggered: deleteQuestion.open()
    }

    property Dialog signOutWarning: Dialog {
        // The menu's own item places it in the window (a menu is no item itself).
        parent: menu.parent
        anchors.centerIn: Overlay.overlay
        modal: true
        width: 440
        title: L10n.tr("Выйти из аккаунта")
        contentItem: Label { textFormat: Text.PlainText; text: menuModel.signOutWarning; wrapMode: Text.WordWrap }
        footer: DialogButtonBox {
            Button { text: L10n.tr("Выйти"); DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
            Button { text: L10n.tr("Отмена"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        }
        onAccepted: menuModel.signOut()
    }
    property Dialog deleteQuestion: Dialog {
        objectName: "deleteAccountDialog"
        // The menu's own item places it in the window (a menu is no item itself).
        parent: menu.parent
        anchors.centerIn: Overlay.overlay
        modal: true
        width: 440
        title: menuModel.deleteQuestion
        contentItem: Label { textFormat: Text.PlainText; text: menuModel.deleteDetail; wrapMode: Text.WordWrap }
        footer: DialogButtonBox {
            Button {
                objectName: "confirmDelete"
                text: L10n.tr("Удалить")
                palette.buttonText: "#ff8a8a"
                DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
                onClicked: { menu.deleteQuestion.close(); menuModel.deleteAccount() }
            }
            Button { text: L10n.tr("Отмена"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        }
    }
    property Dialog deleteFailed: Dialog {
        // The menu's own item places it in the window (a menu is no item itself).
        parent: menu.parent
        anchors.centerIn: Overlay.overlay
        modal: true
        width: 420
        visible: menuModel.problem !== ""
        title: menuModel.deleteQuestion
        contentItem: Label { textFormat: Text.PlainText; text: menuModel.problem; wrapMode: Text.WordWrap }
        standardButtons: Dialog.Ok
        onClosed: menuModel.clearProblem()
    }
}
