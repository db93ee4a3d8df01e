/*
 * Keeps a crop rectangle in stage coordinates and a second copy mapped into the page view, which
 * the handles, hit tests and drags work on. A gesture is turned into amounts by which the view
 * rectangle grows; these are mapped back to the stage and stored through setOutput, which clamps
 * the size and calls updateShown to map the result to the view again. A move of the view enters at
 * updateShown too, so the stage rectangle stays and its image on screen moves. Changes made by the
 * user clear the initial-size flag before storing, because the signal sent while storing also
 * announces that flag.
 */
#include "editing/ZCropFrame.h"

#include "view/ZExplorer.h"

#include <cmath>

namespace {
// The position in this list is the model row and also the priority in objectAt, so reordering it
// changes which handle wins where two overlap.
const QStringList &handleNames()
{
    static const QStringList names { QStringLiteral("left"),       QStringLiteral("leftTop"),
                                     QStringLiteral("leftBottom"), QStringLiteral("right"),
                                     QStringLiteral("rightTop"),   QStringLiteral("rightBottom"),
                                     QStringLiteral("top"),        QStringLiteral("topLeft"),
                                     QStringLiteral("topRight"),   QStringLiteral("bottom"),
                                     QStringLiteral("bottomLeft"), QStringLiteral("bottomRight") };
    return names;
}

bool strictlyInside(const QRectF &r, double x, double y)
{
    // Points on an edge do not count. The handles touch the rectangle from outside, so a point on
    // the shared edge belongs to neither, and a rectangle without width or height contains no
    // point.
    return x > r.x() && x < r.x() + r.width() && y > r.y() && y < r.y() + r.height();
}
} // namespace

ZCropFrame::ZCropFrame(QObject *parent) : QAbstractListModel(parent) { }

int ZCropFrame::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is one of the rows, and rows have no children.
    return parent.isValid() ? 0 : handleNames().size();
}

QVariant ZCropFrame::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= handleNames().size())
        return QVariant();
    const QString &name = handleNames().at(index.row());
    if (role == NameRole)
        return name;
    // Computed from the shown rectangle at the time of the call, which is why updateShown must
    // announce this role after a change.
    if (role == RectRole)
        return handleRect(name);
    return QVariant();
}

QHash<int, QByteArray> ZCropFrame::roleNames() const
{
    return { { NameRole, "name" }, { RectRole, "rect" } };
}

void ZCropFrame::setView(ZExplorer *view)
{
    if (view == m_view)
        return;
    // Without this the former view's moves would still call updateShown. Before the first view the
    // connection is empty and disconnecting it does nothing.
    disconnect(m_viewMoves);
    m_view = view;
    if (view)
        m_viewMoves =
            connect(view, &ZExplorer::viewPositionChanged, this, &ZCropFrame::updateShown);
    emit viewChanged();
    // The stage rectangle stays as it is under the new view; only its image in view coordinates is
    // computed anew.
    updateShown();
}

void ZCropFrame::setLockRatio(bool lock)
{
    if (lock == m_lockRatio)
        return;
    m_lockRatio = lock;
    emit lockRatioChanged();
}

QPointF ZCropFrame::toView(const QPointF &point) const
{
    // Without a view both coordinate systems coincide, so the rectangle can be used before a view
    // is set.
    return m_view ? m_view->mapFromStage(point) : point;
}

QPointF ZCropFrame::toStage(const QPointF &point) const
{
    return m_view ? m_view->mapToStage(point) : point;
}

void ZCropFrame::setOutput(const QRectF &rect)
{
    // The top left corner is kept and the size raised to 1, also from a negative value. Dragging
    // the left side of a rectangle from 0 to 100 by 120 stage units gives x 120 and width -20,
    // stored as width 1 at 120.
    m_output = QRectF(rect.x(), rect.y(), qMax(1.0, rect.width()), qMax(1.0, rect.height()));
    updateShown();
}

