// Stages and their backgrounds: a new stage, the initial view, replacing and removing the
// background, the stage's JSON in both directions, and rendering a stage into an image file.
#include "ZTestCompare.h"
#include "ZTestShell.h"
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZBackground.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "resource/ZResource.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVariantMap>

#include <climits>
#include <functional>
#include <memory>

// Rendering with software OpenGL on a loaded machine can take far longer than the default
// wait of the QTRY macros.
static constexpr int kGrabWait = 60000;

namespace {

// A background that fills the stage with its colour, and a visual that fills itself with
// its colour; both take the colour from the creation arguments.
const QString kColouredBackground = QStringLiteral("7E57A1A1-0000-4000-8000-0000000000B1");
const QString kColouredVisual = QStringLiteral("7E57A1A1-0000-4000-8000-0000000000B2");

// The "picture" property has no effect on the drawing. It gives newStage() a file URL to set,
// which the stage must then report among its used resources.
const char kColouredBackgroundQml[] = R"(import QtQuick 2.5
import Zekra 1.0
ZBackground {
    function onSetArgs(args) {
        if (args.color !== undefined)
            attr.color = args.color
    }
    ZAttribute {
        id: attr
        property color color: "#30a050"
        property url picture
    }
    Rectangle {
        anchors.fill: parent
        color: attr.color
    }
}
)";

// Width and height are starting values: addSymbol() resizes the visual, and the rectangle follows
// through its anchors, so the whole area shows one flat colour that can be sampled.
const char kColouredVisualQml[] = R"(import QtQuick 2.5
import Zekra 1.0
ZSymbolVisual {
    width: 100
    height: 80
    editorRect: Qt.rect(0, 0, width, height)
    function onSetArgs(args) {
        if (args.color !== undefined)
            attr.color = args.color
    }
    ZAttribute {
        id: attr
        property color color: "#ff0000"
    }
    Rectangle {
        anchors.fill: parent
        color: attr.color
    }
}
)";

// The same colour as the default "#30a050" in the QML above: 0x30 = 48, 0xa0 = 160, 0x50 = 80.
// Both must change together.
const QColor kBackgroundColor(48, 160, 80);

// The colour travels as text, such as "#30a050", in the creation arguments and reaches onSetArgs()
// in the QML. name() leaves out the alpha value, so only opaque colours arrive unchanged.
ZBackground *colouredBackground(const QColor &color = kBackgroundColor)
{
    return resource().createBackgroundByGuid(kColouredBackground,
                                             QVariantMap { { "color", color.name() } });
}

// A symbol with a coloured visual of rect's size, placed at rect's position on stage.
ZSymbol *addSymbol(ZStage *stage, const QRectF &rect, const QColor &color, double z)
{
    // A template that cannot be created, or that is no visual, ends in a null pointer here.
    // Returning before the symbol is made leaves the stage untouched, and the caller has to check
    // the result.
    auto *visual = qobject_cast<ZSymbolVisual *>(
        resource().createVisualByGuid(kColouredVisual, QVariantMap { { "color", color.name() } }));
    if (!visual)
        return nullptr;
    visual->setSize(rect.size());
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(visual, true);
    symbol->setPosition(rect.topLeft());
    // Higher z values are drawn on top, so overlapping symbols do not depend on the order in which
    // they were added.
    symbol->setZ(z);
    stage->appendSymbol(symbol);
    return symbol;
}

// onSerialize() works in both directions: false as the second argument writes the stage into the
// object, and true reads the stage from it.
QJsonObject save(ZStage *stage)
{
    QJsonObject json;
    stage->onSerialize(json, false);
    return json;
}

// Every callback of a grab, in order.
struct Calls
{
    // Kept as plain addresses and compared but never dereferenced, since the stage may be gone by
    // the time the callback runs. A null entry stands for a grab that ended without a stage.
    QList<void *> objects;
    QList<QVariant> data;
    int count() const { return objects.size(); }
    // The returned function holds a pointer to this object, so the Calls object must stay in place
    // and outlive the grab. The tests keep it as a local and wait for the callback before they
    // return.
    std::function<void(void *, QVariant &)> callback()
    {
        return [this](void *object, QVariant &userData) {
            objects << object;
            data << userData;
        };
    }
};

// The colour of the image at a stage point, the image being the stage scaled by scale.
bool showsColor(const QImage &image, const QPointF &stagePoint, double scale,
                const QColor &expected)
{
    // The point is scaled and rounded to a pixel: stage point (380, 20) at scale 0.5 reads pixel
    // (190, 10). It has to lie inside the image.
    const QColor actual = image.pixelColor((stagePoint * scale).toPoint());
    // A small tolerance is allowed, since rendering and scaling need not reproduce a colour
    // exactly.
    const bool same = ZTestCompare::nearRgb(actual, expected, 10);
    // Logs both colours, because a failing QVERIFY around this function would say no more than
    // that it was false.
    if (!same)
        qWarning() << "at" << stagePoint << "expected" << expected.name() << "found"
                   << actual.name();
    return same;
}

