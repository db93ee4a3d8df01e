// Editable elements: the JSON form of the attribute object and of the item state, the
// whitelist of item properties a file may set, the resource collector and the element's
// template-facing calls.
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZAnchoredLine.h"
#include "document/ZEditable.h"
#include "document/ZSerializable.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolFrame.h"
#include "document/ZSymbolVisual.h"
#include "document/geometry/ZGeometry.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"

#include <QColor>
#include <QJsonArray>
#include <QPointer>
#include <QRectF>
#include <QScopedPointer>
#include <QSignalSpy>

namespace fake {

// A page argument as the element sees one: a persistent object of class "ZArgument" with a
// value and a file it uses.
class ZArgument : public ZSerializable
{
    Q_OBJECT
public:
    explicit ZArgument(QObject *parent = nullptr) : ZSerializable(parent) { }

    // Reports one fixed file whatever the value is. The usedResources() test expects exactly this
    // url next to the one found in the text attribute, so changing it here means changing it
    // there.
    bool usedResources(QSet<QUrl> &urls) override
    {
        urls.insert(QUrl(QStringLiteral("file:///arguments/table.json")));
        return true;
    }
    // Serves both directions: with load false it fills json, with load true it reads from it.
    // Loading takes in only "value"; "kind" is written but never read back, so saving gives "TEXT"
    // again whatever was loaded.
    bool onSerialize(QJsonObject &json, bool load) override
    {
        if (!load) {
            json.insert(QStringLiteral("value"), value);
            json.insert(QStringLiteral("kind"), QStringLiteral("TEXT"));
            return true;
        }
        // The whole object is kept, not just the value, so that a test can see in which form the
        // element handed the data over, for example that a bare 5 arrived as an object with the
        // single key "value".
        lastLoaded = json;
        value = json.value(QStringLiteral("value")).toDouble();
        return true;
    }

    double value = 0;
    QJsonObject lastLoaded;
};

// A shape visual as the element sees one: an anchored line with a geometry and free ends.
class ZShape : public ZSymbolVisual, public ZAnchoredLine
{
    Q_OBJECT
public:
    // Null until a test sets shapeGeometry. The pointer is only lent to the shape, which never
    // deletes it.
    ZGeometry *geometry() const override { return shapeGeometry; }
    // Both ends report no symbol, an empty name and index -1, and the setters refuse every anchor,
    // so the line stays unattached whatever is called on it.
    ZSymbol *beginAnchor(int * = nullptr) const override { return nullptr; }
    ZSymbol *endAnchor(int * = nullptr) const override { return nullptr; }
    bool setBeginAnchor(ZSymbol *, int) override { return false; }
    bool setEndAnchor(ZSymbol *, int) override { return false; }
    QString beginAnchorName() const override { return QString(); }
    QString endAnchorName() const override { return QString(); }
    int beginAnchorIndex() const override { return -1; }
    int endAnchorIndex() const override { return -1; }

    ZGeometry *shapeGeometry = nullptr;
};

} // namespace fake

namespace {

// The two GUIDs must differ, because each registers its own template and createVisual() picks
// between the two by GUID.
const QString kProbeGuid = QStringLiteral("7E57ED17-0000-4000-8000-000000000001");
const QString kBareGuid = QStringLiteral("7E57ED17-0000-4000-8000-000000000002");

// A visual whose attribute object holds values of several kinds and a slot for a page
// argument. A width change moves it to x 0 and marks the text, so the tests can tell in which
// order a load applies the item state and the attributes.
const char kProbeQml[] = R"(import QtQuick 2.5
import Zekra 1.0
ZSymbolVisual {
    width: 100
    height: 80
    onWidthChanged: { x = 0; attr.text = "resized" }
    function onSetArgs(args) { attr.text = "args:" + args }
    Item {
        ZAttribute {
            id: attr
            property string text: "probe"
            property color fill: "#ff0000"
            property rect area: Qt.rect(1, 2, 3, 4)
            property QtObject arg: null
            property font face: Qt.font({ family: "DejaVu Sans", pointSize: 12 })
        }
    }
}
)";

