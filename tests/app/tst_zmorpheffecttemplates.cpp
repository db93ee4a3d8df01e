// The morph effects and the texture effect of the shipped library on the real main window:
// their on-page editors drag the effect's points as one undo step, the texture shows the
// picture set on it, and a screenshot of a stage shows every morph (in ZEKRA_SCREENSHOT_DIR,
// else the test's working folder).
#include "ZMainWindowTest.h"
#include "ZPageViewFixture.h"
#include "ZPictureWindowFixture.h"
#include "ZTestPictures.h"
#include "ZTestWaits.h"
#include "ZekraTestMain.h"

#include "document/ZAttributeEditor.h"
#include "document/ZDocument.h"
#include "document/ZEditor.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZSymbolVisual.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "resource/ZResource.h"
#include "runtime/Globals.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"

#include <QImage>
#include <QJSValue>
#include <QPointer>
#include <QQuickWindow>

#include <memory>

using ZTestPictures::differingPixels;

namespace {

const QString kFreeTransform = QStringLiteral("CDC10548-64B6-44AB-BDC1-18FBA658AB2A");
const QString kProjective = QStringLiteral("0C8840B2-57C5-4F84-AC1B-E9C63CF3662C");
const QString kCurveMorph = QStringLiteral("AF5128F2-7DC9-4DF9-85B6-CB842AF27AA8");
const QString kArcMorph = QStringLiteral("F20043AE-AC34-4512-8B74-5A046FE4CCC7");
const QString kCurveTile = QStringLiteral("A8671F4D-991D-478E-82BF-F49FF580FF63");
const QString kArcTile = QStringLiteral("3C7515A5-1146-4A39-8818-3ADC86EE65CA");
const QString kTexture = QStringLiteral("EC091909-A114-4120-B6EF-60E653FB4C4F");

QList<QPointF> toPoints(const QVariant &value)
{
    QList<QPointF> points;
    for (const QVariant &item : value.toList())
        points.append(item.toPointF());
    return points;
}

} // namespace

class TestZMorphEffectTemplates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void onPageEditorDragsAPointAsOneStep_data();
    void onPageEditorDragsAPointAsOneStep();
    void projectiveStaysInsideItsCorners_data();
    void projectiveStaysInsideItsCorners();
    void textureShowsItsPicture();
    void panelsWriteThroughTheHistory();
    void morphFamilyScreenshot();

private:
    QVariant evaluate(const QString &expression) const
    {
        return evaluateInWindow(m_window, expression);
    }
    ZSymbol *addPicture(const QPointF &position) const { return m_pictures.addPicture(position); }
    QImage grab(const QRectF &sceneBox) const
    {
        const QRect area = sceneBox.toAlignedRect().intersected(QRect(QPoint(), m_window->size()));
        return m_window->grabWindow().copy(area).convertToFormat(QImage::Format_RGB32);
    }
    // Where the effect shows its stored point p on the window.
    static QPointF pointOnWindow(ZSymbolEffect *effect, const QPointF &p)
    {
        const QRectF box = effect->source()->bbxOnSymbol();
        return effect->source()->symbolParent()->mapToScene(p + box.topLeft());
    }
    // A window point in the effect's stored coordinates.
    static QPointF storedPoint(ZSymbolEffect *effect, const QPointF &onWindow)
    {
        const QRectF box = effect->source()->bbxOnSymbol();
        return effect->source()->symbolParent()->mapFromScene(onWindow) - box.topLeft();
    }
    // The effect's points as its editors read them.
    static QList<QPointF> shownPoints(ZSymbolEffect *effect)
    {
        QMetaObject::invokeMethod(effect, "updateControlPoints");
        return toPoints(effect->property("__cps"));
    }

    ZPictureWindowFixture m_pictures;
    QString m_pattern;
    QQuickWindow *m_window = nullptr;
};

