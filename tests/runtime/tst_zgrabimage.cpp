// Rendering scene items into images and image files: pixels and sizes of the results, shared
// renders, proxies, clones of styled-shape symbols, full rendering of styled shapes, and the
// grabs that cannot finish (deleted items, no window).
#include "ZTestCompare.h"
#include "ZTestPictures.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZGrabObject.h"
#include "document/ZTool.h"
#include "editing/ZDesigner.h"
#include "runtime/ZGrabImage.h"
#include "runtime/ZPartialRender.h"
#include "runtime/ZRenderPage.h"
#include "runtime/ZRenderSymbol.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGSimpleRectNode>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

// Rendering with software OpenGL on a loaded machine can take far longer than the default
// wait of the QTRY macros.
static constexpr int kGrabWait = 60000;

namespace {

QSGNode *paintRect(QQuickItem *item, QSGNode *old, const QColor &color)
{
    auto *node = static_cast<QSGSimpleRectNode *>(old);
    if (!node)
        node = new QSGSimpleRectNode();
    node->setRect(item->boundingRect());
    node->setColor(color);
    return node;
}

// A plain filled rectangle.
class ColorBox : public QQuickItem
{
public:
    ColorBox(QQuickItem *parent, const QRectF &geometry, const QColor &color)
        : QQuickItem(parent), m_color(color)
    {
        setFlag(ItemHasContents);
        setPosition(geometry.topLeft());
        setSize(geometry.size());
    }

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override
    {
        return paintRect(this, old, m_color);
    }

private:
    QColor m_color;
};

// A grabbable object that counts how often it was prepared for a render.
class TestObject : public ZGrabObject
{
public:
    using ZGrabObject::ZGrabObject;
    void beforeGrabImage() override { ++prepared; }
    int prepared = 0;
};

} // namespace

// Stand-ins for the page, symbol and styled-shape classes, with the render interfaces the
// grabber reaches them through.
namespace fake {

// fullRender true: the shape renders only the part the page view shows (the normal mode);
// endFullRender() switches it to the whole shape, beginFullRender() back.
class ZStyleShape : public ZGrabObject, public ZPartialRender
{
    Q_OBJECT
public:
    ZStyleShape(QQuickItem *parent, const QColor &color, bool fullRender)
        : ZGrabObject(parent), color(color), full(fullRender)
    {
        setFlag(ItemHasContents);
    }
    bool isFullRender() const override { return full; }
    void beginFullRender() override
    {
        full = true;
        log << QStringLiteral("begin");
    }
    void endFullRender() override
    {
        full = false;
        log << QStringLiteral("end");
    }
    bool copyRendersWhole() const override { return true; }

    QColor color;
    bool full;
    QStringList log;

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override
    {
        return paintRect(this, old, color);
    }
};

class ZSymbolEffectGroup : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<QObject *> effects READ effects CONSTANT)
public:
    QList<QObject *> effects() const { return m_effects; }
    QList<QObject *> m_effects;
};

class ZSymbol : public ZGrabObject, public ZRenderSymbol
{
    Q_OBJECT
    Q_PROPERTY(QObject *visual READ visual CONSTANT)
    Q_PROPERTY(QObject *effect READ effect CONSTANT)
public:
    Q_INVOKABLE explicit ZSymbol(QQuickItem *parent = nullptr) : ZGrabObject(parent) { }
    QObject *visual() const { return m_visual; }
    QObject *effect() const { return m_effect; }
    QObject *renderVisual() const override { return m_visual; }
    int renderEffectCount() const override
    {
        const auto *group = qobject_cast<ZSymbolEffectGroup *>(m_effect.data());
        return group ? int(group->m_effects.size()) : 0;
    }
    // visual is created with this symbol as parent.
    void setVisual(QQuickItem *visual)
    {
        m_visual = visual;
        visual->setSize(size());
    }

