// The canvas visual: its raster follows its box through new files, keeps its pixels on the page
// when cut again, refuses sizes over the limits, is written before a save collects its files,
// and its raster changes are history steps that also work on a released raster.
#include "ZTestFiles.h"
#include "ZTestSmallDisk.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "canvas/ZCanvas.h"
#include "canvas/ZRasterStroke.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "document/storage/ZFolderSave.h"
#include "document/storage/ZValueString.h"
#include "editing/ZHistory.h"
#include "runtime/ZTempFile.h"
#include "runtime/ZekraCore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QQuickView>
#include <QTemporaryDir>

#include <memory>

namespace {

const QRgb kRed = qRgba(255, 0, 0, 255);
const QRgb kBlue = qRgba(0, 0, 255, 255);
const QRgb kClear = qRgba(0, 0, 0, 0);

// A picture of width x height: the left half red, the right half blue.
QImage halves(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(kBlue);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, QColor(kRed));
    return image;
}

QImage fileImage(const QUrl &url)
{
    return QImage(url.toLocalFile()).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A canvas of the picture (written as a canvas file), its box at (x, y).
std::unique_ptr<ZCanvas> canvasOf(const QImage &picture, const QPointF &at = QPointF())
{
    auto canvas = std::make_unique<ZCanvas>();
    canvas->setImageUrl(saveCanvasImage(picture));
    canvas->setBbxOnSelf(QRectF(at, picture.size()));
    return canvas;
}

} // namespace

