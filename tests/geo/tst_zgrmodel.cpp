// The geodata model on its own: attribute values and their conversions, merging features by
// a field, and the geometry family.
#include "ZTestCompare.h"
#include "ZekraTestMain.h"

#include "geo/GeoReader/ZGRFeature.h"
#include "geo/GeoReader/ZGRLayer.h"
#include "geo/GeoReader/ZGRLineString.h"
#include "geo/GeoReader/ZGRMultiGeometry.h"
#include "geo/GeoReader/ZGRPointSet.h"
#include "geo/GeoReader/ZGRPolygon.h"

#include <cmath>
#include <limits>
#include <memory>

using ZTestCompare::near;

namespace {

// A closed ring: the first point is repeated at the end, so it counts five points, and the tests
// below rely on that for point totals and centres. With Y up it runs counter-clockwise.
const QList<QPointF> kSquare { QPointF(0, 0), QPointF(4, 0), QPointF(4, 4), QPointF(0, 4),
                               QPointF(0, 0) };

// Stores value in the feature under key with the setter for its type: a QByteArray as text,
// an int as integer, a double as real, a bool as boolean.
void setValue(ZGRFeature &feature, const QByteArray &key, const QVariant &value)
{
    // The QVariant's own type picks the setter, so a row must wrap exactly the type it means. An
    // invalid QVariant lands in the default branch and stores nothing, which is how the "missing"
    // rows get a feature without the field.
    switch (value.userType()) {
    case QMetaType::QByteArray:
        feature.setString(key, value.toByteArray());
        break;
    case QMetaType::Int:
        feature.setInt(key, value.toInt());
        break;
    case QMetaType::Double:
        feature.setDouble(key, value.toDouble());
        break;
    case QMetaType::Bool:
        feature.setBool(key, value.toBool());
        break;
    default:
        break;
    }
}

// The remaining features of a merge, described by the original indices of their geometries:
// "0+2" is a feature with a multi-part geometry made of feature 0's and feature 2's point,
// "1" one whose own single geometry is feature 1's, "-" one without geometry.
QString describe(const ZGRLayer &layer)
{
    // This works only because mergeByField() places feature i's point at (i, i), so the x of a
    // geometry's first point gives back the index it started with.
    QStringList out;
    for (const ZGRFeature *feature : layer.features()) {
        const ZGRGeometry *geometry = feature->geometry();
        if (!geometry) {
            out << QStringLiteral("-");
            continue;
        }
        // A multi-part geometry reports no points of its own, so it has to be recognised before
        // first() is used on the geometry directly.
        const auto *multi = dynamic_cast<const ZGRMultiGeometry *>(geometry);
        if (!multi) {
            out << QString::number(int(geometry->first().x()));
            continue;
        }
        // Parts are written in stored order, so a merge that joined the right features in the
        // wrong order would give "2+0" instead of "0+2" and fail.
        QStringList parts;
        for (const ZGRGeometry *part : multi->parts())
            parts << QString::number(int(part->first().x()));
        out << parts.join(QLatin1Char('+'));
    }
    return out.join(QLatin1Char(','));
}

} // namespace

