/*
 * Makes test pictures and examines rendered ones pixel by pixel. Colour checks go through
 * ZTestCompare::nearRgb, which leaves alpha to be tested separately where it matters. The checks
 * around a point share anyPixelNear, which stays inside the image; the others read the pixels they
 * are given. addPictureSymbol is the one function that changes the open document.
 */
#include "ZTestPictures.h"

#include "ZTestCompare.h"

#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"
#include "view/ZPopup.h"

#include <QDebug>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <QQuickWindow>
#include <QUrl>
#include <QVariantMap>

namespace ZTestPictures {

namespace {
    const QString kPictureGuid = QStringLiteral("4506ffff-c4aa-4859-944d-33c3dcecce1c");
} // namespace

QImage landscape()
{
    QImage image(240, 160, QImage::Format_ARGB32);
    QPainter painter(&image);
    // The gradient fills the whole image, whose pixels start undefined, so the sky has to be
    // painted before the rest.
    QLinearGradient sky(0, 0, 0, 160);
    sky.setColorAt(0, QColor(60, 120, 200));
    sky.setColorAt(1, QColor(200, 225, 245));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(240, 190, 40));
    painter.drawEllipse(QPointF(190, 40), 22, 22);
    painter.setBrush(QColor(70, 150, 60));
    painter.drawPolygon(QPolygonF({ QPointF(0, 160), QPointF(0, 110), QPointF(90, 80),
                                    QPointF(240, 120), QPointF(240, 160) }));
    painter.setBrush(QColor(200, 60, 50));
    painter.drawRect(QRectF(30, 90, 40, 35));
    painter.end();
    return image;
}

ZSymbol *addPictureSymbol(const QString &file, const QSizeF &size, const QPointF &position)
{
    const QVariantMap args { { QStringLiteral("url"), QUrl::fromLocalFile(file) },
                             { QStringLiteral("size"), size } };
    // The cast gives null both when no visual was made and when it is of another type.
    auto *visual = qobject_cast<ZSymbolVisual *>(resource().createVisualByGuid(kPictureGuid, args));
    if (!visual)
        return nullptr;
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(visual, true);
    symbol->setPosition(position);
    document().mainStage()->appendSymbol(symbol);
    return symbol;
}

int differingPixels(const QImage &a, const QImage &b, int tolerance)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    // The conversion gives both images 32-bit pixels, which is what allows their scan lines to be
    // read as QRgb below.
    const QImage first = a.convertToFormat(QImage::Format_RGB32);
    const QImage second = b.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < first.height(); ++y) {
        const QRgb *lineA = reinterpret_cast<const QRgb *>(first.constScanLine(y));
        const QRgb *lineB = reinterpret_cast<const QRgb *>(second.constScanLine(y));
        for (int x = 0; x < first.width(); ++x) {
            if (!ZTestCompare::nearRgb(QColor(lineA[x]), QColor(lineB[x]), tolerance))
                ++count;
        }
    }
    return count;
}

QImage windowWithPopups(QQuickWindow *window, const QImage &frame)
{
    if (frame.isNull())
        return QImage();
    const QList<ZPopup *> popups = ZPopup::openPopups();
    // The area is in window coordinates and grows with each popup. For an 800 x 600 window and a
    // 200 x 100 popup at (-20, 580) it starts at (-20, 0) and measures 820 x 680.
    QRect area(QPoint(0, 0), window->size());
    for (ZPopup *popup : popups)
        area |= QRect(popup->position() - window->position(), popup->size());
    QImage image(area.size(), QImage::Format_ARGB32);
    image.fill(QColor(0x60, 0x60, 0x60));
    QPainter painter(&image);
    // Moves the area's corner to the image's origin; in the example above the window is then drawn
    // 20 pixels from the left.
    painter.translate(-area.topLeft());
    // Drawing into a rectangle of the window's size scales down a grab that has more pixels than
    // the window has units, as on a high-density screen. The popups below are treated the same
    // way, later ones covering earlier ones.
    painter.drawImage(QRectF(QPointF(0, 0), window->size()), frame);
    for (ZPopup *popup : popups)
        painter.drawImage(QRectF(popup->position() - window->position(), popup->size()),
                          popup->grabWindow());
    painter.end();
    return image;
}

bool allTransparent(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
        }
    }
    return true;
}

bool isDark(const QImage &image, int x, int y)
{
    const QRgb pixel = image.pixel(x, y);
    // Alpha counts too, because a fully transparent pixel can have a grey value of 0 and would
    // pass for black.
    return qAlpha(pixel) > 128 && qGray(pixel) < 128;
}

int darkPixels(const QImage &image, const QRect &rect)
{
    int count = 0;
    // QRect's bottom() and right() are the last row and column inside it, hence the <= in the
    // loops. Without an overlap the rectangle is empty and the loops do not run.
    const QRect inside = rect & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += isDark(image, x, y) ? 1 : 0;
    }
    return count;
}

bool changedNear(const QImage &frame, const QImage &empty, const QPoint &point, int radius)
{
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            // Nothing is clipped here: the square of 2 * radius + 1 pixels a side must lie inside
            // both images.
            const QPoint p = point + QPoint(dx, dy);
            if (frame.pixel(p) != empty.pixel(p))
                return true;
        }
    }
    return false;
}

// Whether test holds for a pixel inside image within radius of point (each way).
template <typename Test>
static bool anyPixelNear(const QImage &image, const QPoint &point, int radius, Test test)
{
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            const QPoint p = point + QPoint(dx, dy);
            // The bounds are checked first, so a test may read the pixel without a check of its
            // own. Points outside are passed over, and a square wholly outside gives false.
            if (image.rect().contains(p) && test(p))
                return true;
        }
    }
    return false;
}

bool darkNear(const QImage &image, int x, int y)
{
    return anyPixelNear(image, QPoint(x, y), 1,
                        [&image](const QPoint &p) { return isDark(image, p.x(), p.y()); });
}

bool drawnNear(const QImage &image, const QPoint &point, int radius)
{
    return anyPixelNear(image, point, radius,
                        [&image](const QPoint &p) { return qAlpha(image.pixel(p)) > 128; });
}

bool colourNear(const QImage &image, const QPoint &point, const QColor &colour, int radius,
                int tolerance)
{
    return anyPixelNear(image, point, radius, [&](const QPoint &p) {
        return ZTestCompare::nearRgb(image.pixelColor(p), colour, tolerance);
    });
}

int colourPixels(const QImage &image, const QColor &colour, int tolerance, int minAlpha)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // With a minAlpha of 0, transparent pixels count too and can match black; a higher
            // value keeps them out.
            count += qAlpha(pixel) >= minAlpha &&
                    ZTestCompare::nearRgb(QColor::fromRgba(pixel), colour, tolerance)
                ? 1
                : 0;
        }
    }
    return count;
}

bool shows(const QImage &image, const QPointF &at, const QColor &expected, int tolerance,
           int minAlpha)
{
    // toPoint() rounds each coordinate, so (10.6, 3.2) reads pixel (11, 3), which must lie inside
    // the image.
    const QColor actual = image.pixelColor(at.toPoint());
    if (ZTestCompare::nearRgb(actual, expected, tolerance) && actual.alpha() >= minAlpha)
        return true;
    // The colour seen is logged with its alpha first, as #AARRGGBB, since too low an alpha fails
    // the check even when the colour matches.
    qWarning() << "pixel at" << at << "is" << actual.name(QColor::HexArgb) << "not"
               << expected.name();
    return false;
}

} // namespace ZTestPictures
