// Module "Zekra" 1.0 as QML sees it: every creatable type instantiates, and the singletons
// and context properties resolve.
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

class TestZQmlModule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_core.start()); }
    void cleanupTestCase() { m_core.stop(); }

    void creatableTypes_data()
    {
        QTest::addColumn<QString>("type");
        // In the module's registration order.
        const char *const types[] = {
            "ZTmTerminal", "ZTmClient", "ZTmServer", "ZPopup", "ZAttribute", "ZAttributeEditor",
            "ZExplorer", "ZTool", "ZCreator", "ZEditor", "ZEditable", "ZAbstractSymbolElement",
            "ZSymbolVisual", "ZSymbolEffect", "ZSymbolEffectGroup", "ZSymbolFrame", "ZSymbol",
            "ZBackground", "ZPage", "ZStage", "ZBlenderBase", "ZDocumentTemplate",
            "ZExplorerReferece", "ZCreatorOption", "ZGeometry", "ZAttributePoint",
            "ZAttributePointModel", "ZGradientModel", "ZGradient", "ZColorDialogHelper",
            "ZTextTreeNode", "ZTextTree", "ZArgument", "ZString", "ZUrl", "ZImageUrl",
            "ZImageSetArgument", "ZVideoUrl", "ZAudioUrl", "ZVectorGraphArgument",
            "ZTableArgument", "ZMagicMattingCreator", "ZMeasurementTransform",
            // Registered by the modules that start with the core.
            "ZUserRecord", "ZPackage", "ZPackagePublisher", "ZHttpRequest", "ZMilitaryGeometry",
            "ZMilitaryCreator",
        };
        for (const char *type : types)
            QTest::newRow(type) << QString::fromLatin1(type);
    }

    void creatableTypes()
    {
        QFETCH(QString, type);
        QScopedPointer<QObject> object(m_core.createQml("import Zekra 1.0\n" + type.toUtf8() + " {}"));
        QVERIFY(object);
        // The blender class is known to QML as "ZBlenderBase".
        const QByteArray className =
            type == QLatin1String("ZBlenderBase") ? QByteArray("ZBlender") : type.toLatin1();
        QVERIFY(object->inherits(className));
    }

    void singletonsAndContextProperties_data()
    {
        QTest::addColumn<QString>("expression");
        const char *const names[] = {
            "Zekra", "Resource", "Explorer", "Selector", "Pan", "SmartShapeCreator",
            "SmartMattingPixel", "FormatBrush", "SymbolOutline", "SymbolMerge", "Document",
            "Designer", "History", "Clipboard", "ToolTip", "MapEditor", "Logger", "TmServer",
            "GeoUtil", "Store", "User", "Downloader", "UserOperation", "NetHelper", "Publisher",
            "uiStyle", "zMath",
        };
        for (const char *name : names)
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void singletonsAndContextProperties()
    {
        QFETCH(QString, expression);
        QScopedPointer<QObject> object(m_core.createQml(
            "import QtQuick 2.5\nimport Zekra 1.0\nQtObject { property QtObject target: "
            + expression.toUtf8() + " }"));
        QVERIFY(object);
        QVERIFY(object->property("target").value<QObject *>());
    }

private:
    ZekraCoreFixture m_core;
};

ZEKRA_TEST_MAIN(TestZQmlModule)
#include "tst_zqmlmodule.moc"
