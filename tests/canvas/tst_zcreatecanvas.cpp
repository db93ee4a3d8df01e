// The designer's delayed "CreateCanvas": a size or a picture becomes a new document holding
// one canvas that covers its page and is then edited; what is no picture, or a picture too
// large for a canvas, leaves the document as it was.
#include "ZPageViewFixture.h"
#include "ZTestTemplateLibrary.h"
#include "ZekraTestMain.h"

#include "canvas/ZCanvas.h"
#include "canvas/ZCanvasEditor.h"
#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimerEvent>
#include <QUndoStack>

namespace {

// initTestCase registers kCanvasQml in the test library under this GUID.
const QString kCanvasGuid = QStringLiteral("55D7F63D-F30F-43F1-B1E4-F5D293991CC2");

const char kCanvasQml[] = R"(import QtQuick 2.5
import Zekra 1.0
ZCanvas {
    function onSetArgs(args) {}
    ZAttribute { }
}
)";

// One tick of the designer's queue, as its timer delivers it.
void tick()
{
    // sendEvent delivers synchronously, so the designer has handled the tick when this function
    // returns and the caller can check results at once. The event can live on the stack for the
    // same reason.
    QTimerEvent event(0);
    QCoreApplication::sendEvent(&designer(), &event);
}

// The half-transparent red is blended over opaque blue, so the left half becomes roughly (128, 0,
// 127) while its alpha stays 255. For 40 x 30 the blend covers columns 0 to 19. The unequal halves
// would show up a mirrored or shifted copy.
QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(qRgba(0, 0, 255, 255));
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, QColor(255, 0, 0, 128));
    return image;
}

} // namespace

