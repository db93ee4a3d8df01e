// The vector file reader on shapefiles and GeoJSON files that the test writes: fields,
// attribute values, the conversion of every geometry kind, merging, and files that do not
// open or are damaged.
#include "ZTestFiles.h"
#include "ZTestPoints.h"
#include "ZekraTestMain.h"

#include "geo/GeoReader/ZGRFeature.h"
#include "geo/GeoReader/ZGRLayer.h"
#include "geo/GeoReader/ZGRMultiGeometry.h"
#include "geo/GeoReader/ZGRPolygon.h"
#include "geo/GeoReader/ZShpReader.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gdal.h>
#include <ogr_api.h>

#include <cmath>
#include <memory>

using ZTestPoints::describePoints;

namespace {

// A column of the layer to write. Its position in the list given to writeVector is the index by
// which a Row's values refer to it.
struct Field
{
    // Handed to OGR as a C string, so the spelling, case included, is what the driver gets to
    // write.
    QByteArray name;
    OGRFieldType type;
};

// One feature to write: its geometry as WKT (empty for none) and one value per field, an
// invalid QVariant for a null field.
struct Row
{
    // Parsed by OGR_G_CreateFromWkt. Text it rejects makes writeVector return false instead of
    // writing a feature without geometry.
    QByteArray wkt;
    // Matched to the fields by position, so a row may hold fewer values than there are fields but
    // not more. Only int and double variants are set as numbers; any other valid type, a qint64
    // for instance, is set through its string form.
    QVariantList values;
};

// Writes a one-layer vector file with GDAL's driver of that name.
bool writeVector(const QString &path, const char *driver, OGRwkbGeometryType type,
                 const QList<Field> &fields, const QList<Row> &rows)
{
    // Gives null until the drivers are registered, so initTestCase has to run GDALAllRegister
    // before any test writes a file.
    GDALDriverH gdalDriver = GDALGetDriverByName(driver);
    if (!gdalDriver)
        return false;
    // Width, height and band count of zero with GDT_Unknown are how GDAL is asked for a dataset
    // that holds vector layers instead of a raster.
    GDALDatasetH dataset =
        GDALCreate(gdalDriver, path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!dataset)
        return false;
    bool ok = true;
    // The layer name "places" survives in GeoJSON, while a shapefile read back is named after its
    // file; the tests expect "places" for the former and "cities" for cities.shp.
    OGRLayerH layer = GDALDatasetCreateLayer(dataset, "places", nullptr, type, nullptr);
    ok = layer != nullptr;
    // From here on a failure only clears ok and does not return, so that the dataset is still
    // closed at the end.
    for (int i = 0; ok && i < fields.count(); ++i) {
        OGRFieldDefnH definition = OGR_Fld_Create(fields.at(i).name.constData(), fields.at(i).type);
        // TRUE lets the driver adjust a definition it cannot store exactly instead of refusing it.
        ok = OGR_L_CreateField(layer, definition, TRUE) == OGRERR_NONE;
        // The layer keeps its own copy of the definition, so this one is freed whether or not the
        // field was created.
        OGR_Fld_Destroy(definition);
    }
    for (const Row &row : rows) {
        if (!ok)
            break;
        // Built from the layer's definition after all fields exist, so index i in the loop below
        // means the i-th entry of fields.
        OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
        for (int i = 0; i < row.values.count(); ++i) {
            // The branch is chosen by the variant's own type and not by the field's. The invalid
            // case must come first, since otherwise a null would fall through to the string branch
            // and be written as empty text.
            const QVariant &value = row.values.at(i);
            if (!value.isValid())
                OGR_F_SetFieldNull(feature, i);
            else if (value.userType() == QMetaType::Int)
                OGR_F_SetFieldInteger(feature, i, value.toInt());
            else if (value.userType() == QMetaType::Double)
                OGR_F_SetFieldDouble(feature, i, value.toDouble());
            else
                OGR_F_SetFieldString(feature, i, value.toString().toUtf8().constData());
        }
        if (!row.wkt.isEmpty()) {
            // OGR takes a pointer to a char pointer and moves it along as it parses. A local copy
            // provides writable bytes, and the separate variable text is what moves, so neither
            // the const row nor the buffer's owner is disturbed.
            QByteArray wkt = row.wkt;
            char *text = wkt.data();
            OGRGeometryH geometry = nullptr;
            ok = OGR_G_CreateFromWkt(&text, nullptr, &geometry) == OGRERR_NONE;
            // The feature takes ownership of the geometry here, so it must not be destroyed
            // separately; OGR_F_Destroy below frees both.
            if (ok)
                OGR_F_SetGeometryDirectly(feature, geometry);
        }
        // A geometry that failed to parse skips the write, but the feature is destroyed on either
        // path.
        ok = ok && OGR_L_CreateFeature(layer, feature) == OGRERR_NONE;
        OGR_F_Destroy(feature);
    }
    // Closing flushes the layer and its side files to disk. A reader opened before this point
    // could see an incomplete file.
    GDALClose(dataset);
    return ok;
}

// A GeoJSON file of one feature with the given geometry object and properties.
QByteArray geoJson(const QByteArray &geometry, const QByteArray &properties = "{}")
{
    // The two arguments are pasted in as raw text with no JSON check, which is what lets rows pass
    // tokens such as NaN, 1e999 or an unknown geometry type. An empty argument would leave a key
    // without a value.
    return R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":)" +
        properties + R"(,"geometry":)" + geometry + "}]}";
}

// An empty list passes, so this says nothing about whether there are enough points; isClean leaves
// that to isValid.
bool allFinite(const QList<QPointF> &points)
{
    for (const QPointF &p : points) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return false;
    }
    return true;
}

