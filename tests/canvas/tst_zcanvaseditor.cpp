// The canvas editor's mode and current brush, and the sample stroke that brush collections
// save as their preview.
#include "ZekraTestMain.h"

#include "canvas/ZAbstractBrush.h"
#include "canvas/ZCanvasEditor.h"

#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

class TestZCanvasEditor : public QObject
{
    Q_OBJECT

private slots:
    void modeChoosesBrush_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("brushIndex");
        QTest::newRow("Eraser") << int(ZCanvasEditor::Eraser) << 1;
        QTest::newRow("Smear") << int(ZCanvasEditor::Smear) << 2;
        QTest::newRow("Select") << int(ZCanvasEditor::Select) << 4;
        QTest::newRow("MattingPixel") << int(ZCanvasEditor::MattingPixel) << 5;
        QTest::newRow("MattingShape") << int(ZCanvasEditor::MattingShape) << 5;
        QTest::newRow("MattingFill") << int(ZCanvasEditor::MattingFill) << 5;
        QTest::newRow("unknown") << 7 << -1;
    }

    void modeChoosesBrush()
    {
        QFETCH(int, mode);
        QFETCH(int, brushIndex);
        ZCanvasEditor editor;
        QCOMPARE(ZCanvasEditor::instance(), &editor);
        QCOMPARE(editor.name(), QStringLiteral("Canvas Editor"));
        QCOMPARE(editor.brush(), editor.brushes().first());
        QSignalSpy modeSpy(&editor, &ZCanvasEditor::modeChanged);
        editor.setMode(ZCanvasEditor::Normal);
        QCOMPARE(modeSpy.count(), 0);
        editor.setMode(mode);
        QCOMPARE(modeSpy.count(), 1);
        QCOMPARE(editor.mode(), mode);
        QCOMPARE(editor.brush(), brushIndex < 0 ? nullptr : editor.brushes().at(brushIndex));
    }

    // A black stroke across the middle of a transparent 200 x 70 picture, in the brush's
    // size; the paint colour is left as it was.
    void brushPreview()
    {
        QTemporaryDir dir;
        const QString tip = dir.filePath(QStringLiteral("tip.png"));
        QImage dot(20, 20, QImage::Format_ARGB32);
        dot.fill(Qt::white);
        QVERIFY(dot.save(tip));
        ZCanvasEditor editor;
        QCOMPARE(editor.brushPreview().size(), QSize(200, 70));
        editor.brush()->setSource(QUrl::fromLocalFile(tip));
        editor.brush()->setBrushSize(10);
        editor.setColor(Qt::red);

        const QImage preview = editor.brushPreview();
        QCOMPARE(preview.size(), QSize(200, 70));
        QCOMPARE(editor.color(), QColor(Qt::red));
        QCOMPARE(preview.pixelColor(105, 35), QColor(Qt::black));
        QCOMPARE(preview.pixelColor(47, 33), QColor(Qt::black));
        QCOMPARE(preview.pixelColor(105, 45).alpha(), 0);
        QCOMPARE(preview.pixelColor(30, 35).alpha(), 0);
        QCOMPARE(preview.pixelColor(170, 35).alpha(), 0);

        editor.setMode(7);
        const QImage empty = editor.brushPreview();
        QCOMPARE(empty.size(), QSize(200, 70));
        QCOMPARE(empty.pixelColor(105, 35).alpha(), 0);
    }

    void instanceClearedOnDestruction()
    {
        {
            ZCanvasEditor first;
            {
                ZCanvasEditor second;
                QCOMPARE(ZCanvasEditor::instance(), &second);
            }
            QCOMPARE(ZCanvasEditor::instance(), nullptr);
        }
        QCOMPARE(ZCanvasEditor::instance(), nullptr);
    }
};

ZEKRA_TEST_MAIN(TestZCanvasEditor)
#include "tst_zcanvaseditor.moc"
