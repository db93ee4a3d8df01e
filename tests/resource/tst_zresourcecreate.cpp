// Elements made from library templates by GUID: the kinds, the arguments and GUID they get,
// and every template that must not run (unknown, wrong kind or class, broken, unlisted, or
// lying outside the library). Objects read back from collected items: backgrounds, symbols,
// effect groups, stages and document templates, the favourite kinds each accepts, the order
// of packages, and the usage count of every creation.
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "Store/ZUserOperation.h"
#include "document/ZBackground.h"
#include "document/ZBlender.h"
#include "document/ZDocument.h"
#include "document/ZDocumentTemplate.h"
#include "document/ZEditable.h"
#include "document/ZGrabObject.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZSymbolVisual.h"
#include "document/geometry/ZGeometry.h"
#include "resource/Categorize/ZCategorize.h"
#include "resource/Categorize/ZFavorite.h"
#include "resource/Categorize/ZSubCategorize.h"
#include "resource/Template/ZBlenderTemplate.h"
#include "resource/Template/ZTemplate.h"
#include "resource/ZResource.h"
#include "resource/ZResourcePackage.h"
#include "resource/ZResourcePackages.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"
#include "visuals/ZShape.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QScopedPointer>
#include <QTemporaryDir>

#include <memory>

namespace {

using Library = ZTestTemplateLibrary;

const QString kWrongClass = QStringLiteral("0BAD0000-0000-4000-8000-000000000001");
const QString kWrongType = QStringLiteral("0BAD0000-0000-4000-8000-000000000002");
const QString kBroken = QStringLiteral("0BAD0000-0000-4000-8000-000000000003");
const QString kUnlisted = QStringLiteral("0BAD0000-0000-4000-8000-000000000004");
const QString kLinkedFolder = QStringLiteral("0BAD0000-0000-4000-8000-000000000005");
const QString kLinkedQml = QStringLiteral("0BAD0000-0000-4000-8000-000000000006");
const QString kWrongClassBlender = QStringLiteral("0BAD0000-0000-4000-8000-000000000007");

// Templates that report when their arguments arrive, and a background that takes arguments.
const QString kOrderVisual = QStringLiteral("0C0D0000-0000-4000-8000-000000000001");
const QString kOrderGeometry = QStringLiteral("0C0D0000-0000-4000-8000-000000000002");
const QString kArgsBackground = QStringLiteral("0C0D0000-0000-4000-8000-000000000003");
// A GUID held by a background template of another type and by a collected background.
const QString kFallThrough = QStringLiteral("0C0D0000-0000-4000-8000-000000000004");
// Items put into the live template categories: templates without QML, and a visual template
// in the page-transition category.
const QString kNoQmlVisual = QStringLiteral("0C0D0000-0000-4000-8000-000000000005");
const QString kNoQmlEffect = QStringLiteral("0C0D0000-0000-4000-8000-000000000006");
const QString kNoQmlBlender = QStringLiteral("0C0D0000-0000-4000-8000-000000000007");
const QString kVisualInBlenders = QStringLiteral("0C0D0000-0000-4000-8000-000000000008");

// Packages: the index lists the first before the second, although its GUID sorts after it.
const QString kFirstPackage = QStringLiteral("C5000000-0000-4000-8000-000000000002");
const QString kSecondPackage = QStringLiteral("C5000000-0000-4000-8000-000000000001");
const QString kHiddenPackage = QStringLiteral("C5000000-0000-4000-8000-000000000003");
const QString kEmptyPackage = QStringLiteral("C5000000-0000-4000-8000-000000000004");
// Collected items.
const QString kBackground = QStringLiteral("C6000000-0000-4000-8000-000000000001");
const QString kBackgroundOtherKind = QStringLiteral("C6000000-0000-4000-8000-000000000002");
const QString kBackgroundHoldingStage = QStringLiteral("C6000000-0000-4000-8000-000000000003");
const QString kBackgroundNamingItself = QStringLiteral("C6000000-0000-4000-8000-000000000004");
const QString kSymbol = QStringLiteral("C6000000-0000-4000-8000-000000000010");
const QString kSymbolInBoth = QStringLiteral("C6000000-0000-4000-8000-000000000011");
const QString kSymbolOtherKind = QStringLiteral("C6000000-0000-4000-8000-000000000012");
const QString kHiddenSymbol = QStringLiteral("C6000000-0000-4000-8000-000000000013");
// Its file is replaced, after the library read it, by a link to another package's symbol.
const QString kRelinkedSymbol = QStringLiteral("C6000000-0000-4000-8000-000000000014");
const QString kEffectGroup = QStringLiteral("C6000000-0000-4000-8000-000000000020");
const QString kEffectGroupMissing = QStringLiteral("C6000000-0000-4000-8000-000000000021");
const QString kEffectGroupOtherKind = QStringLiteral("C6000000-0000-4000-8000-000000000022");
const QString kStage = QStringLiteral("C6000000-0000-4000-8000-000000000030");
const QString kDocument = QStringLiteral("C6000000-0000-4000-8000-000000000040");

// A visual that reports its creation to the test through the context property "probe".
const QByteArray kProbeVisual = "import QtQuick 2.5\nimport Zekra 1.0\n"
                                "ZSymbolVisual { Component.onCompleted: probe.made(this) }\n";
const QByteArray kProbeItem =
    "import QtQuick 2.5\nItem { Component.onCompleted: probe.made(this) }\n";
// A visual and a geometry that report the moment their arguments arrive.
const QByteArray kOrderVisualQml =
    "import QtQuick 2.5\nimport Zekra 1.0\n"
    "ZSymbolVisual { id: root; function onSetArgs(args) { probe.argsArrived(root) } }\n";
const QByteArray kOrderGeometryQml =
    "import QtQuick 2.5\nimport Zekra 1.0\n"
    "ZRectangle { id: root; function onSetArgs(args) { probe.argsArrived(root) } }\n";
const QByteArray kArgsBackgroundQml = R"(import QtQuick 2.5
import Zekra 1.0
ZBackground {
    function onSetArgs(args) { attr.label = args.label }
    ZAttribute {
        id: attr
        property string label: "background"
    }
}
)";

