#pragma once

#include <QLatin1String>

// The GUIDs of the library templates and packages that the core's code names, each once
// (scripts/check-structure.sh fails on a GUID written anywhere else in the core).
namespace ZKnownTemplates {

// The text visual: a block of rich text.
constexpr QLatin1String TextVisual("E3A8277A-EA47-455C-91CC-009E17A5B036");
// The plain text visual: text in one font and colour.
constexpr QLatin1String PlainTextVisual("C29DAF42-83A3-476C-A223-F73BD5062D91");
// The text shape: text drawn as outlines with a shape style.
constexpr QLatin1String TextShape("E177B410-8950-48FC-9A32-C8E0DCA9D385");
// The image visual: a picture file.
constexpr QLatin1String ImageVisual("4506ffff-c4aa-4859-944d-33c3dcecce1c");
// The vector graphic: an SVG file.
constexpr QLatin1String SvgVisual("7C60A29A-4B1B-4233-8F42-D4871B9F7D77");
// The raster canvas.
constexpr QLatin1String CanvasVisual("55D7F63D-F30F-43F1-B1E4-F5D293991CC2");
// The 3D visual.
constexpr QLatin1String ThreeDVisual("AEA901FD-FD60-4CE7-B439-99BEE4E086E6");
// The map sheet: a map stage shown as a symbol.
constexpr QLatin1String MapSheet("DC86AB76-CCF0-4E64-A6FD-769610B9CACF");
// The charts: pie, bar and spline.
constexpr QLatin1String PieChart("B62D1430-A4D2-465F-B68A-5EDEFFA8D68A");
constexpr QLatin1String BarChart("7B4B524C-4F25-4304-99D2-1AD8716D7257");
constexpr QLatin1String SplineChart("F0B2E0C5-0906-433E-B5E6-01BE078F22A6");
// The thematic map: regions coloured by their values.
constexpr QLatin1String ThematicMap("75DE98C4-8A3C-4EF8-9861-9441665981A9");
// The point layer of a map sheet: the markers and labels of a large point import.
constexpr QLatin1String MapPointLayer("C5FF762D-E27F-4468-BC97-A2FDFCA99F4F");
// The scale bar of a map.
constexpr QLatin1String ScaleBar("0BE43826-A3BA-434C-9562-9F8B6C6551DC");
// The rectangle shape.
constexpr QLatin1String Rectangle("D81B7313-B027-46CE-8C77-933B38A28ACF");
// The polygon shape, which converted outlines become.
constexpr QLatin1String PolygonShape("914A4E9F-ECB8-435F-90F6-B616A7439D01");
// The default shape group of new shapes.
constexpr QLatin1String DefaultShapeGroup("36717AAC-9CA2-429F-9B2E-493A60DEA609");

// The backgrounds: the default of a new page, a gradient, and a picture filling the page.
constexpr QLatin1String DefaultBackground("EA843419-44BB-4DF5-8E4F-BE53AE99D1A4");
constexpr QLatin1String GradientBackground("BA5F4F01-6006-4DD6-8E90-B98EEBC1BEB8");
constexpr QLatin1String PictureBackground("F1810F8C-D078-4767-89D1-3B172A25AD04");

// The frames whose pictures can be collected and merged: the photo frame (a border image) and
// the mask frame (an image cut by a mask).
constexpr QLatin1String PhotoFrame("D05478DA-8C2C-47A9-B726-CD2B98186FC2");
constexpr QLatin1String MaskFrame("E6D23673-F204-45B8-990D-19A04B7680C9");

// The effects: texture, curve morph and curve tile.
constexpr QLatin1String TextureEffect("EC091909-A114-4120-B6EF-60E653FB4C4F");
constexpr QLatin1String CurveMorphEffect("AF5128F2-7DC9-4DF9-85B6-CB842AF27AA8");
constexpr QLatin1String CurveTileEffect("A8671F4D-991D-478E-82BF-F49FF580FF63");

// The user's own packages of favourite documents and favourite symbols.
constexpr QLatin1String FavouriteDocumentPackage("3D011922-44E2-4459-B13F-80FF529CED11");
constexpr QLatin1String FavouriteSymbolPackage("6FA733D5-56AC-4B1A-A8D9-6B8A5ABCC8EF");

} // namespace ZKnownTemplates