// Counts direct children of the engine, and inherits() accepts derived classes too. Taken before
// and after an operation, the number shows whether an object was left behind.
int engineChildrenOf(const char *className)
{
    int count = 0;
    for (QObject *child : zekra().children())
        count += child->inherits(className) ? 1 : 0;
    return count;
}

} // namespace

// The tests share one started core, one shown window and one overlay, and each makes its own
// stages. Tests that render put their stage into the window through hostedStage(); the others work
// on stages that belong to no window and no document, which is why such a stage has index -2.
class TestZStage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void newStage();
    void initialView();
    void replaceBackground_data();
    void replaceBackground();
    void backgroundMovesBetweenStages();
    void backgroundFollowsStage();
    void saveKeys_data();
    void saveKeys();
    void roundTrip();
    void readStage_data();
    void readStage();
    void grabShowsStage();
    void grabToNetworkUrlIsNotStarted();
    void grabThatCannotFinish_data();
    void grabThatCannotFinish();

private:
    // A stage of that size in the shown window with the coloured background.
    std::unique_ptr<ZStage> hostedStage(const QSizeF &size)
    {
        // The stage is born with a default background, which is deleted when the coloured one
        // takes its place. Setting the size afterwards also resizes the new background.
        std::unique_ptr<ZStage> stage(new ZStage());
        stage->setBackground(colouredBackground(), true);
        stage->setSize(size);
        // This sets the visual parent, which gives the stage a window to be rendered in. Ownership
        // stays with the unique_ptr, so the caller decides when the stage dies.
        stage->setParentItem(m_window->contentItem());
        return stage;
    }
    // The counters are read by property name, and init() sets them to zero before every data row,
    // so the numbers belong to the current row alone.
    int overlayShown() const { return m_overlay->property("shown").toInt(); }
    int overlayHidden() const { return m_overlay->property("hidden").toInt(); }

    ZekraCoreFixture m_core;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QObject> m_overlay;
    // Holds the images written by the tests and is removed with its content when the test object
    // is destroyed.
    QTemporaryDir m_dir;
};

void TestZStage::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Both the standard test templates and the two coloured ones are put on disk before the core
    // starts, so they are in place when it comes up.
    QVERIFY(m_core.installTestTemplates());
    ZTestTemplateLibrary library(m_core.templateFolder());
    QVERIFY(library.addTemplate(ZTestTemplateLibrary::Background, kColouredBackground,
                                QStringLiteral("TT_BACKGROUND"), kColouredBackgroundQml,
                                QStringLiteral("Coloured background")));
    QVERIFY(library.addTemplate(ZTestTemplateLibrary::Visual, kColouredVisual,
                                QStringLiteral("TT_VISUAL"), kColouredVisualQml,
                                QStringLiteral("Coloured visual")));
    QVERIFY(m_core.start());

    // The main window's wait overlay, counting how often it is shown and hidden.
    m_overlay = std::make_unique<ZTestShell>();

    m_window.reset(new QQuickWindow());
    m_window->setColor(Qt::white);
    m_window->resize(640, 480);
    m_window->show();
    // A window that is not exposed is not rendered, so the grabs could not finish before this
    // point.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestZStage::cleanupTestCase()
{
    // The window and the overlay are released while the core still runs; the core goes last.
    m_window.reset();
    m_overlay.reset();
    m_core.stop();
}

void TestZStage::init()
{
    // Runs before every data row, so a test can expect exact counts instead of differences.
    m_overlay->setProperty("shown", 0);
    m_overlay->setProperty("hidden", 0);
}

