#include "editing/Commands/CommonEditCommands/ZShapeLineModifyLengthAndAngle.h"

#include "document/geometry/ZGeometry.h"
#include "document/geometry/ZGeometryState.h"
#include "runtime/ZFinite.h"
#include "visuals/CommonGeometry/ZShapeLine.h"
#include "visuals/ZShape.h"

#include <QLineF>

#include <cmath>

ZShapeLineModifyLengthAndAngle::ZShapeLineModifyLengthAndAngle(ZShape *shape, double length,
                                                               double angle, double oldLength,
                                                               double oldAngle, ZMergeId mergeId)
    : m_shape(shape), m_oldLength(oldLength), m_newLength(length), m_oldAngle(oldAngle),
      m_newAngle(angle), m_mergeId(mergeId)
{
    setText(QStringLiteral("修改长度"));
    if (shape)
        m_oldState = ZGeometryState::read(shape->geometry());
}

ZShapeLineModifyLengthAndAngle::~ZShapeLineModifyLengthAndAngle() = default;

bool ZShapeLineModifyLengthAndAngle::applyLengthAndAngle(ZShape *shape, double length, double angle)
{
    // ZShapeLine has no meta-object of its own, so its class is tested by the language.
    ZGeometry *geometry = shape ? shape->geometry() : nullptr;
    if (!dynamic_cast<ZShapeLine *>(geometry))
        return false;
    if (!std::isfinite(length) || !std::isfinite(angle))
        return false;
    const QPointF p0 = geometry->controlPoint(0);
    const QPointF p1 = geometry->controlPoint(1);
    const QPointF centre = (p0 + p1) / 2;
    // Point 1 at half the length from the centre at the angle; point 0 opposite it, mirrored
    // through the centre (the half line at angle + 180, without the rounding of its sine).
    // QLineF gives a line of length 0 no direction, so a unit line is turned instead.
    QLineF half(centre, centre + QPointF(1, 0));
    half.setAngle(angle);
    half.setLength(length / 2);
    const QPointF end = half.p2();
    const QPointF begin = centre * 2 - end;
    if (!zIsFinite(begin) || !zIsFinite(end))
        return false;
    geometry->setControlPoint(0, begin, 0, false);
    geometry->setControlPoint(1, end, 0, false);
    return true;
}

void ZShapeLineModifyLengthAndAngle::apply(double length, double angle, const QJsonObject &state)
{
    if (!ZCommandMerge::alive(m_shape))
        return;
    applyLengthAndAngle(m_shape.data(), length, angle);
    ZGeometryState::restore(m_shape->geometry(), state);
}

void ZShapeLineModifyLengthAndAngle::undo()
{
    apply(m_oldLength, m_oldAngle, m_oldState);
}

void ZShapeLineModifyLengthAndAngle::redo()
{
    if (!m_newState.isEmpty()) {
        apply(m_newLength, m_newAngle, m_newState);
        return;
    }
    // The first redo makes the change; what it made is what every later redo gives back.
    if (!ZCommandMerge::alive(m_shape))
        return;
    applyLengthAndAngle(m_shape.data(), m_newLength, m_newAngle);
    m_newState = ZGeometryState::read(m_shape->geometry());
}

bool ZShapeLineModifyLengthAndAngle::mergeWith(const QUndoCommand *other)
{
    const auto *newer = ZCommandMerge::as<ZShapeLineModifyLengthAndAngle>(other);
    if (!newer || !ZCommandMerge::sameEdit(m_mergeId, newer->m_mergeId) ||
        !ZCommandMerge::sameTarget(m_shape.data(), newer->m_shape.data()))
        return false;
    m_newLength = newer->m_newLength;
    m_newAngle = newer->m_newAngle;
    m_newState = newer->m_newState;
    return true;
}