// Qt Test runs each private slot as a test and calls it once per row when a slot of the same name
// ending in _data fills a table. The tests build their own features, layers and geometries and
// share only the constant square, so they may run alone or in any order. They go from single
// attribute values through merging, first by layer and then by feature, to the geometry classes
// and finally the layer's bounds and type.
class TestZGRModel : public QObject
{
    Q_OBJECT

private slots:
    // Keys are compared without case, whatever case the setter or the getter uses; names are
    // UTF-8 bytes and only ASCII letters change case.
    void keysIgnoreCase_data()
    {
        // A row gives the key used for writing, the key used for reading and whether both should
        // name the same field.
        QTest::addColumn<QByteArray>("setKey");
        QTest::addColumn<QByteArray>("getKey");
        QTest::addColumn<bool>("found");

        QTest::newRow("lower, read in capitals")
            << QByteArray("name") << QByteArray("NAME") << true;
        QTest::newRow("lower, read mixed") << QByteArray("name") << QByteArray("nAmE") << true;
        QTest::newRow("capitals, read lower") << QByteArray("NAME") << QByteArray("name") << true;
        QTest::newRow("capitals, read as set") << QByteArray("NAME") << QByteArray("NAME") << true;
        // "Ä" and "ä" are different UTF-8 bytes; a Latin-1 case mapping would spoil both.
        QTest::newRow("non-ASCII kept")
            << QByteArray("\xc3\x84rea") << QByteArray("\xc3\x84REA") << true;
        // The second bytes, 0x84 and 0xa4, differ by 0x20, the same distance as "A" and "a". A
        // comparison that ignored that bit in every byte would wrongly match these keys.
        QTest::newRow("non-ASCII case differs")
            << QByteArray("\xc3\x84rea") << QByteArray("\xc3\xa4rea") << false;
    }
    void keysIgnoreCase()
    {
        QFETCH(QByteArray, setKey);
        QFETCH(QByteArray, getKey);
        QFETCH(bool, found);

        ZGRFeature feature;
        feature.setString(setKey, "Tom");
        QCOMPARE(feature.hasField(getKey), found);
        QCOMPARE(feature.isFieldSet(getKey), found);
        // An unknown key reads as an empty text.
        QCOMPARE(feature.getString(getKey), found ? QByteArray("Tom") : QByteArray());
        // Clearing goes through the reading key. If the keys match, the value written under setKey
        // is now unset; if they don't, the call must leave that value alone, hence the !found
        // below.
        feature.clearField(getKey);
        QVERIFY(!feature.isFieldSet(getKey));
        QCOMPARE(feature.isFieldSet(setKey), !found);
    }

