#pragma once

#include "document/ZSymbolVisual.h"
#include "runtime/ZekraCoreExport.h"

// The visual of a vector shape: an outline described by a geometry, drawn with a style. This
// base holds what every shape shares; ZStyleShape adds the paint style.
class ZEKRACORE_EXPORT ZShape : public ZSymbolVisual
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit ZShape(ZSymbol *symbol = nullptr);
    ~ZShape() override;

    // A new styled shape with the default style of the creation tools: style collection off,
    // the pen's brush without style. No parent, no geometry; the caller owns it.
    static ZShape *createCreatorStyle();
};
