#pragma once

#include "runtime/ZekraCoreExport.h"

#include "geo/GeoReader/ZGRFieldValue.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QPointF>
#include <QRectF>

class ZGRGeometry;
class ZGRLayer;

// A feature of a vector layer: an optional geometry, which it owns, and attribute values
// keyed by lower-case field names. Keys given to any operation are lower-cased (ASCII
// letters only), so lookups ignore case. The typed getters convert whatever type a value
// has; they read the stored data whether or not the value is set.
class ZEKRACORE_EXPORT ZGRFeature : public QObject
{
    Q_OBJECT
public:
    // The feature takes the geometry (may be null).
    explicit ZGRFeature(ZGRGeometry *geometry = nullptr, QObject *parent = nullptr);
    ~ZGRFeature() override;

    ZGRGeometry *geometry() const { return m_geometry; }
    // Takes the geometry and becomes its owner; a previous geometry is deleted.
    void setGeometry(ZGRGeometry *geometry);
    ZGRLayer *layer() const { return m_layer; }
    void setLayer(ZGRLayer *layer) { m_layer = layer; }
    const QMap<QByteArray, ZGRFieldValue> &attributes() const { return m_attributes; }

    // Text as stored; an integer in decimal; a real in its shortest exact form ("2.5");
    // a boolean as "1" or "0"; empty for a missing key or a value without type.
    QByteArray getString(const QByteArray &key) const;
    // A text's leading integer (after white space, with an optional sign, saturated to the
    // int range), else the default; a real truncated toward zero and saturated (not a number:
    // the default); a boolean as 1 or 0.
    int getInt(const QByteArray &key, int defaultValue = 0) const;
    // A text's leading number, else the default; an integer or boolean converted.
    double getDouble(const QByteArray &key, double defaultValue = 0) const;
    // A text "true", "yes" or "on" (any case) is true, "false", "no" or "off" false, any other
    // text the default; numbers are true when not zero.
    bool getBool(const QByteArray &key, bool defaultValue = false) const;
    bool hasField(const QByteArray &key) const;
    bool isFieldSet(const QByteArray &key) const;

    void setString(const QByteArray &key, const QByteArray &value);
    void setInt(const QByteArray &key, int value);
    void setDouble(const QByteArray &key, double value);
    void setBool(const QByteArray &key, bool value);
    // A value of the given type that is not set.
    void setUnset(const QByteArray &key, int type);
    // The value stops being set; its type and data stay.
    void clearField(const QByteArray &key);

    // The geometry's, or (0, 0, 0, 0) and (0, 0) without geometry.
    QRectF boundingRect() const;
    QPointF center() const;

    // Appends a copy of other's geometry as a new part of this feature's geometry, which
    // first becomes a multi-part geometry holding the old one as its first part. Attributes
    // stay this feature's. False, changing nothing, when either feature has no geometry.
    bool merge(const ZGRFeature *other);

private:
    void setValue(const QByteArray &key, const ZGRFieldValue &value);

    ZGRGeometry *m_geometry = nullptr;
    ZGRLayer *m_layer = nullptr;
    QMap<QByteArray, ZGRFieldValue> m_attributes;
};
