#pragma once

#include "document/ZEditor.h"
#include "runtime/ZekraCoreExport.h"

#include <QPointF>

class ZShape;
class ZShapeEditorContent;

// The on-page editor of shapes (desktop): the tool named "ShapeEditor" that every shape
// template names as its editor. The resource library makes one at start-up and keeps it until
// shut-down; it re-targets it to the shape being edited. Its content item draws the handles and
// takes the input; the editor records what the content reports in the history.
class ZEKRACORE_EXPORT ZShapeEditor : public ZEditor
{
    Q_OBJECT

public:
    explicit ZShapeEditor(QQuickItem *parent = nullptr);
    ~ZShapeEditor() override;

    ZShapeEditorContent *content() const { return m_content; }
    // True from a recorded node insertion until the gesture ends.
    bool isInserted() const { return m_inserted; }

protected slots:
    void onControlPointModified(ZShape *s, int idx, QPointF pt, bool end, int modifiers);
    void onTargetChanged();
    void onInsertControlPoint(ZShape *s, int idx, int idxEx, QPointF pt);
    void onRemoveControlPoint(ZShape *s, int idx);
    void onEditEnd();
    void onViewPosChanged();

private:
    ZShapeEditorContent *m_content = nullptr;
    bool m_inserted = false;
};
