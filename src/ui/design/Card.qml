import QtQuick
import QtQuick.Layouts
import Tolveramin.Design

// A card: its content padded by 16 on every side on glass of radius 20, as wide as it is
// offered. It also takes the full height it is offered when `fill` is true, or, with `fill`
// left undefined, when its container declares `cardFill: true`. A `bare` card (a panel set
// inside another card) draws no glass and no padding.
GlassSurface {
    id: card
    property var fill: undefined
    readonly property bool fills: DesignRules.cardFills(fill, parent !== null && parent.cardFill === true)
    default property alias cardContent: column.data
    property alias spacing: column.spacing
    readonly property real inset: bare ? 0 : 16

    radius: 20
    Layout.fillWidth: true
    Layout.fillHeight: fills
    implicitWidth: column.implicitWidth + 2 * inset
    implicitHeight: column.implicitHeight + 2 * inset

    ColumnLayout {
        id: column
        x: card.inset
        y: card.inset
        width: card.width - 2 * card.inset
        spacing: 8
    }
}