// A visual without attribute object and without onSetArgs.
const char kBareQml[] = R"(import QtQuick 2.5
import Zekra 1.0
ZSymbolVisual { width: 10; height: 10 }
)";

// Sorting makes the comparison with an expected list independent of the order in which the keys
// were inserted, so the expected lists must be sorted as well.
QStringList sortedKeys(const QJsonObject &json)
{
    QStringList keys = json.keys();
    keys.sort();
    return keys;
}

} // namespace

// The tests share one running core and its templates, but build the elements they change inside
// the slot, so no attribute value or item state carries over from one test to the next.
class TestZEditable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void saveWritesNameTypeAttributesAndItemState();
    void loadAppliesItemStateBeforeAttributes();
    void loadPassesArgumentsTheirObject();
    void loadKeepsAttributeObjectName();
    void loadCapsUndeclaredAttributes();
    void itemAttributeKeys_data();
    void itemAttributeKeys();
    void itemAttributesFromFileSetOnlyWrittenKeys();
    void collectVariantResources_data();
    void collectVariantResources();
    void usedResources();
    void templateCalls();
    void qmlTypes_data();
    void qmlTypes();

private:
    // The caller owns the result and has to check it for null.
    ZSymbolVisual *createVisual(const QString &guid);

    ZekraCoreFixture m_core;
};

// The templates go into the core's template folder before the core is started. The probe and bare
// visuals are added to the standard set, from which the key tests take their frame and visual.
void TestZEditable::initTestCase()
{
    ZTestTemplateLibrary library(m_core.templateFolder());
    QVERIFY(library.addStandardTemplates());
    QVERIFY(library.addTemplate(ZTestTemplateLibrary::Visual, kProbeGuid,
                                QStringLiteral("TT_VISUAL"), kProbeQml, QStringLiteral("Probe")));
    QVERIFY(library.addTemplate(ZTestTemplateLibrary::Visual, kBareGuid,
                                QStringLiteral("TT_VISUAL"), kBareQml, QStringLiteral("Bare")));
    QVERIFY(m_core.start());
}

void TestZEditable::cleanupTestCase()
{
    m_core.stop();
    // Without the core (and its resource library) an element still goes away cleanly.
    delete new ZEditable();
}

ZSymbolVisual *TestZEditable::createVisual(const QString &guid)
{
    // The cast yields null both when the library returns nothing and when the object is no
    // ZSymbolVisual, so a QVERIFY on the result covers both cases.
    return qobject_cast<ZSymbolVisual *>(resource().createVisualByGuid(guid, QVariant()));
}

// Saves a probe visual and pins the written form: the exact set of top-level keys, the text
// encoding of each kind of attribute and the plain numbers of the item state.
void TestZEditable::saveWritesNameTypeAttributesAndItemState()
{
    QScopedPointer<ZSymbolVisual> visual(createVisual(kProbeGuid));
    QVERIFY(visual);
    fake::ZArgument argument;
    argument.value = 3;
    QObject *attributes = visual->attribute();
    QVERIFY(attributes);
    // The explicit QObject * matters: the variant then carries the type of the declared QtObject
    // property and not a pointer to the fake class.
    attributes->setProperty("arg", QVariant::fromValue<QObject *>(&argument));
    visual->setName(QStringLiteral("probe 1"));

    QJsonObject json;
    QVERIFY(visual->onSerialize(json, false));
    // The full key list is compared, so a key added to or dropped from the saved form fails here
    // and not only a wrong value.
    QCOMPARE(sortedKeys(json),
             (QStringList { QStringLiteral("attributes"), QStringLiteral("item_attributes"),
                            QStringLiteral("name"), QStringLiteral("type_info") }));
    QCOMPARE(json.value(QStringLiteral("name")).toString(), QStringLiteral("probe 1"));
    QCOMPARE(json.value(QStringLiteral("type_info")).toString(),
             QStringLiteral("VISUAL:") + kProbeGuid);

    const QJsonObject values = json.value(QStringLiteral("attributes")).toObject();
    // Every QObject has an objectName property, so a plain walk over the properties would write it
    // too. It has to stay out of the file.
    QVERIFY(!values.contains(QStringLiteral("objectName")));
    // Attribute values are written as text with their type in front: "probe" becomes
    // string(probe), and #ff0000 becomes color(255,0,0,255) with the alpha last.
    QCOMPARE(values.value(QStringLiteral("text")).toString(), QStringLiteral("string(probe)"));
    QCOMPARE(values.value(QStringLiteral("fill")).toString(), QStringLiteral("color(255,0,0,255)"));
    QCOMPARE(values.value(QStringLiteral("area")).toString(), QStringLiteral("rect(1,2,3,4)"));
    // Only the type prefix is checked for the font; the rest of its description is left open.
    QVERIFY(values.value(QStringLiteral("face")).toString().startsWith(QLatin1String("font(")));
    // A page argument is written as its own JSON object.
    QCOMPARE(values.value(QStringLiteral("arg")).toObject(),
             (QJsonObject { { QStringLiteral("value"), 3 },
                            { QStringLiteral("kind"), QStringLiteral("TEXT") } }));
    QCOMPARE(json.value(QStringLiteral("item_attributes"))
                 .toObject()
                 .value(QStringLiteral("width"))
                 .toDouble(),
             100.0);
    // The argument is declared after the visual and so destroyed before it. Emptying the slot
    // first keeps the visual from holding an object that is already gone.
    attributes->setProperty("arg", QVariant::fromValue<QObject *>(nullptr));
}

