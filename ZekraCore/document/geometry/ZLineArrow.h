#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QJsonObject>
#include <QObject>

class QPainterPath;
class QPen;
class ZGeometry;

// The arrow heads at the two ends of an open line: a kind and a size for the begin and the
// end. Every geometry owns one as a QObject child and publishes its values through its own
// arrow properties, which also emit the change signals; this object only stores them.
//
// It also turns a path and a pen into the filled outline of the arrowed line: the stroked
// line, shortened where a head covers it, united with the heads (see drawArrows). A shape
// that has heads fills that outline with the pen's brush instead of stroking its path. The
// heads are classes of the visuals, which register the stroker that builds them
// (setHeadStroker) when the library loads.
class ZEKRACORE_EXPORT ZLineArrow : public QObject
{
    Q_OBJECT
public:
    explicit ZLineArrow(QObject *parent = nullptr);
    // A new object with the four values of other.
    ZLineArrow(const ZLineArrow &other, QObject *parent);
    ~ZLineArrow() override;

    int beginType() const { return m_beginType; }
    void setBeginType(int type) { m_beginType = type; }
    int endType() const { return m_endType; }
    void setEndType(int type) { m_endType = type; }
    int beginSize() const { return m_beginSize; }
    void setBeginSize(int size) { m_beginSize = size; }
    int endSize() const { return m_endSize; }
    void setEndSize(int size) { m_endSize = size; }

    // Takes the four values of other.
    void copyFrom(const ZLineArrow &other);
    // True when the four values match.
    bool equals(const ZLineArrow &other) const;

    // Saving inserts "lineArrow", an object with the integer members "beginType", "endType",
    // "beginSize" and "endSize". Loading reads "lineArrow" when it is an object and takes
    // each member only when it is a JSON number: a whole number within the int range as it
    // is, any other number as 0 (as QJsonValue::toInt reads it); other members stay as they
    // are. Always true.
    bool onSerialize(QJsonObject &json, bool load);

    // The outline of the geometry's path drawn with pen. When both types are 0 or the
    // geometry is closed, that is plainly the pen's stroke of the path; otherwise the
    // arrowed outline of drawArrows. outline's previous content is replaced; nothing happens
    // for a null geometry or outline.
    void createStroke(const QPen &pen, ZGeometry *geometry, QPainterPath *outline) const;
    // The arrowed outline of path drawn with pen, one area with the winding fill rule: the
    // line (as cubics, shortened under the heads, or gone when a head is longer than the
    // line) stroked with pen, united with the heads. Outline heads are stroked with a solid
    // mitered pen of the pen's width; the heads are sized with the pen's width truncated to
    // an integer. A type without a head builder gives no head at that end. outline's
    // previous content is replaced; nothing happens for a null outline.
    void drawArrows(const QPen &pen, const QPainterPath &path, QPainterPath *outline) const;

    // Builds the arrowed outline of drawArrows for an arrow with at least one type above 0
    // (outline is never null).
    using HeadStroker = void (*)(const ZLineArrow &arrow, const QPen &pen, const QPainterPath &path,
                                 QPainterPath *outline);
    // Registers the stroker of the line-end heads; without one, drawArrows strokes the plain
    // line.
    static void setHeadStroker(HeadStroker stroker);

private:
    int m_beginType = 0;
    int m_endType = 0;
    int m_beginSize = 5;
    int m_endSize = 5;
};
