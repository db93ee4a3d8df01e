// The symbol merge tool on the page view, driven through the window: a symbol dragged onto
// another becomes its frame, mask or texture, or is bent along the other's curve, as one undo
// step once the dragged symbol's picture is rendered. Unless a test waits on purpose, press,
// moves and release are sent back to back, so the render answers only after the release.
#include "ZPageViewFixture.h"
#include "ZTestCompare.h"
#include "ZTestRenders.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZEditable.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZSymbolFrame.h"
#include "document/ZSymbolVisual.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "editing/ZSymbolMergeTool.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"

#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPen>
#include <QPointer>
#include <QPolygonF>
#include <QQuickView>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QVariantMap>

using ZTestCompare::near;
using ZTestCompare::nearRgb;
using ZTestRenders::temporaryPictures;

namespace {

const QString kPhotoFrame = QStringLiteral("D05478DA-8C2C-47A9-B726-CD2B98186FC2");
const QString kMaskFrame = QStringLiteral("E6D23673-F204-45B8-990D-19A04B7680C9");
const QString kTextureEffect = QStringLiteral("EC091909-A114-4120-B6EF-60E653FB4C4F");
const QString kCurveMorphEffect = QStringLiteral("AF5128F2-7DC9-4DF9-85B6-CB842AF27AA8");
const QString kCurveTileEffect = QStringLiteral("A8671F4D-991D-478E-82BF-F49FF580FF63");
const QString kCubeGuid = QStringLiteral("AEA901FD-FD60-4CE7-B439-99BEE4E086E6");

// The dragged symbols' colour; its grey, (200 + 100 + 50) / 3, is 116.
const QColor kSourceColour(200, 100, 50);
// The source: 500 x 200 at stage (20, 390), below the standard symbols; a press at view
// (370, 590) hits it, and at view (122, 590) hits the left side of its ring form.
const QRectF kSourceRect(20, 390, 500, 200);
const QPoint kOnSource(370, 590);
const QPoint kOnRing(122, 590);
// "Red" covers the view's (200, 200, 200 x 150); "Green" the lower right corner of it.
const QPoint kOnRed(250, 230);
const QPoint kOnGreen(400, 350);
const QPoint kEmpty(950, 60);

QVariant attributeOf(QObject *element, const char *name)
{
    auto *editable = qobject_cast<ZEditable *>(element);
    return editable && editable->attribute() ? editable->attribute()->property(name) : QVariant();
}

QString localFile(const QVariant &url)
{
    return url.toUrl().toLocalFile();
}

ZSymbolEffect *lastEffect(ZSymbol *symbol)
{
    return symbol->effect() ? symbol->effect()->lastUsedEffect() : nullptr;
}

// How many pixels of column x (rows top to bottom) differ from before by more than a faint
// antialiased line would not.
int changedInColumn(const QImage &before, const QImage &after, int x, int top, int bottom)
{
    int changed = 0;
    for (int y = top; y <= bottom; ++y) {
        const QColor a = before.pixelColor(x, y);
        const QColor b = after.pixelColor(x, y);
        if (qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) > 12)
            ++changed;
    }
    return changed;
}