// The probe's width handler makes the load order visible. Going from 100 to 50 sets x to 0 and the
// text to "resized"; x ends at 7 and the text at "saved" only if both are written after the width.
void TestZEditable::loadAppliesItemStateBeforeAttributes()
{
    QScopedPointer<ZSymbolVisual> visual(createVisual(kProbeGuid));
    QVERIFY(visual);
    QJsonObject json {
        { QStringLiteral("name"), QStringLiteral("loaded") },
        { QStringLiteral("item_attributes"),
          QJsonObject { { QStringLiteral("width"), 50 }, { QStringLiteral("x"), 7 } } },
        { QStringLiteral("attributes"),
          QJsonObject { { QStringLiteral("text"), QStringLiteral("saved") },
                        { QStringLiteral("fill"), QStringLiteral("color(0,0,255,255)") },
                        { QStringLiteral("area"), QStringLiteral("rect(5,6,7,8)") } } }
    };
    QVERIFY(visual->onSerialize(json, true));

    // The name is read through storedName(), the name as the file gave it.
    QCOMPARE(visual->storedName(), QStringLiteral("loaded"));
    QCOMPARE(visual->width(), 50.0);
    // The width handler moved x to 0 and marked the text: x and the attributes came later.
    QCOMPARE(visual->x(), 7.0);
    QObject *attributes = visual->attribute();
    QCOMPARE(attributes->property("text").toString(), QStringLiteral("saved"));
    // The fourth number of color(0,0,255,255) is the alpha, so the result equals the opaque
    // QColor(0, 0, 255).
    QCOMPARE(attributes->property("fill").value<QColor>(), QColor(0, 0, 255));
    QCOMPARE(attributes->property("area").toRectF(), QRectF(5, 6, 7, 8));

    // Members of the wrong type are skipped.
    QJsonObject wrong { { QStringLiteral("name"), QStringLiteral("w") },
                        { QStringLiteral("item_attributes"), 5 },
                        { QStringLiteral("attributes"), QJsonArray { 1, 2 } } };
    // The load still returns true. A number where the item state belongs and an array where the
    // attributes belong change nothing, so the text keeps the value of the first load.
    QVERIFY(visual->onSerialize(wrong, true));
    QCOMPARE(attributes->property("text").toString(), QStringLiteral("saved"));
}

