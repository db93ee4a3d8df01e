// Where the shipped library's text, picture and 3D creators put what they draw, on the page
// view with input through the window: the selection box (the handles the selector paints) and
// the hit area lie on the drawn pixels at zoom 1 and 2, and stay there after the document is
// saved and opened again. Applying, changing and removing a frame or an effect leaves the
// picture's pixels where they are; a frame follows the picture's size as soon as the picture
// is resized, and the stage preview written at the save shows that. A vector picture, too,
// lies where it is placed and keeps its place under a frame.
#include "ZPageViewFixture.h"
#include "ZTestCompare.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZSymbolFrame.h"
#include "document/ZSymbolVisual.h"
#include "document/ZTool.h"
#include "document/storage/ZStagePreviews.h"
#include "editing/ZAttributeOperations.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"
#include "view/ZCreator.h"
#include "view/ZExplorer.h"
#include "visuals/3DVisual/Z3DVisual.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QQuickView>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QUrl>

#include <memory>

namespace {

const QString kText = QStringLiteral("E3A8277A-EA47-455C-91CC-009E17A5B036");
const QString kPicture = QStringLiteral("4506ffff-c4aa-4859-944d-33c3dcecce1c");
const QString k3D = QStringLiteral("AEA901FD-FD60-4CE7-B439-99BEE4E086E6");
const QString kVectorPicture = QStringLiteral("7C60A29A-4B1B-4233-8F42-D4871B9F7D77");
const QString kPhotoFrame = QStringLiteral("D05478DA-8C2C-47A9-B726-CD2B98186FC2");
const QString kMaskFrame = QStringLiteral("E6D23673-F204-45B8-990D-19A04B7680C9");
// The basic adjustment: an effect that filters its source in place, neutral at first.
const QString kAdjustEffect = QStringLiteral("01CD8DBC-4AAE-4244-AFBC-EB4FEE0A6604");

// Where every row draws, in stage coordinates.
const QPointF kDrawAt(300, 200);
// The picture file's size, which a click gives the picture.
const QSize kPictureSize(160, 120);
// The picture's colour: far from the page's white and from the frame's browns.
const QColor kPictureColour(40, 90, 230);

enum Kind { Text, Picture, Cube };

// The box of the pixels where a and b differ by more than tolerance in a colour channel; empty
// when none does.
QRect changedBox(const QImage &a, const QImage &b, int tolerance = 40)
{
    if (a.isNull() || a.size() != b.size())
        return QRect();
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    QRect box;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            if (qAbs(qRed(p[col]) - qRed(q[col])) > tolerance ||
                qAbs(qGreen(p[col]) - qGreen(q[col])) > tolerance ||
                qAbs(qBlue(p[col]) - qBlue(q[col])) > tolerance)
                box |= QRect(col, row, 1, 1);
        }
    }
    return box;
}

// The box of the pixels of image within tolerance of colour; empty when none is.
QRect colourBox(const QImage &image, const QColor &colour, int tolerance = 40)
{
    const QImage x = image.convertToFormat(QImage::Format_RGB32);
    QRect box;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            if (qAbs(qRed(p[col]) - colour.red()) <= tolerance &&
                qAbs(qGreen(p[col]) - colour.green()) <= tolerance &&
                qAbs(qBlue(p[col]) - colour.blue()) <= tolerance)
                box |= QRect(col, row, 1, 1);
        }
    }
    return box;
}

// The pixels a drawn box covers, as a rectangle of pixel edges (a QRect's right() is its last
// column, so one more).
QRectF edgesOf(const QRect &pixels)
{
    return QRectF(pixels.x(), pixels.y(), pixels.width(), pixels.height());
}

bool within(const QRectF &inner, const QRectF &outer, double tolerance)
{
    return outer.adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(inner);
}