void TestZMorphEffectTemplates::initTestCase()
{
    // A landscape of our own: a sky, a sun, a hill and a red house.
    QVERIFY(m_pictures.start(ZTestPictures::landscape()));
    m_window = m_pictures.window();

    // A texture: purple and yellow stripes.
    QImage stripes(32, 32, QImage::Format_ARGB32);
    stripes.fill(QColor(120, 30, 160));
    for (int y = 0; y < 32; ++y) {
        for (int x = 16; x < 32; ++x)
            stripes.setPixelColor(x, y, QColor(250, 230, 40));
    }
    m_pattern = m_pictures.filePath(QStringLiteral("stripes.png"));
    QVERIFY(stripes.save(m_pattern));
}

void TestZMorphEffectTemplates::cleanupTestCase()
{
    m_window = nullptr;
    m_pictures.stop();
}

void TestZMorphEffectTemplates::init()
{
    QVERIFY(m_pictures.newDocument());
}

void TestZMorphEffectTemplates::cleanup()
{
    explorer()->setCurrentTool(nullptr);
    g_designer->unselectAll();
    while (history().canUndo())
        history().undo();
}

void TestZMorphEffectTemplates::onPageEditorDragsAPointAsOneStep_data()
{
    QTest::addColumn<QString>("guid");
    QTest::addColumn<int>("point");
    QTest::addColumn<int>("count");

    QTest::newRow("free transform, centre") << kFreeTransform << 4 << 9;
    QTest::newRow("projective transform, top-left") << kProjective << 0 << 4;
    QTest::newRow("curve morph, first out-handle") << kCurveMorph << 2 << 6;
    QTest::newRow("arc morph, middle point") << kArcMorph << 0 << 3;
    QTest::newRow("curve tile, first out-handle") << kCurveTile << 2 << 6;
    QTest::newRow("arc tile, end") << kArcTile << 2 << 3;
}

// The template's editor.qml, installed as the page view's tool, drags a point of the effect:
// twenty moves write the point where the mouse went, as one undo step, and the picture
// changes; undo puts the points and the picture back.
void TestZMorphEffectTemplates::onPageEditorDragsAPointAsOneStep()
{
    QFETCH(QString, guid);
    QFETCH(int, point);
    QFETCH(int, count);

    QPointer<ZSymbol> symbol = addPicture(QPointF(300, 250));
    QVERIFY(symbol);
    QTRY_VERIFY(symbol->bbxOnSelf().width() >= 240);
    history().addSymbolEffect(symbol, guid);
    QVERIFY(symbol->effect() && symbol->effect()->count() == 1);
    QPointer<ZSymbolEffect> effect = symbol->effect()->effects().constFirst();
    QVERIFY(effect->tranformational());
    const int steps = history().undoStack()->index();
    const QRectF area(QPointF(100, 60), QSizeF(700, 520));
    // The pointer away from the page, so no hover outline is drawn.
    QTest::mouseMove(m_window, QPoint(5, m_window->height() - 5));
    QVERIFY(waitForStillWindow(m_window));
    const QImage before = grab(area);

    const QList<QPointF> start = shownPoints(effect);
    QCOMPARE(start.size(), count);
    ZEditor *editor = effect->editor();
    QVERIFY2(editor, "the template has no on-page editor");
    explorer()->setCurrentTool(editor);
    QTRY_COMPARE(explorer()->currentTool(), editor);
    QCOMPARE(editor->target(), effect.data());
    // The editor reads the points it shows before each frame.
    QVERIFY(waitForFrame(m_window));

    const QPoint from = pointOnWindow(effect, start.at(point)).toPoint();
    const QPoint offset(30, 40);
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 20; ++i)
        QTest::mouseMove(m_window, from + offset * i / 20);
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, from + offset);

    // The offset on the window in the effect's own coordinates (the page is zoomed).
    const QPointF shift = storedPoint(effect, from + offset) - storedPoint(effect, from);
    const QList<QPointF> moved = toPoints(effect->attribute()->property("controlPoints"));
    QCOMPARE(moved.size(), count);
    for (int i = 0; i < count; ++i) {
        // The dragged point follows the mouse; the others stay (the curves' dragged handle
        // has an opposite handle of length 0, which stays on its anchor).
        const QPointF expected = i == point ? start.at(i) + shift : start.at(i);
        QVERIFY2(QLineF(moved.at(i), expected).length() < 2,
                 qPrintable(QStringLiteral("point %1 at (%2, %3), expected (%4, %5)")
                                .arg(i)
                                .arg(moved.at(i).x())
                                .arg(moved.at(i).y())
                                .arg(expected.x())
                                .arg(expected.y())));
    }
    QCOMPARE(history().undoStack()->index(), steps + 1);
    // The points go through the effect's saved form unchanged.
    std::unique_ptr<ZGrabObject> copy(effect->clone());
    QVERIFY(copy);
    auto *copied = qobject_cast<ZEditable *>(copy.get());
    QVERIFY(copied && copied->attribute());
    QCOMPARE(toPoints(copied->attribute()->property("controlPoints")), moved);

    evaluate(QStringLiteral("Selector.isUsing = true"));
    g_designer->unselectAll();
    QTest::mouseMove(m_window, QPoint(5, m_window->height() - 5));
    QTRY_VERIFY(differingPixels(before, grab(area), 16) > 300);

    history().undo();
    QVERIFY(toPoints(effect->attribute()->property("controlPoints")).isEmpty());
    const QList<QPointF> restored = shownPoints(effect);
    QCOMPARE(restored.size(), count);
    for (int i = 0; i < count; ++i)
        QVERIFY(QLineF(restored.at(i), start.at(i)).length() < 1e-6);
    QTRY_COMPARE(differingPixels(before, grab(area), 8), 0);
}