// Checks that a slot holding an argument is loaded through that argument's onSerialize() instead
// of being overwritten, for a bare value as well as for a full object.
void TestZEditable::loadPassesArgumentsTheirObject()
{
    QScopedPointer<ZSymbolVisual> visual(createVisual(kProbeGuid));
    QVERIFY(visual);
    fake::ZArgument argument;
    QObject *attributes = visual->attribute();
    // The argument must be in the slot before the load, because the file holds only its data and
    // the load fills the object it finds there.
    attributes->setProperty("arg", QVariant::fromValue<QObject *>(&argument));

    // A bare value reaches the argument as {"value": value}.
    QJsonObject bare { { QStringLiteral("attributes"),
                         QJsonObject { { QStringLiteral("arg"), 5 } } } };
    QVERIFY(visual->onSerialize(bare, true));
    // The number 5 was wrapped on the way, so an argument has to understand only the object form.
    QCOMPARE(argument.lastLoaded, (QJsonObject { { QStringLiteral("value"), 5 } }));
    QCOMPARE(argument.value, 5.0);

    QJsonObject nested {
        { QStringLiteral("attributes"),
          QJsonObject { { QStringLiteral("arg"),
                          QJsonObject { { QStringLiteral("value"), 6 },
                                        { QStringLiteral("kind"), QStringLiteral("TEXT") } } } } }
    };
    // A value that is already an object goes through without a second wrapping: "value" is found
    // at the top level and gives 6.
    QVERIFY(visual->onSerialize(nested, true));
    QCOMPARE(argument.value, 6.0);
    // The property still holds the argument itself.
    QCOMPARE(attributes->property("arg").value<QObject *>(), &argument);
    // Emptied while the argument still exists, as it is destroyed before the visual.
    attributes->setProperty("arg", QVariant::fromValue<QObject *>(nullptr));
}

// A file must not rename the attribute object. The name stays "attributes", attribute() returns
// the same object, and the other value in the same load is still applied.
void TestZEditable::loadKeepsAttributeObjectName()
{
    QScopedPointer<ZSymbolVisual> visual(createVisual(kProbeGuid));
    QVERIFY(visual);
    QObject *attributes = visual->attribute();
    QJsonObject json { { QStringLiteral("attributes"),
                         QJsonObject { { QStringLiteral("objectName"), QStringLiteral("hijacked") },
                                       { QStringLiteral("text"), QStringLiteral("kept") } } } };
    QVERIFY(visual->onSerialize(json, true));
    QCOMPARE(attributes->objectName(), QStringLiteral("attributes"));
    QCOMPARE(visual->attribute(), attributes);
    QCOMPARE(attributes->property("text").toString(), QStringLiteral("kept"));
}

// Loads 102 undeclared names in one go to show that a file can add only a bounded number of
// dynamic properties to an element, and no very large value.
void TestZEditable::loadCapsUndeclaredAttributes()
{
    QScopedPointer<ZSymbolVisual> visual(createVisual(kProbeGuid));
    QVERIFY(visual);
    QJsonObject values;
    // The numbers are padded to three digits so that the names sort like their numbers, from
    // extra000 to extra099.
    for (int i = 0; i < 100; ++i)
        values.insert(QStringLiteral("extra%1").arg(i, 3, 10, QLatin1Char('0')), i);
    // 2 * 1024 * 1024 is 2097152 characters. Both names with "a" sort before the "extra" ones, so
    // neither outcome below can be put down to the bound having been reached already.
    values.insert(QStringLiteral("aHuge"), QString(2 * 1024 * 1024, QLatin1Char('x')));
    values.insert(QStringLiteral("aSmall"), QStringLiteral("small"));
    QJsonObject json { { QStringLiteral("attributes"), values } };
    QVERIFY(visual->onSerialize(json, true));

    QObject *attributes = visual->attribute();
    // Unknown names become dynamic properties, up to a bound; an oversized value is dropped.
    QCOMPARE(attributes->property("aSmall").toString(), QStringLiteral("small"));
    // property() returns an invalid variant for a name that is neither declared nor dynamic, which
    // proves that the value was dropped and not stored empty.
    QVERIFY(!attributes->property("aHuge").isValid());
    // With aSmall among the 64 names, at most 63 of the 100 extras found a place, which is why the
    // last one, extra099, is missing.
    QCOMPARE(attributes->dynamicPropertyNames().size(), 64);
    QCOMPARE(attributes->property("extra000").toDouble(), 0.0);
    QVERIFY(!attributes->property("extra099").isValid());
    // Declared properties are still read after the bound is reached.
    QJsonObject declared { { QStringLiteral("attributes"),
                             QJsonObject { { QStringLiteral("zzz"), 1 },
                                           { QStringLiteral("text"), QStringLiteral("t") } } } };
    // All 64 places are still taken from the first load. The text is a declared property and needs
    // none of them, so it is read all the same.
    QVERIFY(visual->onSerialize(declared, true));
    QCOMPARE(attributes->property("text").toString(), QStringLiteral("t"));
}

