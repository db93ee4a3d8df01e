/*
 * Turns style edits on the target shape into undoable commands and keeps named styles to apply
 * again. A baseline of the shape's style is read when the target changes or an edit begins;
 * addModifyCommand compares the shape with it, pushes what differs and reads a new baseline. Named
 * records use the same snapshot type, but applying one changes only the shape, so addModifyCommand
 * must follow for the change to reach the history.
 */
#include "visuals/ShapeAttributeEditor/ZShapeAttributeEditor.h"

#include "document/geometry/ZGeometry.h"
#include "runtime/ZekraCore.h"
#include "visuals/ShapeAttributeEditor/ZStyleShapeModifyCommand.h"
#include "visuals/ZEditHistory.h"
#include "visuals/ZStyleShape.h"

ZShapeAttributeEditor::ZShapeAttributeEditor()
{
    connect(this, &ZAttributeEditor::targetChanged, this, &ZShapeAttributeEditor::onTargetChanged);
}

ZShapeAttributeEditor::~ZShapeAttributeEditor() = default;

// Null when the target is not a ZStyleShape; the callers test for that before using it.
ZStyleShape *ZShapeAttributeEditor::styleTarget() const
{
    return qobject_cast<ZStyleShape *>(target());
}

ZShapeAttributeEditor::StyleRecord ZShapeAttributeEditor::readStyle(ZStyleShape *shape)
{
    StyleRecord record;
    record.pen = shape->pen();
    record.brush = shape->brush();
    record.penTexture = shape->penFillTexture();
    record.fillTexture = shape->fillTexture();
    record.background = shape->background();
    record.penBackground = shape->penBackground();
    record.penGradientPara = shape->penGradientPara();
    record.fillGradientPara = shape->fillGradientPara();
    return record;
}

void ZShapeAttributeEditor::onTargetChanged()
{
    if (ZStyleShape *shape = styleTarget())
        m_baseline = readStyle(shape);
}

// Takes the baseline from the shape passed in, while addModifyCommand compares it with the target,
// so the two should be the same shape.
void ZShapeAttributeEditor::beginModify(ZShape *shape)
{
    if (auto *styleShape = qobject_cast<ZStyleShape *>(shape))
        m_baseline = readStyle(styleShape);
}

void ZShapeAttributeEditor::addModifyCommand()
{
    addModifyCommand(true);
}

// With pushCmd false nothing reaches the history, yet the baseline still moves on, so the edits
// made so far will not appear in a later command.
void ZShapeAttributeEditor::addModifyCommand(bool pushCmd)
{
    ZStyleShape *shape = styleTarget();
    if (!shape || !shape->geometry())
        return;
    const ZStyleShape::Stroke stroke = shape->stroke();
    const ZStyleShape::Fill fill = shape->fill();
    const ZGradientParaPen penPara = shape->penGradientPara();
    const ZGradientParaFill fillPara = shape->fillGradientPara();

    // Stroke and fill are tested separately, so an edit to one side leaves the other out of the
    // history. The gradient parameters are pushed along with their own side.
    const bool strokeChanged = stroke.pen != m_baseline.pen ||
        stroke.penBackground != m_baseline.penBackground || stroke.texture != m_baseline.penTexture;
    const bool fillChanged = fill.brush != m_baseline.brush ||
        fill.background != m_baseline.background || fill.texture != m_baseline.fillTexture;

    if (pushCmd && (strokeChanged || fillChanged)) {
        ZStyleShape::Stroke oldStroke;
        oldStroke.pen = m_baseline.pen;
        oldStroke.penBackground = m_baseline.penBackground;
        oldStroke.texture = m_baseline.penTexture;
        ZStyleShape::Fill oldFill;
        oldFill.brush = m_baseline.brush;
        oldFill.background = m_baseline.background;
        oldFill.texture = m_baseline.fillTexture;

        ZEditHistory &h = ZEditHistory::current();
        // The macro groups the pushes under one name: a stroke change alone makes two commands,
        // stroke and fill together four.
        h.beginMacro(tr("Change Shape Style"));
        if (strokeChanged)
            h.push(new ZStyleShapeModifyCommand<ZStyleShape::Stroke>(shape, stroke, oldStroke));
        if (fillChanged)
            h.push(new ZStyleShapeModifyCommand<ZStyleShape::Fill>(shape, fill, oldFill));
        if (strokeChanged)
            h.push(new ZStyleShapeModifyCommand<ZGradientParaPen>(shape, penPara,
                                                                  m_baseline.penGradientPara));
        if (fillChanged)
            h.push(new ZStyleShapeModifyCommand<ZGradientParaFill>(shape, fillPara,
                                                                   m_baseline.fillGradientPara));
        h.endMacro();
    }
    // Without a new baseline the next call would find the same differences and push them again.
    m_baseline = readStyle(shape);
}

void ZShapeAttributeEditor::addRecord(const QString &name)
{
    if (ZStyleShape *shape = styleTarget())
        m_records.insert(name, readStyle(shape));
}

// Type 0 applies the record's stroke side and type 1 its fill side; another type changes nothing
// but still returns true. False means no style target or an unknown name.
bool ZShapeAttributeEditor::useRecord(const QString &name, int type)
{
    ZStyleShape *shape = styleTarget();
    if (!shape)
        return false;
    const auto it = m_records.constFind(name);
    if (it == m_records.constEnd())
        return false;
    const StyleRecord &record = it.value();
    if (type == 0) {
        QPen pen = record.pen;
        const QPen current = shape->pen();
        // Width and dash style stay the shape's own: a red dashed record 5 wide, applied to a
        // solid pen 1 wide, gives a red solid pen 1 wide.
        pen.setWidthF(current.widthF());
        pen.setStyle(current.style());
        // Copied for custom dashes only, because setDashPattern itself switches a pen to
        // Qt::CustomDashLine and would lose a standard style.
        if (current.style() == Qt::CustomDashLine)
            pen.setDashPattern(current.dashPattern());
        shape->setPen(pen);
        shape->setPenFillTexture(record.penTexture);
        shape->setPenBackground(record.penBackground);
        shape->setPenGradientPara(record.penGradientPara);
    } else if (type == 1) {
        shape->setBrush(record.brush);
        shape->setBackground(record.background);
        shape->setFillGradientPara(record.fillGradientPara);
    }
    return true;
}