void ZCropFrame::updateShown()
{
    // Two opposite corners are enough as long as the mapping only shifts and scales; a rotated
    // view would need all four.
    const QPointF topLeft = toView(m_output.topLeft());
    const QPointF bottomRight = toView(m_output.bottomRight());
    m_shown = QRectF(topLeft, bottomRight);
    emit frameChanged();
    // The handles sit on the shown rectangle.
    emit dataChanged(index(0), index(rowCount() - 1), { RectRole });
}

void ZCropFrame::reset(const QSizeF &stage)
{
    setOutput(QRectF(QPointF(0, 0), stage));
    // setOutput has already sent frameChanged with the old flag, so the signal is sent once more
    // for readers of initialSize.
    m_initialSize = true;
    emit frameChanged();
}

void ZCropFrame::growShown(double left, double top, double right, double bottom, bool aboutCentre)
{
    const QRectF v = m_shown;
    // The amounts are in view pixels, the result in stage units: where the view shows the stage at
    // twice its size, 10 pixels to the left move the edge by 5. Negative amounts shrink the
    // rectangle.
    const QPointF topLeft = toStage(QPointF(v.x() - left, v.y() - top));
    const QPointF bottomRight = toStage(QPointF(v.right() + right, v.bottom() + bottom));
    double w = bottomRight.x() - topLeft.x();
    double h = bottomRight.y() - topLeft.y();
    m_initialSize = false;
    if (aboutCentre) {
        const QPointF centre = m_output.center();
        // Clamped here, before halving, so that the centre holds. Left to setOutput, a width of
        // -20 about centre 50 would become 1 starting at 60 instead of 49.5.
        w = qMax(1.0, w);
        h = qMax(1.0, h);
        setOutput(QRectF(centre.x() - w / 2, centre.y() - h / 2, w, h));
    } else {
        setOutput(QRectF(topLeft.x(), topLeft.y(), w, h));
    }
}

void ZCropFrame::drawShown(const QRectF &viewRect)
{
    // The drawing may run in any direction, so the corners are put in order below. Without a view,
    // a start at (80, 60) with size (-50, -40) gives the rectangle at (30, 20) of size 50 x 40.
    const QPointF a = toStage(viewRect.topLeft());
    const QPointF b = toStage(viewRect.bottomRight());
    m_initialSize = false;
    setOutput(QRectF(qMin(a.x(), b.x()), qMin(a.y(), b.y()), std::abs(b.x() - a.x()),
                     std::abs(b.y() - a.y())));
}

void ZCropFrame::setCentredSize(double width, double height)
{
    const QPointF centre = m_output.center();
    const double w = qMax(1.0, width);
    const double h = qMax(1.0, height);
    m_initialSize = false;
    setOutput(QRectF(centre.x() - w / 2, centre.y() - h / 2, w, h));
}

void ZCropFrame::setCropWidth(double width)
{
    // The stored width is at least 1, so the division never meets 0. With the lock, 400 x 300 set
    // to width 200 gets the height 300 * 200 / 400 = 150; a height that would fall below 1 is
    // raised to 1 and the proportion then changes.
    const double w = qMax(1.0, width);
    setCentredSize(w, m_lockRatio ? m_output.height() * w / m_output.width() : m_output.height());
}

void ZCropFrame::setCropHeight(double height)
{
    const double h = qMax(1.0, height);
    setCentredSize(m_lockRatio ? m_output.width() * h / m_output.height() : m_output.width(), h);
}

void ZCropFrame::swapSize()
{
    // The centre stays, so the position changes as well: 400 x 300 at (0, 0) becomes 300 x 400 at
    // (50, -50).
    setCentredSize(m_output.height(), m_output.width());
}

