/*
 * Freezes the screen into a picture before the dialog is shown, then lets the user pick one of its
 * pixels. Clicks and Return both go through pickAt, which stores the colour and accepts the
 * dialog. Mouse moves only ask for a repaint; paintEvent reads the cursor position itself and
 * draws the picture, magnifier, swatch and read-out from it. Dialog coordinates are used directly
 * as picture coordinates throughout.
 */
#include "runtime/ScreenDialog.h"

#include "runtime/Globals.h"
#include "runtime/ZLogger.h"
#include "runtime/ZScreenGrabber.h"
#include "runtime/ZUIStyle.h"

#include <QCursor>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPixmap>

namespace {
// panelOrigin's literals 170 and 180 are this size plus the gaps of 20 and 30, so they must change
// with it.
const int kPanelSize = 150;

// Gives an invalid colour for a null image or a point outside it; pickAt and paintEvent both test
// for that.
QColor pixelColor(const QImage &image, const QPoint &pos)
{
    // A colour made from a pixel value ignores its alpha, so picked colours are opaque.
    return image.valid(pos) ? QColor(image.pixel(pos)) : QColor();
}
} // namespace

ScreenDialog::ScreenDialog() : QDialog(nullptr)
{
    const QImage picture = ZScreenGrabber::instance()->grabScreen();
    if (!picture.isNull()) {
        m_screenImage = picture.convertToFormat(QImage::Format_RGB32);
        setGeometry(0, 0, m_screenImage.width(), m_screenImage.height());
    } else if (g_logger) {
        // Under Wayland, for one, the display server refuses screen capture: the dialog still
        // opens, but only cancelling it is possible.
        g_logger->showInfo(tr("The screen could not be captured, so no colour can be picked "
                              "from it. Press Esc or the right mouse button to cancel."));
    }
    setModal(true);
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setWindowState(windowState() | Qt::WindowFullScreen);
    // Without tracking, moves arrive only while a button is held, and the magnifier would not
    // follow the cursor.
    setAttribute(Qt::WA_MouseTracking);
    const QPixmap dropper(QStringLiteral(":/Cursor/images/Cursor/droper.png"));
    setCursor(dropper.isNull() ? QCursor(Qt::CrossCursor) : QCursor(dropper, 1, 21));
}

ScreenDialog::~ScreenDialog() = default;

QPoint ScreenDialog::panelOrigin(const QPoint &cursor, const QSize &size)
{
    // In a width of 1920, a cursor at x 1750 just fits and gives 1770; at 1751 the panel flips to
    // 1581.
    const int left =
        cursor.x() + 20 + kPanelSize > size.width() ? cursor.x() - 170 : cursor.x() + 20;
    const int top =
        cursor.y() + 30 + kPanelSize > size.height() ? cursor.y() - 180 : cursor.y() + 30;
    return QPoint(left, top);
}

void ScreenDialog::pickAt(const QPoint &pos)
{
    const QColor color = pixelColor(m_screenImage, pos);
    if (!color.isValid())
        return;
    // Stored before accept, so whoever reacts to the dialog closing already finds the new colour.
    m_pickedColor = color;
    accept();
}

void ScreenDialog::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        pickAt(mapFromGlobal(event->globalPos()));
    else if (event->button() == Qt::RightButton)
        reject();
}

void ScreenDialog::mouseMoveEvent(QMouseEvent *)
{
    update();
}

void ScreenDialog::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        QCursor::setPos(QCursor::pos() + QPoint(-1, 0));
        break;
    case Qt::Key_Right:
        QCursor::setPos(QCursor::pos() + QPoint(1, 0));
        break;
    case Qt::Key_Up:
        QCursor::setPos(QCursor::pos() + QPoint(0, -1));
        break;
    case Qt::Key_Down:
        QCursor::setPos(QCursor::pos() + QPoint(0, 1));
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        pickAt(mapFromGlobal(QCursor::pos()));
        break;
    default:
        // Escape ends up here, and QDialog rejects on it.
        QDialog::keyPressEvent(event);
        break;
    }
}

void ScreenDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_screenImage);

    const QPoint cursor = mapFromGlobal(QCursor::pos());
    const int x = cursor.x();
    const int y = cursor.y();
    const QPoint origin = panelOrigin(cursor, size());
    const int left = origin.x();
    const int top = origin.y();

    painter.fillRect(QRect(left, top, kPanelSize, kPanelSize), QColor(0, 0, 0, 200));

    // Magnifier: 29 by 23 pixels around the cursor enlarged five times.
    painter.drawImage(QRect(left + 2, top + 1, 145, 115), m_screenImage,
                      QRect(int(x - 14.5 + 1), int(y - 11.5 + 1), 29, 23));

    // Cross-hair over the magnified pixel under the cursor.
    painter.setPen(QPen(QColor(0, 122, 204, 128), 5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    // For a cursor at x 100 the source starts at int(86.5) = 86, making the cursor column 14 of
    // 29. Enlarged, it covers left + 72 to left + 76, whose middle is left + 74; the pen is 5 wide
    // to match one magnified pixel. The ends are drawn in by 2.5 because the square cap adds that
    // much back.
    painter.drawLine(int(left + 75 - 1), int(top + 2 + 2.5), int(left + 75 - 1),
                     int(top + 2 + 114 - 2.5));
    painter.drawLine(int(left + 2 + 2.5), int(top + 2 + 57 - 1), int(left + kPanelSize - 2 - 2.5),
                     int(top + 2 + 57 - 1));

    // Frame round the magnifier.
    painter.setPen(QPen(Qt::white, 2));
    const QPoint frameTopLeft(left + 2, top + 2);
    painter.drawRect(QRect(frameTopLeft, frameTopLeft + QPoint(145, 113)));

    // Swatch of the colour under the cursor and its read-out.
    const QColor color = pixelColor(m_screenImage, cursor);
    // Off the picture the swatch and read-out show black, although pickAt would pick nothing
    // there.
    const QColor shown = color.isValid() ? color : QColor(Qt::black);
    painter.setPen(QPen(Qt::white, 0.5));
    painter.setBrush(QBrush(shown, Qt::SolidPattern));
    const QPoint swatchTopLeft(left + 6, int(top + kPanelSize - 2 - 25));
    painter.drawRect(QRect(swatchTopLeft, swatchTopLeft + QPoint(19, 19)));

    const QString text =
        QStringLiteral("RGB:(%1,%2,%3)").arg(shown.red()).arg(shown.green()).arg(shown.blue());
    QFont font;
    if (g_uiStyle) {
        font.setFamily(g_uiStyle->basicFontFamily());
        font.setPixelSize(g_uiStyle->basicFontSize() - 2);
    } else {
        const ZUIStyle style;
        font.setFamily(style.basicFontFamily());
        font.setPixelSize(style.basicFontSize() - 2);
    }
    painter.setFont(font);
    // The bounds are relative to the baseline, so top is negative and is subtracted below. With a
    // height of 14 the box runs from top + 128 to top + 142, centred on top + 135.
    const QRect bounds = QFontMetrics(font).boundingRect(text);
    // Centres the text box vertically in the bottom 30 pixels, right of the swatch.
    painter.drawText(QPoint(int(left + 12 + 20 - bounds.left()),
                            int(top + kPanelSize - (bounds.height() + 30) * 0.5 - bounds.top())),
                     text);
}
