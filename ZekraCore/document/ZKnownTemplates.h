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

} // namespace ZKnownTemplates
