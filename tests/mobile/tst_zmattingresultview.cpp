// The matting views of the mobile mode: cutting a photograph out along a marked rectangle or a
// stroke drawn through a window, the edge operations with their undo step, and what the cut-out
// goes out as (a picture file, a shape on the linked desktop, a favourite symbol, the outline
// preview).
#include "ZTestDesktopPeer.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZSymbol.h"
#include "mobile/ZMattingResultView.h"
#include "mobile/ZMattingShapeView.h"
#include "mobile/ZTmClient.h"
#include "mobile/ZTmPayload.h"
#include "resource/Categorize/ZCategorize.h"
#include "resource/Categorize/ZFavorite.h"
#include "resource/Categorize/ZSubCategorize.h"
#include "resource/ZResource.h"
#include "resource/ZResourcePackage.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"
#include "visuals/CommonGeometry/ZShapePath.h"
#include "visuals/ZStyleShape.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QQuickView>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int kSide = 200;
const QPointF kDiscCentre(100, 90);
constexpr double kDiscRadius = 40;
const QRgb kTransparentWhite = qRgba(255, 255, 255, 0);

bool inDisc(int x, int y)
{
    return QLineF(QPointF(x + 0.5, y + 0.5), kDiscCentre).length() <= kDiscRadius;
}

// A dark disc on a light ground, both with noise (the same for every run).
QImage discPicture()
{
    QRandomGenerator random(34);
    QImage image(kSide, kSide, QImage::Format_ARGB32);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const int base = inDisc(x, y) ? 40 : 215;
            image.setPixel(x, y,
                           qRgba(base + random.bounded(-25, 26), base + random.bounded(-25, 26),
                                 base + random.bounded(-25, 26), 255));
        }
    }
    return image;
}

QImage flatPicture(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Transparent pixels of any colour compare equal.
QImage premultiplied(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The shares of the disc's pixels left opaque and of the ground's pixels cleared.
struct DiscCut
{
    double kept = 0;
    double cleared = 0;
};

DiscCut discCut(const QImage &image)
{
    int disc = 0;
    int kept = 0;
    int ground = 0;
    int cleared = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(image.pixel(x, y));
            if (inDisc(x, y)) {
                ++disc;
                kept += alpha == 255 ? 1 : 0;
            } else {
                ++ground;
                cleared += alpha == 0 ? 1 : 0;
            }
        }
    }
    return { double(kept) / disc, double(cleared) / ground };
}

// The smallest rectangle holding the pixels for which the test holds.
template <typename Test> QRect boxOf(const QImage &image, Test test)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (test(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

} // namespace

class TestZMattingResultView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void defaults();
    void markRectCutsCentre();
    void runsThatChangeNothing_data();
    void runsThatChangeNothing();
    void softEdgeAndUndo();
    void easerEdge();
    void easerTransparent();
    void rotatedSource();

    void pictureFitting_data();
    void pictureFitting();
    void strokeAroundDisc();
    void strokeWithoutSmartMatting_data();
    void strokeWithoutSmartMatting();
    void eraserStroke();
    void patchHole();

    void resultImageUrl();
    void addShapeReachesDesktop();
    void collectShapeToSymbol();
    void shapeViewDrawsOutline();

    void destroyedWithRunsPending();

private:
    // Writes picture as a PNG file and makes it the view's source.
    bool load(ZMattingResultView &view, const QImage &picture);
    // Shows a window of the given size holding the view over its whole content.
    bool showInWindow(ZMattingResultView *view, const QSize &size);
    // Presses, drags through and releases at the points (picture pixels, mapped into the
    // view's window).
    void stroke(ZMattingResultView &view, const QPolygonF &picturePoints);
    ZSubCategorize *favoriteSymbols() const;

    ZekraCoreFixture m_core;
    QTemporaryDir m_files;
    int m_fileCount = 0;
    std::unique_ptr<QQuickView> m_window;
    std::unique_ptr<ZMattingResultView> m_view;
};

void TestZMattingResultView::initTestCase()
{
    QVERIFY(m_files.isValid());
    // The shipped library holds the shape group the collected symbols are made of.
    QVERIFY(m_core.installTemplateCopy(ZekraCoreFixture::shippedTemplateFolder()));
    QVERIFY(m_core.start(true));
    QVERIFY(zekra().isMobile());
}