void TestZMorphEffectTemplates::projectiveStaysInsideItsCorners_data()
{
    QTest::addColumn<QVariantList>("corners");
    QTest::newRow("perspective") << QVariantList { QPointF(40, 0), QPointF(200, 0),
                                                   QPointF(240, 160), QPointF(0, 160) };
    // Corners that make no convex shape have no perspective view; they must not throw the
    // picture across the page.
    QTest::newRow("concave") << QVariantList { QPointF(0, 0), QPointF(240, 0), QPointF(60, 50),
                                               QPointF(0, 160) };
    QTest::newRow("crossed") << QVariantList { QPointF(0, 0), QPointF(240, 0), QPointF(0, 160),
                                               QPointF(240, 160) };
    QTest::newRow("collapsed") << QVariantList { QPointF(0, 0), QPointF(240, 0), QPointF(240, 0),
                                                 QPointF(0, 0) };
}

// The projective transform draws the picture only inside the box of its corners.
void TestZMorphEffectTemplates::projectiveStaysInsideItsCorners()
{
    QFETCH(QVariantList, corners);

    QPointer<ZSymbol> symbol = addPicture(QPointF(300, 250));
    QVERIFY(symbol);
    QTRY_VERIFY(symbol->bbxOnSelf().width() >= 240);
    history().addSymbolEffect(symbol, kProjective);
    QVERIFY(symbol->effect() && symbol->effect()->count() == 1);
    ZSymbolEffect *effect = symbol->effect()->effects().constFirst();
    history().modifyItemAttribute(effect, QStringLiteral("controlPoints"), corners);
    QTest::mouseMove(m_window, QPoint(5, m_window->height() - 5));

    QPolygonF onWindow;
    for (const QPointF &corner : toPoints(corners))
        onWindow << pointOnWindow(effect, corner);
    const QRect box = onWindow.boundingRect().toAlignedRect().adjusted(-2, -2, 2, 2);
    const QRect around = box.adjusted(-150, -150, 150, 150);
    QVERIFY(waitForStillWindow(m_window));
    const QImage frame = m_window->grabWindow().convertToFormat(QImage::Format_RGB32);
    int inside = 0;
    int outside = 0;
    for (int y = around.top(); y <= around.bottom(); ++y) {
        for (int x = around.left(); x <= around.right(); ++x) {
            const QColor c = frame.pixelColor(x, y);
            if (c.red() > 240 && c.green() > 240 && c.blue() > 240)
                continue;
            if (box.contains(x, y))
                ++inside;
            else
                ++outside;
        }
    }
    QCOMPARE(outside, 0);
    if (box.height() > 10)
        QVERIFY(inside > box.width() * box.height() / 10);
}

