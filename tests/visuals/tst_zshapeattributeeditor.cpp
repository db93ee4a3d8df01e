// The shape attribute editor: a live change of fill or stroke recorded as one undo step
// against the style the shape had before, what is not recorded, named style records, and
// commands whose shape is gone.
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "editing/ZHistory.h"
#include "runtime/ZekraCore.h"
#include "visuals/CommonGeometry/ZRectangle.h"
#include "visuals/ShapeAttributeEditor/ZShapeAttributeEditor.h"
#include "visuals/ShapeAttributeEditor/ZStyleShapeModifyCommand.h"
#include "visuals/ZStyleShape.h"

#include <QImage>
#include <QTemporaryDir>
#include <QUndoStack>

#include <memory>

namespace {

std::unique_ptr<ZStyleShape> makeShape()
{
    auto shape = std::make_unique<ZStyleShape>(false);
    auto *rectangle = new ZRectangle();
    rectangle->setControlPoint(2, QPointF(100, 60));
    shape->setGeometry(rectangle, true);
    return shape;
}

int stepCount()
{
    return history().undoStack()->count();
}

// The number of commands inside the newest undo step.
int commandsInLastStep()
{
    const QUndoCommand *step = history().undoStack()->command(stepCount() - 1);
    return step ? step->childCount() : -1;
}

} // namespace

class TestZShapeAttributeEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_core.start());
        QImage texture(8, 8, QImage::Format_ARGB32);
        texture.fill(Qt::blue);
        m_texture = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("texture.png")));
        QVERIFY(texture.save(m_texture.toLocalFile(), "PNG"));
    }
    void cleanupTestCase() { m_core.stop(); }

    void init()
    {
        history().undoStack()->clear();
        m_shape = makeShape();
        m_editor = std::make_unique<ZShapeAttributeEditor>();
        m_editor->setTarget(m_shape.get());
        QCOMPARE(m_editor->target(), m_shape.get());
    }
    void cleanup()
    {
        history().undoStack()->clear();
        m_editor.reset();
        m_shape.reset();
    }

    // The fill colour changed alone: one step of the fill and its gradient parameters; undo
    // brings back the textured brush, its file and the background of the baseline.
    void fillChangeIsOneStep()
    {
        m_shape->setFillTexture(m_texture);
        m_shape->setBackground(QBrush(Qt::green));
        m_editor->beginModify(m_shape.get());
        QCOMPARE(m_shape->brush().style(), Qt::TexturePattern);

        m_shape->setBrush(QBrush(Qt::red));
        m_shape->setBackground(QBrush(Qt::yellow));
        m_editor->addModifyCommand();
        QCOMPARE(stepCount(), 1);
        QCOMPARE(commandsInLastStep(), 2);
        QCOMPARE(history().undoStack()->text(0), QStringLiteral("Change Shape Style"));
        QCOMPARE(m_shape->brush(), QBrush(Qt::red));

        history().undoStack()->undo();
        QCOMPARE(m_shape->brush().style(), Qt::TexturePattern);
        QCOMPARE(m_shape->fillTexture(), m_texture);
        QCOMPARE(m_shape->background(), QBrush(Qt::green));
        history().undoStack()->redo();
        QCOMPARE(m_shape->brush(), QBrush(Qt::red));
        QCOMPARE(m_shape->background(), QBrush(Qt::yellow));
    }

    // Moving the baseline without recording, a second call without change, and a change of
    // the gradient parameters alone record nothing.
    void nothingRecorded()
    {
        m_shape->setFillColor(Qt::red);
        m_editor->addModifyCommand(false);
        m_editor->addModifyCommand();
        QCOMPARE(stepCount(), 0);

        ZGradientParaFill para;
        para.type = 1;
        para.angle = 45;
        m_shape->setFillGradientPara(para);
        ZGradientParaPen penPara;
        penPara.type = 2;
        m_shape->setPenGradientPara(penPara);
        m_editor->addModifyCommand();
        QCOMPARE(stepCount(), 0);
    }

    // Stroke and fill: one step of four commands; undo restores both.
    void strokeAndFillIsOneStep()
    {
        const QPen oldPen = m_shape->pen();
        const QBrush oldBrush = m_shape->brush();
        m_shape->setStrokeColor(Qt::blue);
        m_shape->setLineWidth(7);
        m_shape->setFillColor(Qt::magenta);
        m_editor->addModifyCommand();
        QCOMPARE(stepCount(), 1);
        QCOMPARE(commandsInLastStep(), 4);
        history().undoStack()->undo();
        QCOMPARE(m_shape->pen(), oldPen);
        QCOMPARE(m_shape->brush(), oldBrush);
    }

    void useRecord_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("strokeApplied");
        QTest::addColumn<bool>("fillApplied");
        QTest::newRow("stroke") << "kept" << 0 << true << true << false;
        QTest::newRow("fill") << "kept" << 1 << true << false << true;
        QTest::newRow("other type") << "kept" << 2 << true << false << false;
        QTest::newRow("unknown name") << "missing" << 0 << false << false << false;
    }

    // A stroke record brings colour, caps and joins but keeps the current width and style.
    void useRecord()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        QFETCH(bool, answer);
        QFETCH(bool, strokeApplied);
        QFETCH(bool, fillApplied);

        QPen recordPen(QBrush(Qt::red), 9, Qt::DotLine, Qt::RoundCap, Qt::RoundJoin);
        m_shape->setPen(recordPen);
        m_shape->setPenBackground(QBrush(Qt::cyan));
        m_shape->setBrush(QBrush(Qt::darkGreen));
        m_editor->addRecord(QStringLiteral("kept"));

        QPen current(QBrush(Qt::black), 3, Qt::DashLine, Qt::FlatCap, Qt::MiterJoin);
        m_shape->setPen(current);
        m_shape->setPenBackground(QBrush());
        m_shape->setBrush(QBrush(Qt::white));

        QCOMPARE(m_editor->useRecord(name, type), answer);
        const QPen pen = m_shape->pen();
        QCOMPARE(pen.widthF(), 3.0);
        QCOMPARE(pen.style(), Qt::DashLine);
        QCOMPARE(pen.color(), strokeApplied ? QColor(Qt::red) : QColor(Qt::black));
        QCOMPARE(pen.capStyle(), strokeApplied ? Qt::RoundCap : Qt::FlatCap);
        QCOMPARE(m_shape->penBackground(), strokeApplied ? QBrush(Qt::cyan) : QBrush());
        QCOMPARE(m_shape->brush(), fillApplied ? QBrush(Qt::darkGreen) : QBrush(Qt::white));
        QCOMPARE(stepCount(), 0);
    }

    // Without a styled target nothing is recorded or applied.
    void noTarget()
    {
        m_editor->addRecord(QStringLiteral("kept"));
        m_editor->setTarget(nullptr);
        QVERIFY(!m_editor->useRecord(QStringLiteral("kept"), 0));
        m_editor->addModifyCommand();
        QCOMPARE(stepCount(), 0);
    }

    // Commands of a deleted shape do nothing; a deleted target records nothing.
    void deletedShape()
    {
        m_shape->setFillColor(Qt::red);
        m_editor->addModifyCommand();
        QCOMPARE(stepCount(), 1);
        m_shape.reset();
        QVERIFY(!m_editor->target());
        history().undoStack()->undo();
        history().undoStack()->redo();
        m_editor->addModifyCommand();
        QCOMPARE(stepCount(), 1);
    }

private:
    ZekraCoreFixture m_core;
    QTemporaryDir m_dir;
    QUrl m_texture;
    std::unique_ptr<ZStyleShape> m_shape;
    std::unique_ptr<ZShapeAttributeEditor> m_editor;
};

ZEKRA_TEST_MAIN(TestZShapeAttributeEditor)
#include "tst_zshapeattributeeditor.moc"
