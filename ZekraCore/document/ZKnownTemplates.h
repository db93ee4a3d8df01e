#pragma once

#include <QLatin1String>

// The GUIDs of the library templates that the core's code names, each once.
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
// The scale bar of a map.
constexpr QLatin1String ScaleBar("0BE43826-A3BA-434C-9562-9F8B6C6551DC");

} // namespace ZKnownTemplates