void TestZStage::newStage()
{
    std::unique_ptr<ZStage> stage(new ZStage());
    // These are the values a stage has without any document or file. The tests for reading and
    // saving build on them, so a changed default also shows up there.
    QCOMPARE(stage->size(), QSizeF(1600, 1000));
    QCOMPARE(stage->name(), QStringLiteral("页面"));
    QCOMPARE(stage->switcher(), resource().defaltSwitcher());
    QVERIFY(!stage->initFocus());
    QCOMPARE(stage->initZoomRatio(), 1.0);
    QCOMPARE(stage->initCenter(), QPointF(0, 0));
    QVERIFY(!stage->backgroundAsPlayerBg());
    QCOMPARE(stage->stageIndex(), -2);
    QVERIFY(!stage->isMainStage());
    QVERIFY(stage->isStage());
    QCOMPARE(stage->getTypeInfo(), QStringLiteral("STAGE"));
    QCOMPARE(stage->bbxOnSelf(), QRectF(0, 0, 1600, 1000));

    ZBackground *background = stage->background();
    QVERIFY(background);
    QCOMPARE(background->guidTemplate(), ZTestTemplateLibrary::backgroundGuid());
    QCOMPARE(background->getTypeInfo(),
             QStringLiteral("BACKGROUND:") + ZTestTemplateLibrary::backgroundGuid());
    QCOMPARE(background->templateName(), QStringLiteral("Test background"));
    QCOMPARE(background->name(), QStringLiteral("BACKGROUND"));
    // QCOMPARE needs the same type on both sides, hence the cast to the base class that page()
    // returns.
    QCOMPARE(background->page(), static_cast<ZPage *>(stage.get()));
    QCOMPARE(background->parentItem(), stage.get());
    // A negative z keeps the background behind the symbols.
    QCOMPARE(background->z(), -1.0);
    QCOMPARE(background->size(), QSizeF(1600, 1000));
    QCOMPARE(background->bbxOnSelf(), QRectF(0, 0, 1600, 1000));

    // Stages and backgrounds are recreated from their type-info and their template.
    std::unique_ptr<ZGrabObject> created(ZGrabObject::createByTypeInfo(QStringLiteral("STAGE")));
    // The factory returns the base type, so the cast is what proves that "STAGE" gives a real
    // stage.
    QVERIFY(qobject_cast<ZStage *>(created.get()));
    std::unique_ptr<ZGrabObject> compatible(stage->createCompatibleInstance());
    QVERIFY(qobject_cast<ZStage *>(compatible.get()));
    std::unique_ptr<ZGrabObject> sameTemplate(background->createCompatibleInstance());
    auto *otherBackground = qobject_cast<ZBackground *>(sameTemplate.get());
    QVERIFY(otherBackground);
    QCOMPARE(otherBackground->guidTemplate(), background->guidTemplate());
    // The second instance shares the template but belongs to no page, so here the unique_ptr has
    // to delete it.
    QVERIFY(!otherBackground->page());

    // The background's files are the stage's too.
    const QUrl picture = QUrl::fromLocalFile(m_dir.filePath("picture.png"));
    stage->setBackground(colouredBackground(), true);
    // The URL is written straight into the background's attributes and read back through the
    // stage, so usedResources() has to descend into the background to find it.
    stage->background()->attribute()->setProperty("picture", picture);
    QSet<QUrl> urls;
    QVERIFY(stage->usedResources(urls));
    QVERIFY(urls.contains(picture));
}

void TestZStage::initialView()
{
    std::unique_ptr<ZStage> stage(new ZStage());
    QSignalSpy changed(stage.get(), &ZStage::initFocusChanged);

    // The zoom ratio is held within 0.01 to 16; a value that ends up unchanged is no change.
    stage->setInitZoomRatio(0);
    QCOMPARE(stage->initZoomRatio(), 0.01);
    stage->setInitZoomRatio(100);
    QCOMPARE(stage->initZoomRatio(), 16.0);
    QCOMPARE(changed.count(), 2);
    // The comparison is made after clamping: 1000 becomes 16, which is already set, so there is no
    // signal.
    stage->setInitZoomRatio(16);
    stage->setInitZoomRatio(1000);
    QCOMPARE(changed.count(), 2);

    // Centres 1e-12 apart are the same centre.
    stage->setInitCenter(QPointF(1 + 1e-13, 1));
    QCOMPARE(changed.count(), 3);
    stage->setInitCenter(QPointF(1, 1));
    QCOMPARE(changed.count(), 3);
    stage->setInitCenter(QPointF(1, 1.001));
    QCOMPARE(changed.count(), 4);

    // Zoom ratio, centre and focus share one signal, so the count continues from the checks above;
    // the second identical call adds nothing.
    stage->setInitFocus(true);
    stage->setInitFocus(true);
    QCOMPARE(changed.count(), 5);
}

void TestZStage::replaceBackground_data()
{
    QTest::addColumn<bool>("del");
    QTest::newRow("with deletion") << true;
    QTest::newRow("without deletion") << false;
}

