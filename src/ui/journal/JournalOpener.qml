import QtQuick
import Tolveramin.Journal

// Opens the journal window over the window this item is in: one at a time, made afresh on
// every opening (so the selection and the search start empty) and gone when it is closed.
Item {
    id: opener
    required property QtObject journal
    property QtObject reader: null
    property var shown: null

    function open() {
        if (shown) {
            shown.raise()
            shown.requestActivate()
            return
        }
        const parentWindow = opener.Window.window
        shown = windowComponent.createObject(null, { journal: opener.journal, reader: opener.reader,
                                                     transientParent: parentWindow })
        if (parentWindow) {
            shown.x = parentWindow.x + (parentWindow.width - shown.width) / 2
            shown.y = parentWindow.y + (parentWindow.height - shown.height) / 2
        }
        shown.closing.connect(() => Qt.callLater(() => { if (opener.shown) { opener.shown.destroy(); opener.shown = null } }))
        shown.show()
        shown.requestActivate()
    }

    Component {
        id: windowComponent
        JournalWindow {}
    }
}
