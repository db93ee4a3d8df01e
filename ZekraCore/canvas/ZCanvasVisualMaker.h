#pragma once

#include "editing/ZCanvasVisualFactory.h"

// The canvas visuals of new canvas documents, made from the library's canvas template and kept
// within the raster limits of ZCanvas; a picture is copied into a new canvas file, so painting
// never touches the user's picture. Start-up installs the one instance (instance()); it stays
// installed, as it holds nothing.
class ZCanvasVisualMaker final : public ZCanvasVisualFactory
{
public:
    static ZCanvasVisualMaker &instance();

    ZSymbolVisual *createCanvasVisual(const QVariant &value, QSize &size) override;
};