    // Every getter reads every stored type.
    void conversions_data()
    {
        // The columns are QVariants so that a value keeps its type on the way to setValue().
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QByteArray>("getter");
        QTest::addColumn<QVariant>("defaultValue");
        QTest::addColumn<QVariant>("expected");

        const double nan = std::numeric_limits<double>::quiet_NaN();
        const int intMax = std::numeric_limits<int>::max();
        const int intMin = std::numeric_limits<int>::min();
        // An invalid QVariant: as the stored value it means that the field is never created, and
        // as a default it marks getString(), which is called without one.
        const QVariant none;

        QTest::newRow("real 2.5 as text")
            << QVariant(2.5) << QByteArray("string") << none << QVariant(QByteArray("2.5"));
        QTest::newRow("real 0.1 as text, exact and short")
            << QVariant(0.1) << QByteArray("string") << none << QVariant(QByteArray("0.1"));
        // Large reals switch to exponent form, with the sign of the exponent written out.
        QTest::newRow("real 1e21 as text")
            << QVariant(1e21) << QByteArray("string") << none << QVariant(QByteArray("1e+21"));
        QTest::newRow("integer 42 as text")
            << QVariant(42) << QByteArray("string") << none << QVariant(QByteArray("42"));
        // A boolean becomes a digit, not the word "true".
        QTest::newRow("boolean as text")
            << QVariant(true) << QByteArray("string") << none << QVariant(QByteArray("1"));

        // In the rows with a recognised word or a number the default is the opposite of the
        // expected result, so a getter that merely fell back to the default would fail.
        QTest::newRow("yes") << QVariant(QByteArray("yes")) << QByteArray("bool") << QVariant(false)
                             << QVariant(true);
        QTest::newRow("On") << QVariant(QByteArray("On")) << QByteArray("bool") << QVariant(false)
                            << QVariant(true);
        QTest::newRow("OFF") << QVariant(QByteArray("OFF")) << QByteArray("bool") << QVariant(true)
                             << QVariant(false);
        // An unknown word is neither true nor false. This row and the next differ only in the
        // default, which shows that the default is what comes back.
        QTest::newRow("maybe, default true") << QVariant(QByteArray("maybe")) << QByteArray("bool")
                                             << QVariant(true) << QVariant(true);
        QTest::newRow("maybe, default false") << QVariant(QByteArray("maybe")) << QByteArray("bool")
                                              << QVariant(false) << QVariant(false);
        QTest::newRow("real 0 is false")
            << QVariant(0.0) << QByteArray("bool") << QVariant(true) << QVariant(false);
        QTest::newRow("integer -3 is true")
            << QVariant(-3) << QByteArray("bool") << QVariant(false) << QVariant(true);

        // Leading white space is skipped and reading stops at the first character that can't
        // continue the number, so " 12abc" gives 12. The default 7 is no valid result of any text
        // here, so it shows up clearly.
        QTest::newRow("leading 12 of ' 12abc'")
            << QVariant(QByteArray(" 12abc")) << QByteArray("int") << QVariant(7) << QVariant(12);
        QTest::newRow("signed text") << QVariant(QByteArray("\t-8 items")) << QByteArray("int")
                                     << QVariant(7) << QVariant(-8);
        QTest::newRow("letters give the default")
            << QVariant(QByteArray("abc")) << QByteArray("int") << QVariant(7) << QVariant(7);
        // A sign counts only with a digit after it; otherwise there is no number, and the result
        // is the default rather than 0.
        QTest::newRow("sign alone gives the default")
            << QVariant(QByteArray("-x")) << QByteArray("int") << QVariant(7) << QVariant(7);
        // 99999999999 is above the int maximum of 2147483647. The result is clamped to that limit
        // instead of wrapping or falling back to 7.
        QTest::newRow("text beyond int saturates")
            << QVariant(QByteArray("99999999999")) << QByteArray("int") << QVariant(7)
            << QVariant(intMax);
        QTest::newRow("negative text beyond int saturates")
            << QVariant(QByteArray("-99999999999")) << QByteArray("int") << QVariant(7)
            << QVariant(intMin);
        // Rounding down would give -3 and rounding to nearest would too; dropping the fraction
        // gives -2.
        QTest::newRow("real truncated toward zero")
            << QVariant(-2.9) << QByteArray("int") << QVariant(7) << QVariant(-2);
        // Converting a real outside int's range is undefined in C++, so the range has to be
        // checked before the cast.
        QTest::newRow("real beyond int saturates")
            << QVariant(1e30) << QByteArray("int") << QVariant(7) << QVariant(intMax);
        // NaN compares false with both int limits, so a range check alone would not catch it; it
        // needs its own way to the default.
        QTest::newRow("real not a number gives the default")
            << QVariant(nan) << QByteArray("int") << QVariant(7) << QVariant(7);

        // The number read is -1.5e2, that is -1.5 times 100; the "x" ends it.
        QTest::newRow("leading real with exponent")
            << QVariant(QByteArray(" -1.5e2x")) << QByteArray("double") << QVariant(4.0)
            << QVariant(-150.0);
        // The "e+" belongs to the number only if digits follow, so reading falls back to the "3"
        // before it.
        QTest::newRow("exponent without digits stays out")
            << QVariant(QByteArray("3e+")) << QByteArray("double") << QVariant(4.0)
            << QVariant(3.0);
        QTest::newRow("fraction only") << QVariant(QByteArray(".5m")) << QByteArray("double")
                                       << QVariant(4.0) << QVariant(0.5);
        QTest::newRow("point alone gives the default")
            << QVariant(QByteArray(".")) << QByteArray("double") << QVariant(4.0) << QVariant(4.0);
        // Unlike integers, reals don't saturate: a text too large for a double yields the default,
        // not infinity.
        QTest::newRow("overflowing text gives the default")
            << QVariant(QByteArray("1e999")) << QByteArray("double") << QVariant(4.0)
            << QVariant(4.0);
        QTest::newRow("integer as real")
            << QVariant(42) << QByteArray("double") << QVariant(4.0) << QVariant(42.0);

        QTest::newRow("missing as text")
            << none << QByteArray("string") << none << QVariant(QByteArray());
        QTest::newRow("missing as int") << none << QByteArray("int") << QVariant(9) << QVariant(9);
        QTest::newRow("missing as bool")
            << none << QByteArray("bool") << QVariant(true) << QVariant(true);
    }
    void conversions()
    {
        QFETCH(QVariant, stored);
        QFETCH(QByteArray, getter);
        QFETCH(QVariant, defaultValue);
        QFETCH(QVariant, expected);

        ZGRFeature feature;
        // Written as "value" but read below in several spellings, so these rows also depend on
        // keys ignoring case.
        setValue(feature, "value", stored);
        // A getter name other than "string", "int" or "double" ends up in the boolean branch, so a
        // misspelt name in a row would not be reported as such.
        if (getter == "string")
            QCOMPARE(feature.getString("VALUE"), expected.toByteArray());
        else if (getter == "int")
            QCOMPARE(feature.getInt("Value", defaultValue.toInt()), expected.toInt());
        else if (getter == "double")
            QCOMPARE(feature.getDouble("value", defaultValue.toDouble()), expected.toDouble());
        else
            QCOMPARE(feature.getBool("value", defaultValue.toBool()), expected.toBool());
    }

