// The crop tool's rectangle without a page view (stage and view coordinates then agree): its
// handles as list rows that follow every change, the resizing gestures and the grab's whole
// pixels.
#include "ZekraTestMain.h"

#include "editing/ZCropFrame.h"

#include <QSignalSpy>

// Each test starts from its own ZCropFrame. The first follows one frame through a series of
// changes, so its expected values build on one another. The other two run once per data row.
class TestZCropFrame : public QObject
{
    Q_OBJECT

private slots:
    void handlesAreRowsThatFollowTheFrame();
    void dragHandle_data();
    void dragHandle();
    void grabRectKeepsWholePixels_data();
    void grabRectKeepsWholePixels();
};

void TestZCropFrame::handlesAreRowsThatFollowTheFrame()
{
    ZCropFrame frame;
    frame.reset(QSizeF(100, 80));
    QVERIFY(frame.initialSize());
    QCOMPARE(frame.rowCount(), 12);
    const QHash<int, QByteArray> roles = frame.roleNames();
    // The role numbers are looked up by name, so the test depends on the names a list view would
    // use and not on their values.
    const int nameRole = roles.key("name");
    const int rectRole = roles.key("rect");
    QCOMPARE(frame.index(0).data(nameRole).toString(), QStringLiteral("left"));
    QCOMPARE(frame.index(11).data(nameRole).toString(), QStringLiteral("bottomRight"));
    // The left handle is 5 x 20, sits outside the edge and is centred on it: x = 0 - 5 and y = (80
    // - 20) / 2 = 30.
    QCOMPARE(frame.index(0).data(rectRole).toRectF(), QRectF(-5, 30, 5, 20));
    // Points are looked up in the rows' order, the rectangle after them.
    QCOMPARE(frame.objectAt(-2, 5), QStringLiteral("leftTop"));
    QCOMPARE(frame.objectAt(50, 40), QStringLiteral("rect"));
    QCOMPARE(frame.objectAt(150, 40), QStringLiteral("area"));

    QSignalSpy moved(&frame, &QAbstractItemModel::dataChanged);
    // The width changes about the centre: 50 of 100 leaves 25 on either side, so x becomes 25.
    frame.setCropWidth(50);
    QVERIFY(!frame.initialSize());
    QCOMPARE(frame.output(), QRectF(25, 0, 50, 80));
    QVERIFY(!moved.isEmpty());
    // The last change must span rows 0 to 11, so that every handle is refreshed.
    QCOMPARE(moved.last().at(0).value<QModelIndex>().row(), 0);
    QCOMPARE(moved.last().at(1).value<QModelIndex>().row(), 11);
    QCOMPARE(frame.index(0).data(rectRole).toRectF(), QRectF(20, 30, 5, 20));

    // The aspect lock keeps the proportion; never below 1 pixel.
    frame.setLockRatio(true);
    // The lock holds 50 : 80, so height 40 gives width 25. The centre stays at (50, 40), which
    // puts the corner at (37.5, 20).
    frame.setCropHeight(40);
    QCOMPARE(frame.output(), QRectF(37.5, 20, 25, 40));
    // The width is raised to 1, and the height follows as 40 / 25 = 1.6.
    frame.setCropWidth(-3);
    QCOMPARE(frame.output().size(), QSizeF(1, 1.6));
    frame.swapSize();
    QCOMPARE(frame.output().size(), QSizeF(1.6, 1));
}

void TestZCropFrame::dragHandle_data()
{
    QTest::addColumn<QString>("handle");
    QTest::addColumn<QPointF>("by");
    QTest::addColumn<bool>("keepAspect");
    QTest::addColumn<bool>("aboutCentre");
    QTest::addColumn<QRectF>("result");

    // From 0,0 100 x 50.
    QTest::newRow("rect moves") << "rect" << QPointF(10, -5) << false << false
                                << QRectF(10, -5, 100, 50);
    // A side handle uses only its own direction: the 30 downwards is ignored, and the right edge
    // stays at 100.
    QTest::newRow("left") << "left" << QPointF(10, 30) << false << false << QRectF(10, 0, 90, 50);
    // Width 120 asks for height 60. The extra 10 is shared by top and bottom, so y = -5.
    QTest::newRow("left in proportion")
        << "left" << QPointF(-20, 0) << true << false << QRectF(-20, -5, 120, 60);
    // The top edge mirrors the bottom one, so the height grows by 2 x 10.
    QTest::newRow("bottom about the centre")
        << "bottom" << QPointF(0, 10) << false << true << QRectF(0, -10, 100, 70);
    // The 20 sideways outweighs the 1 downwards, so width 120 sets the height to 60.
    QTest::newRow("corner, the larger amount leads")
        << "rightBottom" << QPointF(20, 1) << true << false << QRectF(0, 0, 120, 60);
    // The bottom left corner stays put, so the extra height of 10 goes upwards.
    QTest::newRow("corner growing oppositely")
        << "topRight" << QPointF(20, 0) << true << false << QRectF(0, -10, 120, 60);
    QTest::newRow("unknown name") << "middle" << QPointF(20, 20) << false << false
                                  << QRectF(0, 0, 100, 50);
}

void TestZCropFrame::dragHandle()
{
    QFETCH(QString, handle);
    QFETCH(QPointF, by);
    QFETCH(bool, keepAspect);
    QFETCH(bool, aboutCentre);
    QFETCH(QRectF, result);
    ZCropFrame frame;
    frame.reset(QSizeF(100, 50));
    frame.dragHandle(handle, by.x(), by.y(), keepAspect, aboutCentre);
    QCOMPARE(frame.output(), result);
    QCOMPARE(frame.shown(), result);
}

void TestZCropFrame::grabRectKeepsWholePixels_data()
{
    QTest::addColumn<QRectF>("drawn");
    QTest::addColumn<QRect>("grab");

    QTest::newRow("halves round up") << QRectF(0.5, 1.5, 10.5, 3.4) << QRect(1, 2, 11, 3);
    // A half is rounded towards the larger number: -2.5 becomes -2 and -0.5 becomes 0.
    QTest::newRow("also below 0") << QRectF(-2.5, -0.5, 4, 4) << QRect(-2, 0, 4, 4);
    // The rectangle is normalised first: it spans 0.2 to 10 across and 9.8 to 10 down. Rounding
    // gives x = 0, y = 10 and width 10, and the height of 0.2 is raised to 1.
    QTest::newRow("any corner order, at least 1")
        << QRectF(10, 10, -9.8, -0.2) << QRect(0, 10, 10, 1);
}

void TestZCropFrame::grabRectKeepsWholePixels()
{
    QFETCH(QRectF, drawn);
    QFETCH(QRect, grab);
    ZCropFrame frame;
    frame.drawShown(drawn);
    QVERIFY(!frame.initialSize());
    QCOMPARE(frame.grabRect(), grab);
}

ZEKRA_TEST_MAIN(TestZCropFrame)
#include "tst_zcropframe.moc"
