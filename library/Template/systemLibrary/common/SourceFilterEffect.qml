// An effect that shows the element beneath it (its source) through a filter. The source is
// taken as a texture, `sourceTexture`, and hidden where it stands; the deriving template
// places its filter (a ShaderEffect of its own, or a QtGraphicalEffects filter) over `area`,
// the source's box in the effect's coordinates, which makes that box the effect's box too.
// A filter that needs sizes in pixels reads `area`'s width and height. The texture follows the
// page view's zoom (up to 4096 pixels a side), so a zoomed-in picture keeps its detail.
import QtQuick 2.5
import Zekra 1.0

ZSymbolEffect {
    id: effect

    readonly property rect area: source ? source.bbx : Qt.rect(0, 0, 0, 0)
    readonly property alias sourceTexture: texture

    // The zoom of the program's page view, which registers itself as "zExplorer" (elsewhere,
    // as in a test without page view, 1).
    readonly property real __zoom: typeof zExplorer !== "undefined" && zExplorer
                                   ? Math.max(1, zExplorer.pageZoomRatio) : 1

    ShaderEffectSource {
        id: texture
        sourceItem: effect.source
        sourceRect: effect.source ? effect.source.bbxOnSelf : Qt.rect(0, 0, 0, 0)
        textureSize: Qt.size(Math.min(4096, Math.ceil(sourceRect.width * effect.__zoom)),
                             Math.min(4096, Math.ceil(sourceRect.height * effect.__zoom)))
        hideSource: effect.source !== null
        visible: false
        width: 0
        height: 0
    }
}