QColor centreOf(const QString &file)
{
    const QImage image(file);
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

class TestZSymbolMergeTool : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        QVERIFY(m_fixture.startOnLibrary(ZekraCoreFixture::shippedTemplateFolder()));
        m_window = m_fixture.window();
        m_view = m_fixture.explorer();
    }

    void cleanupTestCase() { m_fixture.stop(); }

    void init()
    {
        QVERIFY(m_fixture.setUpPage());
        m_window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), static_cast<QWindow *>(m_window));
        tool().setMode(ZSymbolMergeTool::PhotoCenterFrame);
        m_view->setCurrentTool(&tool());
        QCOMPARE(m_view->currentTool(), &tool());
        m_panels.reset(new QSignalSpy(&designer(), &ZDesigner::requstShowPanel));
        m_steps = history().undoStack()->count();
    }

    void cleanup()
    {
        m_panels.reset();
        m_fixture.tearDownPage();
    }

    // Each mode shows its cursor while the tool is in use, but the photo mask leaves the one
    // before; only a new value notifies.
    void modeCursors()
    {
        QSignalSpy changed(&tool(), &ZSymbolMergeTool::modeChanged);
        const QCursor stretch = cursorOf(ZExplorer::CT_FRAME_STRETCH);
        const QCursor curveWarp = cursorOf(ZExplorer::CT_CURVE_TILE);
        const QCursor normal = cursorOf(ZExplorer::CT_NORMAL);
        tool().setMode(ZSymbolMergeTool::PhotoStretchFrame);
        QVERIFY(sameCursor(m_view->cursor(), stretch));
        tool().setMode(ZSymbolMergeTool::PhotoStretchFrame);
        QCOMPARE(changed.count(), 1);
        tool().setMode(ZSymbolMergeTool::PhotoMaskFrame);
        QVERIFY(sameCursor(m_view->cursor(), stretch));
        tool().setMode(ZSymbolMergeTool::CurveWarp);
        QVERIFY(sameCursor(m_view->cursor(), curveWarp));
        QCOMPARE(changed.count(), 3);
        tool().setIsUsing(false);
        QVERIFY(sameCursor(m_view->cursor(), normal));
        tool().setMode(ZSymbolMergeTool::PhotoStretchFrame);
        QVERIFY(sameCursor(m_view->cursor(), normal));
        tool().setIsUsing(true);
        QVERIFY(sameCursor(m_view->cursor(), stretch));
    }

    // The frame and mask modes: the target gets the frame with the source's picture, as one
    // undo step that undo takes back; the target is selected, the selection tool current and
    // the frame panel asked for.
    void frameModes_data()
    {
        QTest::addColumn<int>("mode");
        // "filled": the source rectangle filled; "ring": only a 40 wide outline around it.
        QTest::addColumn<QString>("source");
        // The target has a mask frame before the merge.
        QTest::addColumn<bool>("hadMaskFrame");
        QTest::newRow("0 centred, opaque")
            << int(ZSymbolMergeTool::PhotoCenterFrame) << "filled" << false;
        QTest::newRow("0 centred, transparent centre")
            << int(ZSymbolMergeTool::PhotoCenterFrame) << "ring" << false;
        QTest::newRow("1 stretched")
            << int(ZSymbolMergeTool::PhotoStretchFrame) << "filled" << false;
        QTest::newRow("2 repeated") << int(ZSymbolMergeTool::PhotoRepeatFrame) << "filled" << false;
        QTest::newRow("3 photo mask") << int(ZSymbolMergeTool::PhotoMaskFrame) << "ring" << false;
        QTest::newRow("4 mask") << int(ZSymbolMergeTool::MaskFrame) << "filled" << false;
        QTest::newRow("4 mask, mask frame kept")
            << int(ZSymbolMergeTool::MaskFrame) << "filled" << true;
    }

    void frameModes()
    {
        QFETCH(int, mode);
        QFETCH(QString, source);
        QFETCH(bool, hadMaskFrame);
        const bool ring = source == QLatin1String("ring");
        addSource(ring);
        ZSymbol *red = m_fixture.symbol(QStringLiteral("Red"));
        QPointer<ZSymbolFrame> oldFrame;
        if (hadMaskFrame) {
            history().modifySymbolFrame(red, kMaskFrame);
            oldFrame = red->frame();
            QVERIFY(oldFrame);
            m_steps = history().undoStack()->count();
        }
        tool().setMode(ZSymbolMergeTool::Mode(mode));
        const QSet<QString> before = temporaryPictures();

        drag(ring ? kOnRing : kOnSource, { kOnRed });
        QTRY_COMPARE(history().undoStack()->count(), m_steps + 1);
        QCOMPARE(history().undoStack()->text(m_steps), QStringLiteral("ZSymbolMergeTool"));
        QVERIFY(!history().suspendBeginMacro());
        QCOMPARE(designer().symbolSelection(), QList<ZSymbol *>({ red }));
        QCOMPARE(m_view->currentTool(), &selector());
        QCOMPARE(panels(), QStringList({ QStringLiteral("framePanel") }));

        ZSymbolFrame *frame = red->frame();
        QVERIFY(frame);
        const QSet<QString> added = temporaryPictures() - before;
        if (mode == ZSymbolMergeTool::MaskFrame) {
            QCOMPARE(frame->guidTemplate(), kMaskFrame);
            if (hadMaskFrame)
                QCOMPARE(frame, oldFrame.data());
            const QString file = localFile(attributeOf(frame, "image"));
            QCOMPARE(added, QSet<QString>({ file }));
            QVERIFY(nearRgb(centreOf(file), QColor(116, 116, 116, 255), 1));
        } else if (mode == ZSymbolMergeTool::PhotoMaskFrame) {
            QCOMPARE(frame->guidTemplate(), kPhotoFrame);
            const QString file = localFile(attributeOf(frame, "maskFrame"));
            QCOMPARE(added, QSet<QString>({ file }));
            // White where the ring is, black in its transparent middle.
            const QImage mask(file);
            QVERIFY(nearRgb(mask.pixelColor(mask.width() / 2, mask.height() / 2),
                            QColor(0, 0, 0, 255), 0));
            QVERIFY(nearRgb(mask.pixelColor(mask.width() / 2, 10), QColor(255, 255, 255, 255), 0));
        } else {
            QCOMPARE(frame->guidTemplate(), kPhotoFrame);
            const QString file = localFile(attributeOf(frame, "frame"));
            const QString maskFile = localFile(attributeOf(frame, "maskFrame"));
            QVERIFY(file.endsWith(QStringLiteral(".png")));
            QCOMPARE(maskFile, file.chopped(4) + QStringLiteral("_mask.png"));
            QCOMPARE(added, QSet<QString>({ file, maskFile }));
            QVERIFY(!QImage(maskFile).isNull());
            QCOMPARE(attributeOf(frame, "sourceOrderUp").toBool(), !ring);
            const int tileMode = mode == ZSymbolMergeTool::PhotoCenterFrame ? -1
                : mode == ZSymbolMergeTool::PhotoStretchFrame               ? 0
                                                                            : 2;
            QCOMPARE(attributeOf(frame, "tileMode").toInt(), tileMode);
            if (mode != ZSymbolMergeTool::PhotoCenterFrame) {
                // A fifth of the 500 x 200 picture.
                QCOMPARE(QImage(file).size(), QSize(500, 200));
                QCOMPARE(attributeOf(frame, "borderLeft").toDouble(), 100.0);
                QCOMPARE(attributeOf(frame, "borderRight").toDouble(), 100.0);
                QCOMPARE(attributeOf(frame, "borderTop").toDouble(), 40.0);
                QCOMPARE(attributeOf(frame, "borderBottom").toDouble(), 40.0);
            }
        }

        history().undo();
        QCOMPARE(red->frame(), oldFrame.data());
    }

    // The texture mode adds the texture effect once; a second merge only changes its picture.
    // A 3D target takes the picture as its own texture, and no panel is asked for.
    void textureMode_data()
    {
        QTest::addColumn<bool>("cube");
        QTest::newRow("shape") << false;
        QTest::newRow("3D visual") << true;
    }

    void textureMode()
    {
        QFETCH(bool, cube);
        addSource(false);
        ZSymbol *target = m_fixture.symbol(QStringLiteral("Red"));
        QPoint onTarget = kOnRed;
        if (cube) {
            // At the view's (700, 100, 200 x 150).
            auto *visual = qobject_cast<ZSymbolVisual *>(resource().createVisualByGuid(
                kCubeGuid, QVariantMap { { QStringLiteral("rect"), QRectF(0, 0, 200, 150) } }));
            QVERIFY(visual);
            target = ZSymbol::createSymbol();
            target->setVisual(visual, true);
            target->setPosition(QPointF(600, 0));
            target->setZ(10);
            m_fixture.stage()->appendSymbol(target);
            onTarget = QPoint(800, 175);
            m_steps = history().undoStack()->count();
        }
        tool().setMode(ZSymbolMergeTool::BlenderTexture);
        QStringList pictures;
        for (int i = 0; i < 2; ++i) {
            drag(kOnSource, { onTarget });
            QTRY_COMPARE(history().undoStack()->count(), m_steps + i + 1);
            if (cube) {
                pictures << localFile(attributeOf(target->visual(), "texture"));
                QVERIFY(!target->effect() || target->effect()->effects().isEmpty());
            } else {
                ZSymbolEffect *effect = lastEffect(target);
                QVERIFY(effect);
                QCOMPARE(effect->guidTemplate(), kTextureEffect);
                QCOMPARE(target->effect()->effects().size(), 1);
                pictures << localFile(attributeOf(effect, "image"));
            }
            QVERIFY(nearRgb(centreOf(pictures.last()), kSourceColour, 2));
            m_view->setCurrentTool(&tool());
        }
        QVERIFY(pictures[0] != pictures[1]);
        QCOMPARE(
            panels(),
            cube ? QStringList()
                 : QStringList({ QStringLiteral("effectPanel"), QStringLiteral("effectPanel") }));
    }

    // The curve modes bend the source along the target's curve: its curve effect gets the
    // curve in the source's coordinates, relative to the source's box.
    void curveModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSizeF>("targetSize");
        QTest::addColumn<QString>("effectGuid");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("value");
        // A rectangle's curve is as long as its perimeter.
        QTest::newRow("6 morph") << int(ZSymbolMergeTool::CurveMorph) << QSizeF(40, 21.5)
                                 << kCurveMorphEffect << "repeat" << 0;
        QTest::newRow("8 warp") << int(ZSymbolMergeTool::CurveWarp) << QSizeF(40, 21.5)
                                << kCurveMorphEffect << "repeat" << 1;
        QTest::newRow("7 tile, length 30") << int(ZSymbolMergeTool::CurveTile) << QSizeF(10, 5)
                                           << kCurveTileEffect << "tileCount" << 5;
        QTest::newRow("7 tile, length 123") << int(ZSymbolMergeTool::CurveTile) << QSizeF(40, 21.5)
                                            << kCurveTileEffect << "tileCount" << 12;
    }

    void curveModes()
    {
        QFETCH(int, mode);
        QFETCH(QSizeF, targetSize);
        QFETCH(QString, effectGuid);
        QFETCH(QString, key);
        QFETCH(int, value);
        ZSymbol *source = addSource(false);
        const QRectF targetRect(QPointF(650, 100), targetSize);
        m_fixture.addRectangle(targetRect, Qt::black);
        m_steps = history().undoStack()->count();
        tool().setMode(ZSymbolMergeTool::Mode(mode));

        drag(kOnSource, { m_fixture.stageToWindow(targetRect.center()) });
        QTRY_COMPARE(history().undoStack()->count(), m_steps + 1);
        ZSymbolEffect *effect = lastEffect(source);
        QVERIFY(effect);
        QCOMPARE(effect->guidTemplate(), effectGuid);
        QCOMPARE(attributeOf(effect, qPrintable(key)).toInt(), value);
        const QVariantList nodes = attributeOf(effect, "controlPoints").toList();
        QVERIFY(!nodes.isEmpty());
        QPolygonF points;
        for (const QVariant &node : nodes)
            points << node.toPointF();
        const QRectF nodesBox = points.boundingRect();
        // The curve lies at the target's place seen from the source's top left corner.
        QVERIFY2(near(nodesBox, targetRect.translated(-kSourceRect.topLeft()), 0.01),
                 qPrintable(QStringLiteral("%1 %2 %3 %4")
                                .arg(nodesBox.x())
                                .arg(nodesBox.y())
                                .arg(nodesBox.width())
                                .arg(nodesBox.height())));
        QCOMPARE(designer().symbolSelection(), QList<ZSymbol *>({ source }));
        QVERIFY(m_view->currentTool() != &tool());
        QCOMPARE(panels(), QStringList({ QStringLiteral("effectPanel") }));
    }

    // The target is the last valid symbol the pointer passed: a release over empty space
    // merges into it. In a curve mode a symbol that is not a single-path shape clears it, and
    // the release merges nothing.
    void lastValidTarget_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("merges");
        QTest::newRow("frame, over empty space") << int(ZSymbolMergeTool::PhotoCenterFrame) << true;
        QTest::newRow("curve, over a picture") << int(ZSymbolMergeTool::CurveMorph) << false;
    }

    void lastValidTarget()
    {
        QFETCH(int, mode);
        QFETCH(bool, merges);
        const QSet<QString> files = temporaryPictures();
        ZSymbol *source = addSource(false);
        ZSymbol *blue = m_fixture.symbol(QStringLiteral("Blue"));
        ZSymbol *picture = addPicture(QRectF(650, 20, 100, 60));
        QVERIFY(picture);
        m_steps = history().undoStack()->count();
        tool().setMode(ZSymbolMergeTool::Mode(mode));

        // "Blue" covers the view's (600, 400, 120 x 80). In the frame mode the picture would be
        // a target of its own, so only the curve mode passes it.
        if (merges)
            drag(kOnSource, { QPoint(660, 440), kEmpty });
        else
            drag(kOnSource,
                 { QPoint(660, 440), m_fixture.stageToWindow(QPointF(700, 50)), kEmpty });
        if (merges) {
            QTRY_COMPARE(history().undoStack()->count(), m_steps + 1);
            QVERIFY(blue->frame());
            QVERIFY(!picture->frame());
            QCOMPARE(designer().symbolSelection(), QList<ZSymbol *>({ blue }));
        } else {
            // The render answers and its file goes.
            QTRY_VERIFY((temporaryPictures() - files).isEmpty());
            QCoreApplication::processEvents();
            QCOMPARE(history().undoStack()->count(), m_steps);
            QVERIFY(!source->effect() || source->effect()->effects().isEmpty());
            QVERIFY(panels().isEmpty());
        }
        QCOMPARE(m_view->currentTool(), &selector());
    }

    // With Control held the tool stays current and the selection stays, so merges follow one
    // another.
    void controlKeepsToolAndSelection()
    {
        addSource(false);
        ZSymbol *blue = m_fixture.symbol(QStringLiteral("Blue"));
        designer().select(blue, true);
        tool().setMode(ZSymbolMergeTool::PhotoStretchFrame);
        QTest::keyPress(m_window, Qt::Key_Control);
        drag(kOnSource, { kOnRed }, Qt::ControlModifier);
        QTRY_COMPARE(history().undoStack()->count(), m_steps + 1);
        QCOMPARE(m_view->currentTool(), &tool());
        QCOMPARE(designer().symbolSelection(), QList<ZSymbol *>({ blue }));
        drag(kOnSource, { kOnGreen }, Qt::ControlModifier);
        QTest::keyRelease(m_window, Qt::Key_Control);
        QTRY_COMPARE(history().undoStack()->count(), m_steps + 2);
        QVERIFY(m_fixture.symbol(QStringLiteral("Red"))->frame());
        QVERIFY(m_fixture.symbol(QStringLiteral("Green"))->frame());
        QCOMPARE(m_view->currentTool(), &tool());
        QCOMPARE(designer().symbolSelection(), QList<ZSymbol *>({ blue }));
    }

    // Two drags before the first render answers: each merges its own picture into its own
    // target.
    void twoDragsBeforeTheFirstRender()
    {
        addSource(false);
        // A second source at the view's (750, 150, 100 x 100).
        ZTestRenders::addLibraryRectangle(m_fixture.stage(), QRectF(650, 50, 100, 100),
                                          QColor(0, 0, 255), QPen(QBrush(Qt::NoBrush), 0));
        m_steps = history().undoStack()->count();
        ZSymbol *red = m_fixture.symbol(QStringLiteral("Red"));
        ZSymbol *green = m_fixture.symbol(QStringLiteral("Green"));
        drag(kOnSource, { kOnRed }, Qt::ControlModifier);
        drag(QPoint(800, 200), { kOnGreen }, Qt::ControlModifier);
        QTRY_COMPARE(history().undoStack()->count(), m_steps + 2);
        QVERIFY(red->frame() && green->frame());
        const QString redFile = localFile(attributeOf(red->frame(), "frame"));
        const QString greenFile = localFile(attributeOf(green->frame(), "frame"));
        QVERIFY(nearRgb(centreOf(redFile), kSourceColour, 2));
        QVERIFY(nearRgb(centreOf(greenFile), QColor(0, 0, 255), 2));
    }

    // A merge whose target or source left the document, or whose render failed, before the
    // render answered merges nothing and leaves no file and no open step.
    void vanishedSymbolOrFailedRenderMergesNothing_data()
    {
        QTest::addColumn<QString>("event");
        QTest::newRow("target deleted") << "deleteTarget";
        QTest::newRow("source deleted") << "deleteSource";
        QTest::newRow("target's add undone") << "undoTarget";
        QTest::newRow("document closed") << "close";
        QTest::newRow("render failed") << "hide";
        QTest::newRow("tool uninstalled mid-drag") << "uninstall";
    }

    void vanishedSymbolOrFailedRenderMergesNothing()
    {
        QFETCH(QString, event);
        ZSymbol *source = addSource(false);
        QPointer<ZSymbol> target =
            ZPageViewFixture::rectangleSymbol(QRectF(100, 100, 200, 150), Qt::yellow);
        history().addSymbol(m_fixture.stage(), target);
        m_steps = history().undoStack()->count();
        const int index = history().undoStack()->index();
        const QSet<QString> files = temporaryPictures();

        if (event == QLatin1String("uninstall")) {
            QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, kOnSource);
            QTest::mouseMove(m_window, kOnRed);
            // The move claimed the file. Counted before the uninstall, which removes it at once
            // when the render has already answered.
            QCOMPARE((temporaryPictures() - files).size(), 1);
            tool().setIsUsing(false);
            QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, kOnRed);
        } else {
            drag(kOnSource, { kOnRed });
            QCOMPARE((temporaryPictures() - files).size(), 1);
        }
        if (event == QLatin1String("deleteTarget")) {
            m_fixture.stage()->removeSymbols({ target.data() }, true);
            QVERIFY(!target);
        } else if (event == QLatin1String("deleteSource")) {
            m_fixture.stage()->removeSymbols({ source }, true);
        } else if (event == QLatin1String("undoTarget")) {
            history().undo();
            QVERIFY(target);
        } else if (event == QLatin1String("close")) {
            document().close();
        } else if (event == QLatin1String("hide")) {
            m_window->hide();
        }
        QTRY_VERIFY((temporaryPictures() - files).isEmpty());
        QVERIFY(!history().suspendBeginMacro());
        QVERIFY(panels().isEmpty());
        if (event == QLatin1String("hide")) {
            // The hidden window loses the focus a moment later. Awaited before it shows again:
            // a change of focus that came during the next test's press would end that press's
            // mouse grab.
            QTRY_VERIFY(QGuiApplication::focusWindow() != m_window);
            m_window->show();
            QVERIFY(QTest::qWaitForWindowExposed(m_window));
        }
        if (event != QLatin1String("close")) {
            QCOMPARE(history().undoStack()->count(), m_steps);
            QCOMPARE(history().undoStack()->index(),
                     event == QLatin1String("undoTarget") ? index - 1 : index);
        }
        if (target)
            QVERIFY(!target->frame());
    }

    // The overlay marks the target: in a frame mode its box, 2 pixels out, in black; in a
    // curve mode, while dragging, its curve in red over white.
    void overlayMarksTheTarget()
    {
        addSource(false);
        // From empty space, so that the pointer's move onto "Red" is one.
        QTest::mouseMove(m_window, kEmpty);
        // "Red" covers the view's (200, 200, 200 x 150).
        const QImage before = m_fixture.grabWindow();
        QTest::mouseMove(m_window, kOnRed);
        // The line 2 pixels left of the box's edge at x 200 lies on the pixels 197 and 198.
        auto outlineChanged = [&before](const QImage &after) {
            return changedInColumn(before, after, 197, 210, 340) +
                changedInColumn(before, after, 198, 210, 340);
        };
        QTRY_VERIFY(outlineChanged(m_fixture.grabWindow()) > 100);
        const QImage outlined = m_fixture.grabWindow();
        m_fixture.saveScreenshot(QStringLiteral("tst_zsymbolmergetool-target"));
        QCOMPARE(changedInColumn(before, outlined, 194, 210, 340), 0);
        QCOMPARE(changedInColumn(before, outlined, 202, 210, 340), 0);

        // A black curve target at the view's (750, 200, 40 x 20); the source's picture is
        // drawn right of and below the pointer.
        m_fixture.addRectangle(QRectF(650, 100, 40, 20), Qt::black);
        tool().setMode(ZSymbolMergeTool::CurveTile);
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, kOnSource);
        QTest::mouseMove(m_window, kOnSource + QPoint(3, 3));
        QTest::mouseMove(m_window, QPoint(770, 215));
        auto redOnLeftEdge = [this]() {
            const QImage shown = m_fixture.grabWindow();
            for (int x = 748; x <= 751; ++x) {
                const QColor c = shown.pixelColor(x, 207);
                if (c.red() - c.green() > 80)
                    return true;
            }
            return false;
        };
        QTRY_VERIFY(redOnLeftEdge());
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, kEmpty);
    }

    // While dragging, the source's picture follows the pointer at most 128 pixels wide, with
    // its proportions kept; a release after the picture was shown merges at once.
    void previewIsAtMost128PixelsWide()
    {
        addSource(false);
        ZSymbol *red = m_fixture.symbol(QStringLiteral("Red"));
        const QPoint at(600, 30);
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, kOnSource);
        QTest::mouseMove(m_window, kOnSource + QPoint(5, 0));
        QTest::mouseMove(m_window, at);
        QImage shown;
        QTRY_VERIFY(nearRgb((shown = m_fixture.grabWindow()).pixelColor(at + QPoint(5, 5)),
                            kSourceColour, 3));
        m_fixture.saveScreenshot(QStringLiteral("tst_zsymbolmergetool-preview"));
        // 500 x 200 is shown 128 x 51.
        QVERIFY(nearRgb(shown.pixelColor(at + QPoint(126, 49)), kSourceColour, 3));
        QVERIFY(!nearRgb(shown.pixelColor(at + QPoint(130, 20)), kSourceColour, 30));
        QVERIFY(!nearRgb(shown.pixelColor(at + QPoint(20, 53)), kSourceColour, 30));

        QTest::mouseMove(m_window, kOnRed);
        const int steps = history().undoStack()->count();
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, kOnRed);
        QCOMPARE(history().undoStack()->count(), steps + 1);
        QVERIFY(red->frame());
    }

