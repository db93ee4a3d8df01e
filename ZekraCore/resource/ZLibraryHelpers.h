#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QImage>
#include <QString>

// Small helpers of the resource library: GUID texts for new packages, categories, items and
// favourite folders, and the fitted pictures of previews and icons.

// A fresh random GUID as library text: upper case, without braces (36 characters, groups of
// 8, 4, 4, 4 and 12 hexadecimal digits joined by hyphens).
ZEKRACORE_EXPORT QString createGuidString();

// image scaled (fast, aspect kept) to fit inside width x height: to the height when that
// limits, else to the width. With grey the result is an 8-bit indexed picture of the 256
// opaque grey levels, index (11 red + 16 green + 5 blue) / 32. A null image, or a box
// narrower than one pixel, gives a null image.
ZEKRACORE_EXPORT QImage fitImage(const QImage &image, int width, int height, bool grey);

// Writes the picture in sourcePath, fitted into width x height (fitImage), to targetPath
// (format by the target's suffix). False when the source does not exist or the box is
// smaller than 1 x 1. An existing target is kept (true) unless replace is set. A source that
// does not load as a picture, or whose header declares more than 16384 pixels a side or 64
// million pixels, writes nothing (true): such pictures are refused before they are decoded.
ZEKRACORE_EXPORT bool makeThumbnailFile(const QString &sourcePath, const QString &targetPath,
                                        int width, int height, bool grey, bool replace);