    // A value that is not set still has its field; clearing keeps type and data.
    void unsetAndClearedValues()
    {
        ZGRFeature feature;
        feature.setUnset("population", ZGRFieldValue::Integer);
        QVERIFY(feature.hasField("population"));
        QVERIFY(!feature.isFieldSet("population"));
        // An unset field still records its type, so a column's type is known even where a feature
        // has no value.
        QCOMPARE(feature.attributes().value("population").type, int(ZGRFieldValue::Integer));
        QVERIFY(!feature.hasField("area"));
        QVERIFY(!feature.isFieldSet("area"));

        feature.setDouble("area", 12.5);
        feature.clearField("AREA");
        QVERIFY(!feature.isFieldSet("area"));
        // The getter returns the kept 12.5, not the default -1: it doesn't look at the set state.
        // Code that must tell a cleared value from a real one has to ask isFieldSet() first.
        QCOMPARE(feature.getDouble("area", -1), 12.5);
    }

    // Features with the same value of the merge field become the first of them, which holds
    // its own geometry and copies of the others' in layer order. Features without geometry
    // neither give nor take a part and stay where they are.
    void mergeByField_data()
    {
        // values and hasGeometry hold one entry per feature and must have the same length;
        // expected is in the notation of describe().
        QTest::addColumn<QByteArrayList>("values");
        QTest::addColumn<QList<bool>>("hasGeometry");
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("expected");

        const QList<bool> all3 { true, true, true };
        // The equal values need not be neighbours: feature 2 joins feature 0 across feature 1 and
        // leaves the layer, so three features become two. The field is stored as "kind", so "Kind"
        // also checks that merging ignores case.
        QTest::newRow("a, b, a") << QByteArrayList { "a", "b", "a" } << all3 << QByteArray("Kind")
                                 << QStringLiteral("0+2,1");
        QTest::newRow("a, a, a") << QByteArrayList { "a", "a", "a" } << all3 << QByteArray("kind")
                                 << QStringLiteral("0+1+2");
        QTest::newRow("b, a, b, a")
            << QByteArrayList { "b", "a", "b", "a" } << QList<bool> { true, true, true, true }
            << QByteArray("kind") << QStringLiteral("0+2,1+3");
        QTest::newRow("all different") << QByteArrayList { "a", "b", "c" } << all3
                                       << QByteArray("kind") << QStringLiteral("0,1,2");
        // Features that all lack the field are not treated as having the same value; nothing is
        // merged.
        QTest::newRow("field not in the layer") << QByteArrayList { "a", "a", "a" } << all3
                                                << QByteArray("other") << QStringLiteral("0,1,2");
        // Feature 0 can't take a part, so it stays as it is and feature 1, the first one with a
        // geometry, collects feature 2.
        QTest::newRow("first of the group without geometry")
            << QByteArrayList { "a", "a", "a" } << QList<bool> { false, true, true }
            << QByteArray("kind") << QStringLiteral("-,1+2");
        // Feature 1 is passed over without breaking the group: feature 2 still joins feature 0,
        // and feature 1 remains behind it.
        QTest::newRow("middle of the group without geometry")
            << QByteArrayList { "a", "a", "a" } << QList<bool> { true, false, true }
            << QByteArray("kind") << QStringLiteral("0+2,-");
        QTest::newRow("no geometry at all")
            << QByteArrayList { "a", "a" } << QList<bool> { false, false } << QByteArray("kind")
            << QStringLiteral("-,-");
    }
    void mergeByField()
    {
        QFETCH(QByteArrayList, values);
        QFETCH(QList<bool>, hasGeometry);
        QFETCH(QByteArray, field);
        QFETCH(QString, expected);

        ZGRLayer layer;
        for (int i = 0; i < values.count(); ++i) {
            // The point (i, i) carries the feature's index for describe(); a null geometry makes a
            // feature with attributes only.
            auto *feature =
                new ZGRFeature(hasGeometry.at(i) ? new ZGRPointSet({ QPointF(i, i) }) : nullptr);
            feature->setString("kind", values.at(i));
            feature->setInt("index", i);
            layer.addFeature(feature);
        }
        layer.mergeFeatures(field);

        QCOMPARE(describe(layer), expected);
        // Merging wraps a geometry in a new multi-part one, so the links back to layer and feature
        // have to be right afterwards as well.
        for (const ZGRFeature *feature : layer.features()) {
            QCOMPARE(feature->layer(), &layer);
            if (feature->geometry())
                QCOMPARE(feature->geometry()->owner(), feature);
        }
        // The first of a group keeps its own attributes.
        QCOMPARE(layer.feature(0)->getInt("index", -1), 0);
    }