QRectF ZCropFrame::handleRect(const QString &name) const
{
    // The handles lie outside the rectangle, and those of a corner begin one thickness beyond it,
    // so its two handles form an angle. For a shown rectangle at (100, 100) of size 200 x 100,
    // "left" is at (95, 140), 5 x 20, and "leftBottom" starts at 200 + 5 - 20 = 185 and ends at
    // 205.
    const QRectF &r = m_shown;
    const double t = kHandleThin;
    const double l = kHandleLong;
    const double right = r.x() + r.width();
    const double bottom = r.y() + r.height();
    const double middleY = r.y() + r.height() / 2 - l / 2;
    const double middleX = r.x() + r.width() / 2 - l / 2;
    if (name == QLatin1String("left"))
        return QRectF(r.x() - t, middleY, t, l);
    if (name == QLatin1String("right"))
        return QRectF(right, middleY, t, l);
    if (name == QLatin1String("top"))
        return QRectF(middleX, r.y() - t, l, t);
    if (name == QLatin1String("bottom"))
        return QRectF(middleX, bottom, l, t);
    if (name == QLatin1String("leftTop"))
        return QRectF(r.x() - t, r.y() - t, t, l);
    if (name == QLatin1String("leftBottom"))
        return QRectF(r.x() - t, bottom + t - l, t, l);
    if (name == QLatin1String("rightTop"))
        return QRectF(right, r.y() - t, t, l);
    if (name == QLatin1String("rightBottom"))
        return QRectF(right, bottom + t - l, t, l);
    if (name == QLatin1String("topLeft"))
        return QRectF(r.x() - t, r.y() - t, l, t);
    if (name == QLatin1String("topRight"))
        return QRectF(right + t - l, r.y() - t, l, t);
    if (name == QLatin1String("bottomLeft"))
        return QRectF(r.x() - t, bottom, l, t);
    if (name == QLatin1String("bottomRight"))
        return QRectF(right + t - l, bottom, l, t);
    return QRectF();
}

int ZCropFrame::handleCursor(const QString &name) const
{
    if (name == QLatin1String("left") || name == QLatin1String("right"))
        return ZExplorer::CT_HORIZONTALSCALE;
    if (name == QLatin1String("top") || name == QLatin1String("bottom"))
        return ZExplorer::CT_VERTICALSCALE;
    if (name == QLatin1String("leftTop") || name == QLatin1String("rightBottom") ||
        name == QLatin1String("topLeft") || name == QLatin1String("bottomRight"))
        return ZExplorer::CT_RIGHTSCALE;
    if (name == QLatin1String("rect"))
        return ZExplorer::CT_MOVE;
    if (name == QLatin1String("area"))
        return ZExplorer::CT_PAN;
    // The remaining two corners, "leftBottom" and "rightTop" with their twins, end here, and so
    // does an unknown name.
    return ZExplorer::CT_LEFTSCALE;
}

QString ZCropFrame::objectAt(double x, double y) const
{
    // The first match wins. At a shown height of 10, "left" and "leftTop" both run from 5 above
    // the top to 15 below it, so "left" is found and "leftTop" cannot be hit.
    for (const QString &name : handleNames()) {
        if (strictlyInside(handleRect(name), x, y))
            return name;
    }
    if (strictlyInside(m_shown, x, y))
        return QStringLiteral("rect");
    return QStringLiteral("area");
}

