import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Account

// The sign-in card: its title, in sign-in and sign-up the two tabs, the fields of the mode,
// the message, the main button and the mode's links. The rules are AuthCardModel's.
GlassSurface {
    id: card
    property QtObject account: null
    property QtObject signIn: null
    property int startMode: AuthCardModel.SignIn
    readonly property AuthCardModel model: cardModel

    objectName: "authCard"
    radius: 20
    implicitHeight: column.implicitHeight + 52

    AuthCardModel {
        id: cardModel
        account: card.account
        signIn: card.signIn
        Component.onCompleted: mode = card.startMode
    }

    Keys.onReturnPressed: cardModel.submit()
    Keys.onEnterPressed: cardModel.submit()

    ColumnLayout {
        id: column
        x: 26
        y: 26
        width: card.width - 52
        spacing: 14

        GateTitle { subtitle: cardModel.subtitle }

        // Sign in or sign up.
        Rectangle {
            visible: cardModel.hasSegments
            Layout.fillWidth: true
            implicitHeight: 30
            radius: 9
            color: Qt.rgba(1, 1, 1, 0.08)
            Row {
                anchors.fill: parent
                anchors.margins: 2
                Repeater {
                    model: [{ mode: AuthCardModel.SignIn, title: L10n.tr("Вход"), name: "signInTab" },
                            { mode: AuthCardModel.SignUp, title: L10n.tr("Регистрация"), name: "signUpTab" }]
                    delegate: SoftButton {
                        required property var modelData
                        objectName: modelData.name
                        width: (parent.width) / 2
                        height: parent.height
                        text: modelData.title
                        fontSize: Theme.caption
                        focusPolicy: Qt.NoFocus
                        textColor: cardModel.mode === modelData.mode ? Theme.text : Theme.secondaryText
                        background: Rectangle {
                            radius: 7
                            color: cardModel.mode === modelData.mode ? Qt.rgba(1, 1, 1, 0.16) : "transparent"
                        }
                        onClicked: cardModel.mode = modelData.mode
                    }
                }
            }
        }

        GateField {
            id: emailField
            objectName: "emailField"
            visible: cardModel.hasEmail
            title: L10n.tr("Почта")
            text: cardModel.email
            prompt: cardModel.sampleEmail
            onEdited: (text) => cardModel.email = text
            onAccepted: cardModel.submit()
        }
        GateField {
            objectName: "usernameField"
            visible: cardModel.hasUsername
            title: L10n.tr("Логин")
            text: cardModel.username
            prompt: L10n.tr("латиница, цифры, _ и .")
            onEdited: (text) => cardModel.username = text
            onAccepted: cardModel.submit()
        }
        GateField {
            id: passwordField
            objectName: "passwordField"
            visible: cardModel.hasPassword
            title: cardModel.passwordTitle
            text: cardModel.password
            prompt: cardModel.passwordPrompt
            secure: true
            onEdited: (text) => cardModel.password = text
            onAccepted: cardModel.submit()
        }
        GateField {
            id: codeField
            objectName: "codeField"
            visible: cardModel.hasCode
            title: L10n.tr("Код из письма")
            text: cardModel.code
            prompt: "••••••"
            onEdited: (text) => cardModel.code = text
            onAccepted: cardModel.submit()
        }

        GateMessage {
            objectName: "cardMessage"
            text: cardModel.shownMessage
            good: cardModel.good
        }

        GateButton {
            objectName: "cardButton"
            text: cardModel.buttonTitle
            busy: cardModel.busy
            onClicked: cardModel.submit()
        }

        RowLayout {
            Layout.fillWidth: true
            visible: cardModel.hasForgotLink || cardModel.hasResendLink || cardModel.hasBackLink
            SoftButton {
                objectName: "forgotLink"
                visible: cardModel.hasForgotLink
                text: L10n.tr("Забыли пароль?")
                fontSize: Theme.caption
                textColor: Theme.chosen
                focusPolicy: Qt.NoFocus
                onClicked: cardModel.switchTo(AuthCardModel.Reset)
            }
            SoftButton {
                objectName: "resendLink"
                visible: cardModel.hasResendLink
                text: L10n.tr("Отправить код ещё раз")
                fontSize: Theme.caption
                textColor: Theme.chosen
                focusPolicy: Qt.NoFocus
                onClicked: cardModel.resend()
            }
            Item { Layout.fillWidth: true }
            SoftButton {
                objectName: "backLink"
                visible: cardModel.hasBackLink
                text: L10n.tr("← Назад ко входу")
                fontSize: Theme.caption
                textColor: Theme.chosen
                focusPolicy: Qt.NoFocus
                onClicked: cardModel.switchTo(AuthCardModel.SignIn)
            }
        }
    }

    // The first field of the mode takes the keyboard, so typing goes straight in.
    function focusFirst() {
        const first = cardModel.hasEmail ? emailField : cardModel.hasPassword ? passwordField : codeField
        first.input.forceActiveFocus()
    }
    Connections {
        target: cardModel
        function onModeChanged() { Qt.callLater(card.focusFirst) }
    }
    Component.onCompleted: Qt.callLater(card.focusFirst)
}
