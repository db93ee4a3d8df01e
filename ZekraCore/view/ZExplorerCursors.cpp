// The page view's cursors: how each kind is built and how it is shown.

#include "view/ZExplorer.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QString>
#include <QTransform>

#include <cmath>

namespace {

// How the picture of a kind is placed: at a fixed hot spot, with the hot spot at its centre,
// or turned by the caller's angle plus an offset of its own (hot spot at the turned centre).
enum class Placement { Fixed, Centre, Turned };

struct CursorPicture
{
    ZExplorer::ZCursorType type;
    const char *file;
    Placement placement;
    int hotX;
    int hotY;
    double turnOffset;
};

// The kinds drawn from pictures of the core's resources. The pictures are 32 x 32 unless the
// file says otherwise (pointCursor 13, selectSymbolCursor 33, formatBrush 35, the curve
// kinds 40); the hot spots are in picture pixels from the top left.
const CursorPicture kPictures[] = {
    { ZExplorer::CT_NORMAL, "normal.png", Placement::Fixed, 8, 2, 0 },
    { ZExplorer::CT_MOVE, "move.png", Placement::Fixed, 4, 8, 0 },
    { ZExplorer::CT_COPYMOVE, "copyMove.png", Placement::Fixed, 4, 2, 0 },
    { ZExplorer::CT_LEFTSCALE, "leftScale.png", Placement::Turned, 0, 0, 0 },
    { ZExplorer::CT_RIGHTSCALE, "rightScale.png", Placement::Turned, 0, 0, 0 },
    // The left-scale and left-rotate pictures lie on the diagonal from lower left to upper
    // right: turned by +45 they serve the level kinds, by -45 the upright ones.
    { ZExplorer::CT_HORIZONTALSCALE, "leftScale.png", Placement::Turned, 0, 0, 45 },
    { ZExplorer::CT_VERTICALSCALE, "leftScale.png", Placement::Turned, 0, 0, -45 },
    { ZExplorer::CT_LEFTROTATE, "leftRotate.png", Placement::Turned, 0, 0, 0 },
    { ZExplorer::CT_RIGHTROTATE, "rightRotate.png", Placement::Turned, 0, 0, 0 },
    { ZExplorer::CT_HORIZONTALROTATE, "leftRotate.png", Placement::Turned, 0, 0, 45 },
    { ZExplorer::CT_VERTICALROTATE, "leftRotate.png", Placement::Turned, 0, 0, -45 },
    { ZExplorer::CT_ROTATE, "rotate.png", Placement::Turned, 0, 0, -45 },
    { ZExplorer::CT_CHANGEANCHOR, "changeAnchor.png", Placement::Fixed, 4, 8, 0 },
    { ZExplorer::CT_POINTDRAW, "pointDraw.png", Placement::Centre, 0, 0, 0 },
    { ZExplorer::CT_RECTANGLEDRAW, "rectangleDraw.png", Placement::Centre, 0, 0, 0 },
    { ZExplorer::CT_RECTANGLESELECT, "rectangleSelect.png", Placement::Centre, 0, 0, 0 },
    { ZExplorer::CT_TEXTINPUT, "textInput.png", Placement::Centre, 0, 0, 0 },
    { ZExplorer::CT_RemoveControlPoint, "removeControlPoint.png", Placement::Fixed, 0, 6, 0 },
    { ZExplorer::CT_AddControlPoint, "addControlPoint.png", Placement::Fixed, 0, 6, 0 },
    { ZExplorer::CT_Pen, "pen.png", Placement::Fixed, 0, 6, 0 },
    { ZExplorer::CT_PenClose, "penClose.png", Placement::Fixed, 0, 6, 0 },
    { ZExplorer::CT_FreePen, "freepen.png", Placement::Fixed, 0, 6, 0 },
    { ZExplorer::CT_MATTINGPIXEL, "mattingPixel.png", Placement::Fixed, 10, 25, 0 },
    { ZExplorer::CT_MATTINGSHAPE, "mattingShape.png", Placement::Fixed, 22, 9, 0 },
    { ZExplorer::CT_MATTINGFILL, "mattingFill.png", Placement::Fixed, 28, 24, 0 },
    { ZExplorer::CT_POINT, "pointCursor.png", Placement::Fixed, 6, 6, 0 },
    { ZExplorer::CT_MAGIC, "magic.png", Placement::Fixed, 7, 8, 0 },
    { ZExplorer::CT_SELECT_CURVE, "curve.png", Placement::Fixed, 10, 28, 0 },
    { ZExplorer::CT_SELECT_SYMBOL, "selectSymbolCursor.png", Placement::Fixed, 6, 6, 0 },
    { ZExplorer::CT_CLIPPER, "clipper.png", Placement::Fixed, 8, 9, 0 },
    { ZExplorer::CT_FRAME_CENTER, "frameCenter.png", Placement::Fixed, 5, 2, 0 },
    { ZExplorer::CT_FRAME_STRETCH, "frameStretcher.png", Placement::Fixed, 5, 2, 0 },
    { ZExplorer::CT_FRAME_REPEAT, "frameRepeat.png", Placement::Fixed, 5, 2, 0 },
    { ZExplorer::CT_FRAME_MASK, "frameMask.png", Placement::Fixed, 5, 2, 0 },
    { ZExplorer::CT_SET_TEXTURE, "setTexture.png", Placement::Fixed, 5, 2, 0 },
    { ZExplorer::CT_BRUSH, "formatBrush.png", Placement::Fixed, 6, 21, 0 },
    { ZExplorer::CT_CURVE_MORPH, "curveMorph.png", Placement::Fixed, 5, 2, 0 },
    { ZExplorer::CT_CURVE_MORPHTILE, "curveMorphTile.png", Placement::Fixed, 5, 2, 0 },
    { ZExplorer::CT_CURVE_TILE, "curveTile.png", Placement::Fixed, 5, 2, 0 },
};

const CursorPicture *pictureOf(ZExplorer::ZCursorType type)
{
    for (const CursorPicture &picture : kPictures) {
        if (picture.type == type)
            return &picture;
    }
    return nullptr;
}

QCursor pictureCursor(const CursorPicture &entry, double angle)
{
    QPixmap pixmap(QStringLiteral(":/Cursor/images/Cursor/") + QLatin1String(entry.file));
    // A cursor made from a null picture would fall back to the arrow with a warning; an
    // empty picture shows nothing.
    if (pixmap.isNull())
        return QCursor(Qt::BlankCursor);
    switch (entry.placement) {
    case Placement::Fixed:
        return QCursor(pixmap, entry.hotX, entry.hotY);
    case Placement::Centre:
        return QCursor(pixmap, pixmap.width() / 2, pixmap.height() / 2);
    case Placement::Turned:
        break;
    }
    // Turning grows the picture to hold the turned one; the hot spot is its new centre.
    QTransform turn;
    turn.rotate(angle + entry.turnOffset);
    const QPixmap turned = pixmap.transformed(turn, Qt::SmoothTransformation);
    if (turned.isNull())
        return QCursor(Qt::BlankCursor);
    return QCursor(turned, turned.width() / 2, turned.height() / 2);
}

} // namespace