// The texture effect is neutral without a picture; with one it shows the picture inside the
// element's shape, and undo takes the picture off again.
void TestZMorphEffectTemplates::textureShowsItsPicture()
{
    QPointer<ZSymbol> symbol = addPicture(QPointF(300, 250));
    QVERIFY(symbol);
    QTRY_VERIFY(symbol->bbxOnSelf().width() >= 240);
    const QRectF box = symbol->mapRectToScene(symbol->bbxOnSelf());
    QVERIFY(waitForStillWindow(m_window));
    const QImage before = grab(box);

    history().addSymbolEffect(symbol, kTexture);
    QVERIFY(symbol->effect() && symbol->effect()->count() == 1);
    ZSymbolEffect *effect = symbol->effect()->effects().constFirst();
    QVERIFY(waitForStillWindow(m_window));
    QTRY_COMPARE(differingPixels(before, grab(box), 8), 0);

    history().modifyItemAttribute(effect, QStringLiteral("image"), QUrl::fromLocalFile(m_pattern));
    QImage after;
    QTRY_VERIFY((after = grab(box),
                 differingPixels(before, after, 16) > after.width() * after.height() / 2));
    // The stripes show: the middle of the picture holds both of their colours.
    const QImage middle = after.copy(after.rect().adjusted(10, 10, -10, -10));
    bool purple = false;
    bool yellow = false;
    for (int y = 0; y < middle.height(); y += 4) {
        for (int x = 0; x < middle.width(); ++x) {
            const QColor c = middle.pixelColor(x, y);
            purple = purple || (c.red() > 100 && c.red() < 140 && c.blue() > 140 && c.green() < 50);
            yellow = yellow || (c.red() > 230 && c.green() > 210 && c.blue() < 70);
        }
    }
    QVERIFY(purple && yellow);

    history().undo();
    QTRY_COMPARE(differingPixels(before, grab(box), 8), 0);
}

// The transform's panel puts the points back to the starting shape, and the texture's panel
// sets the chosen picture, each as one undo step. (The history keeps three steps.)
void TestZMorphEffectTemplates::panelsWriteThroughTheHistory()
{
    QPointer<ZSymbol> symbol = addPicture(QPointF(300, 250));
    QVERIFY(symbol);
    history().addSymbolEffect(symbol, kProjective);
    history().addSymbolEffect(symbol, kTexture);
    QVERIFY(symbol->effect() && symbol->effect()->count() == 2);
    ZSymbolEffect *projective = symbol->effect()->effects().at(0);
    ZSymbolEffect *texture = symbol->effect()->effects().at(1);
    QCOMPARE(projective->guidTemplate(), kProjective);
    const QVariantList corners { QPointF(0, 0), QPointF(200, 20), QPointF(240, 160),
                                 QPointF(10, 150) };
    history().modifyItemAttribute(projective, QStringLiteral("controlPoints"), corners);
    // Points written from C++ (as the merge tool writes them) read back and are saved.
    QCOMPARE(toPoints(projective->attribute()->property("controlPoints")), toPoints(corners));
    std::unique_ptr<ZGrabObject> copy(projective->clone());
    auto *copied = qobject_cast<ZEditable *>(copy.get());
    QVERIFY(copied && copied->attribute());
    QCOMPARE(toPoints(copied->attribute()->property("controlPoints")), toPoints(corners));

    ZAttributeEditor *panel = resource().queryTemplateAttributeEditor(projective);
    QVERIFY(panel);
    auto *reset = panel->findChild<QQuickItem *>(QStringLiteral("resetPoints"));
    QVERIFY(reset);
    QVERIFY(QMetaObject::invokeMethod(reset, "clicked"));
    QVERIFY(toPoints(projective->attribute()->property("controlPoints")).isEmpty());
    // One step: undo brings back the corners set before.
    history().undo();
    QCOMPARE(toPoints(projective->attribute()->property("controlPoints")), toPoints(corners));

    panel = resource().queryTemplateAttributeEditor(texture);
    QVERIFY(panel);
    auto *chooser = panel->findChild<QQuickItem *>(QStringLiteral("parameter_image"));
    QVERIFY(chooser);
    QJSValue accept = chooser->property("acceptCallback").value<QJSValue>();
    QVERIFY(accept.isCallable());
    accept.call(QJSValueList { m_pattern });
    QCOMPARE(texture->attribute()->property("image").toUrl(), QUrl::fromLocalFile(m_pattern));
    QCOMPARE(chooser->property("fileName").toString(), QUrl::fromLocalFile(m_pattern).toString());
    history().undo();
    QVERIFY(texture->attribute()->property("image").toUrl().isEmpty());
    QCOMPARE(toPoints(projective->attribute()->property("controlPoints")), toPoints(corners));
}