void ZCropFrame::dragHandle(const QString &name, double dx, double dy, bool keepAspect,
                            bool aboutCentre)
{
    const QRectF &r = m_shown;
    // Height per width, used to derive dy from dx; the inverse serves the other way. A side of
    // length 0 gives 1 instead of a division by zero.
    const double ratio = r.width() != 0 ? r.height() / r.width() : 1;
    const double inverse = r.height() != 0 ? r.width() / r.height() : 1;
    // For a corner the larger displacement leads; sign +1 when the opposite corner stays in
    // place with both amounts growing together, -1 when they grow oppositely.
    const auto corner = [&](double sign) {
        if (!keepAspect)
            return;
        // Rewrites the drag's own dx or dy. At 200 x 100, dragging "leftTop" by (-20, -4) makes dy
        // -10, so the rectangle grows to 220 x 110; for "leftBottom" the sign turns dy to +10,
        // which is growth there. Equal displacements follow dy.
        if (std::abs(dx) > std::abs(dy))
            dy = sign * dx * ratio;
        else
            dx = sign * dy * inverse;
    };
    // The amounts the view rectangle grows by: left, top, right, bottom.
    double a[4];
    if (name == QLatin1String("rect")) {
        // A move is growth on one side and equal shrinkage on the other. keepAspect and
        // aboutCentre have no meaning for it and are ignored.
        growShown(-dx, -dy, dx, dy, false);
        return;
    }
    if (name == QLatin1String("left") || name == QLatin1String("right")) {
        // The derived height is split between top and bottom, so the middle of the opposite side
        // stays in place. At 200 x 100, "left" dragged by -20 gives dy -10 and the amounts 20, 5,
        // 0, 5: 220 x 110.
        dy = keepAspect ? dx * ratio : 0;
        const bool left = name == QLatin1String("left");
        a[0] = left ? -dx : 0;
        a[1] = left ? -dy / 2 : dy / 2;
        a[2] = left ? 0 : dx;
        a[3] = a[1];
    } else if (name == QLatin1String("top") || name == QLatin1String("bottom")) {
        // The same with the axes exchanged: "top" dragged by -10 at 200 x 100 gives dx -20 and the
        // amounts 10, 10, 10, 0.
        dx = keepAspect ? dy * inverse : 0;
        const bool top = name == QLatin1String("top");
        a[0] = top ? -dx / 2 : dx / 2;
        a[1] = top ? -dy : 0;
        a[2] = a[0];
        a[3] = top ? 0 : dy;
    } else if (name == QLatin1String("leftTop") || name == QLatin1String("topLeft")) {
        corner(1);
        a[0] = -dx, a[1] = -dy, a[2] = 0, a[3] = 0;
    } else if (name == QLatin1String("leftBottom") || name == QLatin1String("bottomLeft")) {
        corner(-1);
        a[0] = -dx, a[1] = 0, a[2] = 0, a[3] = dy;
    } else if (name == QLatin1String("rightTop") || name == QLatin1String("topRight")) {
        corner(-1);
        a[0] = 0, a[1] = -dy, a[2] = dx, a[3] = 0;
    } else if (name == QLatin1String("rightBottom") || name == QLatin1String("bottomRight")) {
        corner(1);
        a[0] = 0, a[1] = 0, a[2] = dx, a[3] = dy;
    } else {
        // An unknown name, "area" included, changes nothing and leaves the initial-size flag
        // alone.
        return;
    }
    // About the centre, half of the added size goes to the opposite side. Counting the drag twice
    // keeps the dragged side under the pointer: "right" moved by 10 adds 20 to the width, 10 on
    // each side.
    const double factor = aboutCentre ? 2 : 1;
    growShown(factor * a[0], factor * a[1], factor * a[2], factor * a[3], aboutCentre);
}

void ZCropFrame::panBy(double dx, double dy)
{
    if (m_view)
        m_view->setPagePosition(m_view->pageZoomRatio(), m_view->pageOffsetX() + dx,
                                m_view->pageOffsetY() + dy);
    // The page's move has carried the shown rectangle along by (dx, dy); shifting it back by the
    // same amount restores its place on screen. The order matters, because growShown starts from
    // the shown rectangle as it is now.
    growShown(dx, dy, -dx, -dy, false);
}

QRect ZCropFrame::grabRect() const
{
    // Halves round up, also below 0, so a rectangle keeps its pixels wherever it lies.
    const auto round = [](double v) { return int(std::floor(v + 0.5)); };
    // Position and size are rounded separately, so the size does not depend on the position. A
    // width of 10.4 gives 10 everywhere, while rounding both edges would give 11 at x 0.3 and 10
    // at x 0.7.
    return QRect(round(m_output.x()), round(m_output.y()), qMax(1, round(m_output.width())),
                 qMax(1, round(m_output.height())));
}