// A geometry the map can draw: finite points, enough of them for its kind, and no empty
// multi-part geometry.
bool isClean(const ZGRGeometry *geometry)
{
    // The geometry must not be null; callers test that first. Only the points held directly by
    // this object are covered here, which is why parts and holes are visited below.
    if (!allFinite(geometry->points()))
        return false;
    // A multi-part geometry is judged by its parts alone: it needs at least one, none may be null,
    // and each must pass this same function, so nested collections are walked to any depth. It
    // returns before the final isValid call.
    if (const auto *multi = dynamic_cast<const ZGRMultiGeometry *>(geometry)) {
        if (multi->parts().isEmpty())
            return false;
        for (const ZGRGeometry *part : multi->parts()) {
            if (!part || !isClean(part))
                return false;
        }
        return true;
    }
    // A polygon's points() is its outer ring only, so each hole is checked as a geometry of its
    // own. The outer ring still has to pass isValid at the end.
    if (const auto *polygon = dynamic_cast<const ZGRPolygon *>(geometry)) {
        for (const ZGRRing *hole : polygon->holes()) {
            if (!hole || !isClean(hole))
                return false;
        }
    }
    return geometry->isValid();
}

// Overwrites bytes of a file at offset.
bool patchFile(const QString &path, qint64 offset, const QByteArray &bytes)
{
    // ReadWrite keeps the existing content, where WriteOnly alone would empty the file. The bytes
    // replace the same number at offset, so a patch inside the file leaves its size unchanged. The
    // file closes when the function returns, which puts the patch on disk before the reader opens
    // it.
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.seek(offset) &&
        file.write(bytes) == bytes.size();
}

// QFile::resize would also lengthen a file, so size has to be below the current one for this to be
// a cut.
bool cutFile(const QString &path, qint64 size)
{
    return QFile::resize(path, size);
}

// Most significant byte first, as shapefile headers store lengths: 0x7ffffff0 becomes 7f ff ff f0,
// the shift going 24, 16, 8, 0.
QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (8 * (3 - i))) & 0xff);
    return bytes;
}

// Least significant byte first, as the dbf record count and the contents of shp records are
// stored: 0x7fffffff becomes ff ff ff 7f.
QByteArray littleEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (8 * i)) & 0xff);
    return bytes;
}

} // namespace