void TestZMattingResultView::cleanupTestCase()
{
    m_core.stop();
}

void TestZMattingResultView::init()
{
    m_view.reset(new ZMattingResultView);
    m_view->setSize(QSizeF(450, 450));
}

void TestZMattingResultView::cleanup()
{
    m_view.reset();
    m_window.reset();
}

bool TestZMattingResultView::load(ZMattingResultView &view, const QImage &picture)
{
    const QString path = m_files.filePath(QStringLiteral("picture%1.png").arg(++m_fileCount));
    if (!picture.save(path, "PNG"))
        return false;
    view.setSource(QUrl::fromLocalFile(path));
    return premultiplied(view.resultImage()) == premultiplied(picture);
}

bool TestZMattingResultView::showInWindow(ZMattingResultView *view, const QSize &size)
{
    m_window.reset(new QQuickView);
    m_window->resize(size);
    view->setParentItem(m_window->contentItem());
    view->setPosition(QPointF(0, 0));
    view->setSize(QSizeF(size));
    m_window->show();
    return QTest::qWaitForWindowExposed(m_window.get());
}

void TestZMattingResultView::stroke(ZMattingResultView &view, const QPolygonF &picturePoints)
{
    const QRectF shown = view.pictureRect();
    const QSize size = view.resultSize();
    const auto toWindow = [&](const QPointF &p) {
        const QPointF item(shown.left() + p.x() * shown.width() / size.width(),
                           shown.top() + p.y() * shown.height() / size.height());
        return view.mapToScene(item).toPoint();
    };
    QTest::mousePress(m_window.get(), Qt::LeftButton, Qt::NoModifier,
                      toWindow(picturePoints.first()));
    for (int i = 1; i < picturePoints.size(); ++i)
        QTest::mouseMove(m_window.get(), toWindow(picturePoints.at(i)));
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, Qt::NoModifier,
                        toWindow(picturePoints.last()));
}

ZSubCategorize *TestZMattingResultView::favoriteSymbols() const
{
    ZResourcePackage *package =
        resource().findPackageByGuid(resource().favoritySymbolPackageGuid());
    ZCategorize *category = package ? package->symbolCategorize() : nullptr;
    return category ? category->querySubCategorize(QString()) : nullptr;
}

// No rectangle is marked at first, so strokes count; the other settings as the view starts.
void TestZMattingResultView::defaults()
{
    ZMattingResultView &view = *m_view;
    QCOMPARE(view.markRect(), QRectF(0, 0, 0, 0));
    QCOMPARE(view.mattingMode(), ZMattingResultView::CurveMatting);
    QVERIFY(view.useSmartMatting());
    QVERIFY(!view.isShape());
    QVERIFY(!view.processing());
    QCOMPARE(view.easerSize(), 8);
    QCOMPARE(view.shapeSmoothNumber(), 4);
    QVERIFY(!view.enableUndo());
    QCOMPARE(view.resultSize(), QSize(0, 0));

    // Both are types of the module, the preview taking the view as its source.
    std::unique_ptr<QObject> made(
        m_core.createQml("import QtQuick 2.5\nimport Zekra 1.0\nItem {\n"
                         "  property alias view: view\n  property alias preview: preview\n"
                         "  ZMattingResultView { id: view;"
                         " mattingMode: ZMattingResultView.PatchHole }\n"
                         "  ZMattingShapeView { id: preview; source: view }\n"
                         "}"));
    QVERIFY(made);
    auto *madeView = made->property("view").value<ZMattingResultView *>();
    QVERIFY(madeView);
    QCOMPARE(madeView->mattingMode(), ZMattingResultView::PatchHole);
    auto *preview = made->property("preview").value<ZMattingShapeView *>();
    QVERIFY(preview);
    QCOMPARE(preview->source(), madeView);
}

