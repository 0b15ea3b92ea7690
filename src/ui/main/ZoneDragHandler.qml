import QtQuick
import Tolveramin.Main

// A drag on the zone editor. The grips lie over the zone's body, and which item's handler
// takes a real pointer's drag is not fixed: whichever does, the handle dragged is the one
// under the press, asked of the model when the drag starts.
DragHandler {
    id: handler
    required property ZoneEditorModel editorModel
    // The editor (the item the zone's rectangle is in) and its picture frame and zone.
    required property Item canvas
    required property rect frame
    required property rect zone
    // The handle of this handler's own item, for a press the model finds on no grip.
    required property string ownHandle
    property string handle: ""

    target: null
    dragThreshold: 1
    onActiveChanged: {
        if (active) {
            handle = editorModel.handleAt(canvas.mapFromItem(parent, centroid.pressPosition), zone, ownHandle)
        } else {
            handle = ""
            editorModel.endDrag()
        }
    }
    onTranslationChanged: {
        if (!active) return
        if (handle === "")
            handle = editorModel.handleAt(canvas.mapFromItem(parent, centroid.pressPosition), zone, ownHandle)
        editorModel.drag(handle, translation.x, translation.y, frame.width, frame.height)
    }
}
