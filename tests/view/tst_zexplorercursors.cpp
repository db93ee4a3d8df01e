// The page view's cursors: how each kind looks and where its hot spot is, the turned kinds,
// and how the view shows them (open hand while moving the page, one override cursor at most).
#include "ZPageViewFixture.h"
#include "ZTestPictures.h"
#include "ZekraTestMain.h"

#include "document/ZStage.h"
#include "view/ZExplorer.h"

#include <QBitmap>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QQmlContext>
#include <QQmlEngine>

namespace {

using ZTestPictures::drawnNear;

// QImage counts two images of different formats as unequal, so pictureOf and resourcePicture both
// convert to ARGB32. Without that, a cursor picture and its resource file could differ in a
// comparison although they show the same pixels.
QImage pictureOf(const QCursor &cursor)
{
    return cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

// A file that is missing from the resources gives a null image, not an error. The caller has to
// check the size before it compares pictures, as turnedKindsAtTheirOwnTurn does.
QImage resourcePicture(const QString &file)
{
    return QImage(QStringLiteral(":/Cursor/images/Cursor/") + file)
        .convertToFormat(QImage::Format_ARGB32);
}

// The number of opaque dark pixels in a band of the picture through its centre, level or
// upright, away from the centre itself.
int darkAlong(const QImage &image, bool level)
{
    int count = 0;
    // The centre is found by integer division, 16 for a side of 32. The band reads one pixel to
    // each side of it, so the picture must be at least 3 pixels wide and high.
    const int cx = image.width() / 2;
    const int cy = image.height() / 2;
    for (int i = 0; i < (level ? image.width() : image.height()); ++i) {
        // Both bands cross at the centre, so dark pixels there would count for either direction
        // and blur the difference. In a 32 pixel picture this leaves out positions 11 to 21, and
        // 21 positions of 3 pixels remain, 63 at most.
        if (qAbs(i - (level ? cx : cy)) < 6)
            continue;
        for (int d = -1; d <= 1; ++d) {
            const QRgb pixel = level ? image.pixel(i, cy + d) : image.pixel(cx + d, i);
            // The alpha test is needed beside the grey one: a fully transparent pixel usually
            // holds zero in its colour channels and would otherwise count as black.
            if (qAlpha(pixel) > 200 && qGray(pixel) < 80)
                ++count;
        }
    }
    return count;
}

} // namespace

// The tests come in two groups. The first asks the static cursorFor() for a cursor and checks its
// shape, size, hot spot and pixels, with no view involved. The second sets cursors on the
// fixture's view and reads back both the view's own cursor and the application's override cursor.
// The override is global to the application, so a test that left one behind could disturb the
// next.
class TestZExplorerCursors : public QObject
{
    Q_OBJECT

private slots:
    // When this check fails, Qt Test runs none of the test functions, so they can use the
    // fixture's view without testing for it.
    void initTestCase() { QVERIFY(m_fixture.start()); }
    void cleanupTestCase() { m_fixture.stop(); }
    // Qt Test calls this after each data row too, not only once for each test function.
    void cleanup() { m_fixture.reset(); }