// Each test queues a request with delayCreateByCanvas, runs it with tick() and then inspects the
// document. The designer, document and history are reached through global accessors and outlive a
// single test, so init and cleanup must bring them back to a known state around each data row.
class TestZCreateCanvas : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The templates go into the core's template folder before start(), so the library is
        // complete when the fixture comes up.
        ZTestTemplateLibrary library(m_fixture.core().templateFolder());
        QVERIFY(library.addStandardTemplates());
        QVERIFY(library.addTemplate(
            ZTestTemplateLibrary::Visual, kCanvasGuid, QStringLiteral("TT_VISUAL"), kCanvasQml,
            QStringLiteral("Test canvas"), { { "editor", "Canvas Editor" } }));
        QVERIFY(m_fixture.start());
        QVERIFY(m_files.isValid());
    }
    void cleanupTestCase() { m_fixture.stop(); }
    void init() { QVERIFY(m_fixture.setUpPage()); }
    void cleanup()
    {
        // A request left in the queue would otherwise run during the next row's tick, against
        // another page. The limit of ten ticks keeps an event that never leaves the queue from
        // hanging the run.
        for (int i = 0; i < 10 && !designer().pendingEvents().isEmpty(); ++i)
            tick();
        m_fixture.tearDownPage();
    }

    void createsCanvasDocument_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("fromPicture");
        // The blank case later samples pixel (719, 1023), the last one of this size; change both
        // together.
        QTest::newRow("size") << QSize(720, 1024) << false;
        QTest::newRow("picture") << QSize(40, 30) << true;
    }

    void createsCanvasDocument()
    {
        QFETCH(QSize, size);
        QFETCH(bool, fromPicture);
        QString file;
        QByteArray fileBytes;
        if (fromPicture) {
            file = m_files.filePath(QStringLiteral("photo.png"));
            QVERIFY(picture(size.width(), size.height()).save(file));
            // Read before the request is queued, so the comparison at the end covers everything
            // the designer does with the picture.
            fileBytes = fileContent(file);
            designer().delayCreateByCanvas(QUrl::fromLocalFile(file));
        } else {
            designer().delayCreateByCanvas(size.width(), size.height());
        }
        tick();

        // A new document: the fixture's three shapes are gone.
        ZStage *stage = document().mainStage();
        QVERIFY(stage);
        QCOMPARE(designer().designPage(), stage);
        QCOMPARE(QSizeF(stage->width(), stage->height()), QSizeF(size));
        QCOMPARE(stage->symbolChildrenCount(), 1);
        ZSymbol *symbol = stage->symbolChildren().first();
        QVERIFY(symbol->isCanvas());
        auto *canvas = qobject_cast<ZCanvas *>(symbol->visual());
        QVERIFY(canvas);
        // The box starts at the item's origin and the symbol sits at the page's origin, so with
        // the equal sizes checked above the canvas covers the page exactly.
        QCOMPARE(canvas->bbxOnSelf(), QRectF(QPointF(0, 0), QSizeF(size)));
        QCOMPARE(symbol->position(), QPointF(0, 0));

        // The canvas's own file in the canvas folder; the user's picture stays untouched.
        const QString canvasFile = canvas->url().toLocalFile();
        QCOMPARE(QFileInfo(canvasFile).dir().dirName(), QStringLiteral("canvas_img"));
        // QImage comparison also depends on the pixel format, and a loaded PNG may come in another
        // one, so both sides are converted to the same format first.
        const QImage pixels =
            QImage(canvasFile).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(pixels.size(), size);
        if (fromPicture) {
            QCOMPARE(pixels,
                     picture(size.width(), size.height())
                         .convertToFormat(QImage::Format_ARGB32_Premultiplied));
            QCOMPARE(fileContent(file), fileBytes);
        } else {
            QCOMPARE(pixels.pixel(0, 0), qRgba(0, 0, 0, 0));
            QCOMPARE(pixels.pixel(719, 1023), qRgba(0, 0, 0, 0));
        }

        QCOMPARE(designer().editSymbol(), symbol);
        // The library's one canvas editor edits the new canvas.
        ZCanvasEditor *editor = ZCanvasEditor::instance();
        QVERIFY(editor);
        QCOMPARE(m_fixture.explorer()->currentTool(), editor);
        QCOMPARE(editor->target(), canvas);
    }

    void leavesDocumentAlone_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("pictureSize"); // invalid: a text file
        QTest::addColumn<bool>("warns");
        QTest::newRow("text file") << "notes.png" << QSize() << false;
        // Only one pixel high, so the width alone is what exceeds the limit, and the file stays
        // small.
        QTest::newRow("wider than a canvas") << "wide.png" << QSize(16385, 1) << true;
        // QSize(-2, -2) is invalid but differs from QSize(), which is (-1, -1), so neither branch
        // below writes a file. The folder is shared by all tests: no other test may create
        // missing.png.
        QTest::newRow("missing file") << "missing.png" << QSize(-2, -2) << false;
    }

    void leavesDocumentAlone()
    {
        QFETCH(QString, name);
        QFETCH(QSize, pictureSize);
        QFETCH(bool, warns);
        const QString file = m_files.filePath(name);
        if (pictureSize == QSize()) {
            QFile text(file);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("plain words, no picture\n");
        } else if (pictureSize.isValid()) {
            QImage wide(pictureSize, QImage::Format_ARGB32);
            wide.fill(Qt::red);
            QVERIFY(wide.save(file));
        }
        ZStage *stage = document().mainStage();
        const int symbols = stage->symbolChildrenCount();
        const int steps = history().undoStack()->count();
        QSignalSpy warnings(&document(), &ZDocument::warningMessage);

        designer().delayCreateByCanvas(QUrl::fromLocalFile(file));
        tick();

        // The same stage pointer shows that the document was not replaced; the two counts show
        // that nothing was added to it, not even an undo step.
        QCOMPARE(document().mainStage(), stage);
        QCOMPARE(stage->symbolChildrenCount(), symbols);
        QCOMPARE(history().undoStack()->count(), steps);
        // Only the oversized picture is reported, and once; the text file and the missing file are
        // refused silently.
        QCOMPARE(warnings.count(), warns ? 1 : 0);
    }

    // Painted pixels are written before the document saves; when no canvas file can be made
    // the save fails with a message and the pixels stay in memory.
    void saveWritesChangedRaster()
    {
        designer().delayCreateByCanvas(64, 48);
        tick();
        auto *canvas =
            qobject_cast<ZCanvas *>(document().mainStage()->symbolChildren().first()->visual());
        QVERIFY(canvas);
        QVERIFY(canvas->loadRaster());
        // Writing through raster() bypasses the canvas, so rasterChanged must follow to report the
        // one-pixel rectangle. The colour is opaque and therefore has the same value in straight
        // and premultiplied form.
        canvas->raster().setPixel(10, 20, qRgba(0, 128, 0, 255));
        canvas->rasterChanged(QRect(10, 20, 1, 1));
        const QUrl painted = canvas->url();
        const QString saved = m_files.filePath(QStringLiteral("painted.zis"));

        // A file where the canvas folder should be.
        const QString folder = QFileInfo(painted.toLocalFile()).absolutePath();
        // Moved aside rather than deleted, because the canvas's current file lives there and the
        // second save needs the folder back.
        QVERIFY(QDir().rename(folder, folder + ".aside"));
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QSignalSpy warnings(&document(), &ZDocument::warningMessage);
        // The result is only kept here and checked after the folder is restored: a failing QVERIFY
        // returns at once and would leave the blocking file in place for the following tests.
        const bool blockedSave = document().save(QUrl::fromLocalFile(saved));
        QVERIFY(QFile::remove(folder));
        QVERIFY(QDir().rename(folder + ".aside", folder));
        QVERIFY(!blockedSave);
        QCOMPARE(warnings.count(), 1);
        // The failed save must not leave a document behind that lacks the painted pixels.
        QVERIFY(!QFileInfo::exists(saved));
        QVERIFY(canvas->isRasterModified());
        QCOMPARE(canvas->image().pixel(10, 20), qRgba(0, 128, 0, 255));

        // The same path works now that the folder is back, and the pixels come from the raster
        // kept in memory.
        QVERIFY(document().save(QUrl::fromLocalFile(saved)));
        // The raster went into a new file instead of over the earlier one.
        QVERIFY(canvas->url() != painted);
        // The document refuses to open its own file again: a copy of it is opened.
        const QString copy = m_files.filePath(QStringLiteral("painted-copy.zis"));
        QVERIFY(QFile::copy(saved, copy));
        QVERIFY(document().open(QUrl::fromLocalFile(copy)));
        auto *reopened =
            qobject_cast<ZCanvas *>(document().mainStage()->symbolChildren().first()->visual());
        QVERIFY(reopened);
        const QImage pixels = QImage(reopened->url().toLocalFile());
        QCOMPARE(pixels.size(), QSize(64, 48));
        QCOMPARE(pixels.pixel(10, 20), qRgba(0, 128, 0, 255));
        // The neighbouring pixel is still transparent, so the reopened raster holds the painted
        // pixel in its exact place.
        QCOMPARE(pixels.pixel(11, 20), qRgba(0, 0, 0, 0));
    }

private:
    static QByteArray fileContent(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    ZPageViewFixture m_fixture;
    // Shared by all tests of the class, so file names must not clash; the folder is removed with
    // the test object.
    QTemporaryDir m_files;
};

ZEKRA_TEST_MAIN(TestZCreateCanvas)
#include "tst_zcreatecanvas.moc"