// The creation operations, in the order of the usage-count table.
enum Creation {
    CreateVisual,
    CreateBackground,
    CreateEffect,
    CreateFrame,
    CreateBlender,
    CreateEffectGroup,
    CreateSymbol,
    CreateStage,
    CreateDocumentTemplate
};

// What a creation made, owned by the caller; null when nothing was made.
std::unique_ptr<QObject> runCreation(Creation creation, const QString &guid)
{
    QObject *made = nullptr;
    switch (creation) {
    case CreateVisual:
        made = resource().createVisualByGuid(guid, QVariant());
        break;
    case CreateBackground:
        made = resource().createBackgroundByGuid(guid);
        break;
    case CreateEffect:
        made = resource().createEffectByGuid(guid, QVariant());
        break;
    case CreateFrame:
        made = resource().createFrameByGuid(guid, QVariant());
        break;
    case CreateBlender:
        made = resource().createBlenderByGuid(guid);
        break;
    case CreateEffectGroup:
        made = resource().createEffectGroupByGuid(guid);
        break;
    case CreateSymbol:
        made = resource().createSymbolByGuid(guid);
        break;
    case CreateStage:
        made = resource().createStageByGuid(guid);
        break;
    case CreateDocumentTemplate:
        made = resource().createDocumentTemplateByGuid(guid);
        break;
    }
    return std::unique_ptr<QObject>(made);
}

// A free symbol holding a new plain visual whose "label" attribute is label.
std::unique_ptr<ZSymbol> labelledSymbol(const QString &label)
{
    auto *visual = qobject_cast<ZSymbolVisual *>(
        resource().createVisualByGuid(Library::visualGuid(), QVariant()));
    if (!visual || !visual->attribute())
        return nullptr;
    visual->attribute()->setProperty("label", label);
    std::unique_ptr<ZSymbol> symbol(ZSymbol::createSymbol());
    symbol->setVisual(visual, true);
    return symbol;
}

QString labelOf(const ZSymbol *symbol)
{
    if (!symbol || !symbol->visual() || !symbol->visual()->attribute())
        return QString();
    return symbol->visual()->attribute()->property("label").toString();
}

enum Kind { Visual, Effect, Frame, Background };

