#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>
#include <QRectF>
#include <QString>

class QPainter;
class ZMapStage;

// One grid of a map stage's decoration: what kind of grid to draw over the map ("Graticule",
// "Kilometer" or "IndexGrid"). A grid has no QObject parent; the decoration that lists it
// owns it, and a command holds it while it is out of the decoration.
class ZEKRACORE_EXPORT ZMapGrid : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString gridType READ gridType WRITE setGridType NOTIFY gridStyleChanged)

public:
    // A grid of gridType for stage (null allowed); the grid does not keep the stage.
    explicit ZMapGrid(ZMapStage *stage = nullptr, const QString &gridType = QString());
    ~ZMapGrid() override;

    QString gridType() const { return m_gridType; }
    // Stores a different type and emits gridStyleChanged.
    void setGridType(const QString &gridType);

    // Draws the grid of stage into gridRect (the map content rectangle, in the coordinates of
    // the stage's decoration). The plain grid draws nothing.
    virtual void draw(QPainter *painter, ZMapStage *stage, const QRectF &gridRect);

signals:
    void gridStyleChanged();

private:
    QString m_gridType;
};
