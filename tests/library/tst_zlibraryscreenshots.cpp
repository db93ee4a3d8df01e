// Screenshots of the shipped template library on the page view (saved as PNG files in the
// test's own output folder, or in ZEKRA_SCREENSHOT_DIR): one symbol of every shape template,
// each of the four backgrounds, the photo and mask frames, and each blender region. Each
// picture is also checked at a few pixels, so a template that draws nothing fails.
#include "ZPageViewFixture.h"
#include "ZTestCompare.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZBackground.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolFrame.h"
#include "document/ZSymbolVisual.h"
#include "resource/Categorize/ZAbstractCategorizeItem.h"
#include "resource/Categorize/ZCategorize.h"
#include "resource/Categorize/ZSubCategorize.h"
#include "resource/ZResource.h"
#include "runtime/ZGradientModel.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "visuals/ZShape.h"

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <QTemporaryDir>

#include <iterator>

namespace {

// The one visual in the shapes grid that is kept without being a ZShape; it also gets a picture
// file as its url argument.
const QString kImageGuid = QStringLiteral("4506ffff-c4aa-4859-944d-33c3dcecce1c");
const QString kNoBackground = QStringLiteral("318D064C-ACC8-4BBA-84C9-F8B48EF6170D");
const QString kColourBackground = QStringLiteral("EA843419-44BB-4DF5-8E4F-BE53AE99D1A4");
const QString kGradientBackground = QStringLiteral("BA5F4F01-6006-4DD6-8E90-B98EEBC1BEB8");
const QString kPictureBackground = QStringLiteral("F1810F8C-D078-4767-89D1-3B172A25AD04");
const QString kPhotoFrame = QStringLiteral("D05478DA-8C2C-47A9-B726-CD2B98186FC2");
const QString kMaskFrame = QStringLiteral("E6D23673-F204-45B8-990D-19A04B7680C9");

using ZTestCompare::nearRgb;

// Names a pixel as "#rrggbb" for failure messages and for the exact comparison in backgrounds().
// The alpha byte is dropped on the way through QColor, so 0xff2856e6 and 0x002856e6 both give
// "#2856e6".
QString describe(QRgb pixel)
{
    return QColor(pixel).name();
}

} // namespace

// Every test puts library templates on the page through the resource factory, without mouse input,
// then judges a window grab at a few stage points. Such points are chosen by hand from the
// geometry, so moving a symbol or resizing the stage means working them out again. One started
// fixture serves all tests; init() sets the page up for each test function and each data row, so
// no test may count on what another left there.
class tst_ZLibraryScreenshots : public QObject
{
    Q_OBJECT

private:
    // The frame must be a grab of the whole window, since the stage point is turned into window
    // pixels before the lookup; a cropped or scaled image would be read at the wrong place.
    QRgb pixelAt(const QImage &frame, const QPointF &stagePoint) const
    {
        return frame.pixel(m_view.stageToWindow(stagePoint));
    }
    // A 400 x 300 landscape picture of our own.
    QString landscape()
    {
        // The picture is painted once and then found again by its path, so shapes() and
        // backgrounds() use the same file in whichever order they run. An empty string comes back
        // when the file cannot be written.
        const QString path = m_pictures.filePath(QStringLiteral("landscape.png"));
        if (QFileInfo::exists(path))
            return path;
        // A new QImage holds undefined pixels; the sky fill below covers the full 400 x 300 before
        // anything else is drawn.
        QImage image(400, 300, QImage::Format_ARGB32);
        QPainter painter(&image);
        QLinearGradient sky(0, 0, 0, 300);
        // backgrounds() compares against the sky's top colour and the hills' green, so a change to
        // either here must be made there as well.
        sky.setColorAt(0, QColor(40, 90, 200));
        sky.setColorAt(1, QColor(200, 230, 255));
        painter.fillRect(image.rect(), sky);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(240, 200, 40));
        painter.drawEllipse(QPointF(300, 70), 40, 40);
        painter.setBrush(QColor(40, 130, 50));
        // A closed outline along the bottom edge. At x = 350 its upper edge lies at y = 220 - 60 *
        // 70 / 120 = 185, so everything below that in this column is green.
        const QPointF hills[] = { QPointF(0, 300),   QPointF(0, 200),   QPointF(150, 120),
                                  QPointF(280, 220), QPointF(400, 160), QPointF(400, 300) };
        painter.drawPolygon(hills, int(std::size(hills)));
        // Painting ends before the image is written, so the file gets the finished picture and the
        // painter no longer holds the image.
        painter.end();
        return image.save(path) ? path : QString();
    }
    // Each call makes a new background with attributes of its own. Properties must therefore be
    // set after the call, on what stage()->background() then returns; a pointer taken earlier
    // belongs to the previous background.
    void setBackground(const QString &guid)
    {
        m_view.stage()->setBackground(resource().createBackgroundByGuid(guid, QVariant()), true);
    }

    ZPageViewFixture m_view;
    // Holds the generated picture, and lends frames() a path to a file that is never written.
    QTemporaryDir m_pictures;

