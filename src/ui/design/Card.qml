import QtQuick
import QtQuick.Layouts
import Tolveramin.Design

// A card: its content padded by 16 on every side on glass of radius 20, as wide as it is
// offered. It also takes the full height it is offered when `fill` is true, or, with `fill`
// left undefined, when its container declares `cardFill: true`.
GlassSurface {
    id: card
    property var fill: undefined
    readonly property bool fills: DesignRules.cardFills(fill, parent !== null && parent.cardFill === true)
    default property alias cardContent: column.data
    property alias spacing: column.spacing

    radius: 20
    Layout.fillWidth: true
    Layout.fillHeight: fills
    implicitWidth: column.implicitWidth + 32
    implicitHeight: column.implicitHeight + 32

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: card.width - 32
        spacing: 8
    }
}
