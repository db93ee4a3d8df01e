/*
 * Keeps an ordered list of features, which the layer deletes when it is destroyed, together with
 * its name and field types. addFeature() is the way into the list and sets the feature's back
 * pointer; clearFeatures() empties the list with or without deleting. mergeFeatures() uses both to
 * rebuild the list after joining features that share a field value.
 */
#include "geo/GeoReader/ZGRLayer.h"

#include "geo/GeoReader/ZGRFeature.h"
#include "geo/GeoReader/ZGRGeometry.h"

#include <QHash>
#include <QSet>

ZGRLayer::ZGRLayer(QObject *parent) : QObject(parent) { }

ZGRLayer::~ZGRLayer()
{
    clearFeatures(true);
}

int ZGRLayer::featureCount() const
{
    return m_features.count();
}

ZGRFeature *ZGRLayer::feature(int index) const
{
    Q_ASSERT_X(index >= 0 && index < m_features.count(), "ZGRLayer::feature", "index out of range");
    // Where asserts are compiled out, a bad index yields null.
    return index >= 0 && index < m_features.count() ? m_features.at(index) : nullptr;
}

QList<ZGRFeature *> ZGRLayer::features() const
{
    return m_features;
}

bool ZGRLayer::hasFeatures() const
{
    return !m_features.isEmpty();
}

QByteArray ZGRLayer::name() const
{
    return m_name;
}

void ZGRLayer::setName(const QByteArray &name)
{
    m_name = name;
}

QMap<QByteArray, int> ZGRLayer::fields() const
{
    return m_fields;
}

void ZGRLayer::setFields(const QMap<QByteArray, int> &fields)
{
    m_fields = fields;
}

void ZGRLayer::addFeature(ZGRFeature *feature)
{
    if (!feature)
        return;
    // The layer deletes each entry of its list, so a feature must be added once only and to one
    // layer.
    feature->setLayer(this);
    m_features.append(feature);
}

void ZGRLayer::appendFeatures(const QList<ZGRFeature *> &features)
{
    for (ZGRFeature *feature : features)
        addFeature(feature);
}

void ZGRLayer::clearFeatures(bool deleteFeatures)
{
    // The list is emptied before the deletion, so it never holds a deleted feature. Features that
    // are not deleted keep their layer pointer and pass to the caller.
    const QList<ZGRFeature *> features = m_features;
    m_features.clear();
    if (deleteFeatures)
        qDeleteAll(features);
}

QRectF ZGRLayer::boundingRect() const
{
    QRectF rect(0, 0, 0, 0);
    for (const ZGRFeature *feature : m_features) {
        const QRectF r = feature->boundingRect();
        if (rect.width() <= 0 || rect.height() <= 0)
            rect = r;
        else
            rect = rect.united(r);
    }
    return rect;
}

int ZGRLayer::geometryType() const
{
    // The first feature alone decides; later ones may differ.
    if (m_features.isEmpty() || !m_features.first()->geometry())
        return 0;
    return m_features.first()->geometry()->type();
}

void ZGRLayer::mergeFeatures(const QByteArray &field)
{
    // One pass with the first feature of each value at hand: each feature meets only its
    // group's first, which is the pairing a comparison of every pair in layer order gives.
    QHash<QByteArray, ZGRFeature *> firsts;
    QSet<ZGRFeature *> merged;
    for (ZGRFeature *feature : qAsConst(m_features)) {
        if (!feature->geometry())
            continue;
        // Values are compared as text, so the integer 1 and the text "1" fall into one group.
        const QByteArray value = feature->getString(field);
        const auto it = firsts.constFind(value);
        if (it != firsts.cend()) {
            if ((*it)->merge(feature))
                merged.insert(feature);
        } else if (feature->hasField(field)) {
            // A feature without the field reads as empty and never starts a group.
            firsts.insert(value, feature);
        }
    }
    if (merged.isEmpty())
        return;
    const QList<ZGRFeature *> all = m_features;
    // The features are only detached here; the loop then deletes the merged ones, whose geometry
    // was copied, and keeps the rest in order. Values A, B, A leave the first A, now with two
    // parts or more, and B.
    clearFeatures(false);
    QList<ZGRFeature *> kept;
    for (ZGRFeature *feature : all) {
        if (merged.contains(feature))
            delete feature;
        else
            kept.append(feature);
    }
    appendFeatures(kept);
}
