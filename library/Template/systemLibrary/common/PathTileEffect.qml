// Repeats the element beneath (the source) as a row of tiles along a path, each tile turned,
// scaled, darkened or brightened and faded by its place on the path (ZPathTileEffectContent).
// The deriving template sets `pathType` (ZPathTileEffectContent.Curve or .Arc), hands over
// its ZAttribute as `attributes` and sets `defaultPoints(w, h)`, the control points used while
// the attribute "controlPoints" is empty (w and h are the source's size).
//
// Control points are kept relative to the top-left corner of the source's box, as the on-page
// editors of the curve and arc morphs expect ("__cps" after "updateControlPoints()").
//
// Attributes:
//   controlPoints        the path's points (curve: node triples; arc: middle, start, end)
//   tileCount            the number of tiles
//   pathPostionPrecent   where the path runs across the tiles, 0 (top edge) to 1 (bottom)
//   usePathAngle         the tiles turn with the path
//   addAngle             a turn added to every tile, in degrees
//   deltaAngle           the turn grown over the whole path, in degrees
//   deltaScale           the size grown over the whole path, in percent
//   deltaLum             the brightness grown over the whole path, in percent
//   deltaAlpha           the opacity of every tile, in percent
import QtQuick 2.5
import Zekra 1.0

SourceFilterEffect {
    id: effect

    property int pathType: ZPathTileEffectContent.Curve
    property var defaultPoints: function(w, h) { return [] }
    property QtObject attributes: null

    tranformational: true

    readonly property var points: {
        var stored = attributes ? attributes.controlPoints : undefined
        if (stored && stored.length > 0)
            return stored
        return effect.defaultPoints(effect.area.width, effect.area.height)
    }
    property var __cps: []
    function updateControlPoints() {
        __cps = effect.points
    }

    function number(name, fallback) {
        var v = attributes ? Number(attributes[name]) : NaN
        return isFinite(v) ? v : fallback
    }

    // The source as the tiles' texture: the tiles take their size from it. (The base's
    // texture is kept and hides the source.) Held by an empty item, so the effect's box is the
    // tiles' box alone.
    Item {
        width: 0
        height: 0
        ShaderEffectSource {
            id: tileTexture
            sourceItem: effect.source
            sourceRect: effect.source ? effect.source.bbxOnSelf : Qt.rect(0, 0, 0, 0)
            visible: false
            width: effect.area.width
            height: effect.area.height
        }
    }

    ZPathTileEffectContent {
        id: tiles
        x: effect.area.x
        y: effect.area.y
        source: tileTexture
        pathType: effect.pathType
        controlPoints: effect.points
        tileCount: Math.max(1, Math.min(500, Math.round(effect.number("tileCount", 5))))
        pathPostionPrecent: effect.number("pathPostionPrecent", 0.5)
        useDensity: false
        usePathAngle: effect.attributes ? effect.attributes.usePathAngle === true : true
        addAngle: effect.number("addAngle", 0)
        deltaAngle: Math.round(effect.number("deltaAngle", 0))
        deltaScale: Math.max(-100, Math.round(effect.number("deltaScale", 0)))
        deltaLum: Math.round(effect.number("deltaLum", 0))
        deltaAlpha: Math.max(0, Math.min(100, Math.round(effect.number("deltaAlpha", 100))))
    }

    // The tiles' box, which is the effect's box.
    Item {
        visible: false
        x: effect.area.x + tiles.boundingBox.x
        y: effect.area.y + tiles.boundingBox.y
        width: tiles.boundingBox.width
        height: tiles.boundingBox.height
    }

    // A texture of the source is rendered for a consumer in the scene only: this one draws
    // nothing and keeps the tiles' texture up to date.
    ShaderEffect {
        x: effect.area.x
        y: effect.area.y
        width: effect.area.width > 0 ? 1 : 0
        height: effect.area.height > 0 ? 1 : 0
        property variant source: tileTexture
        fragmentShader: "
            varying highp vec2 qt_TexCoord0;
            uniform sampler2D source;
            void main() {
                gl_FragColor = texture2D(source, qt_TexCoord0) * 0.0;
            }"
    }
}
