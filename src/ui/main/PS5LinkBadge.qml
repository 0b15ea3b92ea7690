import QtQuick
import QtQuick.Controls
import Tolveramin.Controls
import Tolveramin.Design
import Tolveramin.Main

// The link to a PlayStation console on the local network: searching, its latency, or how
// long it has been lost. Nothing at all while the watch is off.
GlassSurface {
    id: badgeView
    // The console link watch; none in a build without one.
    property QtObject link: null

    readonly property string linkState: link ? link.state : "off"
    property date now: new Date()
    readonly property var badge: PS5LinkBadgeModel.badge(linkState, link ? link.ms : 0, link ? link.awake : true,
                                                         link ? PS5LinkBadgeModel.secondsSince(link.since, now) : 0)
    objectName: "ps5Badge"
    visible: badge.visible
    radius: 14
    implicitWidth: row.implicitWidth + 20
    implicitHeight: row.implicitHeight + 12

    // While lost, the seconds count up once a second; otherwise nothing ticks.
    Timer {
        interval: 1000
        repeat: true
        running: badgeView.linkState === "lost"
        triggeredOnStart: true
        onTriggered: badgeView.now = new Date()
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 7
            height: 7
            radius: 3.5
            color: badgeView.badge.visible ? badgeView.badge.dot : "transparent"
        }
        Text {
            textFormat: Text.PlainText
            objectName: "ps5BadgeText"
            anchors.verticalCenter: parent.verticalCenter
            text: badgeView.badge.visible ? L10n.tr(badgeView.badge.text) : ""
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption
            font.weight: Font.Medium
        }
    }
    ToolTip.visible: hovered && badge.visible
    ToolTip.delay: 600
    ToolTip.text: badge.visible ? L10n.tr(badge.tooltip) : ""
}
