import QtQuick
import Tolveramin.Design

// The dubbing-language switch in the first form that fits the width it is given: the full
// chips ("RU · Русский") when they fit, else the compact codes. `model` as DubLanguageSwitch's.
Item {
    id: fitted
    property QtObject model: null
    readonly property bool fitsFull: full.implicitWidth <= fitted.width

    implicitWidth: full.implicitWidth
    implicitHeight: fitsFull ? full.implicitHeight : small.implicitHeight

    DubLanguageSwitch {
        id: full
        objectName: "dubLanguageFull"
        model: fitted.model
        visible: fitted.fitsFull
    }
    DubLanguageSwitch {
        id: small
        objectName: "dubLanguageCompact"
        model: fitted.model
        compact: true
        visible: !fitted.fitsFull
    }
}
