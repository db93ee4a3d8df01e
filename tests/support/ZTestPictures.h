#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSizeF>
#include <QString>

class QQuickWindow;
class ZSymbol;

// Pictures for tests that check what effects draw: a test picture with detail everywhere,
// picture symbols showing a file, a pixel comparison of window grabs, and a window's grab
// composed with its popups.
namespace ZTestPictures {

// A 240 x 160 landscape of our own with nothing symmetric: a sky gradient, a sun at the right,
// a hill and a red house at the left (Format_ARGB32, drawn without antialiasing).
QImage landscape();

// A picture symbol (the library's picture template) showing the picture file at size, placed
// at position on the main stage of the open document; null when the template is missing.
ZSymbol *addPictureSymbol(const QString &file, const QSizeF &size, const QPointF &position);

// The number of pixels where a colour channel of a and b, both seen as Format_RGB32 (window
// grabs converted to it), differs by more than tolerance; every pixel counts when the sizes
// differ.
int differingPixels(const QImage &a, const QImage &b, int tolerance);

// frame (a grab of window) with the open popups (ZPopup::openPopups()) painted over it where
// they stand on screen, on a grey canvas that holds the window and every popup, which may reach
// past the window's edges. A null image when frame is null.
QImage windowWithPopups(QQuickWindow *window, const QImage &frame);

// True when every pixel of image has alpha 0 (an empty image too).
bool allTransparent(const QImage &image);

// Whether the pixel at (x, y) is dark ink: more than half opaque and darker than mid grey.
bool isDark(const QImage &image, int x, int y);
// The number of dark pixels of image inside rect (clipped to the image).
int darkPixels(const QImage &image, const QRect &rect);

// Whether a pixel within radius of point differs, exactly, between the two frames.
bool changedNear(const QImage &frame, const QImage &empty, const QPoint &point, int radius);

// Whether a dark pixel (isDark) of image lies in the 3 x 3 square about (x, y): aliased lines of
// half-integer coordinates may fall on either side of the pixel asked for.
bool darkNear(const QImage &image, int x, int y);
// Whether a pixel of image within radius of point (each way) is more than half opaque.
bool drawnNear(const QImage &image, const QPoint &point, int radius);
// Whether a pixel of image within radius of point (each way) has the red, green and blue of
// colour, each within tolerance; alpha is not compared.
bool colourNear(const QImage &image, const QPoint &point, const QColor &colour, int radius,
                int tolerance);
// The number of pixels of image with an alpha of at least minAlpha whose red, green and blue
// (as image.pixel() gives them) are each within tolerance of colour's.
int colourPixels(const QImage &image, const QColor &colour, int tolerance, int minAlpha);

// Whether the pixel of image at `at` (rounded to the nearest pixel) has the colour expected
// within tolerance on each channel and an alpha of at least minAlpha (255: opaque only). Logs
// the pixel it saw when not, for the failing assertion around it.
bool shows(const QImage &image, const QPointF &at, const QColor &expected, int tolerance,
           int minAlpha);

} // namespace ZTestPictures
