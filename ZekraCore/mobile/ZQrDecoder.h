#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QImage>
#include <QString>

// Reads QR codes from pictures (camera grabs, screenshots, image files).
class ZEKRACORE_EXPORT ZQrDecoder
{
public:
    // The text of the QR code the picture shows, or an empty string when none can be read.
    // The picture is read as a whole, at its own size.
    static QString decode(const QImage &image);
    // The same for the picture in an image file; empty when the file cannot be read.
    static QString decodeFile(const QString &path);
};