    // A merged geometry's parts are copies: changing them leaves the source alone, and merging
    // into a multi-part geometry adds a part to it.
    void mergeCopiesGeometry()
    {
        ZGRFeature a(new ZGRLineString({ QPointF(0, 0), QPointF(1, 0) }));
        ZGRFeature b(new ZGRPolygon(kSquare));
        // The first merge turns the line into a multi-part geometry of line and polygon; the
        // second adds to it, which makes three parts instead of a nested pair.
        QVERIFY(a.merge(&b));
        QVERIFY(a.merge(&b));
        // Fetched only after merging, because the first merge replaces the geometry that the
        // feature started with.
        auto *multi = dynamic_cast<ZGRMultiGeometry *>(a.geometry());
        QVERIFY(multi);
        QCOMPARE(multi->partCount(), 3);
        QCOMPARE(multi->parts().at(1)->type(), 4);
        QVERIFY(multi->parts().at(1) != b.geometry());
        (*multi->parts().at(1))[0] = QPointF(9, 9);
        QCOMPARE(b.geometry()->first(), QPointF(0, 0));
        // The basic type is 2, the line's, although two of the three parts are polygons of type 4:
        // the first part decides.
        QCOMPARE(multi->basicType(), 2);

        ZGRFeature empty;
        // A merge needs a geometry on both sides. It returns false otherwise and changes neither
        // feature.
        QVERIFY(!a.merge(&empty));
        QVERIFY(!empty.merge(&a));
        QCOMPARE(multi->partCount(), 3);
        QVERIFY(!empty.geometry());
    }

    // Holes count as rings and their points as points; bounds and centre are the outer
    // ring's; clones are deep.
    void polygonWithHoles()
    {
        ZGRPolygon polygon(kSquare);
        polygon.addHole(
            new ZGRRing({ QPointF(1, 1), QPointF(2, 1), QPointF(1, 2), QPointF(1, 1) }));
        polygon.addHole(new ZGRRing(
            { QPointF(3, 3), QPointF(3.5, 3), QPointF(3, 3.5), QPointF(3.2, 3.2), QPointF(3, 3) }));
        QCOMPARE(polygon.ringCount(), 3);
        // Closing points are counted too: five for the square, four for the triangular hole and
        // five for the second hole.
        QCOMPARE(polygon.pointCount(), 5 + 4 + 5);
        QCOMPARE(polygon.partCount(), 1);
        QCOMPARE(polygon.boundingRect(), QRectF(0, 0, 4, 4));
        // The centre is the mean of the outer ring's stored points, with the closing point counted
        // again: (0 + 4 + 4 + 0 + 0) / 5 = 1.6 on both axes, not the square's middle at 2.
        QVERIFY(near(polygon.center(), QPointF(1.6, 1.6), 1e-12));

        // clone() hands over a new object that the caller must delete, hence the unique_ptr.
        std::unique_ptr<ZGRPolygon> copy(polygon.clone());
        QCOMPARE(copy->ringCount(), 3);
        QCOMPARE(copy->pointCount(), polygon.pointCount());
        QVERIFY(copy->holes().at(0) != polygon.holes().at(0));
        (*copy->holes().at(0))[0] = QPointF(-1, -1);
        QCOMPARE(polygon.holes().at(0)->first(), QPointF(1, 1));
        QVERIFY(!copy->owner());
    }