void TestZStage::replaceBackground()
{
    QFETCH(bool, del);
    std::unique_ptr<ZStage> stage(new ZStage());
    // Not the default size, so the check on the new background further down proves that it took
    // its size from this stage.
    stage->setSize(QSizeF(640, 360));
    // Turns null as soon as the background is deleted, which tells the two data rows apart.
    QPointer<ZBackground> old = stage->background();
    QVERIFY(old);
    QPointer<ZBackground> fresh = colouredBackground();
    QVERIFY(fresh);

    QSignalSpy changed(stage.get(), &ZStage::backgroundChanged);
    QSignalSpy entered(fresh.data(), &ZBackground::enter);
    // leave() comes after the old background left the stage and before it is deleted.
    int left = 0;
    // The slot runs while setBackground() is still working, so it can look at the old background
    // at the very moment it is told to leave.
    connect(old.data(), &ZBackground::leave, this, [&] {
        ++left;
        QVERIFY(!old->parentItem());
    });

    stage->setBackground(fresh, del);
    QCOMPARE(left, 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(entered.count(), 1);
    QCOMPARE(stage->background(), fresh.data());
    QCOMPARE(fresh->parentItem(), stage.get());
    QCOMPARE(fresh->z(), -1.0);
    QCOMPARE(fresh->position(), QPointF(0, 0));
    QCOMPARE(fresh->size(), QSizeF(640, 360));
    // No event loop has run since the call, so with del true the old background must have been
    // deleted at once and not queued for later.
    QCOMPARE(old.isNull(), del);
    if (!del) {
        // Handed back alive; it no longer dies with the stage.
        QVERIFY(!old->parentItem());
        // The visual parent and the QObject parent are separate in Qt Quick. Both have to be given
        // up, or the stage would still delete the background as its child.
        QVERIFY(old->QObject::parent() != stage.get());
    }

    // Setting the current background again changes nothing.
    stage->setBackground(fresh, del);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(entered.count(), 1);

    // Writing the property (as QML does) removes the background and deletes it.
    QSignalSpy freshLeft(fresh.data(), &ZBackground::leave);
    // The property has no flag for deletion, so the background is deleted in both data rows, even
    // where the call before passed false.
    QVERIFY(stage->setProperty("background", QVariant::fromValue<ZBackground *>(nullptr)));
    QCOMPARE(freshLeft.count(), 1);
    QVERIFY(fresh.isNull());
    QVERIFY(!stage->background());
    QCOMPARE(changed.count(), 2);

    // A stage without background still reports a removal.
    stage->setBackground(nullptr, true);
    QCOMPARE(changed.count(), 2);

    // With del false the test has become the owner and must delete the old background. With del
    // true the pointer is already null, and deleting null does nothing.
    delete old.data();
}

void TestZStage::backgroundMovesBetweenStages()
{
    std::unique_ptr<ZStage> first(new ZStage());
    std::unique_ptr<ZStage> second(new ZStage());
    QPointer<ZBackground> shared = first->background();
    QSignalSpy firstChanged(first.get(), &ZStage::backgroundChanged);

    // The background still belongs to the first stage at this moment. The second stage has to take
    // it away from there, or two stages would both delete it.
    second->setBackground(shared, true);
    QCOMPARE(second->background(), shared.data());
    QCOMPARE(shared->parentItem(), second.get());
    QVERIFY(!first->background());
    // The first stage loses its background without being called itself, and it still has to tell
    // its listeners once.
    QCOMPARE(firstChanged.count(), 1);

    // The background dies once, with the stage that shows it.
    first.reset();
    // The first stage must not delete a background that it no longer holds.
    QVERIFY(shared);
    second.reset();
    QVERIFY(!shared);
}

void TestZStage::backgroundFollowsStage()
{
    std::unique_ptr<ZStage> stage(new ZStage());
    QPointer<ZBackground> background = stage->background();
    // Width and height are set one after the other, so the background has to follow each of them
    // and not just a call of setSize().
    stage->setWidth(800);
    stage->setHeight(600);
    QCOMPARE(background->size(), QSizeF(800, 600));
    QCOMPARE(background->bbxOnSelf(), QRectF(0, 0, 800, 600));
    QCOMPARE(stage->bbxOnSelf(), QRectF(0, 0, 800, 600));

    // A destroyed stage takes its background off and deletes it.
    QSignalSpy left(background.data(), &ZBackground::leave);
    stage.reset();
    // Even during destruction leave() is sent once, before the background is deleted.
    QCOMPARE(left.count(), 1);
    QVERIFY(background.isNull());
}

void TestZStage::saveKeys_data()
{
    QTest::addColumn<bool>("initFocus");
    QTest::newRow("without initial view") << false;
    QTest::newRow("with initial view") << true;
}

void TestZStage::saveKeys()
{
    QFETCH(bool, initFocus);
    std::unique_ptr<ZStage> stage(new ZStage());
    // None of these values is the default, so each key in the saved object must come from the
    // stage and not from a fallback.
    stage->setSwitcher(QStringLiteral("Switcher B"));
    stage->setBackgroundAsPlayerBg(true);
    stage->setInitZoomRatio(2.5);
    stage->setInitCenter(QPointF(120.5, -40.25));
    stage->setInitFocus(initFocus);

    const QJsonObject json = save(stage.get());
    // The background's attributes are its own, not the stage's.
    QVERIFY(!json.contains("attributes"));
    QCOMPARE(json.value("background").toObject().value("type_info").toString(),
             QStringLiteral("BACKGROUND:") + ZTestTemplateLibrary::backgroundGuid());
    // The index is written as it is, -2 for a stage outside a document, without the rounding that
    // is applied on reading.
    QCOMPARE(json.value("index"), QJsonValue(-2));
    QCOMPARE(json.value("switcher"), QJsonValue("Switcher B"));
    QCOMPARE(json.value("backgroundAsPlayerBg"), QJsonValue(true));
    // The three keys of the initial view are written together or not at all. The values were set
    // in both rows, so initFocus alone decides.
    QCOMPARE(json.contains("initZoomRatio"), initFocus);
    QCOMPARE(json.contains("initCenterX"), initFocus);
    QCOMPARE(json.contains("initCenterY"), initFocus);
    if (initFocus) {
        // 2.5, 120.5 and -40.25 are exact in binary, so they can be compared without a tolerance.
        QCOMPARE(json.value("initZoomRatio"), QJsonValue(2.5));
        QCOMPARE(json.value("initCenterX"), QJsonValue(120.5));
        QCOMPARE(json.value("initCenterY"), QJsonValue(-40.25));
    }

    // Without background there is no "background" key.
    stage->setBackground(nullptr, true);
    QVERIFY(!save(stage.get()).contains("background"));
}

void TestZStage::roundTrip()
{
    std::unique_ptr<ZStage> stage(new ZStage());
    stage->setSize(QSizeF(800, 600));
    stage->setBackground(colouredBackground(QColor(10, 20, 200)), true);
    stage->setSwitcher(QStringLiteral("Switcher B"));
    stage->setInitFocus(true);
    // In doubles this sum is 0.30000000000000004, and one third below has no exact form either.
    // Both must survive with all their digits, not rounded to a few decimals.
    stage->setInitZoomRatio(0.1 + 0.2);
    stage->setInitCenter(QPointF(1.0 / 3, -40.25));
    stage->setBackgroundAsPlayerBg(true);
    QVERIFY(addSymbol(stage.get(), QRectF(10, 20, 100, 50), Qt::red, 1));
    QVERIFY(addSymbol(stage.get(), QRectF(200, 100, 60, 60), Qt::blue, 2));
    const QJsonObject json = save(stage.get());

    std::unique_ptr<ZStage> loaded(new ZStage());
    // onSerialize() takes its object by reference and may alter it, so it gets a copy and json
    // stays intact for the comparison at the end.
    QJsonObject input = json;
    QVERIFY(loaded->onSerialize(input, true));
    QCOMPARE(loaded->size(), QSizeF(800, 600));
    QCOMPARE(loaded->childrenCount(), 2);
    QVERIFY(loaded->background());
    // The loaded stage must have built a background of its own and not share the one of the saved
    // stage.
    QVERIFY(loaded->background() != stage->background());
    QCOMPARE(loaded->background()->guidTemplate(), kColouredBackground);
    QCOMPARE(loaded->background()->attribute()->property("color").value<QColor>(),
             QColor(10, 20, 200));
    QCOMPARE(loaded->background()->size(), QSizeF(800, 600));
    QCOMPARE(loaded->initZoomRatio(), 0.1 + 0.2);
    QCOMPARE(loaded->initCenter(), QPointF(1.0 / 3, -40.25));

    // The index is the document's to set: a stage outside a document reads its own -2 back as
    // -1 (half added, truncated toward zero), so it is left out of the comparison.
    QJsonObject again = save(loaded.get());
    QJsonObject expected = json;
    again.remove(QStringLiteral("index"));
    expected.remove(QStringLiteral("index"));
    // Prints both documents in full, since the comparison of two objects would not show which key
    // differs.
    if (again != expected) {
        qWarning().noquote() << "saved:" << QJsonDocument(expected).toJson();
        qWarning().noquote() << "read back and saved:" << QJsonDocument(again).toJson();
    }
    QCOMPARE(again, expected);
}

void TestZStage::readStage_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<QString>("background"); // template GUID, empty for none
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("initFocus");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPointF>("center");
    QTest::addColumn<QString>("switcher");
    QTest::addColumn<bool>("asPlayerBg");

    // Every stage is read after initFocus true, zoom 3, centre (5, 5) and the default
    // switcher were set; its default background is replaced or removed.
    const QString defaultSwitcher = QStringLiteral("DefaultSwitcher");
    // All three numbers differ from the values set beforehand, zoom 3 and centre (5, 5), so a row
    // shows clearly whether the view was taken over.
    const QJsonObject view { { "initZoomRatio", 2 }, { "initCenterX", 7 }, { "initCenterY", 8 } };
    const QJsonObject coloured { { "type_info", "BACKGROUND:" + kColouredBackground } };
    // The object is passed by value, so the change goes into a copy and the next row starts from
    // the unchanged base object.
    auto with = [](QJsonObject json, const QString &key, const QJsonValue &value) {
        json.insert(key, value);
        return json;
    };

    // A missing key does not always mean "keep": the background goes, the index becomes -1 and
    // initFocus turns false, while zoom and centre hold their old values.
    QTest::newRow("empty object") << QJsonObject() << QString() << -1 << false << 3.0
                                  << QPointF(5, 5) << defaultSwitcher << false;
    QTest::newRow("background") << QJsonObject { { "background", coloured } } << kColouredBackground
                                << -1 << false << 3.0 << QPointF(5, 5) << defaultSwitcher << false;
    // A text naming a valid template is not enough; the value must be an object. The old
    // background is removed all the same.
    QTest::newRow("background not an object")
        << QJsonObject { { "background", "BACKGROUND:" + kColouredBackground } } << QString() << -1
        << false << 3.0 << QPointF(5, 5) << defaultSwitcher << false;
    QTest::newRow("background of unknown template")
        << QJsonObject { { "background", QJsonObject { { "type_info", "BACKGROUND:nothing" } } } }
        << QString() << -1 << false << 3.0 << QPointF(5, 5) << defaultSwitcher << false;
    // The type-info is valid, but what it creates is no background. The stage ends up without one,
    // and the created symbol must be disposed of.
    QTest::newRow("background that is a symbol")
        << QJsonObject { { "background", QJsonObject { { "type_info", "SYMBOL" } } } } << QString()
        << -1 << false << 3.0 << QPointF(5, 5) << defaultSwitcher << false;
    // Half is added and the fraction is cut: 2.6 + 0.5 = 3.1 gives 3, and in the next row 2.5 +
    // 0.5 = 3.0 gives 3 too.
    QTest::newRow("index 2.6") << QJsonObject { { "index", 2.6 } } << QString() << 3 << false << 3.0
                               << QPointF(5, 5) << defaultSwitcher << false;
    QTest::newRow("index 2.5") << QJsonObject { { "index", 2.5 } } << QString() << 3 << false << 3.0
                               << QPointF(5, 5) << defaultSwitcher << false;
    // Cutting goes toward zero, so negative numbers move up: -1 + 0.5 = -0.5 gives 0, and -2 + 0.5
    // = -1.5 gives -1.
    QTest::newRow("index -1 reads as 0")
        << QJsonObject { { "index", -1 } } << QString() << 0 << false << 3.0 << QPointF(5, 5)
        << defaultSwitcher << false;
    QTest::newRow("index -2 reads as -1")
        << QJsonObject { { "index", -2 } } << QString() << -1 << false << 3.0 << QPointF(5, 5)
        << defaultSwitcher << false;
    // Converting a double that does not fit an int is undefined in C++, so the value has to be
    // limited first; here it ends at INT_MAX.
    QTest::newRow("index beyond int") << QJsonObject { { "index", 1e300 } } << QString() << INT_MAX
                                      << false << 3.0 << QPointF(5, 5) << defaultSwitcher << false;
    QTest::newRow("index not a number")
        << QJsonObject { { "index", "2" } } << QString() << -1 << false << 3.0 << QPointF(5, 5)
        << defaultSwitcher << false;
    // There is no key for initFocus in the file: the three view keys together are what turns it
    // on.
    QTest::newRow("initial view") << view << QString() << -1 << true << 2.0 << QPointF(7, 8)
                                  << defaultSwitcher << false;
    QTest::newRow("initial view zoom clamped")
        << with(view, "initZoomRatio", 100) << QString() << -1 << true << 16.0 << QPointF(7, 8)
        << defaultSwitcher << false;
    // The view is taken as a whole. With one key missing, the two valid ones are ignored as well,
    // so the zoom stays 3 and not 2.
    QJsonObject noCenterY = view;
    noCenterY.remove("initCenterY");
    QTest::newRow("initial view without initCenterY")
        << noCenterY << QString() << -1 << false << 3.0 << QPointF(5, 5) << defaultSwitcher
        << false;
    // A number given as text counts as missing and, as in the row above, voids the whole view.
    QTest::newRow("initial view with a text")
        << with(view, "initCenterX", "7") << QString() << -1 << false << 3.0 << QPointF(5, 5)
        << defaultSwitcher << false;
    QTest::newRow("switcher") << QJsonObject { { "switcher", "Switcher B" } } << QString() << -1
                              << false << 3.0 << QPointF(5, 5) << "Switcher B" << false;
    QTest::newRow("switcher not a string")
        << QJsonObject { { "switcher", 4 } } << QString() << -1 << false << 3.0 << QPointF(5, 5)
        << defaultSwitcher << false;
    QTest::newRow("backgroundAsPlayerBg")
        << QJsonObject { { "backgroundAsPlayerBg", true } } << QString() << -1 << false << 3.0
        << QPointF(5, 5) << defaultSwitcher << true;
    // The text "true" is not converted, so the flag stays false.
    QTest::newRow("backgroundAsPlayerBg not a boolean")
        << QJsonObject { { "backgroundAsPlayerBg", "true" } } << QString() << -1 << false << 3.0
        << QPointF(5, 5) << defaultSwitcher << false;
}

