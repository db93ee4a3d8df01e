#pragma once

#include "document/geometry/ZNativeGeometry.h"
#include "runtime/ZekraCoreExport.h"

#include <QFont>
#include <QJsonObject>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>

// A text in a font turned into an outline, so that it can be filled, stroked, stretched and
// mirrored like a shape.
//
// The outline is laid out from `text` (or "{}" while the text is empty, so that an empty text
// shape stays visible and can be picked), `font`, `pos` (the baseline origin) and
// `letterSpace` (percent of the normal spacing), then stretched to the shape's rectangle. Two
// scales remember that stretch: how far the laid-out outline is stretched on each axis, a
// negative scale meaning a mirror on that axis. The anchored corner is the corner of the
// outline's bounding box on the left (the right while the horizontal scale is negative) and
// on top (the bottom while the vertical scale is negative): a new text, font or spacing keeps
// that corner, the stretch and the mirroring.
//
// No control points. Saved are the scales ("mirror_x", "mirror_y") and the anchored corner
// ("origin"); the text, font, position and spacing come back from the template's bindings.
class ZEKRACORE_EXPORT ZShapeText : public ZNativeGeometry
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY dataChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY dataChanged)
    Q_PROPERTY(QPointF pos READ pos WRITE setPos NOTIFY dataChanged)
    Q_PROPERTY(double letterSpace READ letterSpace WRITE setLetterSpace NOTIFY dataChanged)

public:
    Q_INVOKABLE explicit ZShapeText(QObject *parent = nullptr);
    ~ZShapeText() override;

    // A text shape.
    ZDefaultNames::Kind shapeKind() const override;

    QPainterPath path() override;
    // Stretches the outline so that its bounding box fills rect: a negative width (height)
    // turns the horizontal (vertical) mirror over, and each scale is multiplied by the ratio
    // of the new size to the old. An outline or a rect without extent on an axis keeps that
    // axis' scale, since the ratio would not be a number. Nothing changes when a result is not
    // finite. Then the base signals follow.
    void resetEditorRect(const QRectF &rect, bool editing) override;
    // The base keys, then "mirror_x", "mirror_y" and "origin". Loading acts only when all
    // three are present: the outline is laid out again and fitted at the stored corner with
    // the stored scales.
    bool onSerialize(QJsonObject &json, bool load) override;

    QString text() const { return m_text; }
    // text, font and letterSpace: a changed value is stored and the outline laid out again,
    // keeping the anchored corner, the stretch and the mirroring.
    void setText(const QString &text);
    // The font's letter spacing is the geometry's own `letterSpace`.
    QFont font() const { return m_font; }
    void setFont(const QFont &font);
    double letterSpace() const { return m_letterSpace; }
    // A value that is not finite is ignored.
    void setLetterSpace(double letterSpace);
    QPointF pos() const { return m_pos; }
    // A changed (finite) origin lays the outline out again, unstretched.
    void setPos(const QPointF &pos);

    // The horizontal and vertical stretch of the outline (negative: mirrored).
    double scaleX() const { return m_scaleX; }
    double scaleY() const { return m_scaleY; }
    // The corner the outline is anchored at (see the class comment).
    QPointF anchoredCorner() const;

    // The outline as text: the text laid out (shown, "{}" for an empty text), its font, the
    // baseline origin, and the transform that maps the laid-out text onto the outline as it
    // stands (its stretch and mirroring). Drawn with QPainter::drawText under that transform
    // it covers the outline, as text that a PDF or SVG keeps as text. False for an outline
    // without extent (a text of blanks) or a transform that is not finite.
    bool textLayout(QString *shown, QFont *font, QPointF *origin, QTransform *stretch);

    // Writes text into the shape's text argument: the ZArgument held by the property "text"
    // of the owning shape's attribute object. Nothing without shape, attribute object or such
    // an argument.
    void setArgumentText(const QString &text);

    // While held, a new text, font or spacing is only stored: the outline is laid out once,
    // for the values it ends with, when the hold is released (a new shape set up in several
    // steps). Reading the outline (path, anchored corner, saving, a stretch) or a new origin
    // lays it out at once. The result equals that of the steps taken one by one.
    void holdLayout();
    void releaseLayout();
    bool layoutHeld() const { return m_layoutHeld; }

signals:
    void dataChanged();

protected slots:
    // Lays the outline out anew from text, font, position and spacing, unstretched (both
    // scales 1), and emits needUpdateBBX().
    void onDataChanged();

private:
    // Fits the freshly laid-out outline at corner with the given scales.
    void fitAt(const QPointF &corner, double scaleX, double scaleY);
    // Maps the outline's points from its bounding box into rect (a negative width or height
    // mirrors that axis) and takes scaleX and scaleY as its scales, then the base signals
    // follow. False, changing nothing, when a scale or a point would not be finite.
    bool stretchTo(const QRectF &rect, double scaleX, double scaleY);
    // While the layout is held: notes where the outline stands before its first change since
    // the hold began (its corner and scales, which the later layout is fitted to) and returns
    // true; the caller then only stores the new value.
    bool deferLayout();
    // Applies a change of what the outline is laid out from: while the layout is held only
    // store() runs; otherwise the outline's corner and scales are noted, store() runs,
    // dataChanged() lays the outline out anew and it is fitted where it stood.
    template <typename Store> void changeLayoutInput(Store store);
    // Lays out a deferred change (see holdLayout).
    void layOutDeferred();

    QString m_text;
    QFont m_font;
    QPointF m_pos;
    double m_scaleX = 1;
    double m_scaleY = 1;
    double m_letterSpace = 100;
    QPainterPath m_path;
    bool m_layoutHeld = false;
    bool m_layoutDue = false;
    QPointF m_dueCorner;
    double m_dueScaleX = 1;
    double m_dueScaleY = 1;
    // The corner the outline was last fitted at, with the box and scales that fit gave it:
    // while the outline keeps that box and those scales, anchoredCorner() is that corner as
    // given, not read back from the box (which rounds it in the last digits), so a shape saved
    // and loaded again (an undo, a redo) saves the very numbers it was loaded from.
    QPointF m_fitCorner;
    QRectF m_fitBox;
    double m_fitScaleX = 0;
    double m_fitScaleY = 0;
    bool m_fitKnown = false;
};