// Eleven keys are common to all three kinds and two depend on the kind: a symbol has opacityVs and
// rotationZ where a frame or visual has opacity and rotation.
void TestZEditable::itemAttributeKeys_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("keys");
    const QStringList common = {
        "baselineOffset", "clip",  "enabled", "height", "objectName", "scale",
        "visibleVs",      "width", "x",       "y",      "z"
    };
    QStringList symbol = common + QStringList { "opacityVs", "rotationZ" };
    QStringList element = common + QStringList { "opacity", "rotation" };
    // The two extra keys were appended behind "z", while the test compares against sorted keys.
    symbol.sort();
    element.sort();
    QTest::newRow("symbol") << "symbol" << symbol;
    QTest::newRow("frame") << "frame" << element;
    QTest::newRow("visual") << "visual" << element;
}

void TestZEditable::itemAttributeKeys()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, keys);
    QScopedPointer<QQuickItem> item;
    if (kind == QLatin1String("symbol"))
        item.reset(ZSymbol::createSymbol());
    else if (kind == QLatin1String("frame"))
        item.reset(
            resource().createFrameByGuid(ZTestTemplateLibrary::photoFrameGuid(), QVariant()));
    else
        item.reset(createVisual(ZTestTemplateLibrary::visualGuid()));
    QVERIFY(item);
    // An exact comparison: a property that newly gets into the saved item state fails here until
    // it is added to the lists above.
    QCOMPARE(sortedKeys(itemPropertiesToJson(item.data()).toObject()), keys);
    QVERIFY(itemPropertiesToJson(nullptr).toObject().isEmpty());
}

// Feeds a frame a mix of permitted and foreign keys, then a symbol the keys that belong to the
// other kinds, and checks that only the whitelisted ones have an effect.
void TestZEditable::itemAttributesFromFileSetOnlyWrittenKeys()
{
    QScopedPointer<ZSymbolFrame> frame(qobject_cast<ZSymbolFrame *>(
        resource().createFrameByGuid(ZTestTemplateLibrary::photoFrameGuid(), QVariant())));
    QVERIFY(frame);
    QQuickItem parent;
    // The frame gets a parent so that the null "parent" entry has something it could wrongly
    // clear.
    frame->setParentItem(&parent);
    // The foreign values differ from the Qt Quick defaults, for example smooth false and transform
    // origin 0 (TopLeft) instead of Center, so one that got through would show in the checks
    // below.
    const QJsonObject json { { QStringLiteral("visible"), false },
                             { QStringLiteral("state"), QStringLiteral("hacked") },
                             { QStringLiteral("antialiasing"), true },
                             { QStringLiteral("transformOrigin"), 0 },
                             { QStringLiteral("smooth"), false },
                             { QStringLiteral("parent"), QJsonValue() },
                             { QStringLiteral("rotationZ"), 45 },
                             { QStringLiteral("objectName"), QStringLiteral("f1") },
                             { QStringLiteral("enabled"), false },
                             { QStringLiteral("opacity"), 0.5 },
                             { QStringLiteral("rotation"), 30 },
                             { QStringLiteral("visibleVs"), false },
                             { QStringLiteral("width"), 30 } };
    jsonToItemProperties(frame.data(), json);
    // Written keys are applied, "enabled" always ends up true.
    QCOMPARE(frame->objectName(), QStringLiteral("f1"));
    QCOMPARE(frame->width(), 30.0);
    QCOMPARE(frame->opacity(), 0.5);
    QCOMPARE(frame->rotation(), 30.0);
    QVERIFY(!frame->visibleVs());
    // The file said false; the value is not taken over.
    QVERIFY(frame->isEnabled());
    // Everything else is out of a file's reach.
    QCOMPARE(frame->state(), QString());
    QVERIFY(!frame->antialiasing());
    QVERIFY(frame->smooth());
    QCOMPARE(frame->transformOrigin(), QQuickItem::Center);
    QCOMPARE(frame->parentItem(), &parent);
    // rotationZ belongs to symbols. On a frame it is dropped, and no dynamic property is created
    // for it as would happen for an unknown name in the attribute object.
    QVERIFY(!frame->property("rotationZ").isValid());
    // The parent is declared after the frame and destroyed first, so the frame is detached while
    // both still exist.
    frame->setParentItem(nullptr);

    // A symbol takes its opacity and rotation only through opacityVs and rotationZ.
    QScopedPointer<ZSymbol> symbol(ZSymbol::createSymbol());
    jsonToItemProperties(symbol.data(),
                         QJsonObject { { QStringLiteral("opacity"), 0.3 },
                                       { QStringLiteral("rotation"), 30 },
                                       { QStringLiteral("opacityVs"), 0.5 } });
    QCOMPARE(symbol->opacityVs(), 0.5);
    // opacityVs also drives the item's real opacity, hence 0.5; the 0.3 written under "opacity"
    // would show here if it had been applied.
    QCOMPARE(symbol->opacity(), 0.5);
    QCOMPARE(symbol->rotation(), 0.0);

    // A null target has to be accepted without effect, like the null item in itemAttributeKeys().
    jsonToItemProperties(nullptr, json);
}