    void pictureKinds_data()
    {
        // The kind travels as an int and is cast back in the test, so the enum needs no metatype
        // of its own for the column.
        QTest::addColumn<int>("type");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("hotSpot");
        // False for the kinds whose hot spot is simply the centre: their picture is not required
        // to have anything drawn there.
        QTest::addColumn<bool>("fixedHotSpot");
        const QSize s32(32, 32);
        const QPoint centre(16, 16);
        const struct
        {
            const char *name;
            ZExplorer::ZCursorType type;
            QSize size;
            QPoint hot;
            bool fixed;
        } rows[] = {
            { "CT_NORMAL", ZExplorer::CT_NORMAL, s32, { 8, 2 }, true },
            { "CT_MOVE", ZExplorer::CT_MOVE, s32, { 4, 8 }, true },
            { "CT_COPYMOVE", ZExplorer::CT_COPYMOVE, s32, { 4, 2 }, true },
            { "CT_CHANGEANCHOR", ZExplorer::CT_CHANGEANCHOR, s32, { 4, 8 }, true },
            { "CT_POINTDRAW", ZExplorer::CT_POINTDRAW, s32, centre, false },
            { "CT_RECTANGLEDRAW", ZExplorer::CT_RECTANGLEDRAW, s32, centre, false },
            { "CT_RECTANGLESELECT", ZExplorer::CT_RECTANGLESELECT, s32, centre, false },
            { "CT_TEXTINPUT", ZExplorer::CT_TEXTINPUT, s32, centre, false },
            { "CT_RemoveControlPoint", ZExplorer::CT_RemoveControlPoint, s32, { 0, 6 }, true },
            { "CT_AddControlPoint", ZExplorer::CT_AddControlPoint, s32, { 0, 6 }, true },
            { "CT_Pen", ZExplorer::CT_Pen, s32, { 0, 6 }, true },
            { "CT_PenClose", ZExplorer::CT_PenClose, s32, { 0, 6 }, true },
            { "CT_FreePen", ZExplorer::CT_FreePen, s32, { 0, 6 }, true },
            { "CT_MATTINGPIXEL", ZExplorer::CT_MATTINGPIXEL, s32, { 10, 25 }, true },
            { "CT_MATTINGSHAPE", ZExplorer::CT_MATTINGSHAPE, s32, { 22, 9 }, true },
            { "CT_MATTINGFILL", ZExplorer::CT_MATTINGFILL, s32, { 28, 24 }, true },
            { "CT_POINT", ZExplorer::CT_POINT, QSize(13, 13), { 6, 6 }, true },
            { "CT_MAGIC", ZExplorer::CT_MAGIC, s32, { 7, 8 }, true },
            { "CT_SELECT_CURVE", ZExplorer::CT_SELECT_CURVE, s32, { 10, 28 }, true },
            { "CT_SELECT_SYMBOL", ZExplorer::CT_SELECT_SYMBOL, QSize(33, 33), { 6, 6 }, true },
            { "CT_CLIPPER", ZExplorer::CT_CLIPPER, s32, { 8, 9 }, true },
            { "CT_FRAME_CENTER", ZExplorer::CT_FRAME_CENTER, s32, { 5, 2 }, true },
            { "CT_FRAME_STRETCH", ZExplorer::CT_FRAME_STRETCH, s32, { 5, 2 }, true },
            { "CT_FRAME_REPEAT", ZExplorer::CT_FRAME_REPEAT, s32, { 5, 2 }, true },
            { "CT_FRAME_MASK", ZExplorer::CT_FRAME_MASK, s32, { 5, 2 }, true },
            { "CT_SET_TEXTURE", ZExplorer::CT_SET_TEXTURE, s32, { 5, 2 }, true },
            { "CT_BRUSH", ZExplorer::CT_BRUSH, QSize(35, 35), { 6, 21 }, true },
            { "CT_CURVE_MORPH", ZExplorer::CT_CURVE_MORPH, QSize(40, 40), { 5, 2 }, true },
            { "CT_CURVE_MORPHTILE", ZExplorer::CT_CURVE_MORPHTILE, QSize(40, 40), { 5, 2 }, true },
            { "CT_CURVE_TILE", ZExplorer::CT_CURVE_TILE, QSize(40, 40), { 5, 2 }, true },
        };
        for (const auto &row : rows)
            QTest::newRow(row.name) << int(row.type) << row.size << row.hot << row.fixed;
    }