QCursor ZExplorer::cursorFor(ZCursorType type, double angle)
{
    if (const CursorPicture *picture = pictureOf(type))
        return pictureCursor(*picture, std::isfinite(angle) ? angle : 0.0);
    switch (type) {
    case CT_DOT: {
        // Almost invisible, for painting with precision.
        QPixmap dot(1, 1);
        dot.fill(Qt::black);
        return QCursor(dot, 0, 0);
    }
    case CT_PAN:
        return QCursor(Qt::OpenHandCursor);
    case CT_SplitVertical:
        return QCursor(Qt::SplitVCursor);
    case CT_SplitHorizontal:
        return QCursor(Qt::SplitHCursor);
    default:
        // CT_SYSTEMNORMAL, CT_WAITING (the view has no busy cursor), CT_COUNT and values
        // without a kind.
        return QCursor(Qt::ArrowCursor);
    }
}

void ZExplorer::applyCursor(const QCursor &cursor, bool useOverride)
{
    // Moving the page wins over every kind.
    const QCursor shown = m_movePage ? QCursor(Qt::OpenHandCursor) : cursor;
    if (!useOverride) {
        QQuickItem::setCursor(shown);
        return;
    }
    // Never more than one override cursor: change the one there is.
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(shown);
    else
        QGuiApplication::setOverrideCursor(shown);
}

void ZExplorer::clearOverrideCursors()
{
    // The view stacks at most one override cursor, so this ends after one removal; a long
    // stack is a programming error somewhere else, and the bound keeps the loop finite.
    for (int i = 0; QGuiApplication::overrideCursor(); ++i) {
        Q_ASSERT_X(i < 100, "Explorer", "i++ < 100");
        if (i >= 100)
            break;
        QGuiApplication::restoreOverrideCursor();
    }
}

void ZExplorer::setCursor(ZCursorType type, double angle)
{
    clearOverrideCursors();
    applyCursor(cursorFor(type, angle), false);
}

void ZExplorer::setCursor(ZCursorType type, bool useOverride)
{
    if (useOverride)
        setCursorOverride(type);
    else
        setCursor(type, 0.0);
}

void ZExplorer::setCursorOverride(ZCursorType type)
{
    if (type == CT_SYSTEMNORMAL || type == CT_COUNT) {
        clearOverrideCursors();
        applyCursor(QCursor(Qt::ArrowCursor), false);
        return;
    }
    applyCursor(cursorFor(type, 0.0), true);
}

void ZExplorer::setCursor(const QPixmap &pixmap)
{
    clearOverrideCursors();
    if (pixmap.isNull())
        return;
    applyCursor(QCursor(pixmap, pixmap.width() / 2, pixmap.height() / 2), false);
}
