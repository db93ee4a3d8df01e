/*
 * Turns vector files opened through GDAL into the program's own objects, in two ways. ZShpReader
 * converts whole layers at once, from layer to feature to geometry, and hands the results to the
 * base class's list before the dataset closes. ZShpPlaceStream keeps its dataset open between
 * calls and, after a successful open(), converts one feature for each next(). Both go through the
 * same geometry and field-type functions, so a feature gives the same points either way.
 */
#include "geo/GeoReader/ZShpReader.h"

#include "geo/GeoReader/ZGRFeature.h"
#include "geo/GeoReader/ZGRLayer.h"
#include "geo/GeoReader/ZGRLineString.h"
#include "geo/GeoReader/ZGRMultiGeometry.h"
#include "geo/GeoReader/ZGRPointSet.h"
#include "geo/GeoReader/ZGRPolygon.h"
#include "runtime/ZFinite.h"

#include <QDebug>
#include <QLocale>

#include "geo/ZGeodataCalls.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Collections nested deeper than this are not read.
constexpr int kMaxNesting = 32;

// Opens a vector file read-only with GDAL's own error output silenced while the file is
// opened and read, and closes it on destruction.
class VectorDataset
{
public:
    explicit VectorDataset(const QString &path)
    {
        // The handler goes in before the open, so that a failed open is silent too; the destructor
        // pops it even when no dataset was opened.
        CPLPushErrorHandler(CPLQuietErrorHandler);
        const QByteArray name = path.toUtf8();
        m_dataset = GDALOpenEx(name.constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr,
                               nullptr, nullptr);
    }
    ~VectorDataset()
    {
        // Closing comes before the pop because closing can itself report errors.
        if (m_dataset)
            GDALClose(m_dataset);
        CPLPopErrorHandler();
    }
    // A copy would close the dataset and pop the handler a second time.
    VectorDataset(const VectorDataset &) = delete;
    VectorDataset &operator=(const VectorDataset &) = delete;

    bool isOpen() const { return m_dataset != nullptr; }
    int layerCount() const { return GDALDatasetGetLayerCount(m_dataset); }
    OGRLayerH layer(int index) const { return GDALDatasetGetLayer(m_dataset, index); }

private:
    GDALDatasetH m_dataset = nullptr;
};

// Integer fields read as 2, real fields as 3, every other type (64-bit integers among them,
// which keep their full value as text) as 1.
int fieldType(OGRFieldType type)
{
    switch (type) {
    case OFTInteger:
        return 2;
    case OFTReal:
        return 3;
    default:
        return 1;
    }
}

QMap<QByteArray, int> readOgrFields(OGRLayerH layer)
{
    QMap<QByteArray, int> fields;
    OGRFeatureDefnH definition = OGR_L_GetLayerDefn(layer);
    if (!definition)
        return fields;
    const int count = OGR_FD_GetFieldCount(definition);
    for (int i = 0; i < count; ++i) {
        OGRFieldDefnH field = OGR_FD_GetFieldDefn(definition, i);
        if (!field)
            continue;
        const QByteArray name(OGR_Fld_GetNameRef(field));
        // Of fields spelled alike the first sets the type; names that differ only in case stay
        // separate keys here.
        if (!fields.contains(name))
            fields.insert(name, fieldType(OGR_Fld_GetType(field)));
    }
    return fields;
}

// Appends the points from the last to the first, leaving out points that are not finite and
// a point within 1e-12 of the one appended last.
void readOgrRingPoints(OGRGeometryH geometry, ZGRGeometry *target)
{
    // Points (0,0), (1,0), (1,0), (1,1) in the file become (1,1), (1,0), (0,0). Only neighbours
    // are compared, so a ring's closing point, equal to its first, stays.
    for (int i = OGR_G_GetPointCount(geometry) - 1; i >= 0; --i) {
        const QPointF p(OGR_G_GetX(geometry, i), OGR_G_GetY(geometry, i));
        if (!zIsFinite(p))
            continue;
        if (!target->isEmpty()) {
            const QPointF &last = target->constLast();
            if (std::abs(p.x() - last.x()) <= 1e-12 && std::abs(p.y() - last.y()) <= 1e-12)
                continue;
        }
        target->append(p);
    }
}