// A marked rectangle cuts the object inside it out at once: everything outside the centre
// quarter is cleared, the disc stays, and the rectangle reads as none again.
void TestZMattingResultView::markRectCutsCentre()
{
    ZMattingResultView &view = *m_view;
    QVERIFY(load(view, discPicture()));
    QSignalSpy markChanged(&view, &ZMattingResultView::markRectChanged);
    QSignalSpy processing(&view, &ZMattingResultView::processingChanged);

    view.setMarkRect(QRectF(0.25, 0.25, 0.5, 0.5));

    QCOMPARE(view.markRect(), QRectF(0, 0, 0, 0));
    QCOMPARE(markChanged.count(), 1);
    QCOMPARE(processing.count(), 2);
    QVERIFY(!view.processing());
    const QImage cut = view.resultImage();
    QCOMPARE(cut.size(), QSize(kSide, kSide));
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            if (x < 50 || x >= 150 || y < 50 || y >= 150)
                QVERIFY2(qAlpha(cut.pixel(x, y)) == 0,
                         qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    }
    QCOMPARE(qAlpha(cut.pixel(kDiscCentre.toPoint())), 255);
    QVERIFY(discCut(cut).kept >= 0.95);
    QVERIFY(view.enableUndo());
    // The outline surrounds the disc.
    const QRectF outline = view.resultPath().boundingRect();
    QVERIFY(outline.contains(QRectF(70, 60, 60, 60)));
    QVERIFY(QRectF(50, 50, 100, 100).contains(outline));
}

// Runs that leave the picture as it was keep the previous undo step and the outline: a failed
// grab-cut (a region too small, a region outside the picture), a rectangle without positive
// size (counted as none, with no stroke drawn) and a picture that could not be read.
void TestZMattingResultView::runsThatChangeNothing_data()
{
    QTest::addColumn<QRectF>("mark");
    QTest::addColumn<bool>("unreadable");
    QTest::newRow("region too small") << QRectF(0.5, 0.5, 0.002, 0.002) << false;
    QTest::newRow("region outside the picture") << QRectF(1.5, 1.5, 0.25, 0.25) << false;
    QTest::newRow("rectangle without size") << QRectF(-1, -1, -1, -1) << false;
    QTest::newRow("unreadable source") << QRectF(0.25, 0.25, 0.5, 0.5) << true;
}