void TestZStage::readStage()
{
    QFETCH(QJsonObject, json);
    QFETCH(QString, background);
    QFETCH(int, index);
    QFETCH(bool, initFocus);
    QFETCH(double, zoom);
    QFETCH(QPointF, center);
    QFETCH(QString, switcher);
    QFETCH(bool, asPlayerBg);

    std::unique_ptr<ZStage> stage(new ZStage());
    // Set to values other than the defaults, so a row can tell a value that was kept from one that
    // was reset.
    stage->setInitFocus(true);
    stage->setInitZoomRatio(3);
    stage->setInitCenter(QPointF(5, 5));
    QPointer<ZBackground> old = stage->background();
    QVERIFY(old);
    QSignalSpy backgroundChanged(stage.get(), &ZStage::backgroundChanged);
    // Counted before reading, because an object created from the "background" entry and then
    // rejected would otherwise stay on as a child of the engine.
    const int symbolsBefore = engineChildrenOf("ZSymbol");

    // Reading succeeds in every row: unusable values are skipped or replaced by a default and do
    // not make the whole stage fail.
    QVERIFY(stage->onSerialize(json, true));
    QVERIFY(old.isNull());
    // One signal, whether the old background was replaced or merely removed. Removing first and
    // setting afterwards with a signal for each would give two.
    QCOMPARE(backgroundChanged.count(), 1);
    QCOMPARE(stage->background() ? stage->background()->guidTemplate() : QString(), background);
    if (stage->background())
        QCOMPARE(stage->background()->parentItem(), stage.get());
    // Whatever else the "background" object names is not kept.
    QCOMPARE(engineChildrenOf("ZSymbol"), symbolsBefore);
    QCOMPARE(stage->stageIndex(), index);
    QCOMPARE(stage->initFocus(), initFocus);
    QCOMPARE(stage->initZoomRatio(), zoom);
    QCOMPARE(stage->initCenter(), center);
    QCOMPARE(stage->switcher(), switcher);
    QCOMPARE(stage->backgroundAsPlayerBg(), asPlayerBg);
}