ZGrabObject *create(Kind kind, const QString &guid, const QVariant &args = QVariant())
{
    switch (kind) {
    case Visual:
        return resource().createVisualByGuid(guid, args);
    case Effect:
        return resource().createEffectByGuid(guid, args);
    case Frame:
        return resource().createFrameByGuid(guid, args);
    case Background:
        return resource().createBackgroundByGuid(guid, args);
    }
    return nullptr;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestZResourceCreate : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE void made(QObject *object) { m_made.append(object); }
    // The template GUID an element or geometry carries when its arguments arrive.
    Q_INVOKABLE void argsArrived(QObject *object)
    {
        if (auto *editable = qobject_cast<ZEditable *>(object))
            m_guidAtArgs = editable->guidTemplate();
        else if (auto *geometry = qobject_cast<ZGeometry *>(object))
            m_guidAtArgs = geometry->guidTemplate();
        ++m_argsCalls;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_core.installTestTemplates());
        Library library(m_core.templateFolder());
        QVERIFY(library.addTemplate(Library::Visual, kWrongClass, QStringLiteral("TT_VISUAL"),
                                    kProbeItem));
        QVERIFY(library.addTemplate(Library::Visual, kWrongType, QStringLiteral("TT_EFFECT"),
                                    kProbeVisual));
        QVERIFY(library.addTemplate(Library::Visual, kBroken, QStringLiteral("TT_VISUAL"),
                                    "import QtQuick 2.5\nItem {\n"));
        QVERIFY(library.addTemplate(Library::Blender, kWrongClassBlender, QString(), kProbeItem));

        // A template folder that the category's index does not list.
        const QString unlisted = library.templateFolder(Library::Visual, kUnlisted);
        QVERIFY(
            writeFile(unlisted + QStringLiteral("/info.json"),
                      QJsonDocument(QJsonObject { { "type", "TT_VISUAL" }, { "guid", kUnlisted } })
                          .toJson()));
        QVERIFY(writeFile(unlisted + QStringLiteral("/define.qml"), kProbeVisual));

        // Templates that reach outside the library through symbolic links: a whole template
        // folder, and the QML file of an otherwise ordinary folder. Both are listed.
        const QString outside =
            QDir::cleanPath(m_core.templateFolder() + QStringLiteral("/../Outside"));
        QVERIFY(writeFile(
            outside + QStringLiteral("/folder/info.json"),
            QJsonDocument(QJsonObject { { "type", "TT_VISUAL" }, { "guid", kLinkedFolder } })
                .toJson()));
        QVERIFY(writeFile(outside + QStringLiteral("/folder/define.qml"), kProbeVisual));
        QVERIFY(writeFile(outside + QStringLiteral("/define.qml"), kProbeVisual));
        QVERIFY(library.addTemplate(Library::Visual, kLinkedFolder, QStringLiteral("TT_VISUAL"),
                                    kProbeVisual));
        const QString linkedFolder = library.templateFolder(Library::Visual, kLinkedFolder);
        QVERIFY(QDir(linkedFolder).removeRecursively());
        QVERIFY(QFile::link(outside + QStringLiteral("/folder"), linkedFolder));
        QVERIFY(library.addTemplate(Library::Visual, kLinkedQml, QStringLiteral("TT_VISUAL"),
                                    kProbeVisual));
        const QString linkedQml =
            library.templateFolder(Library::Visual, kLinkedQml) + QStringLiteral("/define.qml");
        QVERIFY(QFile::remove(linkedQml));
        QVERIFY(QFile::link(outside + QStringLiteral("/define.qml"), linkedQml));

        // queryIcon answers only an icon file that exists.
        QVERIFY(writeFile(library.templateFolder(Library::Frame, Library::photoFrameGuid()) +
                              QStringLiteral("/icon.png"),
                          "png"));

        // Creation by GUID: the library's creation templates, the argument probes, a
        // template in the visual category under the shape group's GUID (never to be used),
        // and a background template of another type under a collected background's GUID.
        QVERIFY(library.addCreationTemplates());
        QVERIFY(library.addTestBlender());
        QVERIFY(library.addTemplate(Library::Visual, kOrderVisual, QStringLiteral("TT_VISUAL"),
                                    kOrderVisualQml));
        QVERIFY(library.addTemplate(Library::Visual, kOrderGeometry, QStringLiteral("TT_VISUAL"),
                                    kOrderGeometryQml));
        QVERIFY(library.addTemplate(Library::Background, kArgsBackground,
                                    QStringLiteral("TT_BACKGROUND"), kArgsBackgroundQml));
        QVERIFY(library.addTemplate(Library::Visual, ZResource::defaltShapeGroup(),
                                    QStringLiteral("TT_VISUAL"), kProbeItem));
        QVERIFY(library.addTemplate(Library::Background, kFallThrough, QStringLiteral("TT_EFFECT"),
                                    kProbeItem));

        QVERIFY(m_core.start());
        m_core.engine()->rootContext()->setContextProperty(QStringLiteral("probe"), this);

        // Collected items are saved as the program saves them, with the core running; then
        // the library reads its folders again.
        QVERIFY(writeCollectedItems());
        resource().uninitialize();
        QVERIFY(resource().initialize(QUrl::fromLocalFile(m_core.templateFolder()),
                                      QUrl::fromLocalFile(m_core.resourceFolder())));
        const QString relinked = Library::packageFolder(m_core.resourceFolder(), kFirstPackage) +
            QStringLiteral("/Symbol/") + kRelinkedSymbol + QStringLiteral("/favority.json");
        QVERIFY(QFile::remove(relinked));
        QVERIFY(QFile::link(Library::packageFolder(m_core.resourceFolder(), kSecondPackage) +
                                QStringLiteral("/Symbol/") + kSymbolInBoth +
                                QStringLiteral("/favority.json"),
                            relinked));
        // Uses are counted only while a document is open.
        QVERIFY(document().create(nullptr));
    }

    void cleanupTestCase()
    {
        document().close();
        m_core.stop();
    }

    void init()
    {
        m_made.clear();
        m_guidAtArgs = QStringLiteral("no arguments");
        m_argsCalls = 0;
    }

    void createsEachKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("guid");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("typeInfo");
        QTest::newRow("visual") << int(Visual) << Library::visualGuid()
                                << QStringLiteral("ZSymbolVisual") << QStringLiteral("VISUAL:");
        QTest::newRow("text visual")
            << int(Visual) << Library::textVisualGuid() << QStringLiteral("ZSymbolVisual")
            << QStringLiteral("VISUAL:");
        QTest::newRow("photo frame") << int(Frame) << Library::photoFrameGuid()
                                     << QStringLiteral("ZSymbolFrame") << QStringLiteral("FRAME:");
        QTest::newRow("rectangle frame")
            << int(Frame) << Library::rectangleFrameGuid() << QStringLiteral("ZSymbolFrame")
            << QStringLiteral("FRAME:");
        QTest::newRow("effect") << int(Effect) << Library::effectGuid()
                                << QStringLiteral("ZSymbolEffect") << QStringLiteral("EFFECT:");
        QTest::newRow("transform effect")
            << int(Effect) << Library::transformEffectGuid() << QStringLiteral("ZSymbolEffect")
            << QStringLiteral("EFFECT:");
        QTest::newRow("background")
            << int(Background) << Library::backgroundGuid() << QStringLiteral("ZBackground")
            << QStringLiteral("BACKGROUND:");
        QTest::newRow("image visual in lower case")
            << int(Visual) << Library::imageVisualGuid() << QStringLiteral("ZSymbolVisual")
            << QStringLiteral("VISUAL:");
    }

    void createsEachKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, guid);
        QFETCH(QString, className);
        QFETCH(QString, typeInfo);
        if (!hasQmlType(className))
            QSKIP("this element class is not a registered QML type");
        QScopedPointer<ZGrabObject> element(create(Kind(kind), guid));
        QVERIFY(element);
        QVERIFY(ZGrabObject::isClass(element.data(), className.toLatin1().constData()));
        auto *editable = qobject_cast<ZEditable *>(element.data());
        QVERIFY(editable);
        QCOMPARE(editable->guidTemplate(), guid);
        QCOMPARE(element->getTypeInfo(), typeInfo + guid);
        QVERIFY(editable->attribute());
        // The engine object holds it as parent; the caller takes it over.
        QCOMPARE(element->parent(), static_cast<QObject *>(&zekra()));
    }

    void argumentsGoToTheElement_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("guid");
        QTest::addColumn<QVariant>("args");
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("visual without args")
            << int(Visual) << Library::visualGuid() << QVariant() << QStringLiteral("label")
            << QVariant(QStringLiteral("visual"));
        QTest::newRow("visual with args")
            << int(Visual) << Library::visualGuid()
            << QVariant(QVariantMap { { "label", "from args" }, { "level", 3 } })
            << QStringLiteral("label") << QVariant(QStringLiteral("from args"));
        QTest::newRow("visual level")
            << int(Visual) << Library::visualGuid() << QVariant(QVariantMap { { "level", 3 } })
            << QStringLiteral("level") << QVariant(3.0);
        QTest::newRow("effect with args") << int(Effect) << Library::effectGuid()
                                          << QVariant(QVariantMap { { "strength", 0.75 } })
                                          << QStringLiteral("strength") << QVariant(0.75);
        QTest::newRow("frame with args")
            << int(Frame) << Library::photoFrameGuid() << QVariant(QVariantMap { { "border", 6 } })
            << QStringLiteral("border") << QVariant(6.0);
        QTest::newRow("background with args")
            << int(Background) << kArgsBackground
            << QVariant(QVariantMap { { "label", "from args" } }) << QStringLiteral("label")
            << QVariant(QStringLiteral("from args"));
        QTest::newRow("background without args")
            << int(Background) << kArgsBackground << QVariant() << QStringLiteral("label")
            << QVariant(QStringLiteral("background"));
        QTest::newRow("image visual")
            << int(Visual) << Library::imageVisualGuid()
            << QVariant(QVariantMap { { "url", QUrl(QStringLiteral("file:///picture.png")) } })
            << QStringLiteral("file") << QVariant(QUrl(QStringLiteral("file:///picture.png")));
    }

    // A visual gets its arguments before its template GUID; a geometry gets its GUID first.
    // Arguments that are not valid are not handed over at all.
    void argumentOrder_data()
    {
        QTest::addColumn<QString>("guid");
        QTest::addColumn<QVariant>("args");
        QTest::addColumn<int>("calls");
        QTest::addColumn<QString>("guidAtArgs");
        QTest::newRow("visual") << kOrderVisual << QVariant(1) << 1 << QString();
        QTest::newRow("geometry") << kOrderGeometry << QVariant(1) << 1 << kOrderGeometry;
        QTest::newRow("visual without args")
            << kOrderVisual << QVariant() << 0 << QStringLiteral("no arguments");
        QTest::newRow("geometry without args")
            << kOrderGeometry << QVariant() << 0 << QStringLiteral("no arguments");
    }

    void argumentOrder()
    {
        QFETCH(QString, guid);
        QFETCH(QVariant, args);
        QFETCH(int, calls);
        QFETCH(QString, guidAtArgs);
        QScopedPointer<ZGrabObject> element(resource().createVisualByGuid(guid, args));
        QVERIFY(element);
        QCOMPARE(m_argsCalls, calls);
        QCOMPARE(m_guidAtArgs, guidAtArgs);
    }

    // A template whose root is a geometry gives a new style shape that owns the geometry;
    // both carry the GUID. The shape group is the built-in one, whatever the visual category
    // holds under its GUID.
    void geometryRoots_data()
    {
        QTest::addColumn<QString>("guid");
        QTest::addColumn<QString>("geometryClass");
        QTest::newRow("geometry template")
            << Library::geometryVisualGuid() << QStringLiteral("ZRectangle");
        QTest::newRow("shape group")
            << ZResource::defaltShapeGroup() << QStringLiteral("ZShapePath");
    }

    void geometryRoots()
    {
        QFETCH(QString, guid);
        QFETCH(QString, geometryClass);
        QScopedPointer<ZGrabObject> element(
            resource().createVisualByGuid(guid, QVariantMap { { "x", 1 } }));
        QVERIFY(element);
        QVERIFY(m_made.isEmpty());
        QVERIFY(ZGrabObject::isClass(element.data(), "ZStyleShape"));
        auto *shape = qobject_cast<ZShape *>(element.data());
        QVERIFY(shape);
        QCOMPARE(shape->guidTemplate(), guid);
        QVERIFY(shape->geometry());
        QVERIFY(ZGrabObject::isClass(shape->geometry(), geometryClass.toLatin1().constData()));
        QCOMPARE(shape->geometry()->guidTemplate(), guid);
        QCOMPARE(shape->parent(), static_cast<QObject *>(&zekra()));
        if (guid == Library::geometryVisualGuid())
            QCOMPARE(shape->geometry()->property("receivedArgs").toMap().value("x"), QVariant(1));
        QCOMPARE(element->getTypeInfo(), QStringLiteral("VISUAL:") + guid);
    }

    void argumentsGoToTheElement()
    {
        QFETCH(int, kind);
        QFETCH(QString, guid);
        QFETCH(QVariant, args);
        QFETCH(QString, attribute);
        QFETCH(QVariant, expected);
        QScopedPointer<ZGrabObject> element(create(Kind(kind), guid, args));
        QVERIFY(element);
        QObject *attributes = qobject_cast<ZEditable *>(element.data())->attribute();
        QVERIFY(attributes);
        QCOMPARE(attributes->property(attribute.toLatin1().constData()), expected);
        QCOMPARE(qobject_cast<ZEditable *>(element.data())->guidTemplate(), guid);
    }

    void refused_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("guid");
        QTest::addColumn<int>("made");
        QTest::newRow("unknown guid") << int(Visual) << QStringLiteral("no-such-guid") << 0;
        QTest::newRow("empty guid") << int(Visual) << QString() << 0;
        QTest::newRow("guid in another case")
            << int(Visual) << Library::visualGuid().toLower() << 0;
        QTest::newRow("effect asked as visual") << int(Visual) << Library::effectGuid() << 0;
        QTest::newRow("visual asked as effect") << int(Effect) << Library::visualGuid() << 0;
        QTest::newRow("visual asked as frame") << int(Frame) << Library::visualGuid() << 0;
        QTest::newRow("shape group asked as effect")
            << int(Effect) << ZResource::defaltShapeGroup() << 0;
        QTest::newRow("plain item of the library")
            << int(Visual) << Library::wrongClassVisualGuid() << 0;
        QTest::newRow("frame asked as background")
            << int(Background) << Library::photoFrameGuid() << 0;
        QTest::newRow("template of another type") << int(Visual) << kWrongType << 0;
        QTest::newRow("broken qml") << int(Visual) << kBroken << 0;
        QTest::newRow("folder not in the index") << int(Visual) << kUnlisted << 0;
        QTest::newRow("folder linked from outside") << int(Visual) << kLinkedFolder << 0;
        QTest::newRow("qml linked from outside") << int(Visual) << kLinkedQml << 0;
        // Made, found to be of another class, and destroyed.
        QTest::newRow("object of another class") << int(Visual) << kWrongClass << 1;
    }

    void refused()
    {
        QFETCH(int, kind);
        QFETCH(QString, guid);
        QFETCH(int, made);
        QVERIFY(!create(Kind(kind), guid));
        QCOMPARE(m_made.size(), made);
        for (const QPointer<QObject> &object : qAsConst(m_made))
            QVERIFY2(!object, "an object of the wrong class was left alive");
    }

    void blenderOfAnotherClassDestroyed()
    {
        QVERIFY(!resource().createBlenderByGuid(QStringLiteral("no-such-guid")));
        QVERIFY(m_made.isEmpty());
        QVERIFY(!resource().createBlenderByGuid(kWrongClassBlender));
        QCOMPARE(m_made.size(), 1);
        QVERIFY(!m_made.first());
    }

    // Templates without QML are not instantiated; a page transition is made only from a
    // page-transition template.
    void templatesWithoutQml()
    {
        Library library(m_core.templateFolder());
        const QUrl probeQml = QUrl::fromLocalFile(
            library.templateFolder(Library::Visual, kWrongType) + QStringLiteral("/define.qml"));
        const auto addTo = [](ZCategorize *category, ZAbstractCategorizeItem *item) {
            QVERIFY(category && !category->subCategorizeList().isEmpty());
            QVERIFY(category->subCategorizeList().first()->appendItem(item));
        };
        addTo(resource().visualTemplates(), new ZTemplate(ZTemplate::TT_VISUAL, kNoQmlVisual));
        addTo(resource().effectTemplates(), new ZTemplate(ZTemplate::TT_EFFECT, kNoQmlEffect));
        addTo(resource().blenderTemplates(), new ZBlenderTemplate(kNoQmlBlender));
        addTo(resource().blenderTemplates(),
              new ZTemplate(ZTemplate::TT_VISUAL, kVisualInBlenders, QString(), QUrl(), probeQml));

        QVERIFY(!resource().createVisualByGuid(kNoQmlVisual, QVariant()));
        QVERIFY(!resource().createEffectByGuid(kNoQmlEffect, QVariant()));
        QVERIFY(!resource().createBlenderByGuid(kNoQmlBlender));
        QVERIFY(!resource().createBlenderByGuid(kVisualInBlenders));
        QVERIFY(m_made.isEmpty());

        QScopedPointer<ZBlender> blender(resource().createBlenderByGuid(Library::blenderGuid()));
        QVERIFY(blender);
        QCOMPARE(blender->parent(), static_cast<QObject *>(&zekra()));
    }

    // The per-kind views list the categories of the visible packages in list order; symbol
    // categories only when their first sub-category holds an item (not the empty package's).
    void packageViews()
    {
        const auto packagesOf = [](const QList<QObject *> &categories) {
            QStringList guids;
            for (QObject *object : categories)
                guids << qobject_cast<ZCategorize *>(object)->pkGuid();
            return guids;
        };
        QCOMPARE(packagesOf(resource().backgroundCategorize()),
                 (QStringList { kFirstPackage, kEmptyPackage }));
        QCOMPARE(packagesOf(resource().effectCategorize()), QStringList { kFirstPackage });
        QCOMPARE(packagesOf(resource().symbolCategorizes()),
                 (QStringList { kFirstPackage, kSecondPackage }));
        QCOMPARE(resource().property("symbolCategorizes").value<QList<QObject *>>(),
                 resource().symbolCategorizes());
        ZResourcePackage *first = resource().findPackageByGuid(kFirstPackage);
        QVERIFY(first);
        QCOMPARE(first->property("effectCategorize").value<QObject *>(),
                 static_cast<QObject *>(first->effectCategorize()));
        QVERIFY(!resource().findPackageByGuid(kSecondPackage)->backgroundCategorize());
    }

    // Collected items, each asked of every creation that could take it: only the right kind
    // of favourite in a visible package gives an object, and a background is whatever
    // collected item proves to be one.
    void collected_data()
    {
        QTest::addColumn<int>("creation");
        QTest::addColumn<QString>("guid");
        QTest::addColumn<QString>("className");
        const QString none;
        const struct
        {
            const char *name;
            Creation creation;
            QString guid;
            QString className;
        } rows[] = {
            { "background", CreateBackground, kBackground, "ZBackground" },
            { "background favourite of another kind", CreateBackground, kBackgroundOtherKind,
              "ZBackground" },
            { "background template of another type", CreateBackground, kFallThrough,
              "ZBackground" },
            { "background favourite holding a stage", CreateBackground, kBackgroundHoldingStage,
              none },
            { "background naming itself as template", CreateBackground, kBackgroundNamingItself,
              none },
            { "symbol asked as background", CreateBackground, kSymbol, none },
            { "symbol", CreateSymbol, kSymbol, "ZSymbol" },
            { "symbol favourite of another kind", CreateSymbol, kSymbolOtherKind, none },
            { "symbol of a hidden package", CreateSymbol, kHiddenSymbol, none },
            { "symbol file linked to another package", CreateSymbol, kRelinkedSymbol, none },
            { "stage asked as symbol", CreateSymbol, kStage, none },
            { "effect group", CreateEffectGroup, kEffectGroup, "ZSymbolEffectGroup" },
            { "effect favourite without a group", CreateEffectGroup, kEffectGroupMissing, none },
            { "effect favourite of another kind", CreateEffectGroup, kEffectGroupOtherKind, none },
            { "symbol asked as effect group", CreateEffectGroup, kSymbol, none },
            { "stage", CreateStage, kStage, "ZStage" },
            { "symbol asked as stage", CreateStage, kSymbol, none },
            { "document template", CreateDocumentTemplate, kDocument, "ZDocumentTemplate" },
            { "stage asked as document template", CreateDocumentTemplate, kStage, none },
            { "unknown symbol", CreateSymbol, QStringLiteral("unknown"), none },
        };
        for (const auto &row : rows)
            QTest::newRow(row.name) << int(row.creation) << row.guid << row.className;
    }

    void collected()
    {
        QFETCH(int, creation);
        QFETCH(QString, guid);
        QFETCH(QString, className);
        const std::unique_ptr<QObject> made = runCreation(Creation(creation), guid);
        QCOMPARE(made != nullptr, !className.isEmpty());
        // No template QML ran (the background template of another type is not used).
        QVERIFY(m_made.isEmpty());
        if (!made)
            return;
        QVERIFY(made->inherits(className.toLatin1().constData()));
        QCOMPARE(QQmlEngine::objectOwnership(made.get()), QQmlEngine::CppOwnership);
        // Handed over free, or held by the engine object until the caller places it.
        QVERIFY(!made->parent() || made->parent() == &zekra());
    }

    // A collected background keeps the template GUID stored in its file.
    void collectedBackground()
    {
        QScopedPointer<ZBackground> background(resource().createBackgroundByGuid(kBackground));
        QVERIFY(background);
        QCOMPARE(background->guidTemplate(), Library::backgroundGuid());
        QVERIFY(background->attribute());
        QCOMPARE(background->attribute()->property("color").value<QColor>(), QColor("#123456"));
    }

    // Of two visible packages holding one GUID, the first in the package list wins.
    void firstPackageWins()
    {
        QScopedPointer<ZSymbol> symbol(resource().createSymbolByGuid(kSymbolInBoth));
        QVERIFY(symbol);
        QCOMPARE(labelOf(symbol.data()), QStringLiteral("first"));
        QScopedPointer<ZSymbol> own(resource().createSymbolByGuid(kSymbol));
        QCOMPARE(labelOf(own.data()), QStringLiteral("own"));
    }

    // The effect group is taken off the symbol that carried it and given to the engine.
    void effectGroupDetached()
    {
        QScopedPointer<ZSymbolEffectGroup> group(resource().createEffectGroupByGuid(kEffectGroup));
        QVERIFY(group);
        QVERIFY(!group->symbolParent());
        QCOMPARE(group->parent(), static_cast<QObject *>(&zekra()));
        QCOMPARE(group->effects().size(), 1);
        QCOMPARE(group->effects().first()->guidTemplate(), Library::effectGuid());
    }

    // Every creation counts its GUID once, whether it makes something or not; queries count
    // nothing.
    void usageCount_data()
    {
        QTest::addColumn<int>("creation");
        QTest::addColumn<QString>("guid");
        const struct
        {
            const char *name;
            Creation creation;
            QString guid;
        } rows[] = {
            { "visual", CreateVisual, Library::visualGuid() },
            { "shape group", CreateVisual, ZResource::defaltShapeGroup() },
            { "background", CreateBackground, Library::backgroundGuid() },
            { "collected background", CreateBackground, kBackground },
            { "effect", CreateEffect, Library::effectGuid() },
            { "frame", CreateFrame, Library::photoFrameGuid() },
            { "blender", CreateBlender, Library::blenderGuid() },
            { "effect group", CreateEffectGroup, kEffectGroup },
            { "symbol", CreateSymbol, kSymbol },
            { "stage", CreateStage, kStage },
            { "document template", CreateDocumentTemplate, kDocument },
        };
        const QString unknown = QStringLiteral("9F000000-0000-4000-8000-00000000000%1");
        for (const auto &row : rows) {
            QTest::newRow(row.name) << int(row.creation) << row.guid;
            QTest::addRow("%s not found", row.name)
                << int(row.creation) << unknown.arg(int(row.creation));
        }
        QTest::newRow("visual of another class") << int(CreateVisual) << kWrongClass;
    }

    void usageCount()
    {
        QFETCH(int, creation);
        QFETCH(QString, guid);
        ZUserOperation *counter = userOperationPtr();
        QVERIFY(counter);
        const int before = counter->operationCount(guid);
        runCreation(Creation(creation), guid);
        QCOMPARE(counter->operationCount(guid), before + 1);

        resource().queryName(guid);
        resource().queryIcon(guid);
        ZResourcePackages::findItemInCategorizeList(resource().symbolCategorizes(), guid);
        ZResourcePackages::findItemInCategorize(resource().visualTemplates(), guid);
        QCOMPARE(counter->operationCount(guid), before + 1);
    }

    void queries()
    {
        QCOMPARE(resource().queryName(Library::visualGuid()), QStringLiteral("Test visual"));
        QCOMPARE(resource().queryName(Library::effectGuid()), QStringLiteral("Test effect"));
        Library library(m_core.templateFolder());
        QCOMPARE(
            resource().queryIcon(Library::photoFrameGuid()),
            QUrl::fromLocalFile(library.templateFolder(Library::Frame, Library::photoFrameGuid()) +
                                QStringLiteral("/icon.png"))
                .toString());
        QCOMPARE(resource().queryName(kUnlisted), QString());
        QCOMPARE(resource().queryIcon(kUnlisted), QStringLiteral("qrc:/images/PageIcon.png"));
        QCOMPARE(resource().defaltBackground(),
                 QStringLiteral("EA843419-44BB-4DF5-8E4F-BE53AE99D1A4"));
        QCOMPARE(resource().defaltSwitcher(), QStringLiteral("DefaultSwitcher"));
    }