class TestZCanvas : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        QVERIFY(m_core.start());
    }
    void cleanupTestCase() { m_core.stop(); }
    void init() { history().undoStack()->clear(); }

    void canvasFilesAreNewEmptyFiles()
    {
        const QString first =
            makeTempFilePath(QStringLiteral("canvas_img/"), QStringLiteral("png"));
        const QString second =
            makeTempFilePath(QStringLiteral("canvas_img/"), QStringLiteral("png"));
        QVERIFY(!first.isEmpty());
        QVERIFY(first != second);
        const QFileInfo info(first);
        QVERIFY(info.isFile());
        QCOMPARE(info.size(), qint64(0));
        QCOMPARE(info.dir().dirName(), QStringLiteral("canvas_img"));
        QVERIFY(first.endsWith(QLatin1String(".png")));

        const QUrl written = saveCanvasImage(halves(4, 2));
        QCOMPARE(QFileInfo(written.toLocalFile()).dir().dirName(), QStringLiteral("canvas_img"));
        QCOMPARE(fileImage(written), halves(4, 2));
    }

    // A loaded canvas: "self_bbx" over the picture file's own size.
    void load_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QSize>("raster");
        QTest::addColumn<bool>("newFile");
        QTest::newRow("box larger than the picture")
            << "rect(5,6,300,200)" << QSize(300, 200) << true;
        QTest::newRow("box of the picture's size") << "rect(5,6,100,50)" << QSize(100, 50) << false;
        QTest::newRow("zero width ignored") << "rect(5,6,0,200)" << QSize(100, 50) << false;
        QTest::newRow("over the limits refused")
            << "rect(0,0,100000,100000)" << QSize(100, 50) << false;
    }

    void load()
    {
        QFETCH(QString, box);
        QFETCH(QSize, raster);
        QFETCH(bool, newFile);
        const QUrl picture = saveCanvasImage(halves(100, 50));
        const QByteArray pictureBytes = ZTestFiles::readBytes(picture.toLocalFile());
        QJsonObject json { { "canvas_img", picture.toString() }, { "self_bbx", box } };
        ZCanvas canvas;
        QVERIFY(canvas.onSerialize(json, true));

        QCOMPARE(canvas.url() != picture, newFile);
        QCOMPARE(canvas.bbxOnSelf().size(), QSizeF(raster));
        QVERIFY(canvas.image().isNull());
        const QImage pixels = fileImage(canvas.url());
        QCOMPARE(pixels.size(), raster);
        QCOMPARE(pixels.pixel(10, 10), kRed);
        QCOMPARE(pixels.pixel(90, 40), kBlue);
        if (raster.width() > 100) {
            QCOMPARE(pixels.pixel(200, 10), kClear);
            QCOMPARE(pixels.pixel(10, 100), kClear);
        }
        // The picture the canvas was made from is never written over.
        QCOMPARE(ZTestFiles::readBytes(picture.toLocalFile()), pictureBytes);
    }

    void boxSetsRasterSize_data()
    {
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<QSize>("raster"); // invalid: refused
        QTest::newRow("fractions round up") << QRectF(0, 0, 10.2, 5.5) << QSize(11, 6);
        QTest::newRow("side at the limit") << QRectF(0, 0, 16384, 2) << QSize(16384, 2);
        QTest::newRow("side over the limit") << QRectF(0, 0, 16385, 2) << QSize();
        QTest::newRow("pixels over the limit") << QRectF(0, 0, 8193, 8192) << QSize();
    }

    void boxSetsRasterSize()
    {
        QFETCH(QRectF, box);
        QFETCH(QSize, raster);
        auto canvas = canvasOf(halves(20, 10), QPointF(3, 4));
        const QUrl before = canvas->url();
        canvas->setBbxOnSelf(box);
        if (!raster.isValid()) {
            QCOMPARE(canvas->bbxOnSelf(), QRectF(3, 4, 20, 10));
            QCOMPARE(canvas->url(), before);
            return;
        }
        QVERIFY(canvas->url() != before);
        QCOMPARE(QImageReader(canvas->url().toLocalFile()).size(), raster);
        QCOMPARE(canvas->canvas()->size(), box.size());
        QCOMPARE(canvas->editorRect(), box);
    }

    void adjustEditorRect_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<QRectF>("editorRect");
        QTest::addColumn<bool>("newFile");
        const QRectF start(0, 0, 100, 50);
        QTest::newRow("width 0 cuts a 1 pixel raster")
            << QRectF(10, 0, 0, 50) << false << QRectF(10, 0, 1, 50) << QRectF(10, 0, 1, 50)
            << true;
        QTest::newRow("while editing only the editor rectangle")
            << QRectF(10, 0, 0, 50) << true << start << QRectF(10, 0, 1, 50) << false;
        QTest::newRow("growing left") << QRectF(-20, 0, 120, 50) << false << QRectF(-20, 0, 120, 50)
                                      << QRectF(-20, 0, 120, 50) << true;
        QTest::newRow("flipped rectangle is normalised")
            << QRectF(100, 50, -60, -50) << false << QRectF(40, 0, 60, 50) << QRectF(40, 0, 60, 50)
            << true;
        QTest::newRow("over the limits refused")
            << QRectF(0, 0, 20000, 50) << false << start << start << false;
    }

    void adjustEditorRect()
    {
        QFETCH(QRectF, rect);
        QFETCH(bool, editing);
        QFETCH(QRectF, box);
        QFETCH(QRectF, editorRect);
        QFETCH(bool, newFile);
        const QImage old = halves(100, 50);
        auto canvas = canvasOf(old);
        const QUrl before = canvas->url();
        const QByteArray beforeBytes = ZTestFiles::readBytes(before.toLocalFile());

        canvas->adjustEditorRect(rect, editing);
        QCOMPARE(canvas->bbxOnSelf(), box);
        QCOMPARE(canvas->editorRect(), editorRect);
        QCOMPARE(canvas->url() != before, newFile);
        QCOMPARE(ZTestFiles::readBytes(before.toLocalFile()), beforeBytes);

        // Every pixel keeps its page position; what the old raster did not cover is clear.
        const QImage pixels = fileImage(canvas->url());
        QCOMPARE(pixels.size(), box.size().toSize());
        for (int y = 0; y < pixels.height(); y += 7) {
            for (int x = 0; x < pixels.width(); ++x) {
                const QPoint page = QPoint(x, y) + box.topLeft().toPoint();
                const QRgb expected = old.rect().contains(page) ? old.pixel(page) : kClear;
                QCOMPARE(pixels.pixel(x, y), expected);
            }
        }
    }

    // Undoing a shrink gives back the file from before it: the cut-off pixels return.
    void undoResizeRestoresFile()
    {
        ZSymbol *symbol = ZSymbol::createSymbol();
        QScopedPointer<ZSymbol> owner(symbol);
        auto canvas = canvasOf(halves(100, 50));
        ZCanvas *visual = canvas.release();
        symbol->setVisual(visual, false);
        const QUrl before = visual->url();

        history().modifySymbolEditorRect(symbol, QRectF(0, 0, 30, 20), -1);
        QCOMPARE(visual->bbxOnSelf(), QRectF(0, 0, 30, 20));
        QCOMPARE(fileImage(visual->url()).size(), QSize(30, 20));

        history().undo();
        QCOMPARE(visual->url(), before);
        QCOMPARE(visual->bbxOnSelf(), QRectF(0, 0, 100, 50));
        QCOMPARE(fileImage(visual->url()), halves(100, 50));
        history().redo();
        QCOMPARE(fileImage(visual->url()).size(), QSize(30, 20));
        history().undoStack()->clear();
    }

    void savesTwoKeysAfterTheBase()
    {
        auto canvas = canvasOf(halves(10, 10), QPointF(2, 3));
        QJsonObject base;
        canvas->ZSymbolVisual::onSerialize(base, false);
        QJsonObject json;
        QVERIFY(canvas->onSerialize(json, false));
        QStringList extra = json.keys();
        for (const QString &key : base.keys())
            extra.removeOne(key);
        extra.sort();
        QCOMPARE(extra, QStringList({ "canvas_img", "self_bbx" }));
        QCOMPARE(json.value("self_bbx"), zss::rectToString(QRectF(2, 3, 10, 10)));
        QCOMPARE(json.value("canvas_img"), zss::urlToJson(canvas->url()));

        // Written after a change of pixels, the JSON names a file holding them.
        QVERIFY(canvas->loadRaster());
        canvas->raster().setPixel(1, 1, kRed);
        canvas->rasterChanged(QRect(1, 1, 1, 1));
        QJsonObject changed;
        canvas->onSerialize(changed, false);
        QVERIFY(changed.value("canvas_img") != json.value("canvas_img"));
        QCOMPARE(fileImage(canvas->url()).pixel(1, 1), kRed);
    }

    // A document's file reference reaches only into its own folder.
    void documentFileReferences_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<bool>("read");
        QTest::newRow("inside the folder") << "url(image/a.png)" << true;
        QTest::newRow("climbing out") << "url(../outside.png)" << false;
        QTest::newRow("absolute path outside") << "url(OUTSIDE)" << false;
        QTest::newRow("file URL outside") << "OUTSIDE_URL" << false;
    }

    void documentFileReferences()
    {
        QFETCH(QString, reference);
        QFETCH(bool, read);
        QTemporaryDir root(m_files.path() + "/docXXXXXX");
        QVERIFY(QDir(root.path()).mkpath("doc/image"));
        const QString outside = root.path() + "/outside.png";
        QVERIFY(halves(8, 4).save(root.path() + "/doc/image/a.png"));
        QVERIFY(halves(8, 4).save(outside));
        reference.replace("OUTSIDE_URL", QUrl::fromLocalFile(outside).toString());
        reference.replace("OUTSIDE", outside);
        const QJsonObject index { { "canvas_img", reference }, { "self_bbx", "rect(0,0,8,4)" } };
        const QString indexPath = root.path() + "/doc/index.zis";
        QVERIFY(ZTestFiles::writeBytes(indexPath, QJsonDocument(index).toJson()));

        ZCanvas canvas;
        QVERIFY(zss::loadIndex(QUrl::fromLocalFile(indexPath), false, -1, -1,
                               [&](QJsonObject &json) { return canvas.onSerialize(json, true); }));
        if (read) {
            QCOMPARE(canvas.url(), QUrl::fromLocalFile(root.path() + "/doc/image/a.png"));
            QCOMPARE(fileImage(canvas.url()), halves(8, 4));
        } else {
            // The box alone is left: a clear raster in a file of its own.
            QVERIFY(!canvas.url().toLocalFile().startsWith(root.path()));
            QCOMPARE(fileImage(canvas.url()).pixel(1, 1), kClear);
        }
    }

    // A changed raster is written into a new file before a save collects files; when no file
    // can be made (a file where the folder should be, a full disk) the save is refused with the
    // cause and the raster stays.
    void changedRasterWrittenBeforeSave_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::addColumn<QString>("cause");
        QTest::newRow("file in place of the folder")
            << false << QStringLiteral("路径中的某一级不是文件夹");
        QTest::newRow("full disk") << true << QStringLiteral("磁盘空间不足");
    }
    void changedRasterWrittenBeforeSave()
    {
        QFETCH(bool, fullDisk);
        QFETCH(QString, cause);
        auto canvas = canvasOf(halves(10, 10));
        const QUrl before = canvas->url();
        QVERIFY(canvas->loadRaster());
        canvas->raster().setPixel(8, 8, kRed);
        canvas->rasterChanged();
        QVERIFY(canvas->isRasterModified());

        const QString folder = QFileInfo(before.toLocalFile()).absolutePath();
        const QString aside = folder + ".aside";
        auto disk = std::make_unique<ZTestSmallDisk>();
        if (fullDisk) {
            QString why;
            if (!disk->mount(folder, 64, &why))
                QSKIP(qPrintable(why));
            QVERIFY(disk->fill(0));
        } else {
            QVERIFY(QDir().rename(folder, aside));
            QVERIFY(ZTestFiles::writeBytes(folder, "not a folder"));
        }
        QSet<QUrl> urls;
        const bool blocked = canvas->usedResources(urls);
        QString reason;
        const bool allBlocked = ZCanvas::writeModifiedRasters(&reason);
        if (fullDisk) {
            disk.reset();
        } else {
            QVERIFY(QFile::remove(folder));
            QVERIFY(QDir().rename(aside, folder));
        }
        QVERIFY(!blocked);
        QVERIFY(!allBlocked);
        QVERIFY2(reason.startsWith(cause), qPrintable(reason));
        QVERIFY(canvas->isRasterModified());
        QCOMPARE(canvas->image().pixel(8, 8), kRed);
        QCOMPARE(canvas->url(), before);

        urls.clear();
        QVERIFY(canvas->usedResources(urls));
        QVERIFY(canvas->url() != before);
        QCOMPARE(urls, QSet<QUrl>({ canvas->url() }));
        QVERIFY(!canvas->isRasterModified());
        QCOMPARE(fileImage(canvas->url()).pixel(8, 8), kRed);
        QCOMPARE(fileImage(before), halves(10, 10));
    }

    // One step per change: undo and redo give the exact pixels, on a loaded raster and on a
    // released one (through new files); a change of no pixel pushes nothing.
    void rasterSteps_data()
    {
        QTest::addColumn<bool>("released");
        QTest::newRow("raster loaded") << false;
        QTest::newRow("raster released") << true;
    }

    void rasterSteps()
    {
        QFETCH(bool, released);
        const QImage start = halves(200, 130);
        auto canvas = canvasOf(start);
        QVERIFY(canvas->loadRaster());
        QUndoStack *stack = history().undoStack();

        {
            ZRasterStroke untouched(canvas.get(), "nothing");
            untouched.aboutToChange(QRect(0, 0, 200, 130));
            QVERIFY(!untouched.finish());
        }
        QCOMPARE(stack->count(), 0);

        ZRasterStroke stroke(canvas.get(), "stroke");
        // Two strips crossing tile borders, recorded before each change.
        const QRect first(60, 60, 80, 5);
        const QRect second(130, 0, 4, 130);
        for (const QRect &strip : { first, second }) {
            stroke.aboutToChange(strip);
            QPainter painter(&canvas->raster());
            painter.fillRect(strip, QColor(0, 255, 0, 128));
        }
        const QImage painted = canvas->image().copy();
        QVERIFY(stroke.finish());
        QVERIFY(!stroke.finish());
        QCOMPARE(stack->count(), 1);
        QCOMPARE(stack->text(0), QStringLiteral("stroke"));

        if (released) {
            QVERIFY(canvas->writeRaster());
            canvas->releaseRaster();
        }
        const QUrl paintedFile = canvas->url();
        const auto pixels = [&] { return released ? fileImage(canvas->url()) : canvas->image(); };
        history().undo();
        QCOMPARE(pixels(), start);
        QCOMPARE(canvas->isRasterLoaded(), !released);
        if (released) {
            QVERIFY(canvas->url() != paintedFile);
            QCOMPARE(fileImage(paintedFile), painted);
        }
        history().redo();
        QCOMPARE(pixels(), painted);
        history().undo();
        QCOMPARE(pixels(), start);
    }

    // A change of the raster's size (a loaded picture) is one step holding it whole.
    void rasterSizeChangeStep()
    {
        auto canvas = canvasOf(halves(70, 70), QPointF(5, 5));
        QVERIFY(canvas->loadRaster());
        {
            ZRasterStroke load(canvas.get(), "load");
            load.aboutToChange(canvas->raster().rect());
            canvas->setImage(halves(30, 90));
        }
        QCOMPARE(history().undoStack()->count(), 1);
        QCOMPARE(canvas->bbxOnSelf(), QRectF(5, 5, 30, 90));
        // Outside the editor the box change released the raster into a new file.
        QVERIFY(!canvas->isRasterLoaded());
        history().undo();
        QCOMPARE(canvas->bbxOnSelf(), QRectF(5, 5, 70, 70));
        QCOMPARE(fileImage(canvas->url()), halves(70, 70));
        history().redo();
        QCOMPARE(canvas->bbxOnSelf(), QRectF(5, 5, 30, 90));
        QCOMPARE(fileImage(canvas->url()), halves(30, 90));
    }

    // A canvas not being edited draws from the cache of decoded pictures: a file is decoded
    // at most once however often the canvas repaints, and a raster released after editing is
    // cached as the picture of the file it was written to, so its repaints decode nothing.
    void repaintsDecodeOnce_data()
    {
        QTest::addColumn<bool>("edited");
        // Decodes of the first paint after the release.
        QTest::addColumn<int>("firstDecodes");
        QTest::newRow("read from its file") << false << 1;
        QTest::newRow("released after editing") << true << 0;
    }
    void repaintsDecodeOnce()
    {
        QFETCH(bool, edited);
        QFETCH(int, firstDecodes);
        auto canvas = canvasOf(halves(60, 40));
        QVERIFY(!canvas->isRasterLoaded());
        ZCanvas::clearRasterCache();
        if (edited) {
            QVERIFY(canvas->loadRaster());
            canvas->raster().fill(kRed);
            canvas->rasterChanged();
            QVERIFY(canvas->releaseRaster());
        }
        const QImage expected = edited ? fileImage(canvas->url()) : halves(60, 40);
        const auto paint = [&canvas] {
            QImage target(60, 40, QImage::Format_ARGB32_Premultiplied);
            target.fill(Qt::transparent);
            QPainter painter(&target);
            canvas->canvas()->paint(&painter);
            return target;
        };
        const int decodes = ZCanvas::fileDecodeCount();
        QCOMPARE(paint(), expected);
        QCOMPARE(ZCanvas::fileDecodeCount(), decodes + firstDecodes);
        QCOMPARE(paint(), expected);
        QCOMPARE(paint(), expected);
        QCOMPARE(ZCanvas::fileDecodeCount(), decodes + firstDecodes);
        QVERIFY(!canvas->isRasterLoaded());
        QVERIFY(ZCanvas::rasterCacheBytes() >= 60 * 40 * 4);

        // An emptied cache (the memory given back) costs one decode, then none again.
        ZCanvas::clearRasterCache();
        QCOMPARE(ZCanvas::rasterCacheBytes(), qint64(0));
        QCOMPARE(paint(), expected);
        QCOMPARE(paint(), expected);
        QCOMPARE(ZCanvas::fileDecodeCount(), decodes + firstDecodes + 1);

        // Loaded for editing, the cached picture becomes the raster and leaves the cache: a
        // first change copies no pixels. Released unchanged, it is cached again.
        QVERIFY(canvas->loadRaster());
        QCOMPARE(ZCanvas::fileDecodeCount(), decodes + firstDecodes + 1);
        QVERIFY(canvas->raster().isDetached());
        QCOMPARE(ZCanvas::rasterCacheBytes(), qint64(0));
        QVERIFY(canvas->releaseRaster());
        QCOMPARE(paint(), expected);
        QCOMPARE(ZCanvas::fileDecodeCount(), decodes + firstDecodes + 1);
    }

    // The cache knows a file by its content's date and size too: a file replaced by another
    // program is read again, not drawn from its old picture.
    void replacedFileReadAgain()
    {
        auto canvas = canvasOf(halves(20, 20));
        QVERIFY(canvas->loadRaster());
        QCOMPARE(canvas->raster(), halves(20, 20));
        canvas->releaseRaster();
        QImage blue(30, 20, QImage::Format_ARGB32_Premultiplied);
        blue.fill(kBlue);
        QFile file(canvas->url().toLocalFile());
        // A later time of change, as a replacing program leaves it.
        QVERIFY(blue.save(file.fileName(), "png"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(5),
                                 QFileDevice::FileModificationTime));
        file.close();
        QVERIFY(canvas->loadRaster());
        QCOMPARE(canvas->raster(), blue);
    }

    // Shown smaller than 1:1 the canvas draws into a texture of the next power-of-two fraction
    // of its size at or above the on-screen size (at 1:1 its own size, the pixels unscaled); a
    // partial repaint leaves the texture as a whole repaint would draw it, and grabs get the
    // full texture.
    void textureFollowsScreenScale_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QSize>("texture");
        QTest::newRow("1:1") << 1.0 << QSize();
        QTest::newRow("enlarged") << 2.0 << QSize();
        QTest::newRow("half") << 0.5 << QSize(200, 100);
        QTest::newRow("0.3") << 0.3 << QSize(200, 100);
        QTest::newRow("0.2") << 0.2 << QSize(100, 50);
    }
    void textureFollowsScreenScale()
    {
        QFETCH(double, zoom);
        QFETCH(QSize, texture);
        QQuickView view;
        view.resize(820, 420);
        QQuickItem zoomed(view.contentItem());
        zoomed.setTransformOrigin(QQuickItem::TopLeft);
        zoomed.setScale(zoom);
        auto canvas = canvasOf(halves(400, 200));
        canvas->setParentItem(&zoomed);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        ZCanvas::Canvas *item = canvas->canvas();
        QTRY_COMPARE(item->textureSize(), texture);

        const auto shown = [&view] {
            view.update();
            return view.grabWindow().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        };
        const QImage whole = shown();
        if (zoom == 1.0)
            QCOMPARE(whole.copy(0, 0, 400, 200), halves(400, 200));
        QCOMPARE(whole.pixel(int(100 * zoom), int(50 * zoom)), kRed);
        QCOMPARE(whole.pixel(int(300 * zoom), int(50 * zoom)), kBlue);

        // A band changed on pixels that do not fall on the texture's grid.
        QVERIFY(canvas->loadRaster());
        const QRect band(37, 13, 101, 77);
        QPainter(&canvas->raster()).fillRect(band, Qt::green);
        canvas->rasterChanged(band);
        const QImage partial = shown();
        item->update();
        QVERIFY(fuzzyEqual(partial, shown()));

        // Page grabs switch to the full texture and back; an object grab holds it while the
        // scale stays.
        canvas->endFullRender();
        QVERIFY(!canvas->isFullRender());
        QCOMPARE(item->textureSize(), QSize());
        canvas->beginFullRender();
        QVERIFY(canvas->isFullRender());
        QCOMPARE(item->textureSize(), texture);
        canvas->beforeGrabImage();
        QCOMPARE(item->textureSize(), QSize());
        shown();
        QCOMPARE(item->textureSize(), QSize());
        zoomed.setScale(zoom / 4);
        QTRY_VERIFY(item->textureSize().isValid());
        canvas->setParentItem(nullptr);
    }

private:
    // Equal within 2 per channel: smooth scaling of a part may round apart from the whole's.
    static bool fuzzyEqual(const QImage &a, const QImage &b)
    {
        if (a.size() != b.size())
            return false;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                if (qAbs(qRed(p) - qRed(q)) > 2 || qAbs(qGreen(p) - qGreen(q)) > 2 ||
                    qAbs(qBlue(p) - qBlue(q)) > 2 || qAbs(qAlpha(p) - qAlpha(q)) > 2) {
                    qWarning() << "differs at" << x << y << Qt::hex << p << q;
                    return false;
                }
            }
        }
        return true;
    }

    ZekraCoreFixture m_core;
    QTemporaryDir m_files;
};

ZEKRA_TEST_MAIN(TestZCanvas)
#include "tst_zcanvas.moc"