void TestZStage::grabShowsStage()
{
    std::unique_ptr<ZStage> stage = hostedStage(QSizeF(400, 300));
    struct Placed
    {
        QRectF rect;
        QColor color;
        double z;
    };
    // The yellow symbol lies over the lower right part of the blue one.
    const QList<Placed> placed = {
        { QRectF(40, 30, 120, 90), QColor(220, 30, 30), 1 },
        { QRectF(200, 140, 140, 110), QColor(30, 40, 220), 2 },
        { QRectF(290, 200, 80, 80), QColor(240, 220, 20), 3 },
    };
    QList<ZSymbol *> symbols;
    for (const Placed &p : placed) {
        // Lists the symbols in the order of "placed", so the same index later leads to both the
        // measured rectangle and the expected colour.
        symbols << addSymbol(stage.get(), p.rect, p.color, p.z);
        QVERIFY(symbols.last());
    }

    const QString path = m_dir.filePath("stage.png");
    Calls calls;
    // The call only starts the grab. The result comes later through the callback, so the event
    // loop has to run before the file can be read.
    QVERIFY(stage->grabImage(QUrl::fromLocalFile(path), 200, calls.callback(),
                             QStringLiteral("stage"), true));
    QTRY_COMPARE_WITH_TIMEOUT(calls.count(), 1, kGrabWait);
    QCOMPARE(calls.objects.first(), static_cast<void *>(stage.get()));
    QCOMPARE(calls.data.first(), QVariant(QStringLiteral("stage")));
    QCOMPARE(overlayShown(), 1);
    QCOMPARE(overlayHidden(), 1);

    // The longer side is scaled to the requested size.
    const QImage image(path);
    // The stage is 400 by 300 and 200 was asked for: 200 / 400 = 0.5 for the longer side, and 300
    // * 0.5 = 150 for the other.
    QCOMPARE(image.size(), QSize(200, 150));
    const double scale = 0.5;
    // Where each symbol's visual actually lies on the stage.
    QList<QRectF> rects;
    // The rectangles are measured on the stage and not taken from "placed", so the sampled points
    // do not depend on how a symbol positions its visual.
    for (ZSymbol *symbol : symbols) {
        ZSymbolVisual *visual = symbol->visual();
        rects << visual->mapRectToItem(stage.get(),
                                       QRectF(0, 0, visual->width(), visual->height()));
    }
    QVERIFY(showsColor(image, rects[0].center(), scale, placed[0].color));
    // Sampled near the upper left corner, because the yellow symbol covers the lower right part of
    // the blue one.
    QVERIFY(showsColor(image, rects[1].topLeft() + QPointF(20, 20), scale, placed[1].color));
    QVERIFY(showsColor(image, rects[2].center(), scale, placed[2].color));
    // Where blue and yellow overlap, yellow lies on top.
    const QRectF overlap = rects[1].intersected(rects[2]);
    QVERIFY(!overlap.isEmpty());
    QVERIFY(showsColor(image, overlap.center(), scale, placed[2].color));
    // The background fills the rest of the stage.
    QVERIFY(showsColor(image, QPointF(10, 10), scale, kBackgroundColor));
    QVERIFY(showsColor(image, QPointF(380, 20), scale, kBackgroundColor));
    QVERIFY(showsColor(image, QPointF(20, 280), scale, kBackgroundColor));

    // A further callback, which must not come, would arrive within this time.
    QTest::qWait(50);
    QCOMPARE(calls.count(), 1);
}