private:
    ZSymbolMergeTool &tool() { return symbolMergeTool(); }

    // What the page view shows for a cursor kind; the tool's own mode cursor is put back.
    QCursor cursorOf(ZExplorer::ZCursorType type)
    {
        m_view->setCursor(type, 0.0);
        const QCursor cursor = m_view->cursor();
        m_view->setCursor(ZExplorer::CT_FRAME_CENTER, 0.0);
        return cursor;
    }

    static bool sameCursor(const QCursor &a, const QCursor &b)
    {
        return a.shape() == b.shape() && a.hotSpot() == b.hotSpot() &&
            a.pixmap().toImage() == b.pixmap().toImage();
    }

    // The panels asked for since init.
    QStringList panels() const
    {
        QStringList names;
        for (const QList<QVariant> &call : *m_panels)
            names << call.at(0).toString();
        return names;
    }

    // The source at kSourceRect: filled, or (ring) an outline 40 wide and nothing inside.
    ZSymbol *addSource(bool ring)
    {
        ZSymbol *source = ZTestRenders::addLibraryRectangle(
            m_fixture.stage(), kSourceRect, ring ? QBrush(Qt::NoBrush) : QBrush(kSourceColour),
            ring ? QPen(kSourceColour, 40, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin)
                 : QPen(QBrush(Qt::NoBrush), 0));
        m_steps = history().undoStack()->count();
        return source;
    }

    // A picture symbol at rect (stage coordinates) showing a grey 100 x 60 picture.
    ZSymbol *addPicture(const QRectF &rect)
    {
        QImage image(100, 60, QImage::Format_ARGB32);
        image.fill(QColor(120, 120, 120));
        return ZTestRenders::addPicture(m_fixture.stage(), image,
                                        m_files.filePath(QStringLiteral("picture.png")), rect);
    }

    // Press at from, move through via (the last point is the release point), release; all
    // back to back.
    void drag(const QPoint &from, const QList<QPoint> &via,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mousePress(m_window, Qt::LeftButton, modifiers, from);
        QTest::mouseMove(m_window, from + QPoint(3, 3));
        for (const QPoint &point : via)
            QTest::mouseMove(m_window, point);
        QTest::mouseRelease(m_window, Qt::LeftButton, modifiers, via.last());
    }

    QTemporaryDir m_files;
    ZPageViewFixture m_fixture;
    QQuickView *m_window = nullptr;
    ZExplorer *m_view = nullptr;
    std::unique_ptr<QSignalSpy> m_panels;
    int m_steps = 0;
};

ZEKRA_TEST_MAIN(TestZSymbolMergeTool)
#include "tst_zsymbolmergetool.moc"