    // Every kind drawn from a picture: its size and hot spot, and a picture that is really
    // drawn (transparent around, with the pointing part at a fixed hot spot).
    void pictureKinds()
    {
        QFETCH(int, type);
        QFETCH(QSize, size);
        QFETCH(QPoint, hotSpot);
        QFETCH(bool, fixedHotSpot);
        // The angle turns only the turned kinds.
        for (double angle : { 0.0, 30.0 }) {
            // Asking at 0 and at 30 degrees and expecting the same size and hot spot shows that
            // the angle is ignored here. A turned picture would have grown beyond the size in the
            // row.
            const QCursor cursor = ZExplorer::cursorFor(ZExplorer::ZCursorType(type), angle);
            QCOMPARE(cursor.shape(), Qt::BitmapCursor);
            QCOMPARE(cursor.pixmap().size(), size);
            QCOMPARE(cursor.hotSpot(), hotSpot);
        }
        const QImage picture = pictureOf(ZExplorer::cursorFor(ZExplorer::ZCursorType(type), 0));
        int opaque = 0;
        int clear = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const int alpha = qAlpha(picture.pixel(x, y));
                // Alpha values from 1 to 200 count as neither opaque nor clear, so soft edges do
                // not affect either total.
                opaque += alpha > 200 ? 1 : 0;
                clear += alpha == 0 ? 1 : 0;
            }
        }
        QVERIFY(opaque > 10);
        // More than one full row's worth of pixels must be clear, over 32 for a 32 pixel picture.
        // A picture that lost its transparency and became a filled square fails here.
        QVERIFY(clear > picture.width());
        if (fixedHotSpot)
            QVERIFY2(drawnNear(picture, hotSpot, 2), "nothing drawn at the hot spot");
    }

    void standardKinds_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("shape");
        QTest::newRow("CT_SYSTEMNORMAL") << int(ZExplorer::CT_SYSTEMNORMAL) << int(Qt::ArrowCursor);
        QTest::newRow("CT_PAN") << int(ZExplorer::CT_PAN) << int(Qt::OpenHandCursor);
        QTest::newRow("CT_SplitVertical")
            << int(ZExplorer::CT_SplitVertical) << int(Qt::SplitVCursor);
        QTest::newRow("CT_SplitHorizontal")
            << int(ZExplorer::CT_SplitHorizontal) << int(Qt::SplitHCursor);
        // The waiting kind has the plain arrow as its shape. oneOverrideCursorAtMost relies on
        // this when it expects an arrow as the override.
        QTest::newRow("CT_WAITING") << int(ZExplorer::CT_WAITING) << int(Qt::ArrowCursor);
        QTest::newRow("CT_COUNT") << int(ZExplorer::CT_COUNT) << int(Qt::ArrowCursor);
        // Numbers that belong to no kind, above or below the range, must fall back to the arrow
        // too.
        QTest::newRow("no kind 99") << 99 << int(Qt::ArrowCursor);
        QTest::newRow("no kind -1") << -1 << int(Qt::ArrowCursor);
    }

    void standardKinds()
    {
        QFETCH(int, type);
        QFETCH(int, shape);
        QCOMPARE(int(ZExplorer::cursorFor(ZExplorer::ZCursorType(type), 0).shape()), shape);
    }

    void dotIsOneBlackPixel()
    {
        const QCursor dot = ZExplorer::cursorFor(ZExplorer::CT_DOT, 0);
        QCOMPARE(dot.pixmap().size(), QSize(1, 1));
        QCOMPARE(dot.hotSpot(), QPoint(0, 0));
        QCOMPARE(pictureOf(dot).pixel(0, 0), qRgba(0, 0, 0, 255));
    }

    void turnedKindsAtTheirOwnTurn_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("angle");
        QTest::addColumn<QString>("file");
        // The angle that cancels each kind's own turn shows its picture as drawn.
        QTest::newRow("CT_LEFTSCALE") << int(ZExplorer::CT_LEFTSCALE) << 0.0 << "leftScale.png";
        QTest::newRow("CT_RIGHTSCALE") << int(ZExplorer::CT_RIGHTSCALE) << 0.0 << "rightScale.png";
        // This kind's own turn is 45 degrees, so 45 - 45 = 0 leaves the left-scale picture
        // unturned. The upright kind turns by -45 and needs 45 to cancel it.
        QTest::newRow("CT_HORIZONTALSCALE")
            << int(ZExplorer::CT_HORIZONTALSCALE) << -45.0 << "leftScale.png";
        QTest::newRow("CT_VERTICALSCALE")
            << int(ZExplorer::CT_VERTICALSCALE) << 45.0 << "leftScale.png";
        QTest::newRow("CT_LEFTROTATE") << int(ZExplorer::CT_LEFTROTATE) << 0.0 << "leftRotate.png";
        QTest::newRow("CT_RIGHTROTATE")
            << int(ZExplorer::CT_RIGHTROTATE) << 0.0 << "rightRotate.png";
        QTest::newRow("CT_HORIZONTALROTATE")
            << int(ZExplorer::CT_HORIZONTALROTATE) << -45.0 << "leftRotate.png";
        QTest::newRow("CT_VERTICALROTATE")
            << int(ZExplorer::CT_VERTICALROTATE) << 45.0 << "leftRotate.png";
        // The rotate picture has a turn of its own as well, -45 degrees, so it appears as drawn at
        // 45 and not at 0.
        QTest::newRow("CT_ROTATE") << int(ZExplorer::CT_ROTATE) << 45.0 << "rotate.png";
    }

    void turnedKindsAtTheirOwnTurn()
    {
        QFETCH(int, type);
        QFETCH(double, angle);
        QFETCH(QString, file);
        const QImage drawn = resourcePicture(file);
        // Checked first so that a missing resource fails here, as a size of 0 x 0, and not as a
        // puzzling difference between pictures.
        QCOMPARE(drawn.size(), QSize(32, 32));
        const QCursor cursor = ZExplorer::cursorFor(ZExplorer::ZCursorType(type), angle);
        // The pixels must match exactly, which holds only if a total turn of zero does not
        // resample the picture.
        QCOMPARE(pictureOf(cursor), drawn);
        QCOMPARE(cursor.hotSpot(), QPoint(16, 16));
        // Any other angle turns the picture, which grows to hold it; the hot spot stays at
        // the centre of what is shown.
        const QCursor turned = ZExplorer::cursorFor(ZExplorer::ZCursorType(type), angle + 20);
        const QSize size = turned.pixmap().size();
        // A square of 32 turned by 20 degrees needs about 32 * (0.94 + 0.34) = 41 pixels each way.
        // A picture kept at 32 would have its corners cut off.
        QVERIFY(size.width() > 32 && size.height() > 32);
        QCOMPARE(turned.hotSpot(), QPoint(size.width() / 2, size.height() / 2));
    }

    void turnedKindsShareTheirPicture()
    {
        // The level kind is the left-scale picture turned 45 degrees further.
        const QCursor left = ZExplorer::cursorFor(ZExplorer::CT_LEFTSCALE, 30);
        // The turns add up to the same angle: -15 + 45 = 30, the angle given to the left-scale
        // kind above.
        const QCursor level = ZExplorer::cursorFor(ZExplorer::CT_HORIZONTALSCALE, -15);
        QCOMPARE(pictureOf(left), pictureOf(level));
        QCOMPARE(left.hotSpot(), level.hotSpot());
        QCOMPARE(left.hotSpot(), QPoint(left.pixmap().width() / 2, left.pixmap().height() / 2));
        // Guards the comparison above, which would also hold if the angle were ignored and both
        // kinds showed the unturned picture.
        QVERIFY(pictureOf(left) != pictureOf(ZExplorer::cursorFor(ZExplorer::CT_LEFTSCALE, 0)));

        // At angle 0 the level kind lies level and the upright kind upright (the picture's
        // diagonal turned clockwise on screen, as the handles pass their angles).
        const QImage scaleLevel = pictureOf(ZExplorer::cursorFor(ZExplorer::CT_HORIZONTALSCALE, 0));
        const QImage scaleUpright = pictureOf(ZExplorer::cursorFor(ZExplorer::CT_VERTICALSCALE, 0));
        // The floor of 1 keeps the test meaningful when the other direction has no dark pixels at
        // all: the level band then needs at least 4, where 3 * 0 would let a single stray pixel
        // pass.
        QVERIFY(darkAlong(scaleLevel, true) > 3 * qMax(1, darkAlong(scaleLevel, false)));
        QVERIFY(darkAlong(scaleUpright, false) > 3 * qMax(1, darkAlong(scaleUpright, true)));
    }

    void viewShowsTheCursorOfAKind()
    {
        ZExplorer *view = m_fixture.explorer();
        // The expected hot spot and size are those of the CT_BRUSH row in pictureKinds_data, so a
        // change to that picture has to be made in both places.
        view->setCursor(ZExplorer::CT_BRUSH, 0.0);
        QCOMPARE(view->cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(view->cursor().hotSpot(), QPoint(6, 21));
        QCOMPARE(view->cursor().pixmap().size(), QSize(35, 35));
        // A turned kind keeps its angle.
        view->setCursor(ZExplorer::CT_LEFTSCALE, 30.0);
        QCOMPARE(pictureOf(view->cursor()),
                 pictureOf(ZExplorer::cursorFor(ZExplorer::CT_LEFTSCALE, 30)));
        // Follows a picture cursor on purpose: the view must also change back from a pixmap to one
        // of Qt's standard shapes.
        view->setCursor(ZExplorer::CT_SplitHorizontal, 0.0);
        QCOMPARE(view->cursor().shape(), Qt::SplitHCursor);
    }

    void movingThePageShowsTheOpenHand()
    {
        ZExplorer *view = m_fixture.explorer();
        // Has to come before the cursor calls: while page moving is on, whatever kind they ask for
        // is shown as the open hand.
        view->setMovePage(true);
        view->setCursor(ZExplorer::CT_MOVE, 0.0);
        QCOMPARE(view->cursor().shape(), Qt::OpenHandCursor);
        view->setCursorOverride(ZExplorer::CT_CLIPPER);
        // overrideCursor() returns null when no override is set, so this check must stay ahead of
        // the line that dereferences it.
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::OpenHandCursor);
        // Removes the override as usual, but the view keeps the open hand where it would otherwise
        // get the arrow.
        view->setCursorOverride(ZExplorer::CT_SYSTEMNORMAL);
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(view->cursor().shape(), Qt::OpenHandCursor);
        // The pixmap overload has to respect page moving as well, although it takes no kind.
        view->setCursor(QPixmap(QStringLiteral(":/Cursor/images/Cursor/pen.png")));
        QCOMPARE(view->cursor().shape(), Qt::OpenHandCursor);

        view->setMovePage(false);
        // With page moving off, the same request as at the start now gives the real move cursor.
        view->setCursor(ZExplorer::CT_MOVE, 0.0);
        QCOMPARE(view->cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(view->cursor().hotSpot(), QPoint(4, 8));
    }

    void oneOverrideCursorAtMost()
    {
        ZExplorer *view = m_fixture.explorer();
        view->setCursor(ZExplorer::CT_Pen, 0.0);
        view->setCursorOverride(ZExplorer::CT_WAITING);
        // The repeated call is the point of the test: Qt keeps override cursors on a stack, and
        // each setOverrideCursor() adds one.
        view->setCursorOverride(ZExplorer::CT_WAITING);
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor);
        // The second call changed the first override cursor instead of stacking another.
        view->setCursorOverride(ZExplorer::CT_BRUSH);
        QCOMPARE(QGuiApplication::overrideCursor()->hotSpot(), QPoint(6, 21));
        // Takes exactly one cursor off Qt's stack. If any of the three calls above had stacked
        // another, one would remain and the next check would fail.
        QGuiApplication::restoreOverrideCursor();
        QVERIFY(!QGuiApplication::overrideCursor());

        // The override leaves the view's own cursor alone; CT_SYSTEMNORMAL and CT_COUNT
        // remove it and give the view the arrow.
        for (ZExplorer::ZCursorType clear : { ZExplorer::CT_SYSTEMNORMAL, ZExplorer::CT_COUNT }) {
            // Set anew in each pass, since the pass before left the arrow. Starting from the pen
            // proves that the arrow at the end comes from the clearing call.
            view->setCursor(ZExplorer::CT_Pen, 0.0);
            view->setCursorOverride(ZExplorer::CT_WAITING);
            QCOMPARE(view->cursor().hotSpot(), QPoint(0, 6));
            view->setCursorOverride(clear);
            QVERIFY(!QGuiApplication::overrideCursor());
            QCOMPARE(view->cursor().shape(), Qt::ArrowCursor);
        }
    }

    // The rectangle clipper of the interface sets an override from QML; the next tool
    // cursor removes it.
    void qmlOverrideThenToolCursor()
    {
        ZExplorer *view = m_fixture.explorer();
        // The caller belongs to the scoped pointer and goes away with the test. Its two functions
        // differ only in the last argument, which chooses between the override and the view's own
        // cursor.
        QScopedPointer<QObject> caller(m_fixture.core().createQml(
            "import QtQml 2.2\nimport Zekra 1.0\n"
            "QtObject {\n"
            "    function clip(view) { view.setCursor(ZExplorer.CT_CLIPPER, true) }\n"
            "    function plain(view) { view.setCursor(ZExplorer.CT_CLIPPER, false) }\n"
            "}\n"));
        QVERIFY(caller);
        // Functions written in QML take their arguments as QVariant, so the view is wrapped in
        // one; passing a plain pointer type would keep invokeMethod from finding the function.
        const QVariant viewArg = QVariant::fromValue<QObject *>(view);
        // A true result says only that the function was found and called. Whether the script did
        // its work shows in the cursor checks that follow.
        QVERIFY(QMetaObject::invokeMethod(caller.data(), "clip", Q_ARG(QVariant, viewArg)));
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->hotSpot(), QPoint(8, 9));

        view->setCursor(ZExplorer::CT_Pen, 0.0);
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(view->cursor().hotSpot(), QPoint(0, 6));

        // With false the clipper becomes the view's own cursor, replacing the pen, and no override
        // appears.
        QVERIFY(QMetaObject::invokeMethod(caller.data(), "plain", Q_ARG(QVariant, viewArg)));
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(view->cursor().hotSpot(), QPoint(8, 9));
    }

    void pixmapCursor()
    {
        ZExplorer *view = m_fixture.explorer();
        // The odd width shows how the hot spot is rounded: the centre is taken by integer
        // division, 21 / 2 = 10 and 10 / 2 = 5.
        QPixmap outline(21, 10);
        outline.fill(Qt::red);
        // Set first so that its removal by the pixmap call can be seen.
        view->setCursorOverride(ZExplorer::CT_WAITING);
        view->setCursor(outline);
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(view->cursor().hotSpot(), QPoint(10, 5));
        QCOMPARE(view->cursor().pixmap().size(), QSize(21, 10));

        // A null pixmap only removes the override.
        view->setCursorOverride(ZExplorer::CT_WAITING);
        // The hot spot checked below is still that of the 21 x 10 outline, so the null pixmap did
        // not replace the view's cursor.
        view->setCursor(QPixmap());
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(view->cursor().hotSpot(), QPoint(10, 5));
    }

private:
    ZPageViewFixture m_fixture;
};

// The moc file has to be included here because the class with Q_OBJECT is declared in this source
// file and not in a header.
ZEKRA_TEST_MAIN(TestZExplorerCursors)
#include "tst_zexplorercursors.moc"