// The geometry when it has enough points for its kind, else nothing.
template <typename T> T *keepIfValid(T *geometry)
{
    // Takes over the geometry: a rejected one is deleted here, so callers can pass the result
    // straight on.
    if (geometry->isValid())
        return geometry;
    delete geometry;
    return nullptr;
}

ZGRGeometry *readOgrGeometry(OGRGeometryH geometry, int depth = 0)
{
    // Bounds the recursion: the outermost geometry has depth 0, a collection at depth 32 is still
    // read, and its parts at depth 33 come back as null.
    if (!geometry || depth > kMaxNesting)
        return nullptr;
    // Flattening takes the Z and M flags off the type, so a 3D polygon goes through the same case
    // as a flat one.
    switch (wkbFlatten(OGR_G_GetGeometryType(geometry))) {
    case wkbPoint: {
        auto *points = new ZGRPointSet;
        readOgrRingPoints(geometry, points);
        return keepIfValid(points);
    }
    case wkbLineString: {
        auto *line = new ZGRLineString;
        readOgrRingPoints(geometry, line);
        return keepIfValid(line);
    }
    case wkbLinearRing: {
        auto *ring = new ZGRRing;
        readOgrRingPoints(geometry, ring);
        return keepIfValid(ring);
    }
    case wkbPolygon: {
        const int rings = OGR_G_GetGeometryCount(geometry);
        if (rings <= 0)
            return nullptr;
        auto *polygon = new ZGRPolygon;
        // Ring 0 is the outer boundary and its points go into the polygon itself; without a usable
        // boundary the holes are not looked at.
        readOgrRingPoints(OGR_G_GetGeometryRef(geometry, 0), polygon);
        if (!polygon->isValid()) {
            delete polygon;
            return nullptr;
        }
        for (int i = 1; i < rings; ++i) {
            auto *hole = new ZGRRing;
            readOgrRingPoints(OGR_G_GetGeometryRef(geometry, i), hole);
            // A hole with too few points is deleted and null passed on; the polygon is kept.
            polygon->addHole(keepIfValid(hole));
        }
        return polygon;
    }
    case wkbMultiPoint:
    case wkbMultiLineString:
    case wkbMultiPolygon:
    case wkbGeometryCollection: {
        auto *multi = new ZGRMultiGeometry;
        const int count = OGR_G_GetGeometryCount(geometry);
        for (int i = 0; i < count; ++i)
            multi->addPart(readOgrGeometry(OGR_G_GetGeometryRef(geometry, i), depth + 1));
        // Parts that could not be read do not reject the others; only a collection left with no
        // part counts as no geometry.
        if (multi->partCount() == 0) {
            delete multi;
            return nullptr;
        }
        return multi;
    }
    default:
        return nullptr;
    }
}

ZGRFeature *readOgrFeature(OGRFeatureH source)
{
    // The source feature keeps its own geometry and the points are copied, so the result outlives
    // it. A source without geometry still gives a feature with attributes.
    auto *feature = new ZGRFeature(readOgrGeometry(OGR_F_GetGeometryRef(source)));
    const int count = OGR_F_GetFieldCount(source);
    for (int i = 0; i < count; ++i) {
        OGRFieldDefnH definition = OGR_F_GetFieldDefnRef(source, i);
        if (!definition)
            continue;
        const QByteArray name(OGR_Fld_GetNameRef(definition));
        // Unset and null count alike: the field is still passed on under its name, with its type
        // code in place of a value.
        const bool set = OGR_F_IsFieldSetAndNotNull(source, i);
        switch (fieldType(OGR_Fld_GetType(definition))) {
        case 2:
            if (set)
                feature->setInt(name, OGR_F_GetFieldAsInteger(source, i));
            else
                feature->setUnset(name, 2);
            break;
        case 3:
            if (set)
                feature->setDouble(name, OGR_F_GetFieldAsDouble(source, i));
            else
                feature->setUnset(name, 3);
            break;
        default:
            if (set)
                feature->setString(name, QByteArray(OGR_F_GetFieldAsString(source, i)));
            else
                feature->setUnset(name, 1);
            break;
        }
    }
    return feature;
}

