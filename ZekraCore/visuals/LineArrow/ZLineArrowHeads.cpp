#include "document/geometry/ZLineArrow.h"
#include "pathmath/ZPathMath.h"
#include "visuals/LineArrow/ZLAOperatorBase.h"
#include "visuals/ZClassRegistry.h"

#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>

#include <cmath>
#include <memory>

// The arrowed outline of a line: its heads, built by the head classes registered under
// "ZLAOperator<type>", and the line shortened and clipped under them. Registered with
// ZLineArrow when the library loads.

namespace {

// The head builder registered for an arrow type; null for a type without one.
std::unique_ptr<ZLAOperatorBase> createHead(int type)
{
    const QByteArray name = QStringLiteral("ZLAOperator%1").arg(type).toLatin1();
    return std::unique_ptr<ZLAOperatorBase>(
        static_cast<ZLAOperatorBase *>(createObjectByClassName(name)));
}

void strokeWithHeads(const ZLineArrow &arrow, const QPen &pen, const QPainterPath &path,
                     QPainterPath *outline)
{
    const int beginType = arrow.beginType();
    const int endType = arrow.endType();
    const QPainterPathStroker stroker(pen);

    const ZPathMath *pathMath = ZPathMath::getInstance();
    QPainterPath line = pathMath->forcePathToCurve(path);
    // Type 0 is never looked up; other types without a builder give no head.
    std::unique_ptr<ZLAOperatorBase> beginHead;
    std::unique_ptr<ZLAOperatorBase> endHead;
    if (beginType != 0)
        beginHead = createHead(beginType);
    if (endType != 0)
        endHead = createHead(endType);

    // The heads are sized with the whole part of the pen's width (kept as a real number, so
    // that any width truncates without overflow).
    const double headPenWidth = std::trunc(pen.widthF());
    QList<QPainterPath> parts;
    // The end head first; the begin head sits on the line as the end head left it.
    if (endHead) {
        endHead->setup(line, endType, arrow.endSize(), headPenWidth, false);
        endHead->buildHead();
        const double cut = endHead->cutPercent();
        if (cut > 0 && cut < 1 && pathMath->cutSinglePath(cut, line, parts))
            line = parts.first();
    }
    if (beginHead) {
        beginHead->setup(line, beginType, arrow.beginSize(), headPenWidth, true);
        beginHead->buildHead();
        const double cut = beginHead->cutPercent();
        if (cut > 0 && cut < 1 && pathMath->cutSinglePath(cut, line, parts))
            line = parts.last();
    }

    if ((beginHead && beginHead->hideLine()) || (endHead && endHead->hideLine())) {
        line = QPainterPath();
    } else {
        if (endHead && !endHead->clipPath().isEmpty())
            line = line.subtracted(endHead->clipPath());
        if (beginHead && !beginHead->clipPath().isEmpty())
            line = line.subtracted(beginHead->clipPath());
    }
    QPainterPath result = stroker.createStroke(line);

    // The heads take neither the line's dashes nor its caps: a solid pen of the same width
    // with mitered corners.
    QPen headPen;
    headPen.setWidthF(pen.widthF());
    headPen.setJoinStyle(Qt::MiterJoin);
    const QPainterPathStroker headStroker(headPen);
    // Outline heads are stroked first, then filled heads are added as they are.
    const auto headOfKind = [](const std::unique_ptr<ZLAOperatorBase> &head, bool outlineHead) {
        return head && !head->headPath().isEmpty() && head->isOutlineHead() == outlineHead;
    };
    if (headOfKind(endHead, true))
        result = result.united(headStroker.createStroke(endHead->headPath()));
    if (headOfKind(beginHead, true))
        result = result.united(headStroker.createStroke(beginHead->headPath()));
    if (headOfKind(endHead, false))
        result = result.united(endHead->headPath());
    if (headOfKind(beginHead, false))
        result = result.united(beginHead->headPath());

    result.setFillRule(Qt::WindingFill);
    *outline = result;
}

const bool g_registered = [] {
    ZLineArrow::setHeadStroker(&strokeWithHeads);
    return true;
}();

} // namespace