// The type of the value decides: a QUrl counts with any scheme, a string only when it begins with
// a lower-case "file:" scheme, and lists and maps are searched to any depth shown here.
void TestZEditable::collectVariantResources_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("url of any scheme") << QVariant(QUrl(QStringLiteral("http://example.com/a.png")))
                                       << QStringList { "http://example.com/a.png" };
    QTest::newRow("file url") << QVariant(QUrl(QStringLiteral("file:///data/a.png")))
                              << QStringList { "file:///data/a.png" };
    QTest::newRow("file string") << QVariant(QStringLiteral("file:///data/b.png"))
                                 << QStringList { "file:///data/b.png" };
    QTest::newRow("upper-case scheme string")
        << QVariant(QStringLiteral("FILE:///data/b.png")) << QStringList();
    QTest::newRow("plain string") << QVariant(QStringLiteral("image/b.png")) << QStringList();
    QTest::newRow("number") << QVariant(3.5) << QStringList();
    QVariantMap inner { { QStringLiteral("u"), QUrl(QStringLiteral("qrc:/x.png")) },
                        { QStringLiteral("s"), QStringLiteral("file:///m.png") } };
    // A map inside a list inside a map. Of the four leaves, the plain "x" is dropped and the other
    // three are expected in sorted order.
    QVariantList list { QStringLiteral("file:///l.png"), inner, QStringLiteral("x") };
    QTest::newRow("nested lists and maps")
        << QVariant(QVariantMap { { QStringLiteral("list"), list } })
        << QStringList { "file:///l.png", "file:///m.png", "qrc:/x.png" };
}

void TestZEditable::collectVariantResources()
{
    QFETCH(QVariant, value);
    QFETCH(QStringList, expected);
    // The call that follows needs its leading "::", because this slot has the same name and would
    // otherwise hide the free function.
    QSet<QUrl> urls;
    ::collectVariantResources(urls, value);
    QStringList found;
    for (const QUrl &url : urls)
        found.append(url.toString());
    // A QSet has no fixed order, so the urls are sorted before they are compared with the expected
    // list.
    found.sort();
    QCOMPARE(found, expected);
}

