#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QString>

// The grey mask pictures of mask frames.

// Writes a grey mask of the picture in source to target as PNG: when the centre pixel is
// transparent (alpha below 128), the area of pixels with alpha below 200 joined to it (over
// the eight neighbours) becomes white and everything else black; otherwise each pixel's grey
// is its alpha. False when the source has no pixels or the mask cannot be written (the target
// is then left as it was).
ZEKRACORE_EXPORT bool makeMaskImage(const QString &source, const QString &target);
