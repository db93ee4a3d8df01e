// Module "Zekra" 1.0 as QML sees it: every creatable type instantiates, and the singletons
// and context properties resolve.
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include <QHash>
#include <QMetaObject>

// Runs small QML snippets that import Zekra 1.0 against one started core and checks the objects
// that come back. The two data functions turn lists of names into rows, and their test functions
// paste each row's name into QML source and pass it to the fixture's createQml. Two further tests
// set properties on geometries and read enum values, so they cover behaviour beyond creation. The
// core is shared by all rows and has to be started before the first snippet and stopped after the
// last. Results are held in scoped pointers local to a test function, so a row's objects are gone
// before the next row begins.
class TestZQmlModule : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the test functions and skips them if it fails, so no snippet
    // is created on a core that did not start.
    void initTestCase() { QVERIFY(m_core.start()); }
    void cleanupTestCase() { m_core.stop(); }

    // Qt Test pairs this with creatableTypes() by the _data suffix; a type added to the list needs
    // no other change unless its C++ class name differs from its QML name.
    void creatableTypes_data()
    {
        QTest::addColumn<QString>("type");
        // In the module's registration order.
        const char *const types[] = {
            "ZTmTerminal",
            "ZTmClient",
            "ZTmServer",
            "ZMattingResultView",
            "ZMattingShapeView",
            "ZPopup",
            "ZAttribute",
            "ZAttributeEditor",
            "ZExplorer",
            "ZTool",
            "ZCreator",
            "ZEditor",
            "ZShapeEditorContent",
            "ZEditable",
            "ZAbstractSymbolElement",
            "ZSymbolVisual",
            "ZSymbolEffect",
            "ZSymbolEffectGroup",
            "ZSymbolFrame",
            "ZSymbol",
            "ZBackground",
            "ZPage",
            "ZStage",
            "ZBlenderBase",
            "ZDocumentTemplate",
            "ZRichTextEditor",
            "ZPlainTextEditor",
            "ZExplorerReferece",
            "ZCreatorOption",
            "ZGeometry",
            "ZRectangle",
            "ZCubicLine",
            "ZQuadLine",
            "ZRegularPolygon",
            "ZShapeLine",
            "ZShapeCircle",
            "ZShapeBezier",
            "ZSVGShape",
            "ZShapePath",
            "ZShapeText",
            "ZShapePolygon",
            "ZShapeCircleSector",
            "ZShapeAngleRing",
            "ZRectangleTail",
            "ZRoundTail",
            "ZCircleTail",
            "ZRoundArrow",
            "ZShapeArc",
            "ZBezierArc",
            "ZBrokenLine",
            "ZCircleRing",
            "ZShape3PArc",
            "ZAttributePoint",
            "ZAttributePointModel",
            "ZShape",
            "ZStyleShape",
            "ZTextShape",
            "ZSvgImage",
            "ZShapeAttributeEditor",
            "ZPatternIcon",
            "ZShapeStyleIcon",
            "ZGradientModel",
            "ZGradient",
            "ZSvgBackground",
            "ZHistogram",
            "ZCanvas",
            "ZColorDialogHelper",
            "ZTextTreeNode",
            "ZTextTree",
            "ZArgument",
            "ZString",
            "ZUrl",
            "ZImageUrl",
            "ZImageSetArgument",
            "ZVideoUrl",
            "ZAudioUrl",
            "ZVectorGraphArgument",
            "ZTableArgument",
            "ZCurveMorphEffectEditorContent",
            "ZArcMorphEffectEditorContent",
            "ZPathTileEffectContent",
            "ZCameraAndOutput",
            "ZVideoProbe",
            "ZMagicMattingCreator",
            "ZMeasurementTransform",
            "ZCanvas3D",
            "Z3DVisual",
            "ZMapStage",
            "ZMapGrid",
            "ZMapBorderBase",
            "ZMapDecoration",
            "ZSpatialScaleBar",
            "ZChartView",
            "ZPieChart",
            "ZBarChart",
            "ZSplineChart",
            "ZMapChart",
            "ZMapChartPreview",
            "ZGisRegionSource",
            "ZShapeColorIcon",
            "ZShapeStrokeStyleIcon",
            "ZStageThumbnail",
            // Registered by the modules that start with the core.
            "ZUserRecord",
            "ZPackage",
            "ZPackagePublisher",
            "ZHttpRequest",
            "ZMilitaryGeometry",
            "ZMilitaryCreator",
        };
        // The type name doubles as the row name, so a failure names the type and a single one can
        // be run, as in creatableTypes:ZPopup.
        for (const char *type : types)
            QTest::newRow(type) << QString::fromLatin1(type);
    }

    void creatableTypes()
    {
        QFETCH(QString, type);
        // For the row ZPopup the source is "import Zekra 1.0", a line break, then "ZPopup {}". The
        // line break ends the import statement.
        QScopedPointer<QObject> object(
            m_core.createQml("import Zekra 1.0\n" + type.toUtf8() + " {}"));
        // QVERIFY returns from the function on null, which guards the dereferences below.
        QVERIFY(object);
        // The blender class is known to QML as "ZBlenderBase"; the built-in geometries without
        // properties of their own report the class name of their base.
        // They share one meta-object, so the control point count tells that QML made the
        // right class.
        static const QHash<QString, int> nativeControlPoints = {
            { "ZCubicLine", 4 },     { "ZQuadLine", 3 },  { "ZShapeLine", 2 },
            { "ZRectangleTail", 6 }, { "ZRoundTail", 7 }, { "ZCircleTail", 6 },
            { "ZRoundArrow", 8 },    { "ZBezierArc", 3 }, { "ZBrokenLine", 3 },
        };
        // By default the C++ class is expected to carry the QML name; the two branches below
        // replace it where it does not.
        QByteArray className = type.toLatin1();
        if (type == QLatin1String("ZBlenderBase"))
            className = "ZBlender";
        else if (nativeControlPoints.contains(type))
            className = "ZNativeGeometry";
        // inherits() accepts the class itself or a base of the object's class, so for the native
        // geometries it proves the shared base and not which geometry was made.
        QVERIFY(object->inherits(className));
        if (nativeControlPoints.contains(type)) {
            // No table entry is -1, so a count that was never filled in cannot pass the
            // comparison.
            int count = -1;
            // The call goes by name through the meta-object and returns false if no invokable
            // method of that name exists. A ZCubicLine row must yield 4 here, a ZShapeLine row 2.
            QVERIFY(QMetaObject::invokeMethod(object.data(), "controlPointCount",
                                              Q_RETURN_ARG(int, count)));
            QCOMPARE(count, nativeControlPoints.value(type));
        }
    }

    // Template QML configures the geometries through their properties.
    void geometryProperties()
    {
        // QtObject has no default property to take nested children, so each geometry is the value
        // of a typed property, which also gives the test a name to fetch it by.
        QScopedPointer<QObject> root(m_core.createQml(
            "import QtQuick 2.5\nimport Zekra 1.0\nQtObject {\n"
            "  property ZRectangle rectangle: ZRectangle { radiu: 20 }\n"
            "  property ZRegularPolygon polygon: ZRegularPolygon {\n"
            "    edgeNum: 6; starMode: true; curveRatio: 0.25 }\n"
            "  property ZShapeArc arc: ZShapeArc { startAngle: 300 }\n"
            "  property ZShapeCircleSector pie: ZShapeCircleSector { startAngle: 400 }\n"
            "}"));
        QVERIFY(root);
        // Looks a geometry up by its property name, not by an id; an unknown name or a different
        // kind of value gives a null pointer.
        auto child = [&](const char *name) { return root->property(name).value<QObject *>(); };
        // The values expected here and below are all non-zero, so a missing property, which
        // converts to 0 or false, fails the comparison.
        QCOMPARE(child("rectangle")->property("radiu").toDouble(), 20.0);
        QCOMPARE(child("polygon")->property("edgeNum").toInt(), 6);
        QCOMPARE(child("polygon")->property("starMode").toBool(), true);
        QCOMPARE(child("polygon")->property("curveRatio").toDouble(), 0.25);
        // 300 is less than a full turn and reads back unchanged.
        QCOMPARE(child("arc")->property("startAngle").toDouble(), 300.0);
        // The circle sector reduces its angle by a full turn: 400 is set and 400 - 360 = 40 is
        // read back.
        QCOMPARE(child("pie")->property("startAngle").toDouble(), 40.0);
    }

    // The canvas editor is made by the resource library; QML reads its editing modes.
    void canvasEditorModes()
    {
        // The enum values are read through the type name, without an instance. An int property
        // starts at 0, so a lookup that fails cannot be taken for the 2 or 6 expected below.
        QScopedPointer<QObject> root(
            m_core.createQml("import QtQuick 2.5\nimport Zekra 1.0\nQtObject {\n"
                             "  property int smear: ZCanvasEditor.Smear\n"
                             "  property int fill: ZCanvasEditor.MattingFill\n}"));
        QVERIFY(root);
        QCOMPARE(root->property("smear").toInt(), 2);
        QCOMPARE(root->property("fill").toInt(), 6);
        // The lookups above show that the name resolves, yet creating an instance from QML has to
        // fail and give null.
        QScopedPointer<QObject> made(m_core.createQml("import Zekra 1.0\nZCanvasEditor {}"));
        QVERIFY(!made);
    }

    // Singletons and context properties share one list because QML reads both as a bare
    // identifier.
    void singletonsAndContextProperties_data()
    {
        QTest::addColumn<QString>("expression");
        const char *const names[] = {
            "Zekra",
            "Resource",
            "Explorer",
            "Selector",
            "Pan",
            "SmartShapeCreator",
            "SmartMattingPixel",
            "FormatBrush",
            "SymbolOutline",
            "SymbolMerge",
            "Document",
            "Designer",
            "History",
            "Clipboard",
            "ToolTip",
            "MapEditor",
            "Logger",
            "TmServer",
            "GeoUtil",
            "Store",
            "User",
            "Downloader",
            "UserOperation",
            "NetHelper",
            "Publisher",
            "uiStyle",
            "zMath",
        };
        for (const char *name : names)
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void singletonsAndContextProperties()
    {
        QFETCH(QString, expression);
        // The row History becomes "property QtObject target: History", so the name has to resolve
        // to an object for target to be set.
        QScopedPointer<QObject> object(m_core.createQml(
            "import QtQuick 2.5\nimport Zekra 1.0\nQtObject { property QtObject target: " +
            expression.toUtf8() + " }"));
        QVERIFY(object);
        // A separate check is needed because an unresolved name is a binding error at run time:
        // the outer QtObject is still created and target merely stays null.
        QVERIFY(object->property("target").value<QObject *>());
    }

private:
    ZekraCoreFixture m_core;
};

// The moc include has to follow because the Q_OBJECT class is defined in this source file and not
// in a header.
ZEKRA_TEST_MAIN(TestZQmlModule)
#include "tst_zqmlmodule.moc"
