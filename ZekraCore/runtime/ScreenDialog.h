#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QColor>
#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QSize>

// The eyedropper's full-screen dialog: shows a picture of the screen taken when the dialog is
// made, with a magnifier panel beside the cursor, and picks the colour under the cursor on a
// left click or Return. The right button and Escape cancel.
class ZEKRACORE_EXPORT ScreenDialog : public QDialog
{
    Q_OBJECT
public:
    ScreenDialog();
    ~ScreenDialog() override;

    // The picture taken at construction; null when the screen gave none.
    QImage screenImage() const { return m_screenImage; }
    // The picked colour (opaque); invalid until a pick.
    QColor pickedColor() const { return m_pickedColor; }

    // Top-left corner of the 150 by 150 magnifier panel for a cursor at cursor (dialog
    // coordinates) in a dialog of the given size: right of and below the cursor, flipped to
    // the left or above where the panel would run past the right or bottom edge.
    static QPoint panelOrigin(const QPoint &cursor, const QSize &size);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Picks the pixel at pos (dialog coordinates) and accepts; does nothing where the picture
    // has no pixel there (no picture, or a point off the picture).
    void pickAt(const QPoint &pos);

    QImage m_screenImage;
    QColor m_pickedColor;
};