private:
    // The packages of collected items: the first (backgrounds, symbols, effect groups and
    // documents), the second (symbols), a hidden one (symbols) and one holding nothing,
    // listed in that order.
    bool writeCollectedItems()
    {
        const QString resources = m_core.resourceFolder();
        const QString first = Library::packageFolder(resources, kFirstPackage);
        const QString second = Library::packageFolder(resources, kSecondPackage);
        const QString hidden = Library::packageFolder(resources, kHiddenPackage);
        if (!Library::addPackage(resources, kFirstPackage, QStringLiteral("First"),
                                 QStringLiteral("PT_DocumentTemplate|PT_Background|PT_Symbol|"
                                                "PT_Effect")) ||
            !Library::addPackage(resources, kSecondPackage, QStringLiteral("Second"),
                                 QStringLiteral("PT_Symbol")) ||
            !Library::addPackage(resources, kHiddenPackage, QStringLiteral("Hidden"),
                                 QStringLiteral("PT_Symbol")) ||
            !Library::addPackage(resources, kEmptyPackage, QStringLiteral("Empty"),
                                 QStringLiteral("PT_Symbol|PT_Background")) ||
            !Library::writePackagesIndex(resources,
                                         { { kFirstPackage, true },
                                           { kSecondPackage, true },
                                           { kHiddenPackage, false },
                                           { kEmptyPackage, true } }))
            return false;

        const QString sub = QStringLiteral("Test");
        const auto collect = [&sub](const QString &package, const char *folder, const char *kind,
                                    const QString &guid, ZGrabObject *object, int type) {
            return Library::addCollectedObject(package, QLatin1String(folder), QLatin1String(kind),
                                               sub, guid, object, type);
        };

        QScopedPointer<ZBackground> background(
            resource().createBackgroundByGuid(Library::backgroundGuid()));
        if (!background || !background->attribute())
            return false;
        background->attribute()->setProperty("color", QColor("#123456"));
        QScopedPointer<ZStage> stage(new ZStage);
        const std::unique_ptr<ZSymbol> own = labelledSymbol(QStringLiteral("own"));
        const std::unique_ptr<ZSymbol> firstSymbol = labelledSymbol(QStringLiteral("first"));
        const std::unique_ptr<ZSymbol> secondSymbol = labelledSymbol(QStringLiteral("second"));
        const std::unique_ptr<ZSymbol> withEffects = labelledSymbol(QStringLiteral("effects"));
        auto *effect = qobject_cast<ZSymbolEffect *>(
            resource().createEffectByGuid(Library::effectGuid(), QVariant()));
        if (!own || !firstSymbol || !secondSymbol || !withEffects || !effect)
            return false;
        auto *group = new ZSymbolEffectGroup(nullptr);
        group->appendEffect(effect);
        withEffects->setEffect(group, true);

        const int bg = ZFavorite::FT_BACKGROUND;
        const int sym = ZFavorite::FT_SYMBOL;
        const int fx = ZFavorite::FT_EFFECT;
        const int st = ZFavorite::FT_STAGE;
        const QString selfNaming = Library::packageFolder(resources, kFirstPackage) +
            QStringLiteral("/Background/") + kBackgroundNamingItself;
        return collect(first, "/Background", "Background", kBackground, background.data(), bg) &&
            collect(first, "/Background", "Background", kBackgroundOtherKind, background.data(),
                    st) &&
            collect(first, "/Background", "Background", kFallThrough, background.data(), bg) &&
            collect(first, "/Background", "Background", kBackgroundHoldingStage, stage.data(),
                    bg) &&
            Library::writeFavoriteFolder(
                   selfNaming,
                   { { "type", bg },
                     { "categorize", sub },
                     { "guid", kBackgroundNamingItself },
                     { "name", "self" } },
                   "{\"type_info\": \"BACKGROUND:" + kBackgroundNamingItself.toLatin1() + "\"}") &&
            Library::listInCategory(first + QStringLiteral("/Background"),
                                    QStringLiteral("Background"), sub, kBackgroundNamingItself) &&
            collect(first, "/Symbol", "Symbol", kSymbol, own.get(), sym) &&
            collect(first, "/Symbol", "Symbol", kSymbolInBoth, firstSymbol.get(), sym) &&
            collect(first, "/Symbol", "Symbol", kSymbolOtherKind, own.get(), st) &&
            collect(second, "/Symbol", "Symbol", kSymbolInBoth, secondSymbol.get(), sym) &&
            collect(hidden, "/Symbol", "Symbol", kHiddenSymbol, own.get(), sym) &&
            collect(first, "/Symbol", "Symbol", kRelinkedSymbol, own.get(), sym) &&
            collect(first, "/EffectGroup", "Effect", kEffectGroup, withEffects.get(), fx) &&
            collect(first, "/EffectGroup", "Effect", kEffectGroupMissing, own.get(), fx) &&
            collect(first, "/EffectGroup", "Effect", kEffectGroupOtherKind, withEffects.get(),
                    sym) &&
            collect(first, "/Document/Stage", "Stage", kStage, stage.data(), st) &&
            Library::addCollectedDocument(first, sub, kDocument, kStage, QString(), QString());
    }

    bool hasQmlType(const QString &className)
    {
        QQmlComponent component(m_core.engine());
        component.setData("import Zekra 1.0\n" + className.toLatin1() + " {}\n", QUrl());
        return !component.isError();
    }

    ZekraCoreFixture m_core;
    QList<QPointer<QObject>> m_made;
    QString m_guidAtArgs;
    int m_argsCalls = 0;
};

ZEKRA_TEST_MAIN(TestZResourceCreate)
#include "tst_zresourcecreate.moc"