    // Enough of a JSON form for a clone: the size and the colour of a styled-shape visual.
    bool onSerialize(QJsonObject &json, bool load) override
    {
        ZGrabObject::onSerialize(json, load);
        if (!load) {
            json.insert(QStringLiteral("width"), width());
            json.insert(QStringLiteral("height"), height());
            json.insert(QStringLiteral("color"), color.name());
            return true;
        }
        setSize(QSizeF(json.value(QStringLiteral("width")).toDouble(),
                       json.value(QStringLiteral("height")).toDouble()));
        color = QColor(json.value(QStringLiteral("color")).toString());
        setVisual(new fake::ZStyleShape(this, color, true));
        return true;
    }

    QColor color;
    QPointer<QObject> m_visual;
    QPointer<QObject> m_effect;
};

class ZPage : public ZGrabObject, public ZRenderPage
{
    Q_OBJECT
    Q_PROPERTY(QList<QObject *> symbolChildren READ symbolChildren CONSTANT)
public:
    using ZGrabObject::ZGrabObject;
    QList<QObject *> symbolChildren() const { return m_symbols; }
    QList<QObject *> renderSymbols() const override { return m_symbols; }
    bool isStage() const override { return false; }
    QObject *renderBackground() const override { return nullptr; }
    QList<QObject *> m_symbols;
};

} // namespace fake

namespace {

// What the callbacks of one or more grabs received.
struct Calls
{
    QList<void *> objects;
    QStringList data;
    QList<QImage> images;
    int count() const { return int(objects.size() + images.size()); }

    ZGrabImage::ObjectCallback objectCallback()
    {
        return [this](void *object, QVariant &userData) {
            objects.append(object);
            data.append(userData.toString());
        };
    }
    ZGrabImage::ImageCallback imageCallback()
    {
        return [this](QImage image) { images.append(image); };
    }
};

} // namespace

class TestZGrabImage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void grabItemShowsItsChildren_data();
    void grabItemShowsItsChildren();
    void grabImageWritesScaledFile_data();
    void grabImageWritesScaledFile();
    void requestsShareOneRender();
    void parentlessObjectIsGrabbedThenDeleted();
    void styledShapeSymbolIsGrabbedFromClone_data();
    void styledShapeSymbolIsGrabbedFromClone();
    void fullRenderSwitchesStyledShapes();
    void grabItemToFileWritesImage();
    void deletedItemCallsBackOnceWithNull_data();
    void deletedItemCallsBackOnceWithNull();
    void hiddenWindowCallsBackOnceWithNull();
    void noWindow();
    void itemLeavingWindowCallsBackOnceWithNull_data();
    void itemLeavingWindowCallsBackOnceWithNull();
    void mapBoundingRectIsHullOfCorners_data();
    void mapBoundingRectIsHullOfCorners();

