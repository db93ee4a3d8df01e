#include "geo/MapStage/ZMapDecoration.h"

#include "geo/MapStage/ZMapGrid.h"
#include "geo/MapStage/ZMapStage.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QMetaProperty>
#include <QVariant>

namespace {

const QString kGrids = QStringLiteral("grids");

QJsonObject gridToJson(const ZMapGrid *grid)
{
    QJsonObject object;
    const QMetaObject *meta = grid->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        object.insert(QString::fromLatin1(property.name()),
                      QJsonValue::fromVariant(property.read(grid)));
    }
    return object;
}

ZMapGrid *gridFromJson(const QJsonObject &object)
{
    auto *grid = new ZMapGrid(nullptr, QString());
    const QMetaObject *meta = grid->metaObject();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const int index = meta->indexOfProperty(it.key().toLatin1().constData());
        if (index < 0)
            continue;
        const QMetaProperty property = meta->property(index);
        QVariant value = it.value().toVariant();
        // A value that does not convert to the property's type leaves the default.
        if (property.isWritable() && value.convert(property.userType()))
            property.write(grid, value);
    }
    return grid;
}

} // namespace

ZMapDecoration::ZMapDecoration(ZMapStage *stage) : QQuickItem(stage)
{
    setZ(1e8);
}

ZMapDecoration::~ZMapDecoration()
{
    const QList<ZMapGrid *> grids = m_grids;
    m_grids.clear();
    qDeleteAll(grids);
}

QList<QObject *> ZMapDecoration::mapGridObjs() const
{
    QList<QObject *> objects;
    for (ZMapGrid *grid : m_grids)
        objects.append(grid);
    return objects;
}

void ZMapDecoration::insertMapGrid(int index, ZMapGrid *grid)
{
    if (!grid || m_grids.contains(grid))
        return;
    m_grids.insert(qBound(0, index, m_grids.size()), grid);
    emit mapGridChanged();
}

void ZMapDecoration::appendMapGrid(ZMapGrid *grid)
{
    insertMapGrid(m_grids.size(), grid);
}

void ZMapDecoration::removeMapGrid(ZMapGrid *grid, bool remove)
{
    if (!grid || !m_grids.removeOne(grid))
        return;
    if (remove)
        delete grid;
    emit mapGridChanged();
}

bool ZMapDecoration::onSerialize(QJsonObject &json, bool load)
{
    if (!load) {
        QJsonArray grids;
        for (const ZMapGrid *grid : qAsConst(m_grids))
            grids.append(gridToJson(grid));
        json.insert(kGrids, grids);
        return true;
    }
    const QJsonValue grids = json.value(kGrids);
    if (!grids.isArray())
        return true;
    QList<ZMapGrid *> loaded;
    const QJsonArray array = grids.toArray();
    for (const QJsonValue &value : array) {
        if (value.isObject())
            loaded.append(gridFromJson(value.toObject()));
    }
    // The replaced grids belong to the decoration, so they go with the old list.
    const QList<ZMapGrid *> old = m_grids;
    m_grids = loaded;
    qDeleteAll(old);
    return true;
}
