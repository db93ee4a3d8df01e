#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QByteArray>
#include <QImage>
#include <QPainterPath>
#include <QSize>
#include <QString>

#include <cstddef>

// The core links no OpenCV, potrace or zxing: the vision module (libZekraVision, beside the core
// library) links them and is opened the first time a picture is matted, traced, split by a
// threshold or read for a QR code. Only Qt and plain types cross between the core and the
// module; the functions keep the meaning of the core's own functions they serve
// (canvas/ZImageTracing.h, mobile/ZMatting.h, view/ZPictureAnalysis.h, mobile/ZQrDecoder.h).

// Writes row y of a bitmap as one byte per pixel (non-zero: set) into bits.
using ZVisionRowBits = void (*)(void *context, int y, uchar *bits);

// The module's entry points. Without the module every entry is a stand-in that fails as the
// function fails on a picture it cannot use (false, an empty path, bytes or text), and the
// information line names the module that could not be loaded.
struct ZVisionApi
{
    // The outline of a width x height bitmap whose rows rowBits writes, traced with potrace:
    // turdSize as potrace's speckle size; alphaMax the corner threshold, potrace's own default
    // when null. Simplified, curves kept (traceBitRows).
    QPainterPath (*traceBitRows)(int width, int height, int turdSize, const double *alphaMax,
                                 ZVisionRowBits rowBits, void *context) = nullptr;
    // traceImageToPath, traceMaskFlattened and traceMaskToPath of the core.
    QPainterPath (*traceImageToPath)(const QImage &image, int threshold) = nullptr;
    QPainterPath (*traceMaskFlattened)(const QImage &mask, int turdSize, double alphaMax) = nullptr;
    QPainterPath (*traceMaskToPath)(const QByteArray &mask, const QSize &size) = nullptr;
    // mattingImageByGrabcut and foregroundByThreshold of the picture analysis.
    bool (*mattingImageByGrabcut)(QImage &image, QPainterPath &path, bool invert, bool crop,
                                  int iterations) = nullptr;
    QByteArray (*foregroundByThreshold)(const QImage &image) = nullptr;
    // The text of the QR code image shows, empty when none can be read.
    QString (*decodeQr)(const QImage &image) = nullptr;
};

// What the core lends the module: the memory of its large buffers (canvas/ZLargeBytes.h), so
// that the bitmaps the module traces are allocated as the canvas's planes are.
struct ZVisionHost
{
    void *(*allocate)(std::size_t size) = nullptr;
    void (*release)(void *data, std::size_t size) = nullptr;
};

// The module's function that fills the table, looked up by this name: false when the table or
// the host has another size than the module's (a module of another build).
using ZVisionModuleFill = bool (*)(ZVisionApi *api, std::size_t apiSize, const ZVisionHost *host,
                                   std::size_t hostSize);
#define ZEKRA_VISION_MODULE_FILL "zekraVisionModuleFill"

// The table, opening the module the first time. Thread-safe. Without the module: the stand-ins,
// and a warning in the log once.
ZEKRACORE_EXPORT const ZVisionApi &zekraVision();
// Whether the module is open (a process that has analysed no picture has not opened it).
ZEKRACORE_EXPORT bool zekraVisionLoaded();
// Why the module could not be loaded, as the user is told ("图像分析模块无法加载: ..."); empty
// when it is open or no picture has been analysed.
ZEKRACORE_EXPORT QString zekraVisionError();