private slots:
    void initTestCase()
    {
        // Checked first because landscape() writes into this folder.
        QVERIFY(m_pictures.isValid());
        QVERIFY(m_view.startOnLibrary(ZekraCoreFixture::shippedTemplateFolder()));
    }
    void cleanupTestCase() { m_view.stop(); }
    void init() { QVERIFY(m_view.setUpPage()); }
    void cleanup() { m_view.tearDownPage(); }

    // One symbol of every shape template of the library (and the image visual), in a grid.
    void shapes()
    {
        // The standard symbols would otherwise colour some cells and let an empty template pass.
        m_view.stage()->removeSymbols(m_view.symbols(), true);
        QStringList guids;
        for (QObject *sub : resource().visualTemplates()->subCategorize()) {
            for (QObject *object : qobject_cast<ZSubCategorize *>(sub)->items()) {
                auto *item = qobject_cast<ZAbstractCategorizeItem *>(object);
                // Templates the library marks as not visible are left out of the grid.
                if (item && item->visible())
                    guids.append(item->guid());
            }
        }
        const QSizeF cell(130, 110);
        // With a stage 800 wide this is int(800 / 130) = 6 columns.
        const int columns = int(ZPageViewFixture::kStageWidth / cell.width());
        int placed = 0;
        QStringList placedGuids;
        QStringList failed;
        for (const QString &guid : qAsConst(guids)) {
            // The place comes from the number placed so far, not from the index in guids, so a
            // skipped template leaves no gap. Number 7 goes to column 1, row 1, at (140, 120). The
            // check further down repeats this formula and has to stay in step with it.
            const QPointF at((placed % columns) * cell.width() + 10,
                             (placed / columns) * cell.height() + 10);
            // 110 x 90, which leaves a gap of 20 between neighbouring symbols.
            const QSizeF size(cell.width() - 20, cell.height() - 20);
            // What the shared creators hand over at completion, all at once: each template
            // takes the values its creator gives it.
            const double w = size.width();
            const double h = size.height();
            // A triangle that touches the left, top and right edges of the cell's box.
            const QVariantList points { QPointF(0, h), QPointF(w / 2, 0), QPointF(w, h) };
            const QVariantList nodes {
                QVariantList { QPointF(0, h), QPointF(0, h), QPointF(w * 0.3, 0) },
                QVariantList { QPointF(w, 0), QPointF(w * 0.7, h), QPointF(w, 0) }
            };
            // All coordinates are relative to the symbol, whose own position moves them into the
            // cell. With h = 90 the line runs from (0, 72) to (110, 18), a slant that crosses the
            // box.
            QVariantMap args { { QStringLiteral("rect"), QRectF(QPointF(0, 0), size) },
                               { QStringLiteral("start"), QPointF(0, h * 0.8) },
                               { QStringLiteral("end"), QPointF(w, h * 0.2) },
                               { QStringLiteral("points"), points },
                               { QStringLiteral("nodes"), nodes },
                               { QStringLiteral("complete"), true } };
            if (guid == kImageGuid)
                args.insert(QStringLiteral("url"), QUrl::fromLocalFile(landscape()));
            auto *visual = qobject_cast<ZSymbolVisual *>(resource().createVisualByGuid(guid, args));
            if (!visual) {
                // Failures are gathered rather than checked here, so one run names every template
                // that could not be created.
                failed.append(guid);
                continue;
            }
            // A shape is fitted to the cell whatever size its arguments gave it. The image keeps
            // the rect it was created with.
            if (auto *shape = qobject_cast<ZShape *>(visual))
                shape->adjustEditorRect(QRectF(QPointF(0, 0), size), false);
            else if (guid != kImageGuid) {
                // Neither a shape nor the image: it is left out without counting as a failure. No
                // symbol has taken the visual yet, so it is deleted here.
                delete visual;
                continue;
            }
            ZSymbol *symbol = ZSymbol::createSymbol();
            symbol->setVisual(visual, true);
            symbol->setPosition(at);
            // Later symbols lie above earlier ones, starting from 1.
            symbol->setZ(placed + 1);
            m_view.stage()->appendSymbol(symbol);
            placedGuids.append(guid);
            ++placed;
        }
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QLatin1Char(' '))));
        // Without this an empty library would pass, because the cell loop below would then have
        // nothing to look at.
        QVERIFY(placed > 0);
        QVERIFY(!m_view.saveScreenshot(QStringLiteral("library-shapes")).isEmpty());
        // Every cell shows something on the white stage.
        const QImage frame = m_view.grabWindow();
        // Looks at every second point of the cell, at most 56 x 46 of them, and stops at the first
        // one that is not nearly white. The index i matches placedGuids because a guid is appended
        // exactly when placed grows.
        for (int i = 0; i < placed; ++i) {
            const QRectF box(
                QPointF((i % columns) * cell.width() + 10, (i / columns) * cell.height() + 10),
                QSizeF(cell.width() - 20, cell.height() - 20));
            bool drawn = false;
            for (int y = int(box.top()); y <= int(box.bottom()) && !drawn; y += 2) {
                for (int x = int(box.left()); x <= int(box.right()) && !drawn; x += 2)
                    drawn = !nearRgb(pixelAt(frame, QPointF(x, y)), Qt::white, 8);
            }
            QVERIFY2(drawn,
                     qPrintable(
                         QStringLiteral("cell %1 (%2) is empty").arg(i).arg(placedGuids.value(i))));
        }
    }

    // The four backgrounds behind the standard symbols.
    void backgrounds()
    {
        // Both points have to stay clear of the standard symbols, which remain on the page in this
        // test. They share one x, so a difference between them comes from the height alone.
        const QPointF top(700, 20);
        const QPointF bottom(700, 580);

        setBackground(kNoBackground);
        QImage frame = m_view.grabWindow();
        // This window pixel lies outside the stage, which begins at (100, 100) in the window, so
        // it gives the colour of the view itself.
        const QRgb viewColour = frame.pixel(5, 5);
        QVERIFY(!m_view.saveScreenshot(QStringLiteral("background-none")).isEmpty());
        // Compared exactly: without a background the stage must show the very colour around it,
        // not a white page of its own.
        QCOMPARE(describe(pixelAt(frame, top)), describe(viewColour));

        setBackground(kColourBackground);
        qobject_cast<ZEditable *>(m_view.stage()->background())
            ->attribute()
            ->setProperty("color", QColor(250, 230, 160));
        QVERIFY(!m_view.saveScreenshot(QStringLiteral("background-colour")).isEmpty());
        frame = m_view.grabWindow();
        QVERIFY2(nearRgb(pixelAt(frame, top), QColor(250, 230, 160), 4),
                 qPrintable(describe(pixelAt(frame, top))));

        // No property is set at first, so the next two checks look at the template's own default
        // stops. The points lie 20 inside the edges, where the colour has already moved slightly
        // from the end stops; the tolerance takes that up.
        setBackground(kGradientBackground);
        QVERIFY(!m_view.saveScreenshot(QStringLiteral("background-gradient")).isEmpty());
        frame = m_view.grabWindow();
        // From white at the top to the last stop's blue at the bottom.
        QVERIFY2(nearRgb(pixelAt(frame, top), Qt::white, 20),
                 qPrintable(describe(pixelAt(frame, top))));
        QVERIFY2(nearRgb(pixelAt(frame, bottom), QColor(0x4a, 0x7f, 0xc1), 20),
                 qPrintable(describe(pixelAt(frame, bottom))));
        // New stops (as the gradient command sets them) and a radial style repaint it.
        QObject *gradient = m_view.stage()->background()->attribute();
        auto *model =
            qobject_cast<ZGradientModel *>(gradient->property("gradientModel").value<QObject *>());
        // Catches both a missing property and an object of another type, as either makes the cast
        // give null.
        QVERIFY(model);
        // The default stops must go first, or they would mix with the two added here.
        model->clearGradients();
        model->addGradient(0, QColor(200, 0, 0));
        model->addGradient(1, QColor(0, 0, 200));
        gradient->setProperty("gradientStyle", QStringLiteral("辐射"));
        QVERIFY(!m_view.saveScreenshot(QStringLiteral("background-gradient-radial")).isEmpty());
        frame = m_view.grabWindow();
        // The point is 20 right of and 20 below the stage's centre (400, 300), about 28 away, so
        // the first stop still dominates. The second point, 5 inside the corner, is about 493 from
        // the centre and shows the last stop.
        QVERIFY2(nearRgb(pixelAt(frame, QPointF(420, 320)), QColor(200, 0, 0), 20),
                 qPrintable(describe(pixelAt(frame, QPointF(420, 320)))));
        QVERIFY2(nearRgb(pixelAt(frame, QPointF(795, 595)), QColor(0, 0, 200), 20),
                 qPrintable(describe(pixelAt(frame, QPointF(795, 595)))));

        setBackground(kPictureBackground);
        // Fetched anew, since the gradient's attributes belonged to the background just replaced.
        QObject *attributes = m_view.stage()->background()->attribute();
        attributes->setProperty("pagePictureSource", QUrl::fromLocalFile(landscape()));
        // Stretched from 400 x 300 to 800 x 600, the picture doubles. Stage point (700, 20) shows
        // picture point (350, 10), sky just right of the sun, which ends at x = 340; (700, 580)
        // shows (350, 290), well under the hill's edge at 185.
        attributes->setProperty("fillStyle", QStringLiteral("Stretch"));
        QVERIFY(!m_view.saveScreenshot(QStringLiteral("background-picture")).isEmpty());
        frame = m_view.grabWindow();
        // Sky at the top, hill at the bottom.
        QVERIFY2(nearRgb(pixelAt(frame, top), QColor(40, 90, 200), 50),
                 qPrintable(describe(pixelAt(frame, top))));
        QVERIFY2(nearRgb(pixelAt(frame, bottom), QColor(40, 130, 50), 30),
                 qPrintable(describe(pixelAt(frame, bottom))));
    }

    // The photo frame around "Red", with a stamp border of the starter frames around "Green"
    // and the mask frame's oval over "Blue".
    void frames()
    {
        ZSymbol *red = m_view.symbol(QStringLiteral("Red"));
        ZSymbol *green = m_view.symbol(QStringLiteral("Green"));
        ZSymbol *blue = m_view.symbol(QStringLiteral("Blue"));
        // Puts the left side at x = 420, so the film check at (415, 130) samples 5 outside the
        // symbol.
        green->setPosition(QPointF(420, 80));
        QVERIFY(red->setFrame(
            qobject_cast<ZSymbolFrame *>(resource().createFrameByGuid(kPhotoFrame, QVariant())),
            true, false));
        // A second frame from the same template, with attributes of its own: giving it another
        // border picture leaves the wooden one around "Red" alone.
        auto *film =
            qobject_cast<ZSymbolFrame *>(resource().createFrameByGuid(kPhotoFrame, QVariant()));
        // Checked before use because the next lines reach through the pointer for its attributes.
        QVERIFY(film);
        const QString filmPicture =
            QDir(ZekraCoreFixture::shippedTemplateFolder())
                .absoluteFilePath(QStringLiteral("../Resource/Packages/6D48150A-2D7D-4446-9D19-"
                                                 "547CE85848B4/PhotoFrame/"
                                                 "EFAABC4F-797A-4F09-8488-8A65B7DB6A58.png"));
        film->attribute()->setProperty("frame", QUrl::fromLocalFile(filmPicture));
        film->attribute()->setProperty("tileMode", 2);
        QVERIFY(green->setFrame(film, true, false));
        QVERIFY(blue->setFrame(
            qobject_cast<ZSymbolFrame *>(resource().createFrameByGuid(kMaskFrame, QVariant())),
            true, false));
        QVERIFY(!m_view.saveScreenshot(QStringLiteral("frames")).isEmpty());
        const QImage frame = m_view.grabWindow();
        // The wooden border lies around "Red", outside its rectangle.
        const QRgb border = pixelAt(frame, QPointF(95, 175));
        // The border has two browns and the sampled point may fall on either, so a match with one
        // is enough.
        QVERIFY2(nearRgb(border, QColor(0x8a, 0x5a, 0x2b), 50) ||
                     nearRgb(border, QColor(0xb0, 0x7a, 0x40), 50),
                 qPrintable(describe(border)));
        // The frame must surround the symbol without covering its inside.
        QVERIFY(nearRgb(pixelAt(frame, QPointF(200, 175)), Qt::red, 10));
        // The film's dark strip around "Green".
        QVERIFY2(nearRgb(pixelAt(frame, QPointF(415, 130)), QColor(0x20, 0x20, 0x20), 30),
                 qPrintable(describe(pixelAt(frame, QPointF(415, 130)))));
        // "Blue" shows inside the oval only.
        QVERIFY(nearRgb(pixelAt(frame, QPointF(560, 340)), Qt::blue, 10));
        // A point 3 inside the corner of "Blue": within its rectangle but outside the oval, so the
        // white page shows through.
        QVERIFY2(nearRgb(pixelAt(frame, QPointF(503, 303)), Qt::white, 10),
                 qPrintable(describe(pixelAt(frame, QPointF(503, 303)))));

        // A clipping mask with rounded corners on the photo frame of "Red"; a mask picture that
        // cannot be read leaves "Blue" whole.
        const QString roundCorners =
            QDir(ZekraCoreFixture::shippedTemplateFolder())
                .absoluteFilePath(QStringLiteral("../Resource/Packages/6D48150A-2D7D-4446-9D19-"
                                                 "547CE85848B4/PhotoFrame/"
                                                 "09FBFAEA-3B6E-4430-96BA-6696E3E5A35F_mask.png"));
        // Both masks are changed on frames already in place, so the grab that follows also shows
        // that a frame redraws when its attributes change.
        red->frame()->attribute()->setProperty("maskFrame", QUrl::fromLocalFile(roundCorners));
        blue->frame()->attribute()->setProperty(
            "image", QUrl::fromLocalFile(m_pictures.filePath(QStringLiteral("missing.png"))));
        QVERIFY(!m_view.saveScreenshot(QStringLiteral("frames-masked")).isEmpty());
        const QImage masked = m_view.grabWindow();
        QVERIFY(nearRgb(pixelAt(masked, QPointF(200, 175)), Qt::red, 10));
        // One point inside the corner of "Red", which the rounded mask cuts away. As the test is
        // negated, the wide tolerance makes it stricter: a merely tinted red would fail.
        QVERIFY2(!nearRgb(pixelAt(masked, QPointF(101, 101)), Qt::red, 60),
                 qPrintable(describe(pixelAt(masked, QPointF(101, 101)))));
        // The same point was white under the oval, so blue here shows that the old mask is gone
        // and the unreadable one hides nothing.
        QVERIFY2(nearRgb(pixelAt(masked, QPointF(503, 303)), Qt::blue, 10),
                 qPrintable(describe(pixelAt(masked, QPointF(503, 303)))));
    }

    // Each blender on the standard symbols, "Blue" moved over "Green": the lower symbols are
    // "Red" and "Green", the topmost is "Blue".
    void blenders_data()
    {
        // The three flags tell whether something is drawn where just a lower symbol lies, where
        // "Blue" covers a lower one, and where just "Blue" lies. False means the white page is
        // expected there.
        QTest::addColumn<QString>("guid");
        QTest::addColumn<bool>("lowerOnly");
        QTest::addColumn<bool>("overlap");
        QTest::addColumn<bool>("upperOnly");
        QTest::newRow("or") << "F3E8D623-E874-4E24-AFB5-FC87C73D18E9" << true << true << true;
        QTest::newRow("and") << "FFD62DE3-D2D5-4419-8438-643294FD2961" << false << true << false;
        QTest::newRow("first not second")
            << "EFB62E5F-870E-44F2-B03F-B59DAE0F21FB" << true << false << false;
        QTest::newRow("second not first")
            << "5470E4E4-2AF5-4FD7-B917-F08DA16286BF" << false << false << true;
    }
    void blenders()
    {
        QFETCH(QString, guid);
        QFETCH(bool, lowerOnly);
        QFETCH(bool, overlap);
        QFETCH(bool, upperOnly);
        // Blenders combine the symbols of a group's page: the group covers the stage, so its
        // page's points are the stage's.
        m_view.stage()->removeSymbols(m_view.symbols(), true);
        // The rectangles below go to the group's page and can use stage coordinates unchanged.
        ZSymbol *group = m_view.addGroup(QRectF(0, 0, 800, 600));
        ZPage *page = ZPageViewFixture::groupPage(group);
        QVERIFY(page);
        // Red spans x 100 to 300, green 250 to 400 and blue 350 to 470. Blue meets green in x 350
        // to 400, y 250 to 300, and does not touch red. The order of adding counts: blue comes
        // last and is the topmost.
        m_view.addRectangle(QRectF(100, 100, 200, 150), QColor(255, 0, 0), QPen(Qt::NoPen),
                            QString(), page);
        m_view.addRectangle(QRectF(250, 200, 150, 100), QColor(0, 160, 0), QPen(Qt::NoPen),
                            QString(), page);
        m_view.addRectangle(QRectF(350, 250, 120, 80), QColor(0, 0, 255), QPen(Qt::NoPen),
                            QString(), page);
        page->setGuidBlender(guid);
        // Shows that the guid led to a real blender; without one the page would draw its symbols
        // in the ordinary way.
        QVERIFY(page->blender());
        const QString name =
            QStringLiteral("blender-") + QString::fromLatin1(QTest::currentDataTag());
        // Works on a copy, as replace() changes the string it is called on: "blender-first not
        // second" becomes "blender-first-not-second".
        QVERIFY(!m_view.saveScreenshot(QString(name).replace(QLatin1Char(' '), QLatin1Char('-')))
                     .isEmpty());
        const QImage frame = m_view.grabWindow();
        const QRgb lower = pixelAt(frame, QPointF(150, 150));
        // (375, 275) lies in green and blue, while (150, 150) lies in red alone and (450, 315) in
        // blue alone, being past green's right edge at 400.
        const QRgb both = pixelAt(frame, QPointF(375, 275));
        const QRgb upper = pixelAt(frame, QPointF(450, 315));
        // The "or" row keeps the topmost colour where symbols overlap, the "and" row the lower
        // one's green. In the other two rows the overlap is empty and this colour goes unused.
        const QColor overlapColour =
            guid.startsWith(QLatin1String("F3E8")) ? QColor(Qt::blue) : QColor(0, 160, 0);
        QVERIFY2(nearRgb(lower, lowerOnly ? QColor(Qt::red) : QColor(Qt::white), 10),
                 qPrintable(describe(lower)));
        QVERIFY2(nearRgb(both, overlap ? overlapColour : QColor(Qt::white), 10),
                 qPrintable(describe(both)));
        QVERIFY2(nearRgb(upper, upperOnly ? QColor(Qt::blue) : QColor(Qt::white), 10),
                 qPrintable(describe(upper)));
    }
};

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// here, after the class.
ZEKRA_TEST_MAIN(tst_ZLibraryScreenshots)
#include "tst_zlibraryscreenshots.moc"
