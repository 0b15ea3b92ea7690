import QtQuick
import Tolveramin.Design

// The still artwork of a colour preset, rendered once per process and shown rounded.
DriftingArt {
    amplitude: 0.12
    blur: 6
    speed: 0.45
    frozen: true
}