private:
    // An object w x h at (30, 40) in the container: red, a blue box in its upper left
    // quarter, and with overhang a green box that reaches 40 beyond its right edge (its own
    // box is then (0, 0, w + 40, h)).
    TestObject *makeObject(QQuickItem *parent, const QSizeF &size, bool overhang)
    {
        auto *object = new TestObject(parent);
        object->setPosition(QPointF(30, 40));
        object->setSize(size);
        const double w = size.width();
        const double h = size.height();
        new ColorBox(object, QRectF(0, 0, w, h), Qt::red);
        new ColorBox(object, QRectF(w * 0.1, h * 0.1, w * 0.3, h * 0.3), Qt::blue);
        if (overhang)
            new ColorBox(object, QRectF(w - 10, h * 0.5, 50, h * 0.25), Qt::green);
        return object;
    }
    QString file(const QString &name) const { return m_dir->filePath(name); }

    ZekraCoreFixture m_core;
    std::unique_ptr<QQuickWindow> m_window;
    QPointer<ZExplorer> m_explorer;
    QPointer<QQuickItem> m_container;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestZGrabImage::initTestCase()
{
    QVERIFY(m_core.start());
    ZGrabObject::registerClassCreator(QStringLiteral("ZSymbol"),
                                      [] { return new fake::ZSymbol(); });
    m_window.reset(new QQuickWindow());
    m_window->setColor(Qt::white);
    m_window->resize(640, 480);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestZGrabImage::init()
{
    m_dir.reset(new QTemporaryDir());
    QVERIFY(m_dir->isValid());
    // The scene's page view, under which parentless objects are rendered.
    m_explorer = new ZExplorer(m_window->contentItem());
    m_container = new QQuickItem(m_window->contentItem());
    QCOMPARE(explorer(), m_explorer.data());
    designer().setDelaying(true);
}

void TestZGrabImage::cleanup()
{
    delete m_container.data();
    delete m_explorer.data();
    designer().setDelaying(false);
    if (!m_window->isVisible()) {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
}

void TestZGrabImage::cleanupTestCase()
{
    m_window.reset();
    m_core.stop();
}

void TestZGrabImage::grabItemShowsItsChildren_data()
{
    QTest::addColumn<bool>("fullRender");
    QTest::newRow("plain") << false;
    // Without styled shapes a full render grabs at once, like a plain one.
    QTest::newRow("full render, no styled shapes") << true;
}

void TestZGrabImage::grabItemShowsItsChildren()
{
    QFETCH(bool, fullRender);
    TestObject *object = makeObject(m_container, QSizeF(200, 100), false);
    new ColorBox(object, QRectF(120, 50, 60, 40), Qt::green);
    Calls calls;
    QVERIFY(ZGrabImage::instance().grabItem(object, calls.imageCallback(), fullRender));
    QTRY_COMPARE_WITH_TIMEOUT(calls.count(), 1, kGrabWait);
    const QImage image = calls.images.first();
    QCOMPARE(image.size(), QSize(200, 100));
    QVERIFY(ZTestPictures::shows(image, QPointF(5, 5), Qt::red, 24, 230));
    QVERIFY(ZTestPictures::shows(image, QPointF(195, 95), Qt::red, 24, 230));
    QVERIFY(ZTestPictures::shows(image, QPointF(40, 25), Qt::blue, 24, 230));
    QVERIFY(ZTestPictures::shows(image, QPointF(150, 70), Qt::green, 24, 230));
    QVERIFY(ZTestPictures::shows(image, QPointF(110, 70), Qt::red, 24, 230));
}

void TestZGrabImage::grabImageWritesScaledFile_data()
{
    QTest::addColumn<QSizeF>("objectSize");
    QTest::addColumn<double>("size");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("wide") << QSizeF(400, 200) << 100.0 << false << "wide.png" << QSize(100, 50);
    QTest::newRow("tall") << QSizeF(200, 400) << 100.0 << false << "tall.png" << QSize(50, 100);
    QTest::newRow("square by height")
        << QSizeF(300, 300) << 100.0 << false << "square.png" << QSize(100, 100);
    QTest::newRow("enlarged, size truncated")
        << QSizeF(100, 50) << 300.7 << false << "large.png" << QSize(300, 150);
    // The proxy covers the object's own box, which the green box widens to 240 x 100.
    QTest::newRow("proxy") << QSizeF(200, 100) << 120.0 << true << "proxy.png" << QSize(120, 50);
    QTest::newRow("format from suffix")
        << QSizeF(200, 100) << 100.0 << false << "wide.jpg" << QSize(100, 50);
}

void TestZGrabImage::grabImageWritesScaledFile()
{
    QFETCH(QSizeF, objectSize);
    QFETCH(double, size);
    QFETCH(bool, copy);
    QFETCH(QString, name);
    QFETCH(QSize, expected);
    auto *before = new QQuickItem(m_container);
    TestObject *object = makeObject(m_container, objectSize, copy);
    auto *after = new QQuickItem(m_container);
    object->setZ(3);

    Calls calls;
    QVERIFY(object->grabImage(QUrl::fromLocalFile(file(name)), size, calls.objectCallback(),
                              QStringLiteral("data"), copy));
    QTRY_COMPARE_WITH_TIMEOUT(calls.count(), 1, kGrabWait);
    QCOMPARE(calls.objects.first(), static_cast<void *>(object));
    QCOMPARE(calls.data.first(), QStringLiteral("data"));
    QVERIFY(!designer().delaying());

    QImageReader reader(file(name));
    QCOMPARE(reader.format(),
             QFileInfo(name).suffix() == "png" ? QByteArray("png") : QByteArray("jpeg"));
    const QImage image = reader.read();
    QCOMPARE(image.size(), expected);
    if (reader.format() == "png")
        QCOMPARE(image.dotsPerMeterX(), 3779); // 96 dpi
    const double w = objectSize.width();
    const double h = objectSize.height();
    const double scale = expected.width() / (copy ? w + 40 : w);
    QVERIFY(ZTestPictures::shows(image, QPointF(w * 0.25, h * 0.25) * scale, Qt::blue, 24, 230));
    QVERIFY(ZTestPictures::shows(image, QPointF(w * 0.7, h * 0.25) * scale, Qt::red, 24, 230));
    if (copy)
        QVERIFY(
            ZTestPictures::shows(image, QPointF(w + 15, h * 0.625) * scale, Qt::green, 24, 230));

    // The object is back where it was, among its siblings in the same order.
    QCOMPARE(object->parentItem(), m_container.data());
    QCOMPARE(object->position(), QPointF(30, 40));
    QCOMPARE(object->z(), 3.0);
    QCOMPARE(m_container->childItems(), QList<QQuickItem *>({ before, object, after }));
}

void TestZGrabImage::requestsShareOneRender()
{
    TestObject *object = makeObject(m_container, QSizeF(200, 100), true);
    QStringList order;
    const auto note = [&order](const QString &what) {
        return [&order, what](void *object, QVariant &) {
            order << (object ? what : what + " failed");
        };
    };
    ZGrabImage &grabber = ZGrabImage::instance();
    QVERIFY(grabber.grabObject(object, QUrl::fromLocalFile(file("256.png")), 256, note("256"),
                               QVariant(), true));
    QVERIFY(grabber.grabObject(object, QUrl::fromLocalFile(file("64.png")), 64, note("64"),
                               QVariant(), true));
    // The other mode waits for the next render of the object.
    QVERIFY(grabber.grabObject(object, QUrl::fromLocalFile(file("plain.png")), 128, note("plain"),
                               QVariant(), false));
    QTRY_COMPARE_WITH_TIMEOUT(order.size(), 3, kGrabWait);
    QCOMPARE(order, QStringList({ "64", "256", "plain" }));
    // One proxy render prepared the object once.
    QCOMPARE(object->prepared, 1);
    QCOMPARE(QImage(file("256.png")).size(), QSize(256, 107));
    QCOMPARE(QImage(file("64.png")).size(), QSize(64, 27));
    // Without proxy the item rectangle is rendered: 200 x 100.
    QCOMPARE(QImage(file("plain.png")).size(), QSize(128, 64));
    QVERIFY(!designer().delaying());
}

void TestZGrabImage::parentlessObjectIsGrabbedThenDeleted()
{
    QPointer<TestObject> object = makeObject(nullptr, QSizeF(200, 100), false);
    bool aliveInCallback = false;
    int calls = 0;
    QVERIFY(ZGrabImage::instance().grabObject(
        object, QUrl::fromLocalFile(file("detached.png")), 100,
        [&](void *grabbed, QVariant &) {
            ++calls;
            aliveInCallback = object && grabbed == object.data();
        },
        QVariant(), false));
    // Attached, hidden, to the page view until it is rendered.
    QCOMPARE(object->parentItem(), m_explorer.data());
    QVERIFY(!object->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, kGrabWait);
    QVERIFY(aliveInCallback);
    QVERIFY(!object);
    QVERIFY(m_explorer->childItems().isEmpty());
    // Rendered through an invisible proxy, the picture still shows the object.
    const QImage image(file("detached.png"));
    QCOMPARE(image.size(), QSize(100, 50));
    QVERIFY(ZTestPictures::shows(image, QPointF(12, 6), Qt::blue, 24, 230));
    QVERIFY(ZTestPictures::shows(image, QPointF(70, 30), Qt::red, 24, 230));
    QVERIFY(!designer().delaying());
}

void TestZGrabImage::styledShapeSymbolIsGrabbedFromClone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("cloned");
    QTest::newRow("styled shape") << "shape" << true;
    QTest::newRow("styled shape, empty effect group") << "empty effects" << true;
    QTest::newRow("group holding a styled shape") << "group" << true;
    QTest::newRow("styled shape with an effect") << "effect" << false;
    QTest::newRow("other visual") << "other" << false;
}

void TestZGrabImage::styledShapeSymbolIsGrabbedFromClone()
{
    QFETCH(QString, kind);
    QFETCH(bool, cloned);
    auto *symbol = new fake::ZSymbol(m_container);
    symbol->setPosition(QPointF(20, 20));
    symbol->setSize(QSizeF(120, 60));
    symbol->color = Qt::blue;
    QObject effect;
    fake::ZSymbolEffectGroup group;
    if (kind == "group") {
        auto *page = new fake::ZPage(symbol);
        auto *inner = new fake::ZSymbol(page);
        inner->setSize(QSizeF(120, 60));
        inner->setVisual(new fake::ZStyleShape(inner, Qt::blue, true));
        page->m_symbols << inner;
        symbol->setVisual(page);
    } else if (kind == "other") {
        auto *visual = new TestObject(symbol);
        new ColorBox(visual, QRectF(0, 0, 120, 60), Qt::blue);
        symbol->setVisual(visual);
    } else {
        symbol->setVisual(new fake::ZStyleShape(symbol, Qt::blue, true));
    }
    if (kind == "empty effects" || kind == "effect") {
        if (kind == "effect")
            group.m_effects << &effect;
        symbol->m_effect = &group;
    }

    QSignalSpy reparented(symbol, &QQuickItem::parentChanged);
    QPointer<QObject> grabbed;
    int calls = 0;
    QVERIFY(symbol->grabImage(
        QUrl::fromLocalFile(file("symbol.png")), 60,
        [&](void *object, QVariant &) {
            ++calls;
            grabbed = static_cast<ZGrabObject *>(object);
        },
        QVariant(), true));
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, kGrabWait);
    // A clone is deleted after its callback.
    QCOMPARE(grabbed.isNull(), cloned);
    if (cloned)
        QCOMPARE(reparented.count(), 0);
    QCOMPARE(symbol->parentItem(), m_container.data());
    const QImage image(file("symbol.png"));
    QCOMPARE(image.size(), QSize(60, 30));
    QVERIFY(ZTestPictures::shows(image, QPointF(30, 15), Qt::blue, 24, 230));
}