void TestZMattingResultView::runsThatChangeNothing()
{
    QFETCH(QRectF, mark);
    QFETCH(bool, unreadable);
    ZMattingResultView &view = *m_view;
    if (unreadable) {
        const QString path = m_files.filePath(QStringLiteral("not a picture.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("no picture in here");
        file.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be read"));
        view.setSource(QUrl::fromLocalFile(path));
        QVERIFY(view.resultImage().isNull());
        QCOMPARE(view.resultSize(), QSize(0, 0));
    } else {
        QVERIFY(load(view, discPicture()));
        // An undo step that a run changing nothing must keep.
        view.softEdge();
        QVERIFY(view.enableUndo());
    }
    const QImage before = view.resultImage();
    const QPainterPath pathBefore = view.resultPath();
    QSignalSpy undoChanged(&view, &ZMattingResultView::enableUndoChanged);

    view.setMarkRect(mark);
    view.process();

    QCOMPARE(view.resultImage(), before);
    QCOMPARE(view.resultPath(), pathBefore);
    QCOMPARE(undoChanged.count(), 0);
    QVERIFY(!view.processing());
    QCOMPARE(view.enableUndo(), !unreadable);
    if (!unreadable) {
        view.undo();
        QCOMPARE(view.resultImage(), discPicture());
    }
}

// Softening averages the alpha over 3 x 3 (outside counting 0); undo brings back exactly the
// picture before, and a second undo does nothing.
void TestZMattingResultView::softEdgeAndUndo()
{
    ZMattingResultView &view = *m_view;
    QImage picture = flatPicture(6, 5, qRgba(10, 20, 30, 255));
    picture.setPixel(3, 2, qRgba(0, 0, 0, 0));
    QVERIFY(load(view, picture));
    QSignalSpy undoChanged(&view, &ZMattingResultView::enableUndoChanged);

    view.softEdge();
    const QImage soft = view.resultImage();
    QCOMPARE(qAlpha(soft.pixel(0, 0)), 4 * 255 / 9);
    QCOMPARE(qAlpha(soft.pixel(2, 0)), 6 * 255 / 9);
    QCOMPARE(qAlpha(soft.pixel(0, 2)), 6 * 255 / 9);
    QCOMPARE(qAlpha(soft.pixel(2, 2)), 8 * 255 / 9);
    QCOMPARE(qAlpha(soft.pixel(3, 2)), 0); // transparent pixels stay so
    QCOMPARE(qAlpha(soft.pixel(1, 1)), 255);
    QCOMPARE(qRed(soft.pixel(1, 1)), 10);
    QVERIFY(view.enableUndo());
    QCOMPARE(undoChanged.count(), 1);

    view.undo();
    QCOMPARE(view.resultImage(), picture);
    QVERIFY(!view.enableUndo());
    QCOMPARE(undoChanged.count(), 2);

    view.undo();
    QCOMPARE(view.resultImage(), picture);
    QCOMPARE(undoChanged.count(), 2);
}

// On an opaque picture only the one-pixel border goes, as transparent white.
void TestZMattingResultView::easerEdge()
{
    ZMattingResultView &view = *m_view;
    const QImage picture = flatPicture(20, 15, qRgba(200, 100, 50, 255));
    QVERIFY(load(view, picture));
    view.easerEdge();
    const QImage eroded = view.resultImage();
    for (int y = 0; y < 15; ++y) {
        for (int x = 0; x < 20; ++x) {
            const bool border = x == 0 || y == 0 || x == 19 || y == 14;
            QCOMPARE(eroded.pixel(x, y), border ? kTransparentWhite : picture.pixel(x, y));
        }
    }
    QVERIFY(view.enableUndo());
    view.undo();
    QCOMPARE(view.resultImage(), picture);
}

// Cropping keeps the opaque block alone, with the outline moved along; undo gives back the
// whole picture.
void TestZMattingResultView::easerTransparent()
{
    ZMattingResultView &view = *m_view;
    QImage picture = flatPicture(60, 50, kTransparentWhite);
    QPainter(&picture).fillRect(QRect(17, 9, 10, 20), QColor(30, 60, 90));
    QVERIFY(load(view, picture));
    QSignalSpy sizeChanged(&view, &ZMattingResultView::resultSizeChanged);

    view.easerTransparent();

    QCOMPARE(view.resultSize(), QSize(10, 20));
    QCOMPARE(view.resultImage(), flatPicture(10, 20, qRgba(30, 60, 90, 255)));
    QCOMPARE(view.resultPath().boundingRect(), QRectF(0, 0, 10, 20));
    QCOMPARE(sizeChanged.count(), 1);

    view.undo();
    QCOMPARE(premultiplied(view.resultImage()), premultiplied(picture));
    QCOMPARE(view.resultSize(), QSize(60, 50));
}

// A turned source is read turned by 90 degrees, clockwise.
void TestZMattingResultView::rotatedSource()
{
    ZMattingResultView &view = *m_view;
    QImage picture = flatPicture(30, 10, qRgba(0, 0, 255, 255));
    picture.setPixel(0, 0, qRgba(255, 0, 0, 255));
    view.setRotateSource(true);
    QTest::ignoreMessage(QtDebugMsg, "Rotate 90");
    load(view, picture);
    QCOMPARE(view.resultSize(), QSize(10, 30));
    QCOMPARE(view.resultImage().pixel(9, 0), qRgba(255, 0, 0, 255));
}

// The picture is shown W - 50 wide, or H - 50 high when that height does not fit, centred;
// painting puts it there inside the black frame.
void TestZMattingResultView::pictureFitting_data()
{
    QTest::addColumn<QSizeF>("item");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRectF>("shown");
    QTest::newRow("wide picture") << QSizeF(450, 600) << QSize(200, 100)
                                  << QRectF(25, 200, 400, 200);
    QTest::newRow("tall picture") << QSizeF(450, 300) << QSize(100, 200)
                                  << QRectF(162.5, 25, 125, 250);
    QTest::newRow("square in square")
        << QSizeF(300, 300) << QSize(40, 40) << QRectF(25, 25, 250, 250);
    QTest::newRow("no room") << QSizeF(40, 300) << QSize(40, 40) << QRectF();
}

void TestZMattingResultView::pictureFitting()
{
    QFETCH(QSizeF, item);
    QFETCH(QSize, picture);
    QFETCH(QRectF, shown);
    ZMattingResultView &view = *m_view;
    view.setSize(item);
    QVERIFY(load(view, flatPicture(picture.width(), picture.height(), qRgba(255, 0, 0, 255))));
    QCOMPARE(view.pictureRect(), shown);

    QImage canvas(item.toSize(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        view.paint(&painter);
    }
    const QRect red = boxOf(canvas, [](QRgb p) { return p == qRgba(255, 0, 0, 255); });
    if (shown.isEmpty()) {
        QVERIFY(red.isEmpty());
    } else {
        QVERIFY2(qAbs(red.left() - shown.left()) <= 1 && qAbs(red.top() - shown.top()) <= 1 &&
                     qAbs(red.right() + 1 - shown.right()) <= 1 &&
                     qAbs(red.bottom() + 1 - shown.bottom()) <= 1,
                 qPrintable(QStringLiteral("%1 %2 %3 %4")
                                .arg(red.x())
                                .arg(red.y())
                                .arg(red.width())
                                .arg(red.height())));
    }
    // The frame.
    QCOMPARE(canvas.pixel(0, int(item.height()) / 2), qRgb(0, 0, 0));
}

// A stroke around the disc through the window, with no rectangle ever marked, cuts the disc
// out with smart matting.
void TestZMattingResultView::strokeAroundDisc()
{
    ZMattingResultView *view = m_view.get();
    QVERIFY(load(*view, discPicture()));
    QVERIFY(showInWindow(view, QSize(450, 450)));
    QCOMPARE(view->pictureRect(), QRectF(25, 25, 400, 400));
    QPolygonF ring;
    for (int i = 0; i <= 48; ++i) {
        const double angle = 2 * M_PI * i / 48;
        ring << kDiscCentre +
                QPointF(std::cos(angle) * (kDiscRadius + 22), std::sin(angle) * (kDiscRadius + 18));
    }

    stroke(*view, ring);

    const DiscCut cut = discCut(view->resultImage());
    QVERIFY2(cut.kept >= 0.95, qPrintable(QString::number(cut.kept)));
    QVERIFY2(cut.cleared >= 0.95, qPrintable(QString::number(cut.cleared)));
    QVERIFY(view->enableUndo());
    QVERIFY(!view->resultPath().isEmpty());
}

// Without smart matting a stroke keeps exactly what it surrounds (CurveMatting) or clears
// exactly that (EaserMatting); a tap surrounds nothing and changes nothing.
void TestZMattingResultView::strokeWithoutSmartMatting_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("tap");
    QTest::newRow("CurveMatting") << int(ZMattingResultView::CurveMatting) << false;
    QTest::newRow("EaserMatting") << int(ZMattingResultView::EaserMatting) << false;
    QTest::newRow("CurveMatting, a tap") << int(ZMattingResultView::CurveMatting) << true;
}

void TestZMattingResultView::strokeWithoutSmartMatting()
{
    QFETCH(int, mode);
    QFETCH(bool, tap);
    ZMattingResultView *view = m_view.get();
    const QImage picture = discPicture();
    QVERIFY(load(*view, picture));
    view->setUseSmartMatting(false);
    view->setMattingMode(ZMattingResultView::MattingMode(mode));
    QVERIFY(showInWindow(view, QSize(450, 450)));
    // Whole picture pixels on both sides map to whole window pixels (scale 2).
    const QPolygonF square = tap ? QPolygonF({ QPointF(60, 60) })
                                 : QPolygonF({ QPointF(40, 50), QPointF(160, 50), QPointF(160, 130),
                                               QPointF(40, 130), QPointF(40, 50) });

    stroke(*view, square);

    const QImage result = view->resultImage();
    if (tap) {
        QCOMPARE(result, picture);
        QVERIFY(!view->enableUndo());
        return;
    }
    const bool keepInside = mode == ZMattingResultView::CurveMatting;
    for (int y = 0; y < kSide; y += 3) {
        for (int x = 0; x < kSide; x += 3) {
            const QRect inside(41, 51, 118, 78);
            const QRect outside(39, 49, 122, 82);
            if (inside.contains(x, y))
                QCOMPARE(result.pixel(x, y) == picture.pixel(x, y), keepInside);
            else if (!outside.contains(x, y))
                QCOMPARE(result.pixel(x, y) == picture.pixel(x, y), !keepInside);
            if (!keepInside && inside.contains(x, y))
                QCOMPARE(qAlpha(result.pixel(x, y)), 0);
            if (keepInside && !outside.contains(x, y))
                QCOMPARE(qAlpha(result.pixel(x, y)), 0);
        }
    }
    QVERIFY(view->enableUndo());
}

// The eraser clears a stroke easerSize wide and nothing beside it.
void TestZMattingResultView::eraserStroke()
{
    ZMattingResultView *view = m_view.get();
    const QImage picture = flatPicture(kSide, kSide, qRgba(90, 90, 90, 255));
    QVERIFY(load(*view, picture));
    view->setMattingMode(ZMattingResultView::CurveEaser);
    view->setEaserSize(12);
    QVERIFY(showInWindow(view, QSize(450, 450)));

    stroke(*view, QPolygonF({ QPointF(30, 100), QPointF(100, 100), QPointF(170, 100) }));

    const QImage result = view->resultImage();
    for (int x = 40; x < 160; ++x) {
        for (int y = 80; y < 120; ++y) {
            const int alpha = qAlpha(result.pixel(x, y));
            if (qAbs(y + 0.5 - 100) < 5)
                QCOMPARE(alpha, 0);
            else if (qAbs(y + 0.5 - 100) > 7)
                QCOMPARE(alpha, 255);
        }
    }
    QCOMPARE(qAlpha(result.pixel(10, 100)), 255);
    QCOMPARE(qAlpha(result.pixel(190, 100)), 255);
    QVERIFY(view->enableUndo());
}

// A 3 x 3 hole in a flat colour surrounded by the stroke is filled with that colour.
void TestZMattingResultView::patchHole()
{
    ZMattingResultView *view = m_view.get();
    const QRgb colour = qRgba(10, 120, 200, 255);
    const QImage flat = flatPicture(kSide, kSide, colour);
    QImage holed = flat;
    for (int y = 99; y < 102; ++y) {
        for (int x = 99; x < 102; ++x)
            holed.setPixel(x, y, qRgba(0, 0, 0, 0));
    }
    QVERIFY(load(*view, holed));
    view->setMattingMode(ZMattingResultView::PatchHole);
    QVERIFY(showInWindow(view, QSize(450, 450)));

    stroke(*view,
           QPolygonF({ QPointF(90, 90), QPointF(110, 90), QPointF(110, 110), QPointF(90, 110),
                       QPointF(90, 90) }));

    QCOMPARE(view->resultImage(), flat);
    QVERIFY(view->enableUndo());
    view->undo();
    QCOMPARE(view->resultImage(), holed);
}

// The cut-out goes out as a PNG in the link's temporary folder "tm", trimmed to its pixels
// that are not fully transparent; no picture, no file.
void TestZMattingResultView::resultImageUrl()
{
    ZMattingResultView &view = *m_view;
    QCOMPARE(view.getResultImageUrl(), QUrl());
    // A 30 x 20 opaque block with one half-transparent pixel at its corner, in a transparent
    // 200 x 100 picture: only the block goes out.
    QImage block(200, 100, QImage::Format_ARGB32);
    block.fill(Qt::transparent);
    for (int y = 40; y < 60; ++y) {
        for (int x = 50; x < 80; ++x)
            block.setPixel(x, y, qRgba(200, 10, 10, 255));
    }
    block.setPixel(79, 59, qRgba(200, 10, 10, 1));
    QVERIFY(load(view, block));
    const QImage trimmed(view.getResultImageUrl().toLocalFile(), "PNG");
    QCOMPARE(trimmed.size(), QSize(30, 20));
    QCOMPARE(trimmed.pixel(0, 0), qRgba(200, 10, 10, 255));
    QCOMPARE(qAlpha(trimmed.pixel(29, 19)), 1);

    QVERIFY(load(view, discPicture()));
    view.setMarkRect(QRectF(0.25, 0.25, 0.5, 0.5));

    const QUrl url = view.getResultImageUrl();
    QVERIFY(url.isLocalFile());
    const QFileInfo file(url.toLocalFile());
    QCOMPARE(file.suffix(), QStringLiteral("png"));
    QCOMPARE(file.absoluteDir().absolutePath(),
             QDir(zekra().tempPath()).absoluteFilePath(QStringLiteral("tm")));
    QImage written(file.filePath(), "PNG");
    // The disc cut out of the marked rectangle, without the cleared ground around it.
    QVERIFY(written.width() <= kSide / 2 && written.height() <= kSide / 2);
    QVERIFY(written.width() > kSide / 4 && written.height() > kSide / 4);
    const QImage result = view.resultImage();
    QRect opaque;
    for (int y = 0; y < result.height(); ++y) {
        for (int x = 0; x < result.width(); ++x) {
            if (qAlpha(result.pixel(x, y)) != 0)
                opaque |= QRect(x, y, 1, 1);
        }
    }
    QCOMPARE(written.convertToFormat(QImage::Format_ARGB32), result.copy(opaque));
    QVERIFY(view.getResultImageUrl() != url);
}

// The outline goes to the linked desktop as "ZEKRA_TM_CreateShape", in the link's path form;
// nothing goes while the terminal is not linked.
void TestZMattingResultView::addShapeReachesDesktop()
{
    ZMattingResultView &view = *m_view;
    QVERIFY(load(view, discPicture()));
    view.setMarkRect(QRectF(0.25, 0.25, 0.5, 0.5));
    QVERIFY(!view.resultPath().isEmpty());
    ZTmClient &client = mobileClient();
    QCOMPARE(client.state(), int(ZTmTerminal::Idle));
    view.tmAddShape();

    ZTestDesktopPeer desktop;
    QVERIFY(desktop.link(client));
    view.tmAddShape();
    ZTestDesktopPeer::Message message;
    QVERIFY(desktop.next(&message));
    client.stop();

    QCOMPARE(message.command, QByteArray("ZEKRA_TM_CreateShape"));
    QPainterPath sent;
    QVERIFY(ZTmPayload::decodePath(message.payload, &sent));
    QCOMPARE(sent, view.resultPath());
}

// Only a shape is collected: as a blue path shape symbol at the top of the favourites.
void TestZMattingResultView::collectShapeToSymbol()
{
    ZMattingResultView &view = *m_view;
    QVERIFY(load(view, discPicture()));
    view.setMarkRect(QRectF(0.25, 0.25, 0.5, 0.5));
    ZSubCategorize *list = favoriteSymbols();
    const int before = list ? list->count() : 0;

    view.collectShapeToSymbol();
    list = favoriteSymbols();
    QCOMPARE(list ? list->count() : 0, before);

    view.setIsShape(true);
    view.collectShapeToSymbol();
    list = favoriteSymbols();
    QVERIFY(list);
    QCOMPARE(list->count(), before + 1);
    auto *favorite = qobject_cast<ZFavorite *>(list->itemList().at(0));
    QVERIFY(favorite);
    std::unique_ptr<ZSymbol> symbol(ZSymbol::createSymbol());
    QVERIFY(symbol->loadFromUrl(favorite->url(), false));
    auto *shape = qobject_cast<ZStyleShape *>(symbol->visual());
    QVERIFY(shape);
    QCOMPARE(shape->brush().color(), QColor(0, 0, 255, 255));
    QCOMPARE(shape->brush().style(), Qt::SolidPattern);
    QCOMPARE(shape->lineWidth(), 0.0);
    auto *geometry = qobject_cast<ZShapePath *>(shape->geometry());
    QVERIFY(geometry);
    const QRectF kept = geometry->path().boundingRect();
    const QRectF traced = view.resultPath().boundingRect();
    QVERIFY2(qAbs(kept.width() - traced.width()) < 1 && qAbs(kept.height() - traced.height()) < 1,
             qPrintable(QStringLiteral("%1 x %2").arg(kept.width()).arg(kept.height())));
}

// The preview scales the outline to the item less a margin of 10 on each side, centred, in
// translucent yellow with yellow squares on its points; it follows the source's outline and
// shows nothing without a source.
void TestZMattingResultView::shapeViewDrawsOutline()
{
    ZMattingResultView &view = *m_view;
    QImage picture = flatPicture(100, 100, kTransparentWhite);
    QPainter(&picture).fillRect(QRect(20, 30, 40, 20), Qt::darkGreen);
    QVERIFY(load(view, picture));
    view.setShapeSmoothNumber(1); // traces the outline at full resolution
    QCOMPARE(view.resultPath().boundingRect(), QRectF(20, 30, 40, 20));

    ZMattingShapeView preview;
    preview.setSize(QSizeF(220, 140));
    QSignalSpy sourceChanged(&preview, &ZMattingShapeView::sourceChanged);
    preview.setSource(&preview); // not a matting view
    QCOMPARE(preview.source(), nullptr);
    QCOMPARE(sourceChanged.count(), 0);
    preview.setSource(&view);
    QCOMPARE(preview.source(), &view);
    QCOMPARE(sourceChanged.count(), 1);

    const auto draw = [&] {
        QImage canvas(220, 140, QImage::Format_ARGB32);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        preview.paint(&painter);
        return canvas;
    };
    // r = min(200 / 40, 120 / 20) = 5: the outline becomes 200 x 100 at (10, 20).
    QImage canvas = draw();
    const QRect drawn = boxOf(canvas, [](QRgb p) { return qAlpha(p) > 0; });
    QCOMPARE(drawn, QRect(QPoint(8, 18), QPoint(211, 121)));
    const QColor fill = canvas.pixelColor(110, 70);
    QCOMPARE(fill.alpha(), 64);
    QCOMPARE(qRgb(fill.red(), fill.green(), fill.blue()), qRgb(255, 255, 0));
    QCOMPARE(canvas.pixel(9, 19), qRgba(255, 255, 0, 255)); // a corner's square
    QCOMPARE(qAlpha(canvas.pixel(5, 70)), 0);

    // A new outline of the source is drawn in its place.
    QSignalSpy resultChanged(&view, &ZMattingResultView::resultChanged);
    view.easerTransparent();
    QCOMPARE(resultChanged.count(), 1);
    QCOMPARE(view.resultPath().boundingRect(), QRectF(0, 0, 40, 20));
    QCOMPARE(boxOf(draw(), [](QRgb p) { return qAlpha(p) > 0; }), drawn);

    preview.setSource(nullptr);
    QCOMPARE(sourceChanged.count(), 2);
    QVERIFY(boxOf(draw(), [](QRgb p) { return qAlpha(p) > 0; }).isEmpty());

    // A source that goes away is no source.
    preview.setSource(&view);
    m_view.reset();
    QCOMPARE(preview.source(), nullptr);
    QVERIFY(boxOf(draw(), [](QRgb p) { return qAlpha(p) > 0; }).isEmpty());
}

// Views destroyed in the middle of things leave nothing behind: during a run by a handler of
// its start, with a stroke pressed and never released, and under a preview.
void TestZMattingResultView::destroyedWithRunsPending()
{
    {
        auto *view = new ZMattingResultView;
        QVERIFY(load(*view, discPicture()));
        QPointer<ZMattingResultView> guard(view);
        connect(view, &ZMattingResultView::processingChanged, view, [view] {
            if (view->processing())
                delete view;
        });
        view->setMarkRect(QRectF(0.25, 0.25, 0.5, 0.5));
        QVERIFY(!guard);
    }
    {
        ZMattingResultView *view = m_view.release();
        QVERIFY(load(*view, discPicture()));
        QVERIFY(showInWindow(view, QSize(450, 450)));
        view->setParent(m_window->contentItem());
        ZMattingShapeView preview;
        preview.setSource(view);
        QPointer<ZMattingResultView> guard(view);
        QTest::mousePress(m_window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
        QTest::mouseMove(m_window.get(), QPoint(200, 120));
        m_window.reset();
        QVERIFY(!guard);
        QCOMPARE(preview.source(), nullptr);
    }
}

ZEKRA_TEST_MAIN(TestZMattingResultView)
#include "tst_zmattingresultview.moc"