    // A multi-part centre halves towards each further part in turn; bounds unite the parts
    // that have an extent.
    void multiGeometryCentreAndBounds()
    {
        ZGRMultiGeometry multi;
        // Without parts, centre, bounds and type all come back as zeros.
        QCOMPARE(multi.center(), QPointF(0, 0));
        QCOMPARE(multi.boundingRect(), QRectF(0, 0, 0, 0));
        QCOMPARE(multi.basicType(), 0);
        multi.addPart(new ZGRPointSet({ QPointF(-1, -1), QPointF(1, 1) }));
        multi.addPart(new ZGRPointSet({ QPointF(2, 2) }));
        // The first part's centre is (0, 0) and the second's (2, 2), so halfway is (1, 1).
        QCOMPARE(multi.center(), QPointF(1, 1));
        multi.addPart(new ZGRPointSet({ QPointF(4, 4) }));
        // Halfway from (1, 1) to (4, 4) is (2.5, 2.5), whereas the mean of the three centres would
        // be (2, 2). The result therefore depends on the order of the parts.
        QCOMPARE(multi.center(), QPointF(2.5, 2.5));
        QCOMPARE(multi.partCount(), 3);
        // The parts' points are not added up: the three parts hold four points, yet the count is
        // 0.
        QCOMPARE(multi.pointCount(), 0);
        QVERIFY(!multi.isValid());
        // Single points have no extent and count as none.
        QCOMPARE(multi.boundingRect(), QRectF(-1, -1, 2, 2));

        auto *inner = new ZGRMultiGeometry;
        inner->addPart(new ZGRPolygon(kSquare));
        ZGRMultiGeometry outer;
        outer.addPart(inner);
        outer.addPart(new ZGRLineString({ QPointF(-2, 1), QPointF(0, 1) }));
        // The type is looked up through nesting: the first part is itself multi-part, and its
        // first part is a polygon, type 4.
        QCOMPARE(outer.basicType(), 4);
        // The rings are summed over the parts, nested ones included: one for the polygon without
        // holes and one for the line.
        QCOMPARE(outer.ringCount(), 2);
        // The line has no height but a width of 2, which is enough of an extent to count. It moves
        // the left edge from 0 to -2, so the width becomes 6.
        QCOMPARE(outer.boundingRect(), QRectF(-2, 0, 6, 4));
        std::unique_ptr<ZGRMultiGeometry> copy(outer.clone());
        QCOMPARE(copy->basicType(), 4);
        QCOMPARE(copy->boundingRect(), outer.boundingRect());
    }

    // 1 for a clockwise turn with Y up, 0 for counter-clockwise, 2 below four points.
    void orientation_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<int>("expected");