QString text(const QRectF &r)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestZLibraryPlacement : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString library = ZekraCoreFixture::shippedTemplateFolder();
        QVERIFY2(QFileInfo(library).isDir(), qPrintable(library));
        QVERIFY(m_files.isValid());
        QImage picture(kPictureSize, QImage::Format_RGB32);
        picture.fill(kPictureColour);
        m_pictureFile = m_files.filePath(QStringLiteral("picture.png"));
        QVERIFY(picture.save(m_pictureFile));
        QVERIFY(m_fixture.startOnLibrary(library));
        m_window = m_fixture.window();
    }

    void cleanupTestCase() { m_fixture.stop(); }

    void init()
    {
        QVERIFY(m_fixture.setUpPage());
        // An empty page: the standard symbols would lie under the drawn ones.
        m_fixture.stage()->removeSymbols(m_fixture.symbols(), true);
        history().undoStack()->clear();
    }

    void cleanup() { m_fixture.tearDownPage(); }

    void selectionBoxOnTheDrawnPixels_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<double>("zoom");
        QTest::newRow("text, zoom 1") << Text << 1.0;
        QTest::newRow("text, zoom 2") << Text << 2.0;
        QTest::newRow("picture, zoom 1") << Picture << 1.0;
        QTest::newRow("picture, zoom 2") << Picture << 2.0;
        QTest::newRow("3D, zoom 1") << Cube << 1.0;
        QTest::newRow("3D, zoom 2") << Cube << 2.0;
    }

    void selectionBoxOnTheDrawnPixels()
    {
        QFETCH(Kind, kind);
        QFETCH(double, zoom);
        // Stage point p is window point offset + zoom * p; the drawing point stays on screen.
        const QPointF offset = zoom == 1.0 ? QPointF(100, 100) : QPointF(-300, -200);
        m_fixture.showPage(zoom, offset);
        const QImage empty = m_fixture.grabWindow();
        QVERIFY(!empty.isNull());

        QPointer<ZSymbol> symbol = draw(kind, zoom);
        QVERIFY(symbol);
        QCOMPARE(designer().symbolSelection(), QList<ZSymbol *>({ symbol.data() }));
        const QPointF corner = offset + kDrawAt * zoom;

        const QRectF box = selectionBox(symbol);
        QRect drawn;
        QVERIFY(drawnPixels(empty, drawn));
        checkPlacement(kind, box, edgesOf(drawn), corner, zoom);
        if (QTest::currentTestFailed())
            return;
        m_fixture.saveScreenshot(QStringLiteral("tst_zlibraryplacement-") + tagName());

        // The hit area: a click in the middle of the drawn pixels selects the symbol.
        designer().unselectAll();
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, drawn.center());
        QCOMPARE(designer().symbolSelection(), QList<ZSymbol *>({ symbol.data() }));

        // Saved and opened again, it is where it was.
        reopen(tagName());
        m_fixture.showPage(zoom, offset);
        ZSymbol *reopened = onlySymbol();
        QVERIFY(reopened);
        designer().select(reopened, true);
        const QRectF boxAgain = selectionBox(reopened);
        QVERIFY2(ZTestCompare::near(boxAgain, box, 0.5),
                 qPrintable(text(boxAgain) + " " + text(box)));
        // (A 3D view shows once its canvas has started again.)
        designer().unselectAll();
        QRect drawnAgain;
        QTRY_VERIFY2_WITH_TIMEOUT(
            ZTestCompare::near(edgesOf(drawnAgain = changedBox(m_fixture.grabWindow(), empty)),
                               edgesOf(drawn), 2),
            qPrintable(text(edgesOf(drawnAgain)) + " " + text(edgesOf(drawn))), 10000);
    }

    // A frame or an effect applied, changed and removed: the picture's pixels stay where they
    // are, and its box with them.
    void frameAndEffectKeepThePicture()
    {
        const QImage empty = m_fixture.grabWindow();
        QPointer<ZSymbol> symbol = draw(Picture, 1.0);
        QVERIFY(symbol);
        designer().unselectAll();
        const QRect picture = colourBox(m_fixture.grabWindow(), kPictureColour);
        QVERIFY(!picture.isEmpty());
        const QRectF box = selectionBox(symbol);

        const auto check = [&](const char *step) {
            designer().unselectAll();
            const QImage frame = m_fixture.grabWindow();
            // The picture's middle: a mask frame may hide a little at the edges.
            const QRect shown = colourBox(frame, kPictureColour);
            QVERIFY2(shown.contains(picture.adjusted(8, 8, -8, -8)),
                     qPrintable(QString::fromLatin1(step) + ": picture at " + text(edgesOf(shown)) +
                                ", drawn at " + text(edgesOf(picture))));
            QVERIFY2(within(edgesOf(shown), edgesOf(picture), 1),
                     qPrintable(QString::fromLatin1(step) + ": " + text(edgesOf(shown))));
            const QRectF now = selectionBox(symbol);
            QVERIFY2(ZTestCompare::near(now, box, 0.5),
                     qPrintable(QString::fromLatin1(step) + ": box " + text(now) + ", was " +
                                text(box)));
        };

        history().modifySymbolFrame(symbol, kPhotoFrame);
        QVERIFY(symbol->isPhotoFrame());
        check("photo frame");
        if (QTest::currentTestFailed())
            return;
        // The border lies around the picture.
        const QRect framed = changedBox(m_fixture.grabWindow(), empty);
        QVERIFY2(framed.contains(picture.adjusted(-10, -10, 10, 10)), qPrintable(text(framed)));
        m_fixture.saveScreenshot(QStringLiteral("tst_zlibraryplacement-photo-frame"));

        history().modifySymbolFrame(symbol, kMaskFrame);
        QVERIFY(symbol->isMaskFrame());
        check("mask frame");
        history().modifySymbolFrame(symbol, QString());
        QVERIFY(!symbol->frame());
        check("frame removed");
        history().attributes().modifySymbolEffect(symbol, makeEffectGroup(symbol));
        QVERIFY(symbol->effect());
        check("effect");
        history().attributes().modifySymbolEffect(symbol,
                                                  static_cast<ZSymbolEffectGroup *>(nullptr));
        check("effect removed");
        // Undone back to the mask frame (through the effect put back and taken off again).
        for (int i = 0; i < 3; ++i)
            history().undo();
        QVERIFY(symbol->isMaskFrame());
        QVERIFY(!symbol->effect() || symbol->effect()->isEmpty());
        check("undone to the mask frame");
    }

    // Resizing a framed picture with the selector's handle: the frame is drawn at the new size
    // at once, the save's stage preview shows it so, and so does the document opened again.
    void frameFollowsTheResizedPicture()
    {
        const QImage empty = m_fixture.grabWindow();
        QPointer<ZSymbol> symbol = draw(Picture, 1.0);
        QVERIFY(symbol);
        history().modifySymbolFrame(symbol, kPhotoFrame);
        designer().unselectAll();
        const QRect framedBefore = changedBox(m_fixture.grabWindow(), empty);
        designer().select(symbol, true);
        const QRectF before = selectionBox(symbol);

        // The bottom-right handle dragged 80 right and 60 down.
        const QPoint handle = ZTool::handlePoint(symbol, 4, false).toPoint();
        const QPoint target = handle + QPoint(80, 60);
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, handle);
        QTest::mouseMove(m_window, handle + QPoint(20, 15));
        QTest::mouseMove(m_window, handle + QPoint(60, 45));
        QTest::mouseMove(m_window, target);
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, target);
        const QRectF after = selectionBox(symbol);
        QVERIFY2(ZTestCompare::near(after, before.adjusted(0, 0, 80, 60), 1.5),
                 qPrintable(text(after)));

        designer().unselectAll();
        const QImage resized = m_fixture.grabWindow();
        const QRect picture = colourBox(resized, kPictureColour);
        QVERIFY2(ZTestCompare::near(edgesOf(picture), after, 2),
                 qPrintable(text(edgesOf(picture))));
        // The border grew with the picture: it reaches as far past the new edges as it did past
        // the old ones.
        const QRect framed = changedBox(resized, empty);
        const QMargins border(
            before.left() - framedBefore.left(), before.top() - framedBefore.top(),
            framedBefore.right() + 1 - before.right(), framedBefore.bottom() + 1 - before.bottom());
        QVERIFY(border.left() > 4 && border.right() > 4);
        const QRectF expected = after.toRect().marginsAdded(border);
        QVERIFY2(ZTestCompare::near(edgesOf(framed), expected, 2),
                 qPrintable(text(edgesOf(framed)) + ", expected " + text(expected)));
        m_fixture.saveScreenshot(QStringLiteral("tst_zlibraryplacement-resized-frame"));

        // The preview stored at the save shows the frame at the new size.
        const QString file = m_files.filePath(QStringLiteral("resized.zis"));
        QVERIFY(document().save(QUrl::fromLocalFile(file)));
        QTRY_COMPARE_WITH_TIMEOUT(zss_test::unfinishedPreviewBatches(), 0, 10000);
        const QImage preview = ZDocument::getStageOverview(QUrl::fromLocalFile(file), 0);
        QVERIFY(!preview.isNull());
        ZPageViewFixture::saveScreenshot(preview, QStringLiteral("tst_zlibraryplacement-preview"));
        const QImage stage = resized.copy(
            QRect(100, 100, ZPageViewFixture::kStageWidth, ZPageViewFixture::kStageHeight));
        const QImage scaled =
            stage.scaled(preview.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage blank =
            empty.copy(stage.rect().translated(100, 100))
                .scaled(preview.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QRect inPreview = changedBox(preview, blank, 60);
        const QRect inStage = changedBox(scaled, blank, 60);
        QVERIFY2(ZTestCompare::near(edgesOf(inPreview), edgesOf(inStage), 2),
                 qPrintable(text(edgesOf(inPreview)) + ", shown " + text(edgesOf(inStage))));

        document().close();
        QVERIFY(document().open(QUrl::fromLocalFile(file)));
        m_fixture.showPage(1.0, QPointF(100, 100));
        ZSymbol *reopened = onlySymbol();
        QVERIFY(reopened);
        QVERIFY(reopened->isPhotoFrame());
        const QImage again = m_fixture.grabWindow();
        QVERIFY2(ZTestCompare::near(edgesOf(changedBox(again, empty)), edgesOf(framed), 2),
                 qPrintable(text(edgesOf(changedBox(again, empty)))));
    }

    // The vector picture lies at its place inside its visual, which stays at its symbol's
    // origin, so a frame leaves it there and surrounds it.
    void vectorPictureTakesItsPlace()
    {
        const QString file = m_files.filePath(QStringLiteral("picture.svg"));
        QFile svg(file);
        QVERIFY(svg.open(QIODevice::WriteOnly));
        svg.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"120\" height=\"80\" "
                  "viewBox=\"0 0 120 80\"><rect width=\"120\" height=\"80\" "
                  "fill=\"#2856e6\"/></svg>");
        svg.close();
        const QVariantMap args { { QStringLiteral("url"), QUrl::fromLocalFile(file) },
                                 { QStringLiteral("rect"), QRectF(kDrawAt, QSizeF(0, 0)) } };
        auto *visual =
            qobject_cast<ZSymbolVisual *>(resource().createVisualByGuid(kVectorPicture, args));
        QVERIFY(visual);
        ZSymbol *symbol = ZSymbol::createSymbol();
        symbol->setVisual(visual, true);
        history().addSymbol(m_fixture.stage(), symbol);
        const QRectF place(kDrawAt, QSizeF(120, 80));
        QCOMPARE(symbol->editorRectOnParent(), place);
        QCOMPARE(visual->position(), QPointF(0, 0));

        history().modifySymbolFrame(symbol, kPhotoFrame);
        QVERIFY(symbol->isPhotoFrame());
        QCOMPARE(symbol->editorRectOnParent(), place);
        const QRectF framed = symbol->mapRectToItem(m_fixture.stage(), symbol->bbxOnSelf());
        QVERIFY2(framed.contains(place.adjusted(-8, -8, 8, 8)), qPrintable(text(framed)));
        QVERIFY2(place.adjusted(-40, -40, 40, 40).contains(framed), qPrintable(text(framed)));
    }

