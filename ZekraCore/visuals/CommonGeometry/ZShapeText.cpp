#include "visuals/CommonGeometry/ZShapeText.h"

#include "document/ZAttributeContainer.h"
#include "document/arguments/ZArgument.h"
#include "document/storage/ZValueString.h"
#include "runtime/ZFinite.h"

#include <QJsonValue>
#include <QTransform>
#include <QVariant>
#include <QVector>

#include <cmath>

namespace {
const QLatin1String kMirrorX("mirror_x");
const QLatin1String kMirrorY("mirror_y");
const QLatin1String kOrigin("origin");
// Elements of the layout path that stay allocated between texts (a few lines of text).
constexpr int kKeptRoom = 1 << 14;

// Equality under a relative tolerance of 1e-12 (0 equals only 0).
bool fuzzyEqual(double a, double b)
{
    if (a == b)
        return true;
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

// Whether a text shows anything: an empty text shows "{}"; blanks and other characters
// without a glyph (format and control characters) show nothing.
bool hasVisibleCharacter(const QString &text)
{
    if (text.isEmpty())
        return true;
    for (const QChar c : text) {
        if (c.isPrint() && !c.isSpace())
            return true;
    }
    return false;
}

// The same elements in an array of their own size: a path grows its array by doubling while
// the glyphs are added, and a shape keeps its outline as long as it lives. The elements are
// replayed through the calls that made them, which add and skip elements by the same rules;
// should any element come out different, the path itself is returned.
QPainterPath compactCopy(const QPainterPath &path)
{
    const int count = path.elementCount();
    if (count == 0)
        return path;
    QPainterPath copy;
    copy.reserve(count);
    copy.setFillRule(path.fillRule());
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            copy.moveTo(e);
            break;
        case QPainterPath::LineToElement:
            copy.lineTo(e);
            break;
        case QPainterPath::CurveToElement:
            if (i + 2 >= count)
                return path;
            copy.cubicTo(e, path.elementAt(i + 1), path.elementAt(i + 2));
            i += 2;
            break;
        default:
            return path;
        }
    }
    if (copy.elementCount() != count)
        return path;
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element a = path.elementAt(i);
        const QPainterPath::Element b = copy.elementAt(i);
        if (a.type != b.type || a.x != b.x || a.y != b.y)
            return path;
    }
    return copy;
}

// A stored scale: a finite number, else 1.
double readScale(const QJsonValue &value)
{
    const double scale = value.isDouble() ? value.toDouble() : 1;
    return std::isfinite(scale) ? scale : 1;
}
} // namespace

// The outline is laid out anew (onDataChanged) right before each dataChanged(), as the first
// receiver of the signal would: a connection to itself would cost every text shape of a large
// import its own list of connections.
ZShapeText::ZShapeText(QObject *parent) : ZNativeGeometry(true, true, parent) { }

ZShapeText::~ZShapeText() = default;

QPainterPath ZShapeText::path()
{
    layOutDeferred();
    return m_path;
}

bool ZShapeText::textLayout(QString *shown, QFont *font, QPointF *origin, QTransform *stretch)
{
    layOutDeferred();
    const QString text = m_text.isEmpty() ? QStringLiteral("{}") : m_text;
    QFont spaced = m_font;
    spaced.setLetterSpacing(QFont::PercentageSpacing, m_letterSpace);
    // The box of the text as laid out, unstretched, and the box it is stretched to now.
    QPainterPath laidOut;
    laidOut.addText(m_pos, spaced, text);
    const QRectF from = laidOut.boundingRect();
    const QRectF to = m_path.boundingRect();
    if (from.width() <= 0 || from.height() <= 0 || to.width() <= 0 || to.height() <= 0)
        return false;
    const double sx = (m_scaleX < 0 ? -1.0 : 1.0) * to.width() / from.width();
    const double sy = (m_scaleY < 0 ? -1.0 : 1.0) * to.height() / from.height();
    const double x0 = m_scaleX < 0 ? to.right() : to.left();
    const double y0 = m_scaleY < 0 ? to.bottom() : to.top();
    const QTransform map(sx, 0, 0, sy, x0 - from.left() * sx, y0 - from.top() * sy);
    if (!std::isfinite(map.m11()) || !std::isfinite(map.m22()) || !std::isfinite(map.dx()) ||
        !std::isfinite(map.dy()))
        return false;
    *shown = text;
    *font = spaced;
    *origin = m_pos;
    *stretch = map;
    return true;
}