void TestZEditable::usedResources()
{
    QScopedPointer<ZSymbolVisual> bare(createVisual(kBareGuid));
    QVERIFY(bare);
    QSet<QUrl> urls;
    // Without an attribute object there is nothing to collect: the call returns false and leaves
    // the set as it was.
    QVERIFY(!bare->usedResources(urls));
    QVERIFY(urls.isEmpty());

    QScopedPointer<ZSymbolVisual> visual(createVisual(kProbeGuid));
    QVERIFY(visual);
    fake::ZArgument argument;
    QObject *attributes = visual->attribute();
    attributes->setProperty("arg", QVariant::fromValue<QObject *>(&argument));
    // The two urls arrive by different ways: this one as a string value of the attribute object,
    // the other from the argument's own usedResources().
    attributes->setProperty("text", QStringLiteral("file:///pictures/p.png"));
    QVERIFY(visual->usedResources(urls));
    QCOMPARE(urls,
             (QSet<QUrl> { QUrl(QStringLiteral("file:///pictures/p.png")),
                           QUrl(QStringLiteral("file:///arguments/table.json")) }));
    attributes->setProperty("arg", QVariant::fromValue<QObject *>(nullptr));
}

void TestZEditable::templateCalls()
{
    QScopedPointer<ZSymbolVisual> visual(createVisual(kProbeGuid));
    QVERIFY(visual);
    // The library gave the GUID; it stays fixed.
    QCOMPARE(visual->guidTemplate(), kProbeGuid);
    // A second GUID is ignored, so an element cannot be passed off as coming from another
    // template.
    visual->setGuidTemplate(QStringLiteral("other"));
    QCOMPARE(visual->guidTemplate(), kProbeGuid);
    QCOMPARE(visual->property("templateGuid").toString(), kProbeGuid);
    QCOMPARE(visual->property("attributeObject").value<QObject *>(), visual->attribute());

    // Templates naming no editor or panel give none.
    QVERIFY(!visual->editor());
    QVERIFY(!visual->attributeEditor());

    // The call runs the template's onSetArgs function, which puts "args:" in front of what it was
    // given.
    visual->setArgs(QStringLiteral("go"));
    QCOMPARE(visual->attribute()->property("text").toString(), QStringLiteral("args:go"));
    QScopedPointer<ZSymbolVisual> bare(createVisual(kBareGuid));
    // This template defines no onSetArgs; the call must simply do nothing.
    bare->setArgs(QStringLiteral("ignored"));

    // A shape hands the arguments to its geometry.
    fake::ZShape shape;
    ZGeometry geometry;
    shape.shapeGeometry = &geometry;
    // The signal serves as the sign that the arguments reached the geometry, as the fake shape
    // itself does nothing with them.
    QSignalSpy geometryArgs(&geometry, &ZGeometry::controlPointChanged);
    shape.setArgs(QVariantMap { { QStringLiteral("w"), 1 } });
    QCOMPARE(geometryArgs.count(), 1);

    QSignalSpy expand(visual.data(), &ZEditable::expandChanged);
    QVERIFY(visual->expand());
    visual->setExpand(true);
    visual->setExpand(false);
    // An element starts expanded, so setExpand(true) changes nothing and stays silent; only the
    // step to false emits.
    QCOMPARE(expand.count(), 1);

    QSignalSpy grab(visual.data(), &ZEditable::grabImageBegin);
    visual->beforeGrabImage();
    QCOMPARE(grab.count(), 1);
}

// One row per type name, so a type that cannot be created from QML is reported by its own name.
void TestZEditable::qmlTypes_data()
{
    QTest::addColumn<QString>("type");
    for (const char *type :
         { "ZAttribute", "ZAttributeEditor", "ZEditor", "ZEditable", "ZAbstractSymbolElement",
           "ZSymbolVisual", "ZSymbolEffect", "ZSymbolEffectGroup", "ZSymbolFrame" })
        QTest::newRow(type) << QString::fromLatin1(type);
}

void TestZEditable::qmlTypes()
{
    QFETCH(QString, type);
    // Builds a two-line QML text such as "import Zekra 1.0" followed by "ZEditor {}", which works
    // only if the type is registered and can be created.
    QScopedPointer<QObject> object(m_core.createQml("import Zekra 1.0\n" + type.toUtf8() + " {}"));
    QVERIFY(object);
    // inherits() compares C++ class names, so the QML name has to match the class of the object or
    // one of its bases.
    QVERIFY(object->inherits(type.toLatin1()));
}

// The moc include has to stay in this source file, because the classes with Q_OBJECT are defined
// here and not in a header.
ZEKRA_TEST_MAIN(TestZEditable)

#include "tst_zeditable.moc"