private:
    // The row's name as a file name: "text, zoom 1" becomes "text-zoom-1".
    static QString tagName()
    {
        return QString::fromLatin1(QTest::currentDataTag())
            .replace(QStringLiteral(", "), QStringLiteral("-"))
            .replace(QLatin1Char(' '), QLatin1Char('-'));
    }

    void choose(const QString &guid)
    {
        QVERIFY(m_fixture.chooseCreator(guid));
        QVERIFY(explorer()->creator());
    }

    // Draws one symbol of kind at kDrawAt through the window at the shown zoom: a click for a
    // text or a picture (whose file is then picked), a drag of 200 x 150 for the 3D view.
    // Returns the new symbol, selected, with the selector installed.
    ZSymbol *draw(Kind kind, double zoom)
    {
        const QList<ZSymbol *> before = onlySymbols();
        const QPoint at = m_fixture.stageToWindow(kDrawAt);
        switch (kind) {
        case Text:
            choose(kText);
            QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, at);
            // The new text is edited at once; the test looks at it as it stands.
            designer().leaveEdit();
            break;
        case Picture: {
            choose(kPicture);
            QPointer<ZCreator> creator = explorer()->creator();
            QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, at);
            // The click opens the file dialog; the file is picked as the dialog picks it.
            if (!creator)
                return nullptr;
            const QList<QObject *> children = creator->findChildren<QObject *>();
            for (QObject *child : children) {
                if (QByteArray(child->metaObject()->className()).contains("FileDialog"))
                    QMetaObject::invokeMethod(child, "close");
            }
            QMetaObject::invokeMethod(creator, "place",
                                      Q_ARG(QVariant, QUrl::fromLocalFile(m_pictureFile)));
            break;
        }
        case Cube: {
            choose(k3D);
            const QPoint end = at + (QPointF(200, 150) * zoom).toPoint();
            QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseMove(m_window, at + QPoint(20, 20));
            QTest::mouseMove(m_window, (at + end) / 2);
            QTest::mouseMove(m_window, end);
            QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, end);
            break;
        }
        }
        const QList<ZSymbol *> after = onlySymbols();
        for (ZSymbol *symbol : after) {
            if (!before.contains(symbol))
                return symbol;
        }
        return nullptr;
    }

    // The selection box as the selector paints it: its corner handles, in window coordinates
    // (the page view fills the window from its origin).
    static QRectF selectionBox(ZSymbol *symbol)
    {
        return QRectF(ZTool::handlePoint(symbol, 0, false), ZTool::handlePoint(symbol, 4, false))
            .normalized();
    }

    // The pixels the page shows beyond empty with nothing selected, once they have settled
    // (a 3D view draws after its canvas starts); false when none appear within 10 s.
    bool drawnPixels(const QImage &empty, QRect &drawn)
    {
        const QList<ZSymbol *> selection = designer().symbolSelection();
        designer().unselectAll();
        // Settled means unchanged for a while, not just between two grabs: a 3D view shows a
        // turning wait sign before its scene, whose box can repeat from one grab to the next.
        QRect last;
        QElapsedTimer unchanged;
        unchanged.start();
        const bool settled = QTest::qWaitFor(
            [&] {
                const QRect box = changedBox(m_fixture.grabWindow(), empty);
                if (box.isEmpty() || box != last) {
                    last = box;
                    unchanged.restart();
                    return false;
                }
                return unchanged.elapsed() >= 400;
            },
            10000);
        drawn = last;
        if (!selection.isEmpty())
            designer().select(selection, true);
        return settled;
    }

    // The box lies on the drawn pixels: a picture fills it, a text and a 3D view lie in it
    // with its corner where the click or the drag began.
    static void checkPlacement(Kind kind, const QRectF &box, const QRectF &drawn,
                               const QPointF &corner, double zoom)
    {
        const QString what =
            QStringLiteral("box ") + text(box) + QStringLiteral(", drawn ") + text(drawn);
        if (kind == Picture) {
            QVERIFY2(ZTestCompare::near(box, drawn, 2), qPrintable(what));
            QVERIFY2(ZTestCompare::near(box, QRectF(corner, QSizeF(kPictureSize) * zoom), 2),
                     qPrintable(what));
            return;
        }
        QVERIFY2(within(drawn, box, 2), qPrintable(what));
        QVERIFY2(qAbs(box.left() - corner.x()) <= 2 && qAbs(box.top() - corner.y()) <= 2,
                 qPrintable(what));
        if (kind == Cube)
            QVERIFY2(ZTestCompare::near(box, QRectF(corner, QSizeF(200, 150) * zoom), 2),
                     qPrintable(what));
        else
            QVERIFY2(drawn.left() - box.left() <= 8 * zoom, qPrintable(what));
    }

    // Saves the document, closes it and opens it again.
    void reopen(const QString &name)
    {
        const QString file = m_files.filePath(name + QStringLiteral(".zis"));
        QVERIFY(document().save(QUrl::fromLocalFile(file)));
        QTRY_COMPARE_WITH_TIMEOUT(zss_test::unfinishedPreviewBatches(), 0, 10000);
        document().close();
        QVERIFY(document().open(QUrl::fromLocalFile(file)));
        QVERIFY(designer().designPage());
    }

    // The symbols of the design page.
    static QList<ZSymbol *> onlySymbols()
    {
        ZPage *page = designer().designPage();
        return page ? page->symbolChildren() : QList<ZSymbol *>();
    }

    static ZSymbol *onlySymbol()
    {
        const QList<ZSymbol *> symbols = onlySymbols();
        return symbols.size() == 1 ? symbols.first() : nullptr;
    }

    // An effect group holding the library's basic adjustment, for symbol.
    static ZSymbolEffectGroup *makeEffectGroup(ZSymbol *symbol)
    {
        auto *group = new ZSymbolEffectGroup(symbol);
        auto *effect =
            qobject_cast<ZSymbolEffect *>(resource().createEffectByGuid(kAdjustEffect, QVariant()));
        if (effect)
            group->appendEffect(effect);
        return group;
    }

    ZPageViewFixture m_fixture;
    QQuickView *m_window = nullptr;
    QTemporaryDir m_files;
    QString m_pictureFile;
};

ZEKRA_TEST_MAIN(TestZLibraryPlacement)
#include "tst_zlibraryplacement.moc"