ZGRLayer *readOgrLayer(OGRLayerH source, const QByteArray &mergeField)
{
    auto *layer = new ZGRLayer;
    // Starts at the first feature, whatever was read through this handle before.
    OGR_L_ResetReading(source);
    layer->setFields(readOgrFields(source));
    layer->setName(QByteArray(OGR_L_GetName(source)));
    while (OGRFeatureH feature = OGR_L_GetNextFeature(source)) {
        layer->addFeature(readOgrFeature(feature));
        // The caller owns what OGR_L_GetNextFeature returns; its values have been copied by now.
        OGR_F_Destroy(feature);
    }
    // Merging waits until the layer is complete, since features with equal values need not be
    // neighbours in the file.
    if (!mergeField.isEmpty())
        layer->mergeFeatures(mergeField);
    return layer;
}

} // namespace

ZShpReader::ZShpReader(QObject *parent) : ZGeometryReaderBase(parent) { }

ZShpReader::~ZShpReader() = default;

bool ZShpReader::open(const QString &path, const QString &mergeField)
{
    VectorDataset dataset(path);
    if (!dataset.isOpen()) {
        qDebug("Open failed.");
        return false;
    }
    const QByteArray field = mergeField.toUtf8();
    const int count = dataset.layerCount();
    // New layers go behind those the reader already holds; nothing is cleared here.
    for (int i = 0; i < count; ++i) {
        if (OGRLayerH layer = dataset.layer(i))
            appendLayer(readOgrLayer(layer, field));
    }
    return true;
}

QStringList ZShpReader::getFields(const QString &path)
{
    VectorDataset dataset(path);
    if (!dataset.isOpen()) {
        qDebug("Open failed.");
        return QStringList();
    }
    // The names come from the first layer of this file, whatever the reader held before.
    ZGRLayer *first = nullptr;
    const int count = dataset.layerCount();
    for (int i = 0; i < count; ++i) {
        // A layer GDAL does not hand out is skipped, so the names come from the first one that is
        // available.
        OGRLayerH source = dataset.layer(i);
        if (!source)
            continue;
        auto *layer = new ZGRLayer;
        layer->setFields(readOgrFields(source));
        // The base class's list owns the layer from here on, which keeps first valid after the
        // loop.
        appendLayer(layer);
        if (!first)
            first = layer;
    }
    QStringList names;
    if (first) {
        const QList<QByteArray> keys = first->fields().keys();
        for (const QByteArray &key : keys)
            names.append(QString::fromUtf8(key));
    }
    return names;
}

namespace {

// Silences GDAL's error output for as long as it lives.
class QuietErrors
{
public:
    // The stream's dataset stays open between calls, so the handler is pushed and popped within a
    // call instead of staying active while the caller's code runs.
    QuietErrors() { CPLPushErrorHandler(CPLQuietErrorHandler); }
    ~QuietErrors() { CPLPopErrorHandler(); }
    QuietErrors(const QuietErrors &) = delete;
    QuietErrors &operator=(const QuietErrors &) = delete;
};

QByteArray lowerAscii(QByteArray text)
{
    // 'N' (78) becomes 78 - 65 + 97 = 110, 'n'. The bytes of multi-byte UTF-8 characters lie
    // outside A to Z and stay as they are.
    for (char &c : text) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return text;
}

} // namespace

struct ZShpPlaceStream::Data
{
    // Owned: closed by the destructor or by the next open().
    GDALDatasetH dataset = nullptr;
    // Belongs to the dataset and is invalid once that is closed.
    OGRLayerH layer = nullptr;
    // The field whose value is the text, or -1; its type as fieldType() gives it.
    int textIndex = -1;
    int textType = 1;
};

ZShpPlaceStream::ZShpPlaceStream() : d(new Data) { }

ZShpPlaceStream::~ZShpPlaceStream()
{
    if (d->dataset) {
        QuietErrors quiet;
        GDALClose(d->dataset);
    }
}

