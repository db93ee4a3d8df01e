#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QRectF>

class QPainter;
class ZExplorer;
class ZMapGrid;
class ZMapStage;

// The overlay of a map stage: it paints the margin band and the stage's map grids, in drawing
// order, above every symbol of the stage. It is in the scene (under its stage) only while the
// designer's current stage is another stage; while the map itself is being edited, or no
// stage is current, it has no parent item. The stage's QObject child all the same, it is
// deleted by the stage.
//
// Painting goes through a painted child item that covers only the part of the decoration the
// page view shows, at the view's resolution. The decoration owns the grids in its list and
// deletes them when it is destroyed; a grid taken out without deletion belongs to whoever
// took it. Every listed grid's style change repaints the decoration.
// The part of item that view shows, in whole units of item, and the scale at which view shows
// it: what a painter of item renders to match the view. False, leaving box and scale as they
// are, when view shows none of it.
ZEKRACORE_EXPORT bool zVisiblePaintBox(const QQuickItem *item, const QQuickItem *view, QRectF &box,
                                       double &scale);

class ZEKRACORE_EXPORT ZMapDecoration : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QList<QObject *> mapGridObjs READ mapGridObjs NOTIFY mapGridChanged)

public:
    // The painted child of a decoration. It paints the decoration in decoration coordinates,
    // shifted by its own position, so that it may cover only a part of the decoration.
    class ZMdPaint2D : public QQuickPaintedItem
    {
    public:
        explicit ZMdPaint2D(ZMapDecoration *decoration);
        void paint(QPainter *painter) override;

        // The view scale the item was last laid out for.
        double lastScale() const { return m_lastScale; }
        void setLastScale(double scale) { m_lastScale = scale; }

    private:
        ZMapDecoration *m_decoration = nullptr;
        double m_lastScale = 1.0;
    };

    // The stage (null allowed) becomes the parent item and the QObject parent; z 1e8 keeps
    // the decoration above the symbols. The decoration follows the stage's size, extent,
    // spatial reference and margins, the designer's current stage and the page view.
    explicit ZMapDecoration(ZMapStage *stage = nullptr);
    // Deletes every grid of the list.
    ~ZMapDecoration() override;

    ZMapStage *mapStage() const;
    ZMdPaint2D *painterItem() const { return m_painter; }

    QList<ZMapGrid *> mapGrids() const { return m_grids; }
    QList<QObject *> mapGridObjs() const;

    // Null and a grid already in the list are ignored. Otherwise the grid leaves its QObject
    // parent and the script engine's care, is inserted at index clamped to 0 .. count, the
    // view is brought up to date and mapGridChanged is emitted.
    void insertMapGrid(int index, ZMapGrid *grid);
    // insertMapGrid at the end.
    Q_INVOKABLE void appendMapGrid(ZMapGrid *grid);
    // A grid not in the list is ignored. Otherwise it is taken out, deleted when remove is
    // set (else handed to the caller), the view is brought up to date and mapGridChanged is
    // emitted.
    void removeMapGrid(ZMapGrid *grid, bool remove);
    // Empties the list, deleting the grids when remove is set (else they go to the caller),
    // and emits mapGridChanged.
    void clearMapGrid(bool remove);

    // The map content rectangle in decoration coordinates: the decoration without the
    // stage's margins (no margins without a stage).
    QRectF gridBBX() const;
    // (0, 0, width, height).
    QRectF mapBBX() const;

    // While held (the holds are counted), the painted child covers the whole decoration at its
    // own resolution times scale (the largest scale of the holds held), so a picture of the
    // stage shows the band also where the page view does not, and a picture rendered larger
    // gets its lines painted at its size; each release must match a hold of the same scale.
    void holdWholePainting(double scale = 1.0);
    void releaseWholePainting(double scale = 1.0);

    // Paints in decoration coordinates (the stage's): the margin band in the margin colour
    // when any margin is not 0, then every grid in list order over the content rectangle.
    virtual void draw(QPainter *painter);

    // The areas (decoration coordinates) the grids leave clear: the shown point labels with
    // their halos, so that grid lines pass under them rather than through them. Repaints when
    // they change.
    void setKeptClear(const QList<QRectF> &areas);
    QList<QRectF> keptClear() const { return m_keptClear; }
    // The boxes of the grids' labels (graticule and kilometre labels), decoration coordinates.
    QList<QRectF> gridLabelAreas();

    // Saving writes "grids": one object per grid holding every property of the grid under its
    // own name. Loading, when "grids" is an array, makes a grid of each object element and sets
    // the properties the object names (converted to the property's type; other keys are
    // skipped); the new list replaces the old one, whose grids are deleted. Always true.
    bool onSerialize(QJsonObject &json, bool load);

signals:
    void mapGridChanged();
    // A listed grid's style changed (its labels may stand elsewhere).
    void gridStyleChanged();

private slots:
    // Takes the stage's size (truncated to whole units), then updateView.
    void onMapStageSizeChanged();
    // In the scene under the stage while another stage is the designer's current stage, with
    // the painted child laid over the visible part and repainted; otherwise out of the scene.
    void updateView();
    // A listed grid's style changed: repaints and tells the stage.
    void onGridStyleChanged();

private:
    // Follows the live page view, which may come and go after the decoration is made.
    void followExplorer();
    void updatePainterGeometry();
    // Repaints on the grid's style changes while it is listed.
    void followGrid(ZMapGrid *grid);
    void unfollowGrid(ZMapGrid *grid);

    QList<ZMapGrid *> m_grids;
    QPointer<ZMapStage> m_mapStage;
    ZMdPaint2D *m_painter = nullptr;
    QPointer<ZExplorer> m_explorer;
    int m_wholePaintingHolds = 0;
    QList<double> m_wholePaintingScales;
    QList<QRectF> m_keptClear;
};
