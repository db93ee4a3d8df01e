#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QRectF>

class ZGRFeature;

// A layer of a vector file: its field names (as the file spells them, in byte order) with
// their types (1 text, 2 integer, 3 real), its name and its features, which it owns.
class ZEKRACORE_EXPORT ZGRLayer : public QObject
{
    Q_OBJECT
public:
    explicit ZGRLayer(QObject *parent = nullptr);
    ~ZGRLayer() override;

    int featureCount() const;
    // The feature at index, which must lie within the list (null outside it).
    ZGRFeature *feature(int index) const;
    QList<ZGRFeature *> features() const;
    bool hasFeatures() const;
    QByteArray name() const;
    void setName(const QByteArray &name);
    QMap<QByteArray, int> fields() const;
    void setFields(const QMap<QByteArray, int> &fields);
    // Takes the feature and sets its layer.
    void addFeature(ZGRFeature *feature);
    void appendFeatures(const QList<ZGRFeature *> &features);
    // Empties the list, deleting the features when asked.
    void clearFeatures(bool deleteFeatures);
    // The union of the features' bounds; features without geometry count as (0, 0, 0, 0).
    QRectF boundingRect() const;
    // The first feature's geometry type; 0 without features or geometry.
    int geometryType() const;

    // Merges every feature into the first earlier feature with the same value of the field
    // (compared as getString gives it): the first of a group gains a copy of each later
    // member's geometry as a part, in layer order, and the later members are deleted. A group
    // starts only at a feature that has the field. Features without geometry take no part in
    // a merge and stay as they are. The remaining features keep their order.
    void mergeFeatures(const QByteArray &field);

private:
    QByteArray m_name;
    QMap<QByteArray, int> m_fields;
    QList<ZGRFeature *> m_features;
};
