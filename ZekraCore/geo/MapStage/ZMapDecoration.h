#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QQuickItem>

class ZMapGrid;
class ZMapStage;

// The overlay of a map stage that holds the stage's map grids, in drawing order. It lies above
// every symbol of the stage. The decoration owns the grids in its list and deletes them when
// it is destroyed; a grid taken out without deletion belongs to whoever took it.
class ZEKRACORE_EXPORT ZMapDecoration : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QList<QObject *> mapGridObjs READ mapGridObjs NOTIFY mapGridChanged)

public:
    // The stage becomes the parent item; z 1e8 keeps the decoration above the symbols.
    explicit ZMapDecoration(ZMapStage *stage);
    // Deletes every grid of the list.
    ~ZMapDecoration() override;

    QList<ZMapGrid *> mapGrids() const { return m_grids; }
    QList<QObject *> mapGridObjs() const;

    // Null and a grid already in the list are ignored. Otherwise the grid is inserted at index
    // clamped to 0 .. count, and mapGridChanged is emitted.
    void insertMapGrid(int index, ZMapGrid *grid);
    // insertMapGrid at the end.
    void appendMapGrid(ZMapGrid *grid);
    // A grid not in the list is ignored. Otherwise it is taken out, deleted when remove is
    // set (else handed to the caller), and mapGridChanged is emitted.
    void removeMapGrid(ZMapGrid *grid, bool remove);

    // Saving writes "grids": one object per grid holding every property of the grid under its
    // own name. Loading, when "grids" is an array, makes a grid of each object element and sets
    // the properties the object names (converted to the property's type; other keys are
    // skipped); the new list replaces the old one, whose grids are deleted. Always true.
    bool onSerialize(QJsonObject &json, bool load);

signals:
    void mapGridChanged();

private:
    QList<ZMapGrid *> m_grids;
};