// One picture per morph effect on one stage (and one untouched), saved as a screenshot.
void TestZMorphEffectTemplates::morphFamilyScreenshot()
{
    // The tiles reach beyond their picture: they get the last row and room around them.
    const QStringList guids { QString(), kFreeTransform, kProjective, kCurveMorph,
                              kArcMorph, kTexture,       kCurveTile,  kArcTile };
    const QPointF places[] = { { 200, 100 }, { 720, 100 },  { 1240, 100 }, { 200, 400 },
                               { 720, 400 }, { 1240, 400 }, { 250, 760 },  { 1000, 700 } };
    ZSymbol *freeTransformed = nullptr;
    for (int i = 0; i < guids.size(); ++i) {
        ZSymbol *symbol = addPicture(places[i]);
        QVERIFY(symbol);
        if (guids.at(i) == kFreeTransform)
            freeTransformed = symbol;
        if (guids.at(i).isEmpty())
            continue;
        history().addSymbolEffect(symbol, guids.at(i));
        QVERIFY(symbol->effect() && symbol->effect()->count() == 1);
        if (guids.at(i) == kTexture) {
            // Stripes repeated at their own size, the picture showing through.
            ZSymbolEffect *texture = symbol->effect()->effects().constFirst();
            history().modifyItemAttribute(texture, QStringLiteral("image"),
                                          QUrl::fromLocalFile(m_pattern));
            history().modifyItemAttribute(texture, QStringLiteral("tile"), true);
            history().modifyItemAttribute(texture, QStringLiteral("strength"), 0.6);
        }
    }
    g_designer->unselectAll();
    evaluate(QStringLiteral("zActions.displayAllViewAction.trigger()"));
    QVERIFY(waitForStillWindow(m_window));
    const QImage frame = m_window->grabWindow();
    QVERIFY(!frame.isNull());
    QVERIFY(!ZPageViewFixture::saveScreenshot(frame, QStringLiteral("morph-effects")).isEmpty());

    // The free transform's points on the page, its editor being the page view's tool.
    ZSymbolEffect *free = freeTransformed->effect()->effects().constFirst();
    explorer()->setCurrentTool(free->editor());
    QVERIFY(waitForStillWindow(m_window));
    QVERIFY(!ZPageViewFixture::saveScreenshot(m_window->grabWindow(),
                                              QStringLiteral("free-transform-editor"))
                 .isEmpty());
}

ZEKRA_TEST_MAIN(TestZMorphEffectTemplates)
#include "tst_zmorpheffecttemplates.moc"