QPointF ZShapeText::anchoredCorner() const
{
    // The corner of the outline as it stands: a deferred layout is done first.
    const_cast<ZShapeText *>(this)->layOutDeferred();
    const QRectF box = m_path.boundingRect();
    if (m_fitKnown && m_fitScaleX == m_scaleX && m_fitScaleY == m_scaleY &&
        box.x() == m_fitBox.x() && box.y() == m_fitBox.y() && box.width() == m_fitBox.width() &&
        box.height() == m_fitBox.height())
        return m_fitCorner;
    return QPointF(m_scaleX < 0 ? box.right() : box.left(),
                   m_scaleY < 0 ? box.bottom() : box.top());
}

void ZShapeText::resetEditorRect(const QRectF &rect, bool)
{
    layOutDeferred();
    double scaleX = m_scaleX;
    double scaleY = m_scaleY;
    if (rect.width() < 0)
        scaleX = -scaleX;
    if (rect.height() < 0)
        scaleY = -scaleY;
    // A ratio of sizes where either has no extent is not a number worth keeping (a text of
    // blanks has no outline at all): that axis keeps its stretch.
    const QRectF box = m_path.boundingRect();
    if (box.width() != 0 && rect.width() != 0)
        scaleX = std::abs(rect.width()) / box.width() * scaleX;
    if (box.height() != 0 && rect.height() != 0)
        scaleY = std::abs(rect.height()) / box.height() * scaleY;
    stretchTo(rect, scaleX, scaleY);
}

bool ZShapeText::stretchTo(const QRectF &rect, double scaleX, double scaleY)
{
    if (!std::isfinite(scaleX) || !std::isfinite(scaleY))
        return false;

    const QRectF box = m_path.boundingRect();
    // The outline's points mapped from its box into rect as ZShapeLine::refitPoints maps
    // them (the same arithmetic), in one array: a text has hundreds of them.
    const QRectF target = rect.normalized();
    const int count = m_path.elementCount();
    QVector<QPointF> points(count);
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element element = m_path.elementAt(i);
        double u = box.width() != 0 ? (element.x - box.x()) / box.width() : 0;
        double v = box.height() != 0 ? (element.y - box.y()) / box.height() : 0;
        if (rect.width() < 0)
            u = 1 - u;
        if (rect.height() < 0)
            v = 1 - v;
        const QPointF point(target.x() + target.width() * u, target.y() + target.height() * v);
        if (!zIsFinite(point))
            return false;
        points[i] = point;
    }
    for (int i = 0; i < count; ++i)
        m_path.setElementPositionAt(i, points.at(i).x(), points.at(i).y());
    m_scaleX = scaleX;
    m_scaleY = scaleY;
    ZNativeGeometry::setControlPoint(0, QPointF(), 0, false);
    return true;
}

bool ZShapeText::onSerialize(QJsonObject &json, bool load)
{
    ZNativeGeometry::onSerialize(json, load);
    if (!load) {
        json.insert(kMirrorX, m_scaleX);
        json.insert(kMirrorY, m_scaleY);
        json.insert(kOrigin, zss::pointToJson(anchoredCorner()));
        return true;
    }
    if (!json.contains(kMirrorX) || !json.contains(kMirrorY) || !json.contains(kOrigin))
        return true;
    // The stored corner and scales replace whatever a deferred layout would have kept.
    m_layoutDue = false;
    onDataChanged();
    const double scaleX = readScale(json.value(kMirrorX));
    const double scaleY = readScale(json.value(kMirrorY));
    const QPointF origin = zss::stringToVariant(json.value(kOrigin).toString()).toPointF();
    fitAt(origin, scaleX, scaleY);
    return true;
}

template <typename Store> void ZShapeText::changeLayoutInput(Store store)
{
    if (deferLayout()) {
        store();
        return;
    }
    const QPointF corner = anchoredCorner();
    const double scaleX = m_scaleX;
    const double scaleY = m_scaleY;
    store();
    onDataChanged();
    emit dataChanged();
    fitAt(corner, scaleX, scaleY);
}

void ZShapeText::setText(const QString &text)
{
    if (text == m_text)
        return;
    changeLayoutInput([&] { m_text = text; });
}

void ZShapeText::setFont(const QFont &font)
{
    QFont spaced = font;
    spaced.setLetterSpacing(QFont::PercentageSpacing, m_letterSpace);
    if (spaced == m_font)
        return;
    changeLayoutInput([&] { m_font = spaced; });
}

