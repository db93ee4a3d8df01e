#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QPointer>
#include <QUndoCommand>

class ZPage;

// Resizes the page that was the designer's design page when the command was made (also when
// another page is being designed by the time it runs), and moves its symbols by the anchors:
// -1 keeps the content at the left (top) edge, 0 keeps it centred, 1 at the right (bottom)
// edge. While the page is the one the page view shows, the view's offset moves by half the
// change, so the page stays centred in the view.
class ZEKRACORE_EXPORT ZModifyDesignerPageSize : public QUndoCommand
{
public:
    // Widths and heights of 1 or less (and values that are not finite) become 1.
    ZModifyDesignerPageSize(double width, double height, int horizontalAnchor, int verticalAnchor,
                            QUndoCommand *parent = nullptr);
    ~ZModifyDesignerPageSize() override;

    void undo() override;
    void redo() override;

private:
    void apply(double width, double height);

    QPointer<ZPage> m_page;
    double m_oldWidth = 0.0;
    double m_newWidth = 0.0;
    double m_oldHeight = 0.0;
    double m_newHeight = 0.0;
    double m_horizontalAnchor = 0.0;
    double m_verticalAnchor = 0.0;
};