        QTest::newRow("three points")
            << QList<QPointF> { QPointF(0, 0), QPointF(1, 0), QPointF(1, 1) } << 2;
        QTest::newRow("clockwise ring")
            << QList<QPointF> { QPointF(0, 0), QPointF(1, 1), QPointF(1, 0), QPointF(0, 0) } << 1;
        QTest::newRow("counter-clockwise ring")
            << QList<QPointF> { QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 0) } << 0;
        // The ring starts and ends at its lowest point: the closing point must not be taken
        // as the neighbour, or the turn has no length and reads as counter-clockwise.
        QTest::newRow("clockwise from the lowest point")
            << QList<QPointF> { QPointF(1, 0), QPointF(0, 1), QPointF(1, 2), QPointF(2, 1),
                                QPointF(1, 0) }
            << 1;
        // At the lowest point (1, 0) the ring arrives from (0, 1) and leaves for (2, 1). The cross
        // product of the steps (1, -1) and (1, 1) is 2, positive, so it is a left turn.
        QTest::newRow("counter-clockwise from the lowest point")
            << QList<QPointF> { QPointF(1, 0), QPointF(2, 1), QPointF(1, 2), QPointF(0, 1),
                                QPointF(1, 0) }
            << 0;
        // Two points share the lowest y. At the right one, (2, 0), the steps are (2, 0) and (0, 1)
        // with cross product 2, again a left turn, so 0.
        QTest::newRow("lowest edge, right end decides")
            << QList<QPointF> { QPointF(0, 1), QPointF(0, 0), QPointF(2, 0), QPointF(2, 1),
                                QPointF(0, 1) }
            << 0;
    }
    void orientation()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(int, expected);

        QCOMPARE(ZGRGeometry::orientation(points), expected);
        ZGRRing ring(points);
        QCOMPARE(ring.orientation(), expected);
        // Asking for the other orientation reverses a known one; 2 asks for nothing.
        ring.setOrientation(2);
        QCOMPARE(ring.points(), points);
        // For a ring of unknown orientation this asks for 1, which must leave the points
        // untouched.
        ring.setOrientation(expected == 1 ? 0 : 1);
        if (expected == 2) {
            QCOMPARE(ring.points(), points);
        } else {
            // The whole list is reversed, closing point included. A closed ring stays closed
            // because its first and last points are equal.
            QList<QPointF> reversed(points.crbegin(), points.crend());
            QCOMPARE(ring.points(), reversed);
            QCOMPARE(ring.orientation(), 1 - expected);
        }
    }

    // A polygon turns its outer ring only; a multi-part geometry turns every part.
    void orientationOfCompositeGeometries()
    {
        const QList<QPointF> clockwise { QPointF(0, 0), QPointF(0, 4), QPointF(4, 4), QPointF(4, 0),
                                         QPointF(0, 0) };
        auto *polygon = new ZGRPolygon(clockwise);
        // The hole starts with the same direction as the outer ring, so it can be seen below that
        // only the outer one was turned.
        polygon->addHole(new ZGRRing(clockwise));
        ZGRMultiGeometry multi;
        multi.addPart(polygon);
        multi.addPart(new ZGRRing(clockwise));
        QCOMPARE(polygon->orientation(), 1);

        // The polygon pointer remains usable after addPart(), which stores the object itself
        // rather than a copy.
        multi.setOrientation(0);
        QCOMPARE(polygon->orientation(), 0);
        QCOMPARE(polygon->holes().at(0)->orientation(), 1);
        QCOMPARE(multi.parts().at(1)->orientation(), 0);
    }

    // The layer's bounds start at the first feature with an extent.
    void layerBoundsAndType()
    {
        ZGRLayer layer;
        QCOMPARE(layer.geometryType(), 0);
        QCOMPARE(layer.boundingRect(), QRectF(0, 0, 0, 0));
        layer.addFeature(new ZGRFeature);
        layer.addFeature(new ZGRFeature(new ZGRPolygon(kSquare)));
        layer.addFeature(new ZGRFeature(new ZGRLineString({ QPointF(-1, 2), QPointF(1, 6) })));
        // The square covers 0 to 4 on both axes and the line -1 to 1 by 2 to 6; together that is x
        // from -1 to 4 and y from 0 to 6.
        QCOMPARE(layer.boundingRect(), QRectF(-1, 0, 5, 6));
        QCOMPARE(layer.geometryType(), 0);
        QCOMPARE(layer.featureCount(), 3);

        // Emptied without deleting, the features stay the caller's.
        const QList<ZGRFeature *> taken = layer.features();
        // With false the layer only forgets its features. The list copied beforehand is then what
        // still reaches them, so it has to be taken before this call.
        layer.clearFeatures(false);
        QVERIFY(!layer.hasFeatures());
        // Only the polygon's feature goes back to the layer; the other two have no holder any
        // more, so the test deletes them itself.
        layer.appendFeatures({ taken.at(1) });
        delete taken.at(0);
        delete taken.at(2);
        QCOMPARE(layer.geometryType(), 4);
        QCOMPARE(taken.at(1)->layer(), &layer);
    }
};

// The class uses Q_OBJECT inside a source file, so its moc code must be included here, after the
// class definition.
ZEKRA_TEST_MAIN(TestZGRModel)
#include "tst_zgrmodel.moc"