// Qt Test calls the private slots one by one, initTestCase first, and runs a slot once per row of
// the matching _data slot. Tests share only the temporary directory and the file counter; each
// makes its own files and readers, so none depends on another's result.
class TestZShpReader : public QObject
{
    Q_OBJECT

private:
    // Only builds the name inside the temporary directory; nothing is created on disk.
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Deletes the directory and everything in it when the test object is destroyed.
    QTemporaryDir m_dir;
    // Raised before each use and shared by the data-driven tests, so each row writes a new file
    // name and never meets a file, or a shapefile's side files, left by an earlier row.
    int m_fileNumber = 0;

private slots:
    // A failed check here makes Qt Test skip the remaining tests, which could not write their
    // files without the directory or the drivers.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        GDALAllRegister();
    }

    // Field names come in byte order of their spelling, from the file just read; names that
    // differ only in case are separate fields but one lower-case attribute.
    void fieldsInByteOrder()
    {
        const QString shp = path(QStringLiteral("towns.shp"));
        QVERIFY(writeVector(shp, "ESRI Shapefile", wkbPoint, { { "NAME", OFTString } },
                            { { "POINT (1 2)", { QStringLiteral("Oslo") } } }));
        const QString json = path(QStringLiteral("fields.geojson"));
        QVERIFY(writeVector(json, "GeoJSON", wkbPoint,
                            { { "b", OFTInteger }, { "A", OFTString }, { "a", OFTReal } },
                            { { "POINT (0 0)", { 1, QStringLiteral("x"), 2.5 } } }));

        // One reader is used for both files on purpose: the second list must hold the GeoJSON
        // fields alone, without NAME from the shapefile read before.
        ZShpReader reader;
        QCOMPARE(reader.getFields(shp), QStringList { QStringLiteral("NAME") });
        // The file has the order b, A, a. By byte value A (65) comes before a (97) and b (98),
        // which gives A, a, b.
        QCOMPARE(reader.getFields(json),
                 (QStringList { QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("b") }));
        // Each getFields call has added a layer without features, so the open below adds the third
        // one, at index 2, and does not replace the earlier two.
        QCOMPARE(reader.layers().count(), 2);
        QVERIFY(!reader.layers().at(1)->hasFeatures());

        QVERIFY(reader.open(json, QString()));
        ZGRLayer *layer = reader.layers().at(2);
        // The codes expected for the OGR types: 1 for text, 2 for integer and 3 for real. Here the
        // names keep their case, so A and a have an entry each.
        const QMap<QByteArray, int> types { { "A", 1 }, { "a", 3 }, { "b", 2 } };
        QCOMPARE(layer->fields(), types);
        QCOMPARE(layer->name(), QByteArray("places"));
        QCOMPARE(layer->featureCount(), 1);
        // The field is b, an integer 1; asking for B finds it, and the number comes back as text.
        QCOMPARE(layer->feature(0)->getString("B"), QByteArray("1"));
    }

    // Values read with the field's type; null fields are present but not set; names are
    // looked up in any case.
    void attributeValues()
    {
        const QString shp = path(QStringLiteral("cities.shp"));
        QVERIFY(writeVector(shp, "ESRI Shapefile", wkbPoint,
                            { { "NAME", OFTString }, { "POP", OFTInteger }, { "AREA", OFTReal } },
                            { { "POINT (10 60)", { QStringLiteral("Tromsø"), 77000, 2.5 } },
                              { "POINT (11 61)", { QVariant(), QVariant(), QVariant() } } }));
        ZShpReader reader;
        QVERIFY(reader.open(shp, QString()));
        QCOMPARE(reader.layers().count(), 1);
        ZGRLayer *layer = reader.layers().first();
        // The name comes from cities.shp and not from the "places" that writeVector asks for.
        QCOMPARE(layer->name(), QByteArray("cities"));
        QCOMPARE(layer->featureCount(), 2);

        const ZGRFeature *set = layer->feature(0);
        // The name has a letter outside ASCII, so the comparison fails if the text is not UTF-8 by
        // the time getString returns it.
        QCOMPARE(QString::fromUtf8(set->getString("name")), QStringLiteral("Tromsø"));
        QCOMPARE(set->getString("Name"), set->getString("NAME"));
        QCOMPARE(set->getInt("pop", -1), 77000);
        QCOMPARE(set->getString("area"), QByteArray("2.5"));
        // attributes() is a plain map with lower-case keys, so it must be asked for "pop"; the
        // lookup in any case belongs to getString, getInt and isFieldSet.
        QCOMPARE(set->attributes().value("pop").type, int(ZGRFieldValue::Integer));
        QCOMPARE(set->attributes().value("area").type, int(ZGRFieldValue::Real));
        QVERIFY(set->isFieldSet("AREA"));

        const ZGRFeature *unset = layer->feature(1);
        for (const QByteArray &key :
             { QByteArray("name"), QByteArray("pop"), QByteArray("area") }) {
            QVERIFY2(unset->hasField(key), key.constData());
            QVERIFY2(!unset->isFieldSet(key), key.constData());
        }
        // A null value still carries the type of its field, so code that switches on type need not
        // treat nulls apart.
        QCOMPARE(unset->attributes().value("name").type, int(ZGRFieldValue::Text));
        QCOMPARE(unset->attributes().value("pop").type, int(ZGRFieldValue::Integer));
        QCOMPARE(unset->attributes().value("area").type, int(ZGRFieldValue::Real));
        // The result is 0 and not the fallback -1, because the field is present. Callers that must
        // tell null from zero have to ask isFieldSet.
        QCOMPARE(unset->getInt("pop", -1), 0);
    }

    // Each geometry kind as GeoJSON keeps the file's point order: the reader stores points
    // in reverse, once per run of repeats, without Z and without points that are not finite.
    void geometryConversion_data()
    {
        QTest::addColumn<QByteArray>("geometry");
        // 1 is a point, 2 a line, 4 a polygon and 5 a multi-part geometry. 0 is this test's own
        // mark for a feature that must end up without geometry.
        QTest::addColumn<int>("type");
        // Points held by the geometry itself: the outer ring for a polygon, and an empty list for
        // a multi-part geometry, whose points are in its parts.
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<int>("partCount");
        // A polygon counts its outer ring and its holes, other single geometries count 1, and a
        // collection adds up its parts.
        QTest::addColumn<int>("ringCount");

        // A closed ring starts and ends with the same point, so reversal shows only in the middle:
        // (1,0), (1,1) becomes (1,1), (1,0).
        QTest::newRow("ring stored in reverse")
            << QByteArray(R"({"type":"Polygon","coordinates":[[[0,0],[1,0],[1,1],[0,0]]]})") << 4
            << QList<QPointF> { QPointF(0, 0), QPointF(1, 1), QPointF(1, 0), QPointF(0, 0) } << 1
            << 1;
        QTest::newRow("repeated point once")
            << QByteArray(R"({"type":"Polygon","coordinates":[[[0,0],[1,0],[1,0],[1,1],[0,0]]]})")
            << 4 << QList<QPointF> { QPointF(0, 0), QPointF(1, 1), QPointF(1, 0), QPointF(0, 0) }
            << 1 << 1;
        // The two middle x values are 1e-13 apart, inside the tolerance, so four points become
        // three. Going from the end, 1.0000000000001 is met first and is the one expected to stay.
        QTest::newRow("repeat within 1e-12")
            << QByteArray(
                   R"({"type":"LineString","coordinates":[[0,0],[1,0],[1.0000000000001,0],[2,0]]})")
            << 2 << QList<QPointF> { QPointF(2, 0), QPointF(1.0000000000001, 0), QPointF(0, 0) }
            << 1 << 1;
        QTest::newRow("Z dropped")
            << QByteArray(R"({"type":"LineString","coordinates":[[0,0,5],[1,1,6]]})") << 2
            << QList<QPointF> { QPointF(1, 1), QPointF(0, 0) } << 1 << 1;
        QTest::newRow("point") << QByteArray(R"({"type":"Point","coordinates":[3,4]})") << 1
                               << QList<QPointF> { QPointF(3, 4) } << 1 << 1;
        QTest::newRow("polygon with a hole")
            << QByteArray(R"({"type":"Polygon","coordinates":[[[0,0],[4,0],[4,4],[0,0]],)"
                          R"([[1,1],[2,1],[2,2],[1,1]]]})")
            << 4 << QList<QPointF> { QPointF(0, 0), QPointF(4, 4), QPointF(4, 0), QPointF(0, 0) }
            << 1 << 2;
        // The point and the line count one ring each, hence two parts and two rings.
        QTest::newRow("collection")
            << QByteArray(
                   R"({"type":"GeometryCollection","geometries":[{"type":"Point","coordinates":[1,1]},)"
                   R"({"type":"LineString","coordinates":[[0,0],[2,2]]}]})")
            << 5 << QList<QPointF>() << 2 << 2;
        // 1e999 is too large for a double and becomes infinity, so it is dropped along with the
        // NaN point, leaving two of the four.
        QTest::newRow("non-finite points dropped")
            << QByteArray(R"({"type":"LineString","coordinates":[[0,0],[NaN,1],[1e999,2],[2,2]]})")
            << 2 << QList<QPointF> { QPointF(2, 2), QPointF(0, 0) } << 1 << 1;
        // One point is no line, so the geometry is given up, but the feature and its attributes
        // stay.
        QTest::newRow("line left with one point")
            << QByteArray(R"({"type":"LineString","coordinates":[[0,0],[NaN,1]]})") << 0
            << QList<QPointF>() << 0 << 0;
        // Dropping the two bad points leaves (0,0) twice, which is a run of repeats and so a
        // single point. Without an outer ring the whole polygon goes.
        QTest::newRow("outer ring left too short")
            << QByteArray(R"({"type":"Polygon","coordinates":[[[0,0],[NaN,0],[1e999,1],[0,0]]]})")
            << 0 << QList<QPointF>() << 0 << 0;
        // The hole shrinks to a single point in the same way, but only the hole is lost: the ring
        // count falls from 2 to 1 and the outer ring is untouched.
        QTest::newRow("hole left too short")
            << QByteArray(R"({"type":"Polygon","coordinates":[[[0,0],[4,0],[4,4],[0,0]],)"
                          R"([[1,1],[NaN,1],[-1e999,2],[1,1]]]})")
            << 4 << QList<QPointF> { QPointF(0, 0), QPointF(4, 4), QPointF(4, 0), QPointF(0, 0) }
            << 1 << 1;
        // The first line is left with one point and is removed. The result stays a multi-part
        // geometry with a single part and does not turn into a plain line.
        QTest::newRow("collection part left out")
            << QByteArray(
                   R"({"type":"MultiLineString","coordinates":[[[0,0],[NaN,0]],[[0,0],[1,0]]]})")
            << 5 << QList<QPointF>() << 1 << 1;
        QTest::newRow("empty collection") << QByteArray(R"({"type":"MultiPoint","coordinates":[]})")
                                          << 0 << QList<QPointF>() << 0 << 0;
    }
    void geometryConversion()
    {
        QFETCH(QByteArray, geometry);
        QFETCH(int, type);
        QFETCH(QList<QPointF>, points);
        QFETCH(int, partCount);
        QFETCH(int, ringCount);

        const QString file = path(QStringLiteral("shape%1.geojson").arg(++m_fileNumber));
        QVERIFY(ZTestFiles::writeBytes(file, geoJson(geometry, R"({"id":7})")));
        ZShpReader reader;
        QVERIFY(reader.open(file, QString()));
        QCOMPARE(reader.layers().count(), 1);
        QCOMPARE(reader.layers().first()->featureCount(), 1);
        const ZGRFeature *feature = reader.layers().first()->feature(0);
        // Checked before the geometry, so the rows that lose their geometry also prove that the
        // attributes were read.
        QCOMPARE(feature->getInt("id", -1), 7);
        const ZGRGeometry *read = feature->geometry();
        // Must return here, as everything after it dereferences read.
        if (type == 0) {
            QVERIFY(!read);
            return;
        }
        QVERIFY(read);
        QCOMPARE(read->type(), type);
        // Compared as a bool with describePoints as the message, so that a failure prints the
        // points actually read.
        QVERIFY2(read->points() == points, qPrintable(describePoints(read->points())));
        QCOMPARE(read->partCount(), partCount);
        QCOMPARE(read->ringCount(), ringCount);
        QVERIFY(isClean(read));
    }

    // Shapefiles of measured and 3D types read as their flat types; several outer rings read
    // as a multi-part geometry of polygons.
    void shapefileTypes_data()
    {
        // An OGRwkbGeometryType held as int, which Qt Test can store in a column without
        // registering the enum; it is cast back when the file is written.
        QTest::addColumn<int>("layerType");
        QTest::addColumn<QByteArray>("wkt");
        QTest::addColumn<int>("type");
        // The kind of the parts: a multi-polygon has type 5 and basic type 4. For a single
        // geometry both numbers are the same.
        QTest::addColumn<int>("basicType");
        QTest::addColumn<int>("partCount");
        // Includes the holes of a polygon, unlike points(), but is 0 for a multi-part geometry,
        // whose points belong to its parts.
        QTest::addColumn<int>("pointCount");

        QTest::newRow("PolygonZ") << int(wkbPolygon25D)
                                  << QByteArray("POLYGON Z ((0 0 1,1 0 1,1 1 1,0 0 1))") << 4 << 4
                                  << 1 << 4;
        QTest::newRow("PolygonM") << int(wkbPolygonM)
                                  << QByteArray("POLYGON M ((0 0 1,1 0 1,1 1 1,0 0 1))") << 4 << 4
                                  << 1 << 4;
        QTest::newRow("PolygonZM")
            << int(wkbPolygonZM) << QByteArray("POLYGON ZM ((0 0 1 2,1 0 1 2,1 1 1 2,0 0 1 2))")
            << 4 << 4 << 1 << 4;
        QTest::newRow("LineStringM")
            << int(wkbLineStringM) << QByteArray("LINESTRING M (0 0 1,1 1 2)") << 2 << 2 << 1 << 2;
        QTest::newRow("PointZ") << int(wkbPoint25D) << QByteArray("POINT Z (1 2 3)") << 1 << 1 << 1
                                << 1;
        // Shapefiles have one polygon type for both cases, so the layer is created as wkbPolygon
        // and the two outer rings go into one record. The reader has to find out from the rings
        // that it is a multi-polygon.
        QTest::newRow("multi-polygon")
            << int(wkbPolygon)
            << QByteArray("MULTIPOLYGON (((0 0,1 0,1 1,0 0)),((5 5,6 5,6 6,5 5)))") << 5 << 4 << 2
            << 0;
        // Five points of the outer ring and four of the hole, closing points included, make 9.
        QTest::newRow("polygon with a hole")
            << int(wkbPolygon)
            << QByteArray("POLYGON ((0 0,10 0,10 10,0 10,0 0),(2 2,3 2,3 3,2 2))") << 4 << 4 << 1
            << 9;
        QTest::newRow("multi-point")
            << int(wkbMultiPoint) << QByteArray("MULTIPOINT (0 0,1 1)") << 5 << 1 << 2 << 0;
    }
    void shapefileTypes()
    {
        QFETCH(int, layerType);
        QFETCH(QByteArray, wkt);
        QFETCH(int, type);
        QFETCH(int, basicType);
        QFETCH(int, partCount);
        QFETCH(int, pointCount);

        const QString file = path(QStringLiteral("typed%1.shp").arg(++m_fileNumber));
        QVERIFY(writeVector(file, "ESRI Shapefile", OGRwkbGeometryType(layerType),
                            { { "ID", OFTInteger } }, { { wkt, { 1 } } }));
        ZShpReader reader;
        QVERIFY(reader.open(file, QString()));
        const ZGRLayer *layer = reader.layers().first();
        QCOMPARE(layer->featureCount(), 1);
        const ZGRGeometry *read = layer->feature(0)->geometry();
        QVERIFY(read);
        QCOMPARE(read->type(), type);
        QCOMPARE(read->basicType(), basicType);
        QCOMPARE(read->partCount(), partCount);
        QCOMPARE(read->pointCount(), pointCount);
        // The layer reports the type of what was read and not the declared one: the multi-polygon
        // row has a wkbPolygon layer but expects 5.
        QCOMPARE(layer->geometryType(), type);
        QVERIFY(isClean(read));
    }

    // Features sharing the merge field's value become the first of them, in file order; a
    // feature without geometry is left as it is.
    void mergeOnOpen()
    {
        // Rows 1, 3 and 4 share the value a, but row 3 has no geometry. So row 4 joins row 1, rows
        // 2 and 3 stay, and four rows become three features with the ids 1, 2 and 3.
        const QString shp = path(QStringLiteral("regions.shp"));
        QVERIFY(writeVector(shp, "ESRI Shapefile", wkbPolygon,
                            { { "KIND", OFTString }, { "ID", OFTInteger } },
                            { { "POLYGON ((0 0,1 0,1 1,0 0))", { QStringLiteral("a"), 1 } },
                              { "POLYGON ((2 0,3 0,3 1,2 0))", { QStringLiteral("b"), 2 } },
                              { "", { QStringLiteral("a"), 3 } },
                              { "POLYGON ((4 0,5 0,5 1,4 0))", { QStringLiteral("a"), 4 } } }));
        ZShpReader reader;
        // The field is written as KIND and asked for as kind, so the merge field is matched in any
        // case.
        QVERIFY(reader.open(shp, QStringLiteral("kind")));
        const ZGRLayer *layer = reader.layers().first();
        QCOMPARE(layer->featureCount(), 3);
        QCOMPARE(layer->feature(0)->getInt("id"), 1);
        QCOMPARE(layer->feature(1)->getInt("id"), 2);
        QCOMPARE(layer->feature(2)->getInt("id"), 3);
        QVERIFY(!layer->feature(2)->geometry());
        // A value that occurs once leaves its feature a plain polygon, not a multi-part geometry
        // with one part.
        QCOMPARE(layer->feature(1)->geometry()->type(), 4);

        const auto *multi = dynamic_cast<const ZGRMultiGeometry *>(layer->feature(0)->geometry());
        QVERIFY(multi);
        QCOMPARE(multi->partCount(), 2);
        // The parts keep file order: the first feature's own polygon, then the one joined to it.
        QCOMPARE(multi->parts().at(0)->boundingRect(), QRectF(0, 0, 1, 1));
        QCOMPARE(multi->parts().at(1)->boundingRect(), QRectF(4, 0, 1, 1));
        // The box has to be that of the merged geometry: x from 0 to 1 and from 4 to 5 together
        // give a width of 5. A box kept from before the merge would be 1 wide.
        QCOMPARE(layer->feature(0)->boundingRect(), QRectF(0, 0, 5, 1));

        // An empty merge field means no merging, so the same file gives all four rows.
        ZShpReader unmerged;
        QVERIFY(unmerged.open(shp, QString()));
        QCOMPARE(unmerged.layers().first()->featureCount(), 4);
    }

    // A file GDAL cannot open: false, no fields, no layers, and the debug message.
    void openFailure_data()
    {
        QTest::addColumn<QString>("file");
        // Left empty, no file is written, which is how the first two rows get a path with nothing
        // behind it.
        QTest::addColumn<QByteArray>("content");

        QTest::newRow("missing file") << QStringLiteral("missing.shp") << QByteArray();
        QTest::newRow("empty path") << QString() << QByteArray();
        QTest::newRow("plain text")
            << QStringLiteral("notes.txt") << QByteArray("not vector data\n");
        // The first 30 bytes end just inside the "features" key, so the JSON object is never
        // closed.
        QTest::newRow("truncated GeoJSON")
            << QStringLiteral("cut.geojson")
            << geoJson(R"({"type":"Point","coordinates":[1,2]})").left(30);
    }
    void openFailure()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);

        // The empty path has to reach the reader as it is; passed through path() it would name the
        // temporary directory.
        const QString full = file.isEmpty() ? QString() : path(file);
        if (!content.isEmpty())
            QVERIFY(ZTestFiles::writeBytes(full, content));
        auto reader = std::make_unique<ZShpReader>();
        // Each call covers one message and fails the test if that message does not come. It is
        // therefore set again before getFields, which has to report the failure as well.
        QTest::ignoreMessage(QtDebugMsg, "Open failed.");
        QVERIFY(!reader->open(full, QStringLiteral("name")));
        QTest::ignoreMessage(QtDebugMsg, "Open failed.");
        QVERIFY(reader->getFields(full).isEmpty());
        QVERIFY(reader->layers().isEmpty());
        ZShpPlaceStream places;
        QVERIFY(!places.open(full, QStringLiteral("name")));
        QPointF place;
        QString text;
        // Calling next on a stream whose open failed must be harmless and report the end at once.
        QCOMPARE(places.next(place, text), ZShpPlaceStream::End);
    }

    // The place stream gives, feature by feature, the place and text the reader's features
    // give: the centre of a point or multipoint and the field's value as getString has it
    // (null fields included); features without points are told apart, not skipped.
    void placeStreamMatchesReader_data()
    {
        QTest::addColumn<QString>("field");

        QTest::newRow("text") << QStringLiteral("name");
        QTest::newRow("integer in other case") << QStringLiteral("POP");
        QTest::newRow("real") << QStringLiteral("Area");
        QTest::newRow("no field") << QString();
        QTest::newRow("missing field") << QStringLiteral("height");
    }
    void placeStreamMatchesReader()
    {
        QFETCH(QString, field);

        const QString file = path(QStringLiteral("stream%1.geojson").arg(++m_fileNumber));
        // wkbUnknown lets one GeoJSON layer mix points, a line and a feature without geometry. The
        // values cover nulls, a negative number, text outside ASCII and reals such as 1e-7 and
        // 0.1, where two ways of formatting a number could differ.
        QVERIFY(writeVector(
            file, "GeoJSON", wkbUnknown,
            { { "NAME", OFTString }, { "POP", OFTInteger }, { "AREA", OFTReal } },
            { { "POINT (10 60)", { QStringLiteral("Tromsø"), 77000, 2.5 } },
              { "POINT (11 61)", { QVariant(), QVariant(), QVariant() } },
              { "MULTIPOINT ((0 0),(4 2),(8 8))", { QStringLiteral("three"), -3, 1e-7 } },
              { "LINESTRING (0 0,1 1)", { QStringLiteral("road"), 1, 1.0 } },
              { QByteArray(), { QStringLiteral("nowhere"), 2, 2.0 } },
              { "POINT (12 62)", { QStringLiteral("北京"), 5, 0.1 } } }));
        // The reader's model is the reference: the expected places and texts are taken from it,
        // not written out here, so the test fails when only one of the two changes.
        ZShpReader reader;
        QVERIFY(reader.open(file, QString()));
        const ZGRLayer *layer = reader.layers().first();
        ZShpPlaceStream places;
        QVERIFY(places.open(file, field));
        QCOMPARE(places.layerName(), QString::fromUtf8(layer->name()));
        QCOMPARE(places.featureCount(), qint64(layer->featureCount()));
        for (int i = 0; i < layer->featureCount(); ++i) {
            const ZGRFeature *feature = layer->feature(i);
            QPointF place;
            QString text;
            const ZShpPlaceStream::Step step = places.next(place, text);
            // The basic type is 1 for a multipoint too, although its type is 5, so it counts as a
            // place. The line and the feature without geometry must still use up one step each; if
            // the stream skipped them, later features would be compared with the wrong index.
            if (!feature->geometry() || feature->geometry()->basicType() != 1) {
                QCOMPARE(step, ZShpPlaceStream::NotPlace);
                continue;
            }
            QCOMPARE(step, ZShpPlaceStream::Place);
            // For the multipoint the middle of the bounding box is (4,4) while the average of the
            // points is not, so the stream has to use the same notion of centre as the feature.
            QCOMPARE(place, feature->center());
            // With an empty or unknown field this still compares with getString for that same key,
            // so both sides must treat a missing field alike.
            QCOMPARE(text, QString::fromUtf8(feature->getString(field.toUtf8())));
        }
        QPointF place;
        QString text;
        // One call beyond the last feature must give End, so the stream has no extra steps.
        QCOMPARE(places.next(place, text), ZShpPlaceStream::End);
    }

    // Damaged files either fail to open or give a model with nothing the map cannot draw.
    void hostileFiles_data()
    {
        // Selects the branch in hostileFiles and must match its string exactly. An unmatched key
        // falls through to the shapefile branch and leaves that file undamaged, so the row would
        // pass without testing anything.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("features");

        // features: how many a successful open gives, -1 for any number.
        QTest::newRow("cut shx") << QStringLiteral("cut shx") << -1;
        QTest::newRow("shx cut inside its header") << QStringLiteral("cut shx header") << -1;
        QTest::newRow("cut dbf") << QStringLiteral("cut dbf") << -1;
        QTest::newRow("cut shp") << QStringLiteral("cut shp") << -1;
        QTest::newRow("dbf record count beyond the file") << QStringLiteral("dbf count") << -1;
        QTest::newRow("shx length beyond the file") << QStringLiteral("shx length") << -1;
        QTest::newRow("shp record length beyond the file") << QStringLiteral("shp record") << -1;
        QTest::newRow("shp part count beyond the record") << QStringLiteral("shp parts") << -1;
        // The one row with a fixed count: the feature must be kept, without geometry, and not
        // dropped.
        QTest::newRow("unknown GeoJSON geometry type") << QStringLiteral("unknown type") << 1;
        QTest::newRow("GeoJSON coordinates of the wrong shape")
            << QStringLiteral("wrong coordinates") << -1;
        QTest::newRow("deeply nested GeoJSON collections") << QStringLiteral("nested") << -1;
    }
    void hostileFiles()
    {
        QFETCH(QString, damage);
        QFETCH(int, features);

        const QString base = path(QStringLiteral("hostile%1").arg(++m_fileNumber));
        QString file = base + QStringLiteral(".shp");
        if (damage == QLatin1String("unknown type")) {
            file = base + QStringLiteral(".geojson");
            QVERIFY(ZTestFiles::writeBytes(
                file, geoJson(R"({"type":"Hexagon","coordinates":[[0,0],[1,1]]})", R"({"n":1})")));
        } else if (damage == QLatin1String("wrong coordinates")) {
            file = base + QStringLiteral(".geojson");
            QVERIFY(ZTestFiles::writeBytes(
                file, geoJson(R"({"type":"Polygon","coordinates":[1,[2,"x"],[[null]]]})")));
        } else if (damage == QLatin1String("nested")) {
            file = base + QStringLiteral(".geojson");
            // Wrapped from the inside out, so the point ends up 200 collections deep and reading
            // it takes that many levels of descent.
            QByteArray geometry = R"({"type":"Point","coordinates":[1,2]})";
            for (int i = 0; i < 200; ++i)
                geometry = R"({"type":"GeometryCollection","geometries":[)" + geometry + "]}";
            QVERIFY(ZTestFiles::writeBytes(file, geoJson(geometry)));
        } else {
            // Twenty squares with sides of 5 and gaps of 5, the second spanning x from 10 to 15.
            // Each is one ring of five points, so all records have the same size and the offsets
            // below can be computed.
            QList<Row> rows;
            for (int i = 0; i < 20; ++i) {
                rows.append({ QStringLiteral("POLYGON ((%1 0,%1 5,%2 5,%2 0,%1 0))")
                                  .arg(i * 10)
                                  .arg(i * 10 + 5)
                                  .toUtf8(),
                              { QStringLiteral("region %1").arg(i), i } });
            }
            QVERIFY(writeVector(file, "ESRI Shapefile", wkbPolygon,
                                { { "NAME", OFTString }, { "ID", OFTInteger } }, rows));
            const QString shx = base + QStringLiteral(".shx");
            const QString dbf = base + QStringLiteral(".dbf");
            // Each record: 8 bytes of header, then type, box, part and point counts (44 bytes),
            // one part index and five points of 16 bytes.
            constexpr qint64 kRecordSize = 8 + 44 + 4 + 5 * 16;
            // An shx file is a 100-byte header and 8 bytes per record, so the first cut keeps five
            // entries and half of the sixth. A record takes 8 + 44 + 4 + 80 = 136 bytes, so the
            // shp cut at 538 keeps three records and 30 bytes of the fourth. The patches hit the
            // dbf record count at 4, the shx file length at 24, the first shp record's length at
            // 104, and its part count at 144, behind the record header, the type and the box.
            if (damage == QLatin1String("cut shx"))
                QVERIFY(cutFile(shx, 100 + 8 * 5 + 4));
            else if (damage == QLatin1String("cut shx header"))
                QVERIFY(cutFile(shx, 50));
            else if (damage == QLatin1String("cut dbf"))
                QVERIFY(cutFile(dbf, QFileInfo(dbf).size() / 2));
            else if (damage == QLatin1String("cut shp"))
                QVERIFY(cutFile(file, 100 + kRecordSize * 3 + 30));
            else if (damage == QLatin1String("dbf count"))
                QVERIFY(patchFile(dbf, 4, littleEndian32(0x7fffffff)));
            else if (damage == QLatin1String("shx length"))
                QVERIFY(patchFile(shx, 24, bigEndian32(0x7fffffff)));
            else if (damage == QLatin1String("shp record"))
                QVERIFY(patchFile(file, 100 + 4, bigEndian32(0x7ffffff0)));
            else if (damage == QLatin1String("shp parts"))
                QVERIFY(patchFile(file, 100 + 8 + 36, littleEndian32(0x7fffffff)));
        }

        // Opened with a merge field, so the merging code also runs on damaged data. The region
        // names are all different, so it joins nothing in records that are read intact.
        auto reader = std::make_unique<ZShpReader>();
        // Refusing the file is a valid outcome, provided that no partly filled layer is left
        // behind.
        if (!reader->open(file, QStringLiteral("name"))) {
            QVERIFY(reader->layers().isEmpty());
            return;
        }
        int count = 0;
        for (const ZGRLayer *layer : reader->layers()) {
            for (const ZGRFeature *feature : layer->features()) {
                ++count;
                // A feature without geometry is accepted, as the map has nothing to draw for it;
                // only a geometry that is present must be clean.
                if (feature->geometry())
                    QVERIFY2(isClean(feature->geometry()),
                             qPrintable(describePoints(feature->geometry()->points())));
            }
        }
        if (features >= 0)
            QCOMPARE(count, features);
        // Comes after the count check, which has made sure that there is a feature to take.
        if (damage == QLatin1String("unknown type")) {
            const ZGRFeature *feature = reader->layers().first()->feature(0);
            QVERIFY(!feature->geometry());
            QCOMPARE(feature->getInt("n"), 1);
        }
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included below, after the class.
ZEKRA_TEST_MAIN(TestZShpReader)
#include "tst_zshpreader.moc"