void TestZGrabImage::fullRenderSwitchesStyledShapes()
{
    auto *page = new fake::ZPage(m_container);
    page->setSize(QSizeF(200, 100));
    new ColorBox(page, QRectF(0, 0, 200, 100), Qt::red);
    // A shape that paints only its visible part, a group with a shape already painting
    // whole, and a symbol without styled shape.
    auto *first = new fake::ZSymbol(page);
    first->setSize(QSizeF(50, 50));
    auto *partial = new fake::ZStyleShape(first, Qt::blue, true);
    first->setVisual(partial);
    auto *group = new fake::ZSymbol(page);
    auto *groupPage = new fake::ZPage(group);
    group->setVisual(groupPage);
    auto *inner = new fake::ZSymbol(groupPage);
    auto *whole = new fake::ZStyleShape(inner, Qt::green, false);
    inner->setVisual(whole);
    groupPage->m_symbols << inner;
    auto *other = new fake::ZSymbol(page);
    other->setVisual(new TestObject(other));
    page->m_symbols << first << group << other;

    bool partialInCallback = false;
    bool wholeInCallback = true;
    Calls calls;
    QVERIFY(ZGrabImage::instance().grabItem(
        page,
        [&](QImage image) {
            partialInCallback = partial->isFullRender();
            wholeInCallback = whole->isFullRender();
            calls.images << image;
        },
        true));
    // Switched to the whole shape at once; the grab waits for the shapes to repaint.
    QVERIFY(!partial->isFullRender());
    QVERIFY(!whole->isFullRender());
    QCOMPARE(calls.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(calls.count(), 1, kGrabWait);
    // Every shape had its former mode back before the callback ran.
    QVERIFY(partialInCallback);
    QVERIFY(!wholeInCallback);
    QCOMPARE(partial->log, QStringList({ "end", "begin" }));
    QCOMPARE(whole->log, QStringList({ "end", "end" }));
    QCOMPARE(calls.images.first().size(), QSize(200, 100));
    QVERIFY(ZTestPictures::shows(calls.images.first(), QPointF(25, 25), Qt::blue, 24, 230));
    QVERIFY(ZTestPictures::shows(calls.images.first(), QPointF(150, 50), Qt::red, 24, 230));
}

void TestZGrabImage::grabItemToFileWritesImage()
{
    TestObject *object = makeObject(m_container, QSizeF(200, 100), false);
    ZGrabImage &grabber = ZGrabImage::instance();
    Calls calls;
    // Scaled down to the size, never up.
    QVERIFY(grabber.grabItemToFile(object, QUrl::fromLocalFile(file("small.png")), 100,
                                   calls.objectCallback(), QStringLiteral("small")));
    QVERIFY(grabber.grabItemToFile(object, QUrl::fromLocalFile(file("full.png")), 400,
                                   calls.objectCallback(), QStringLiteral("full")));
    // Only local files are written.
    QVERIFY(!grabber.grabItemToFile(object, QUrl("http://127.0.0.1/x.png"), 100,
                                    calls.objectCallback(), QStringLiteral("remote")));
    QTRY_COMPARE_WITH_TIMEOUT(calls.count(), 2, kGrabWait);
    // Fixed: proves that no request is answered twice. Every answer of the grabber comes
    // through a zero-time queued call or the window's next frame, both taken within these
    // 50 ms; there is no event to wait for when the right outcome is that nothing comes.
    QTest::qWait(50);
    QCOMPARE(calls.count(), 2);
    QCOMPARE(calls.objects, QList<void *>({ object, object }));
    QCOMPARE(QSet<QString>(calls.data.begin(), calls.data.end()),
             QSet<QString>({ "small", "full" }));
    const QImage small(file("small.png"));
    QCOMPARE(small.size(), QSize(100, 50));
    QVERIFY(ZTestPictures::shows(small, QPointF(12, 6), Qt::blue, 24, 230));
    QCOMPARE(QImage(file("full.png")).size(), QSize(200, 100));
}

void TestZGrabImage::deletedItemCallsBackOnceWithNull_data()
{
    QTest::addColumn<QString>("grab");
    QTest::newRow("item") << "item";
    QTest::newRow("item with styled shapes") << "styled";
    QTest::newRow("item to file") << "file";
    QTest::newRow("object") << "object";
    QTest::newRow("object through proxy") << "proxy";
    QTest::newRow("parentless object") << "parentless";
}

void TestZGrabImage::deletedItemCallsBackOnceWithNull()
{
    QFETCH(QString, grab);
    TestObject *object =
        makeObject(grab == "parentless" ? nullptr : m_container.data(), QSizeF(200, 100), false);
    ZGrabImage &grabber = ZGrabImage::instance();
    const QUrl url = QUrl::fromLocalFile(file("deleted.png"));
    Calls calls;
    fake::ZPage *page = nullptr;
    fake::ZStyleShape *shape = nullptr;
    if (grab == "item") {
        QVERIFY(grabber.grabItem(object, calls.imageCallback(), false));
    } else if (grab == "styled") {
        page = new fake::ZPage(m_container);
        page->setSize(QSizeF(100, 100));
        auto *symbol = new fake::ZSymbol(page);
        // Outlives the page, so its mode can be checked.
        shape = new fake::ZStyleShape(m_container, Qt::blue, true);
        symbol->setVisual(shape);
        page->m_symbols << symbol;
        QVERIFY(grabber.grabItem(page, calls.imageCallback(), true));
    } else if (grab == "file") {
        QVERIFY(grabber.grabItemToFile(object, url, 100, calls.objectCallback(), QVariant()));
    } else {
        QVERIFY(grabber.grabObject(object, url, 100, calls.objectCallback(), QVariant(),
                                   grab != "object"));
    }
    const int children = m_container->childItems().size();
    if (page)
        delete page;
    else
        delete object;

    QTRY_COMPARE_WITH_TIMEOUT(calls.count(), 1, kGrabWait);
    // Fixed: proves that no request is answered twice. Every answer of the grabber comes
    // through a zero-time queued call or the window's next frame, both taken within these
    // 50 ms; there is no event to wait for when the right outcome is that nothing comes.
    QTest::qWait(50);
    QCOMPARE(calls.count(), 1);
    if (calls.images.isEmpty())
        QVERIFY(!calls.objects.first());
    else
        QVERIFY(calls.images.first().isNull());
    QVERIFY(!QFile::exists(url.toLocalFile()));
    QVERIFY(!designer().delaying() || grab == "item" || grab == "styled" || grab == "file");
    // No proxy is left behind; a styled shape gets its mode back.
    QCOMPARE(m_container->childItems().size(), children - (grab == "parentless" ? 0 : 1));
    QVERIFY(m_explorer->childItems().isEmpty());
    if (shape)
        QVERIFY(shape->isFullRender());
}

void TestZGrabImage::hiddenWindowCallsBackOnceWithNull()
{
    TestObject *object = makeObject(m_container, QSizeF(200, 100), false);
    ZGrabImage &grabber = ZGrabImage::instance();
    Calls calls;
    QVERIFY(grabber.grabItem(object, calls.imageCallback(), false));
    QVERIFY(grabber.grabObject(object, QUrl::fromLocalFile(file("hidden.png")), 100,
                               calls.objectCallback(), QVariant(), true));
    m_window->hide();
    QTRY_COMPARE_WITH_TIMEOUT(calls.count(), 2, kGrabWait);
    // Fixed: proves that no request is answered twice. Every answer of the grabber comes
    // through a zero-time queued call or the window's next frame, both taken within these
    // 50 ms; there is no event to wait for when the right outcome is that nothing comes.
    QTest::qWait(50);
    QCOMPARE(calls.count(), 2);
    QVERIFY(calls.images.first().isNull());
    QVERIFY(!calls.objects.first());
    QVERIFY(!designer().delaying());
    QCOMPARE(object->parentItem(), m_container.data());
    QCOMPARE(object->position(), QPointF(30, 40));
}

void TestZGrabImage::noWindow()
{
    QQuickItem outside;
    TestObject *object = makeObject(&outside, QSizeF(200, 100), false);
    ZGrabImage &grabber = ZGrabImage::instance();
    Calls calls;
    // A direct item grab fails at once and never calls back.
    QVERIFY(!grabber.grabItem(nullptr, calls.imageCallback(), false));
    QVERIFY(!grabber.grabItem(object, calls.imageCallback(), false));
    QVERIFY(!grabber.grabItem(object, calls.imageCallback(), true));

    // Grabs that promise a callback call back once with a null object.
    const QUrl url = QUrl::fromLocalFile(file("none.png"));
    QVERIFY(grabber.grabObject(object, url, 100, calls.objectCallback(), "object", false));
    QVERIFY(grabber.grabObject(object, url, 100, calls.objectCallback(), "proxy", true));
    QVERIFY(grabber.grabItemToFile(object, url, 100, calls.objectCallback(), "file"));
    // The default page view is in no window either.
    delete m_explorer.data();
    QPointer<TestObject> parentless = makeObject(nullptr, QSizeF(200, 100), false);
    QVERIFY(grabber.grabObject(parentless, url, 100, calls.objectCallback(), "parentless", true));
    QTRY_COMPARE_WITH_TIMEOUT(calls.count(), 4, kGrabWait);
    // Fixed: proves that no request is answered twice. Every answer of the grabber comes
    // through a zero-time queued call or the window's next frame, both taken within these
    // 50 ms; there is no event to wait for when the right outcome is that nothing comes.
    QTest::qWait(50);
    QCOMPARE(calls.count(), 4);
    QVERIFY(calls.images.isEmpty());
    QCOMPARE(calls.objects, QList<void *>({ nullptr, nullptr, nullptr, nullptr }));
    QCOMPARE(QSet<QString>(calls.data.begin(), calls.data.end()),
             QSet<QString>({ "object", "proxy", "file", "parentless" }));
    QVERIFY(!QFile::exists(url.toLocalFile()));
    QVERIFY(!designer().delaying());
    // The object is where it was; the parentless one was handed over and is gone.
    QCOMPARE(object->parentItem(), &outside);
    QCOMPARE(object->position(), QPointF(30, 40));
    QCOMPARE(outside.childItems().size(), 1);
    QVERIFY(!parentless);
    releaseDefaultExplorer();
}

void TestZGrabImage::itemLeavingWindowCallsBackOnceWithNull_data()
{
    QTest::addColumn<bool>("proxy");
    QTest::newRow("item") << false;
    QTest::newRow("object through proxy") << true;
}

void TestZGrabImage::itemLeavingWindowCallsBackOnceWithNull()
{
    QFETCH(bool, proxy);
    TestObject *object = makeObject(m_container, QSizeF(200, 100), false);
    const QUrl url = QUrl::fromLocalFile(file("left.png"));
    Calls calls;
    if (proxy) {
        QVERIFY(ZGrabImage::instance().grabObject(object, url, 100, calls.objectCallback(),
                                                  QVariant(), true));
    } else {
        QVERIFY(ZGrabImage::instance().grabItem(object, calls.imageCallback(), false));
    }
    m_container->setParentItem(nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(calls.count(), 1, kGrabWait);
    // Fixed: proves that no request is answered twice. Every answer of the grabber comes
    // through a zero-time queued call or the window's next frame, both taken within these
    // 50 ms; there is no event to wait for when the right outcome is that nothing comes.
    QTest::qWait(50);
    QCOMPARE(calls.count(), 1);
    if (proxy) {
        QVERIFY(!calls.objects.first());
        QVERIFY(!QFile::exists(url.toLocalFile()));
    } else {
        QVERIFY(calls.images.first().isNull());
    }
    QCOMPARE(object->parentItem(), m_container.data());
    QCOMPARE(m_container->childItems(), QList<QQuickItem *>({ object }));
}

void TestZGrabImage::mapBoundingRectIsHullOfCorners_data()
{
    QTest::addColumn<double>("rotation");
    QTest::addColumn<QRectF>("expected");
    QTest::newRow("0") << 0.0 << QRectF(100, 100, 100, 50);
    QTest::newRow("90") << 90.0 << QRectF(50, 100, 50, 100);
    const double c = 100 * std::sqrt(0.5);
    const double s = 50 * std::sqrt(0.5);
    QTest::newRow("45") << 45.0 << QRectF(100 - s, 100, c + s, c + s);
}

void TestZGrabImage::mapBoundingRectIsHullOfCorners()
{
    QFETCH(double, rotation);
    QFETCH(QRectF, expected);
    QQuickItem parent;
    QQuickItem item(&parent);
    item.setPosition(QPointF(100, 100));
    item.setSize(QSizeF(100, 50));
    item.setTransformOrigin(QQuickItem::TopLeft);
    item.setRotation(rotation);
    const QRectF hull = ZGrabImage::mapBoundingRect(&item, &parent, QRectF(0, 0, 100, 50));
    QVERIFY2(qAbs(hull.x() - expected.x()) < 1e-6 && qAbs(hull.y() - expected.y()) < 1e-6 &&
                 qAbs(hull.width() - expected.width()) < 1e-6 &&
                 qAbs(hull.height() - expected.height()) < 1e-6,
             qPrintable(QString("%1,%2 %3x%4")
                            .arg(hull.x())
                            .arg(hull.y())
                            .arg(hull.width())
                            .arg(hull.height())));
}

ZEKRA_TEST_MAIN(TestZGrabImage)
#include "tst_zgrabimage.moc"