void ZShapeText::setLetterSpace(double letterSpace)
{
    if (!std::isfinite(letterSpace) || fuzzyEqual(letterSpace, m_letterSpace))
        return;
    changeLayoutInput([&] {
        m_letterSpace = letterSpace;
        m_font.setLetterSpacing(QFont::PercentageSpacing, m_letterSpace);
    });
}

void ZShapeText::setPos(const QPointF &pos)
{
    if (!zIsFinite(pos))
        return;
    if (std::abs(pos.x() - m_pos.x()) <= 1e-12 && std::abs(pos.y() - m_pos.y()) <= 1e-12)
        return;
    // A new origin lays the outline out unstretched: what was deferred comes first.
    layOutDeferred();
    m_pos = pos;
    onDataChanged();
    emit dataChanged();
}

void ZShapeText::setArgumentText(const QString &text)
{
    auto *container = dynamic_cast<ZAttributeContainer *>(shape());
    QObject *attributes = container ? container->attribute() : nullptr;
    if (!attributes)
        return;
    auto *argument = qobject_cast<ZArgument *>(attributes->property("text").value<QObject *>());
    if (argument)
        argument->setValue(text);
}

void ZShapeText::onDataChanged()
{
    // An empty text still shows something to pick and style.
    const QString shown = m_text.isEmpty() ? QStringLiteral("{}") : m_text;
    QFont font = m_font;
    font.setLetterSpacing(QFont::PercentageSpacing, m_letterSpace);
    // The glyphs are added to a path kept for the purpose, emptied but not freed between
    // texts: a fresh path would grow its array step by step for every text, which in an import
    // of thousands of labels costs more than the layout itself. An emptied path holds what a
    // fresh one holds, so the outline is the same; the shape keeps a copy of its own size.
    static thread_local QPainterPath laidOut;
    laidOut.clear();
    laidOut.addText(m_pos, font, shown);
    m_path = compactCopy(laidOut);
    // A very long text does not keep its room for the rest of the session.
    if (laidOut.capacity() > kKeptRoom)
        laidOut = QPainterPath();
    m_scaleX = 1;
    m_scaleY = 1;
    emit needUpdateBBX();
}

void ZShapeText::fitAt(const QPointF &corner, double scaleX, double scaleY)
{
    const QRectF box = m_path.boundingRect();
    // The scales are kept as given: worked out again from the stretched size (scale * size /
    // size) they could differ in the last digit, and a saved shape loaded again (an undo)
    // would not be what was saved. An axis without extent (a text of blanks) cannot show its
    // stretch; it keeps the scale so that the next text is stretched and mirrored as before.
    // A scale of 0 squeezes the outline flat and is not kept (as a stretch to a size of 0).
    const double keptX = scaleX == 0 && box.width() != 0 ? 1 : scaleX;
    const double keptY = scaleY == 0 && box.height() != 0 ? 1 : scaleY;
    m_fitKnown = false;
    if (!stretchTo(QRectF(corner.x(), corner.y(), scaleX * box.width(), scaleY * box.height()),
                   keptX, keptY))
        return;
    m_fitCorner = corner;
    m_fitBox = m_path.boundingRect();
    m_fitScaleX = m_scaleX;
    m_fitScaleY = m_scaleY;
    m_fitKnown = true;
}

void ZShapeText::holdLayout()
{
    m_layoutHeld = true;
}

void ZShapeText::releaseLayout()
{
    m_layoutHeld = false;
    layOutDeferred();
}

bool ZShapeText::deferLayout()
{
    if (!m_layoutHeld)
        return false;
    if (m_layoutDue) {
        // Taken one by one, each step is fitted at the corner the step before left. That is
        // the noted corner, except after a text without outline (blanks), whose box has no
        // corner: that step is laid out before the next is deferred.
        if (hasVisibleCharacter(m_text))
            return true;
        layOutDeferred();
    }
    // A positive stretch keeps its corner exactly from step to step; a mirror or a squeeze
    // (worked out from the far side, or not kept) is laid out step by step.
    if (!(m_scaleX > 0) || !(m_scaleY > 0))
        return false;
    m_dueCorner = anchoredCorner();
    m_dueScaleX = m_scaleX;
    m_dueScaleY = m_scaleY;
    m_layoutDue = true;
    return true;
}

void ZShapeText::layOutDeferred()
{
    if (!m_layoutDue)
        return;
    m_layoutDue = false;
    onDataChanged();
    emit dataChanged();
    fitAt(m_dueCorner, m_dueScaleX, m_dueScaleY);
}

ZDefaultNames::Kind ZShapeText::shapeKind() const
{
    return ZDefaultNames::Kind::Text;
}