bool ZShpPlaceStream::open(const QString &path, const QString &textField)
{
    QuietErrors quiet;
    // Reopening drops all the old state: a textIndex left from the former file would point at an
    // unrelated field.
    if (d->dataset) {
        GDALClose(d->dataset);
        *d = Data();
    }
    const QByteArray name = path.toUtf8();
    d->dataset =
        GDALOpenEx(name.constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
    if (!d->dataset)
        return false;
    d->layer =
        GDALDatasetGetLayerCount(d->dataset) > 0 ? GDALDatasetGetLayer(d->dataset, 0) : nullptr;
    // The dataset stays open without a layer until the next open() or the destructor; meanwhile
    // next() gives End and featureCount() 0.
    if (!d->layer)
        return false;
    OGR_L_ResetReading(d->layer);
    // The reader keys attributes by their lower-cased names, a later field replacing an
    // earlier one of the same key: the text is the last field that matches.
    const QByteArray key = lowerAscii(textField.toUtf8());
    OGRFeatureDefnH definition = OGR_L_GetLayerDefn(d->layer);
    // With an empty key the loop does not run and textIndex stays -1. A name that matches no field
    // ends the same way, and open() still succeeds.
    const int count = key.isEmpty() || !definition ? 0 : OGR_FD_GetFieldCount(definition);
    for (int i = 0; i < count; ++i) {
        OGRFieldDefnH field = OGR_FD_GetFieldDefn(definition, i);
        // There is no break, so the last match wins: for "name" among the fields Name, ID, NAME,
        // textIndex becomes 0 and then 2.
        if (field && lowerAscii(QByteArray(OGR_Fld_GetNameRef(field))) == key) {
            d->textIndex = i;
            d->textType = fieldType(OGR_Fld_GetType(field));
        }
    }
    return true;
}

QString ZShpPlaceStream::layerName() const
{
    return d->layer ? QString::fromUtf8(OGR_L_GetName(d->layer)) : QString();
}

qint64 ZShpPlaceStream::featureCount() const
{
    if (!d->layer)
        return 0;
    QuietErrors quiet;
    // TRUE lets GDAL scan the whole layer when it must; its negative answer for an unknown count
    // becomes 0.
    return std::max<qint64>(0, OGR_L_GetFeatureCount(d->layer, TRUE));
}

ZShpPlaceStream::Step ZShpPlaceStream::next(QPointF &place, QString &text)
{
    if (!d->layer)
        return End;
    QuietErrors quiet;
    // The feature is owned here and has to be destroyed on both ways out below.
    OGRFeatureH feature = OGR_L_GetNextFeature(d->layer);
    if (!feature)
        return End;
    const std::unique_ptr<ZGRGeometry> geometry(readOgrGeometry(OGR_F_GetGeometryRef(feature)));
    // A point with non-finite coordinates has no geometry left and also lands here. The feature is
    // used up and place and text stay untouched, so the caller just asks for the next one.
    if (!geometry || geometry->basicType() != 1) {
        OGR_F_Destroy(feature);
        return NotPlace;
    }
    place = geometry->center();
    // As the reader stores the value and getString gives it back: a field left empty keeps
    // its type's default.
    const int i = d->textIndex;
    // The index is tested first, so that -1 never reaches GDAL.
    const bool set = i >= 0 && OGR_F_IsFieldSetAndNotNull(feature, i);
    // An empty integer or real field gives "0", an empty text field an empty string. Reals take
    // the shortest form that reads back as the same number, so 2.50 gives "2.5".
    if (i < 0)
        text.clear();
    else if (d->textType == 2)
        text = QString::number(set ? OGR_F_GetFieldAsInteger(feature, i) : 0);
    else if (d->textType == 3)
        text = QString::fromLatin1(QByteArray::number(
            set ? OGR_F_GetFieldAsDouble(feature, i) : 0.0, 'g', QLocale::FloatingPointShortest));
    else
        text = set ? QString::fromUtf8(OGR_F_GetFieldAsString(feature, i)) : QString();
    // The text has been copied into a QString by now; GDAL's own string goes with the feature.
    OGR_F_Destroy(feature);
    return Place;
}