void TestZStage::grabToNetworkUrlIsNotStarted()
{
    std::unique_ptr<ZStage> stage = hostedStage(QSizeF(400, 300));
    Calls calls;
    // A refused grab is reported by the return value alone: no callback follows and the overlay is
    // never shown, so a caller must not wait for either.
    QVERIFY(!stage->grabImage(QUrl(QStringLiteral("http://127.0.0.1/stage.png")), 200,
                              calls.callback(), QVariant(), true));
    // A callback, which must not come, would arrive within this time.
    QTest::qWait(100);
    QCOMPARE(calls.count(), 0);
    QCOMPARE(overlayShown(), 0);
}

void TestZStage::grabThatCannotFinish_data()
{
    QTest::addColumn<bool>("deleteStage");
    QTest::newRow("stage deleted on the way") << true;
    // Without a window there is nothing to render the stage, yet the grab has to end by itself
    // instead of waiting for ever.
    QTest::newRow("stage in no window") << false;
}

void TestZStage::grabThatCannotFinish()
{
    QFETCH(bool, deleteStage);
    std::unique_ptr<ZStage> stage;
    if (deleteStage) {
        stage = hostedStage(QSizeF(400, 300));
        addSymbol(stage.get(), QRectF(10, 10, 50, 50), Qt::red, 1);
    } else {
        // This stage is deliberately not put into the window, unlike the one from hostedStage().
        stage.reset(new ZStage());
    }
    const QString path = m_dir.filePath("unfinished.png");
    Calls calls;
    // Both cases start successfully, so the return value says nothing about the outcome; the
    // failure arrives through the callback.
    QVERIFY(stage->grabImage(QUrl::fromLocalFile(path), 200, calls.callback(),
                             QStringLiteral("unfinished"), true));
    // Deleted right after the start, before the test runs the event loop again, so the grab is
    // still under way and must notice that its stage is gone.
    if (deleteStage)
        stage.reset();

    // One callback without stage, and the wait overlay is released.
    QTRY_COMPARE_WITH_TIMEOUT(calls.count(), 1, kGrabWait);
    // A further callback, which must not come, would arrive within this time.
    QTest::qWait(100);
    QCOMPARE(calls.count(), 1);
    // The null object is how a caller recognizes the failure. The user data still comes through,
    // so it can tell which request has ended.
    QCOMPARE(calls.objects.first(), static_cast<void *>(nullptr));
    QCOMPARE(calls.data.first(), QVariant(QStringLiteral("unfinished")));
    QCOMPARE(overlayShown(), 1);
    // Shown once and hidden once: a failed grab that left the overlay up would block the user
    // interface.
    QCOMPARE(overlayHidden(), 1);
    // A failed grab must not leave an empty or partial image that could be taken for a result.
    QVERIFY(!QFile::exists(path));
}

ZEKRA_TEST_MAIN(TestZStage)
#include "tst_zstage.moc"
