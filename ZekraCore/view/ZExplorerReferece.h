#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QJsonObject>
#include <QList>
#include <QQuickPaintedItem>

class QMouseEvent;

// Rulers, guide lines, grid and automatic reference lines of the page view. The item lies over
// the page view with the same geometry (the user interface places it as a sibling at z 1) and
// paints, above the page and the current tool: a grid in stage units, the user's guide lines,
// the rulers along the top and left edges in the user's measurement unit, and the two
// automatic reference lines that show where a dragged or resized symbol snapped.
//
// With the selector as current tool the user creates a guide by pressing on a ruler and
// dragging, moves a guide by dragging it, deletes it by dropping it back on its ruler (or
// beyond the top or left edge of the view) and deletes all guides by a double click in the
// ruler corner. Presses it does not take go on to the items below it, so they reach the tool.
//
// Guide values, the grid and the reference lines are in stage coordinates; the rulers count in
// the unit of ZUIStyle::currentMeasurement(). QML type "ZExplorerReferece"; the core reaches
// the live instance through explorerReferece().
class ZEKRACORE_EXPORT ZExplorerReferece : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(bool visibleRuler READ visibleRuler WRITE setVisibleRuler NOTIFY visibleRulerChanged)
    Q_PROPERTY(bool visibleGrid READ visibleGrid WRITE setVisibleGrid NOTIFY visibleGridChanged)
    Q_PROPERTY(bool lockRuler READ lockRuler WRITE setLockRuler NOTIFY lockRulerChanged)
public:
    // One guide line: the line y = value when horizontal, x = value otherwise (stage units).
    struct Line
    {
        double value = 0;
        bool ishorz = false;
    };

    // Height of the top ruler and width of the left ruler, in view pixels.
    static constexpr int kRulerSize = 20;
    // How near (view pixels) the pointer must come to a guide to pick it.
    static constexpr int kPickDistance = 3;

    // Becomes the live instance of explorerReferece(); repaints whenever the page view's zoom
    // or offset changes. Rulers and grid shown, rulers not locked, no reference lines.
    explicit ZExplorerReferece(QQuickItem *parent = nullptr);
    // Leaves explorerReferece() (when it is this item) and destroys the guides.
    ~ZExplorerReferece() override;

    bool visibleRuler() const { return m_visibleRuler; }
    bool visibleGrid() const { return m_visibleGrid; }
    bool lockRuler() const { return m_lockRuler; }
    // A changed value is stored, repainted and signalled.
    void setVisibleRuler(bool visible);
    void setVisibleGrid(bool visible);
    // A changed value is stored and signalled; locking changes nothing that is drawn.
    void setLockRuler(bool lock);

    // --- Snapping (stage units) ---
    // The vertical guide nearest to *x whose distance is strictly below tolerance (the
    // earlier guide on equal distances) writes its value into *x: true. False and *x unchanged
    // when there is none, when the rulers are hidden, or for a null x.
    bool snapToVerticalLine(double *x, double tolerance) const;
    // The same for *y with the horizontal guides.
    bool snapToHorizontalLine(double *y, double tolerance) const;

    // --- Automatic reference lines (stage units; +infinity: not shown) ---
    double autoRefH() const { return m_autoRefH; }
    double autoRefV() const { return m_autoRefV; }
    // Shows the vertical reference line at stage x; a changed value is stored and repainted.
    void setAutoRefV(double x);
    // Shows the horizontal reference line at stage y; a changed value is stored and repainted.
    void setAutoRefH(double y);
    // When either line is shown, hides both, repainting only when repaint is true.
    void clearAutoReference(bool repaint = true);

    // --- Guides ---
    // The guides in creation (or file) order.
    QList<Line> lines() const;
    // Appends a guide (for tests and scripts; the user makes them with the mouse).
    void addLine(double value, bool ishorz);
    // The picked guides, null when none. The pointers stay valid until the guide is removed.
    const Line *pickedHorizontalLine() const { return m_pickedH; }
    const Line *pickedVerticalLine() const { return m_pickedV; }
    // The first guide in list order within kPickDistance pixels of the view point, or null.
    const Line *lineAt(int x, int y) const;
    // For the selector's hover: with the rulers shown and not locked, a guide within
    // kPickDistance pixels of the view point becomes the picked guide of its orientation (the
    // other one is cleared) and the view shows the split cursor: true. Otherwise nothing
    // changes: false. No repaint is asked for.
    bool pickLine(double x, double y);
    // The view point lies on the top ruler band / the left ruler band.
    bool isOnTopRuler(int x, int y) const;
    bool isOnLeftRuler(int x, int y) const;

    // Called when the document is closed and before loading: hides rulers and grid, clears the
    // picked guides and the reference lines, and destroys all guides. lockRuler stays.
    Q_INVOKABLE void reset();
    // Writes the state into json ("lines", "visibleGrid", "visibleRuler", "lockRuler",
    // "autoRefH", "autoRefV"; a reference line that is not shown is written as null, since
    // JSON has no infinity), or with load resets and reads it back. Always true.
    bool serialize(QJsonObject &json, bool load);

    // The ruler tick step, in units of measurement, at a zoom of the page view (measurement as
    // ZUIStyle::currentMeasurement: 0 pixels, 1 inches, 2 centimetres, 3 millimetres; other
    // codes count as pixels). Labels are drawn at every tenth tick.
    static double tickStep(double zoom, int measurement);

    void paint(QPainter *painter) override;

signals:
    void visibleRulerChanged();
    void visibleGridChanged();
    void lockRulerChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private slots:
    // The page view moved or zoomed: everything is drawn anew.
    void onNeedUpdate();

private:
    // Whether presses may create, move or delete guides: the selector is the current tool and
    // the rulers are shown.
    bool guidesEditable() const;
    // Makes line the picked guide of its orientation, clears the other one and shows the split
    // cursor.
    void pick(Line *line);
    // Removes line from the list and destroys it; the picked pointers are cleared with it.
    void removeLine(Line *line);
    void destroyLines();
    Line *findLineAt(int x, int y) const;
    // Stage coordinates of a view point (the argument itself without a page view).
    static QPointF viewToStage(const QPointF &point);
    static QPointF stageToView(const QPointF &point);

    // Owned; pointers stay put while other guides come and go, so the picked ones stay valid.
    QList<Line *> m_lines;
    Line *m_pickedH = nullptr;
    Line *m_pickedV = nullptr;
    bool m_visibleGrid = true;
    bool m_visibleRuler = true;
    bool m_lockRuler = false;
    double m_autoRefH;
    double m_autoRefV;
};

// The live rulers-and-guides item, or null when none exists. Every caller allows for null.
ZEKRACORE_EXPORT ZExplorerReferece *explorerReferece();
