// Long random sessions on a canvas through the window: strokes with random brushes, bucket
// fills, the magic eraser, rectangle, ellipse, wand and lasso selections and their moves,
// deletes, tool changes, undo and redo in the middle, leaving and entering the editor, and
// moves of another symbol between them. Every operation that changes the document or the
// canvas's pixels is exactly one step of the page's history; the session is then undone step
// by step to its start and redone to its end, each state compared with the one recorded.
#include "ZHistoryReplay.h"
#include "ZPageViewFixture.h"
#include "ZTestWaits.h"
#include "ZekraTestMain.h"

#include "canvas/ZCanvas.h"
#include "canvas/ZCanvasEditor.h"
#include "canvas/ZDrawMagic.h"
#include "canvas/ZSelectRegion.h"
#include "canvas/ZTracingRegion.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"

#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QQuickView>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUndoStack>

#include <cmath>
#include <functional>
#include <typeinfo>

namespace {
const QString kCanvasGuid = QStringLiteral("55D7F63D-F30F-43F1-B1E4-F5D293991CC2");
// The canvas's box on the stage, clear of the standard symbols.
const QRectF kBox(100, 330, 240, 160);
// Steps of one segment of a session: a segment is undone to its start and redone to its
// end, within the history's default depth.
constexpr int kSegmentSteps = 90;

QImage fileImage(const QUrl &url)
{
    return QImage(url.toLocalFile()).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The document's JSON without the canvases' file names: every write of a raster goes to a
// new file, so equal pixels may lie in different files.
QJsonValue withoutCanvasFiles(const QJsonValue &value)
{
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue &item : value.toArray())
            array.append(withoutCanvasFiles(item));
        return array;
    }
    if (!value.isObject())
        return value;
    QJsonObject object = value.toObject();
    object.remove(QStringLiteral("canvas_img"));
    for (auto it = object.begin(); it != object.end(); ++it)
        it.value() = withoutCanvasFiles(it.value());
    return object;
}

// The canvas's first picture: white, with blocks of four colours and a transparent band, so
// that wand, bucket and magic eraser find regions of several sizes.
QImage startPicture()
{
    QImage image(kBox.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(20, 20, 60, 40), QColor(200, 30, 30));
    painter.fillRect(QRect(120, 30, 50, 70), QColor(30, 160, 40));
    painter.fillRect(QRect(40, 100, 90, 30), QColor(20, 40, 220));
    painter.fillRect(QRect(180, 110, 40, 40), QColor(240, 200, 0));
    painter.fillRect(QRect(0, 145, 240, 15), Qt::transparent);
    return image;
}
} // namespace

class TestZCanvasSession : public QObject
{
    Q_OBJECT

private:
    // What the history must bring back: the document and the canvas's pixels.
    struct State
    {
        QJsonObject document;
        QImage pixels;
    };

    ZPageViewFixture m_fixture;
    QTemporaryDir m_dir;
    QStringList m_tips;
    // Pictures to load into the canvas, of several sizes.
    QStringList m_pictures;
    QPointer<ZCanvas> m_canvas;
    QPointer<ZSymbol> m_other;
    QRandomGenerator m_random;
    quint32 m_seed = 0;
    // The state at each index of the undo stack.
    QList<State> m_states;
    // What the session did, for the failure message.
    QStringList m_log;
    QString m_failure;

    QUndoStack *stack() { return history().undoStack(); }
    QQuickWindow *window() { return m_fixture.window(); }

    ZCanvasEditor *editor() const
    {
        return qobject_cast<ZCanvasEditor *>(m_fixture.explorer()->currentTool());
    }

    int randomInt(int low, int high)
    {
        return low + int(m_random.bounded(quint32(high - low + 1)));
    }
    bool chance(int percent) { return randomInt(1, 100) <= percent; }

    // The raster's size and where its pixel (canvas-local) lies on the stage: the box changes
    // with resizes and loads.
    QSize rasterSize() const
    {
        const QSizeF box = m_canvas->bbxOnSelf().size();
        return QSize(int(std::ceil(box.width())), int(std::ceil(box.height())));
    }
    QPointF stagePoint(const QPointF &pixel) const
    {
        return m_canvas->mapToItem(m_fixture.stage(), m_canvas->bbxOnSelf().topLeft() + pixel);
    }
    // A raster pixel (canvas-local) in window coordinates: its top left corner, which lies
    // in it (a centre would round into the next pixel).
    QPoint toWindow(const QPointF &pixel) const
    {
        return m_fixture.stageToWindow(stagePoint(pixel));
    }
    QPoint randomPixel()
    {
        const QSize size = rasterSize();
        return QPoint(randomInt(0, size.width() - 1), randomInt(0, size.height() - 1));
    }

    QImage pixels() const
    {
        if (m_canvas->isRasterLoaded())
            return m_canvas->raster().copy();
        return fileImage(m_canvas->url());
    }

    State capture() const
    {
        return { withoutCanvasFiles(ZHistoryReplay::documentJson()).toObject(), pixels() };
    }

    bool fail(const QString &text)
    {
        if (m_failure.isEmpty()) {
            // The whole session, for replaying it by hand; the message keeps the end of it.
            for (const QString &line : qAsConst(m_log))
                qInfo().noquote() << line;
            for (int i = 0; i < stack()->count(); ++i) {
                const QUndoCommand *command = stack()->command(i);
                QStringList children;
                for (int c = 0; c < command->childCount(); ++c)
                    children << command->child(c)->text();
                qInfo().noquote() << "step" << i + 1 << command->text() << typeid(*command).name()
                                  << children.join(QStringLiteral(", "));
            }
            m_failure =
                QStringLiteral("seed %1: %2\nlast operations:\n  %3")
                    .arg(m_seed)
                    .arg(text.left(600), m_log.mid(qMax(0, m_log.size() - 12)).join("\n  "));
        }
        return false;
    }

    // Whether the document and pixels now are those of state.
    bool matches(const State &state, const QString &step)
    {
        const QImage now = pixels();
        if (now != state.pixels) {
            int differing = 0;
            if (now.size() == state.pixels.size()) {
                for (int y = 0; y < now.height(); ++y) {
                    for (int x = 0; x < now.width(); ++x)
                        differing += now.pixel(x, y) != state.pixels.pixel(x, y) ? 1 : 0;
                }
            }
            return fail(QStringLiteral("%1: the canvas differs (%2 pixels, size %3x%4)")
                            .arg(step)
                            .arg(differing)
                            .arg(now.width())
                            .arg(now.height()));
        }
        QString why;
        const QJsonObject document = withoutCanvasFiles(ZHistoryReplay::documentJson()).toObject();
        if (!ZHistoryReplay::same(state.document, document, step, 0, &why))
            return fail(why);
        return true;
    }

    // The editor's region work under way has ended: wand, colour region, selection region.
    bool settle()
    {
        const bool settled = QTest::qWaitFor(
            [this] {
                ZCanvasEditor *e = ZCanvasEditor::instance();
                if (!e)
                    return true;
                const auto *tracing = qobject_cast<ZTracingRegion *>(e->brushSet().brushes().at(5));
                const auto *select = qobject_cast<ZSelectRegion *>(e->brushSet().brushes().at(4));
                const auto *magic =
                    select ? dynamic_cast<const ZDrawMagic *>(select->drawTool()) : nullptr;
                // A step of a fill that came to nothing is taken off on a later turn.
                const int index = stack()->index();
                const bool obsoleteOnTop = index > 0 && stack()->command(index - 1)->isObsolete();
                return !tracing->isBusy() && !(magic && magic->isBusy()) &&
                    !e->canvasSelection().isRegionTaskRunning() && !obsoleteOnTop;
            },
            kWaitTimeout);
        return settled || fail(QStringLiteral("the editor's region work did not end"));
    }

    // The undo and redo flags agree with the stack: no macro left open greys them.
    bool flagsAgree(const QString &step)
    {
        const bool canUndo = stack()->index() > 0;
        const bool canRedo = stack()->index() < stack()->count();
        if (history().canUndo() != canUndo || history().canRedo() != canRedo) {
            return fail(QStringLiteral("%1: canUndo %2 canRedo %3 at index %4 of %5")
                            .arg(step)
                            .arg(history().canUndo())
                            .arg(history().canRedo())
                            .arg(stack()->index())
                            .arg(stack()->count()));
        }
        return true;
    }

    // How many steps an operation adds: at most one, exactly one, none.
    enum Steps { Maybe, Must, Never };

    // Runs one operation of the session and records the state of the step it adds.
    bool operation(const QString &name, Steps steps, const std::function<void()> &run)
    {
        m_log << name;
        const int before = stack()->index();
        run();
        if (!settle() || !flagsAgree(name))
            return false;
        const int after = stack()->index();
        if (after == before) {
            if (steps == Must)
                return fail(name + QStringLiteral(": no history step"));
            return matches(m_states.at(before), name + QStringLiteral(" (no step)"));
        }
        if (after != before + 1 || stack()->count() != after || steps == Never) {
            return fail(QStringLiteral("%1: index %2 -> %3 of %4")
                            .arg(name)
                            .arg(before)
                            .arg(after)
                            .arg(stack()->count()));
        }
        m_states.erase(m_states.begin() + before + 1, m_states.end());
        m_states.append(capture());
        if (m_states.last().pixels == m_states.at(before).pixels &&
            m_states.last().document == m_states.at(before).document)
            return fail(QStringLiteral("%1: a step that changes nothing").arg(name));
        m_log.last() += QStringLiteral(" -> step %1 \"%2\"").arg(after).arg(stack()->text(before));
        return true;
    }

    bool undoOnce(const QString &why)
    {
        const int before = stack()->index();
        m_log << QStringLiteral("undo (%1) at %2").arg(why).arg(before);
        history().undo();
        if (!settle() || !flagsAgree(QStringLiteral("undo")))
            return false;
        if (stack()->index() != before - 1)
            return fail(
                QStringLiteral("undo at %1 left index %2").arg(before).arg(stack()->index()));
        return matches(m_states.at(before - 1), QStringLiteral("undo to %1").arg(before - 1));
    }

    bool redoOnce(const QString &why)
    {
        const int before = stack()->index();
        m_log << QStringLiteral("redo (%1) at %2").arg(why).arg(before);
        history().redo();
        if (!settle() || !flagsAgree(QStringLiteral("redo")))
            return false;
        if (stack()->index() != before + 1)
            return fail(
                QStringLiteral("redo at %1 left index %2").arg(before).arg(stack()->index()));
        return matches(m_states.at(before + 1), QStringLiteral("redo to %1").arg(before + 1));
    }

    // --- Input through the window ---

    void press(const QPoint &at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mousePress(window(), Qt::LeftButton, modifiers, at);
    }
    void release(const QPoint &at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseRelease(window(), Qt::LeftButton, modifiers, at);
    }
    // Moves with the button held from a to b in steps of about 6 pixels.
    void dragAlong(const QPointF &a, const QPointF &b)
    {
        const int steps = qMax(1, int(QLineF(a, b).length() / 6));
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(window(), toWindow(a + (b - a) * i / steps));
    }

    // --- Editing ---

    bool enter()
    {
        if (editor())
            return true;
        ZSymbol *symbol = m_canvas->symbolParent();
        const int index = stack()->index();
        const int count = stack()->count();
        const QPoint pixel = randomPixel();
        if (chance(50) && !covered(pixel)) {
            m_log << QStringLiteral("enter by double click");
            QTest::mouseDClick(window(), Qt::LeftButton, Qt::NoModifier, toWindow(pixel));
        } else {
            m_log << QStringLiteral("enter through the designer");
            designer().setEditSymbol(symbol);
            designer().enterEdit();
        }
        if (!editor() || editor()->canvas() != m_canvas) {
            QStringList boxes;
            for (ZSymbol *s : m_fixture.symbols()) {
                const QRectF b = s->bbx();
                boxes << QStringLiteral("%1 (%2,%3 %4x%5)")
                             .arg(s->name())
                             .arg(b.x())
                             .arg(b.y())
                             .arg(b.width())
                             .arg(b.height());
            }
            const QPointF at = stagePoint(pixel);
            return fail(QStringLiteral("the canvas editor did not become the tool at %1, %2: %3")
                            .arg(at.x())
                            .arg(at.y())
                            .arg(boxes.join(QStringLiteral("; "))));
        }
        if (stack()->index() != index || stack()->count() != count)
            return fail(QStringLiteral("entering changed the history"));
        return settle() && flagsAgree(QStringLiteral("enter")) &&
            matches(m_states.at(stack()->index()), QStringLiteral("enter"));
    }

    // Whether another symbol (a shape cut out of the canvas) lies over the canvas's pixel.
    bool covered(const QPoint &pixel) const
    {
        const QPointF at = stagePoint(QPointF(pixel) + QPointF(0.5, 0.5));
        for (ZSymbol *symbol : m_fixture.symbols()) {
            // With the hit test's margin.
            if (symbol != m_canvas->symbolParent() &&
                symbol->bbx().adjusted(-6, -6, 6, 6).contains(at))
                return true;
        }
        return false;
    }

    bool leave()
    {
        if (!editor())
            return true;
        const int way = randomInt(0, 2);
        const QString name = QStringList { QStringLiteral("leave by a press outside"),
                                           QStringLiteral("leave through the designer"),
                                           QStringLiteral("leave by choosing the selector") }
                                 .at(way);
        return operation(name, Never,
                         [this, way] {
                             if (way == 0) {
                                 const QPoint outside = m_fixture.stageToWindow(QPointF(720, 560));
                                 press(outside);
                                 release(outside);
                             } else if (way == 1) {
                                 designer().leaveEdit();
                             } else {
                                 selector().setIsUsing(true);
                             }
                         }) &&
            (!editor() || fail(QStringLiteral("the editor stayed the tool")));
    }

    // Random brush settings on the current painting brush.
    void randomBrush(ZCanvasEditor *e)
    {
        e->setSource(QUrl::fromLocalFile(m_tips.at(randomInt(0, m_tips.size() - 1))));
        e->setBrushSize(randomInt(2, 40));
        e->setFlow(randomInt(20, 100));
        e->setAngle(randomInt(0, 359));
        e->setSizeOffset(chance(30) ? randomInt(0, 50) : 0);
        e->setAngleOffset(chance(30) ? randomInt(0, 90) : 0);
        e->setPosOffset(chance(30) ? randomInt(0, 200) : 0);
        e->setColor(QColor(randomInt(0, 255), randomInt(0, 255), randomInt(0, 255),
                           chance(70) ? 255 : randomInt(40, 255)));
    }

    bool stroke()
    {
        ZCanvasEditor *e = editor();
        const int mode = QList<int> { ZCanvasEditor::Normal, ZCanvasEditor::Normal,
                                      ZCanvasEditor::Eraser, ZCanvasEditor::Smear }
                             .at(randomInt(0, 3));
        e->setMode(mode);
        randomBrush(e);
        QList<QPointF> points { QPointF(randomPixel()) };
        const int count = randomInt(1, 5);
        for (int i = 0; i < count; ++i) {
            // Now and then the stroke runs off the canvas.
            points << QPointF(randomInt(-20, rasterSize().width() + 20),
                              randomInt(-20, rasterSize().height() + 20));
        }
        const bool interrupted = chance(8);
        const QString name =
            QStringLiteral("stroke mode %1 size %2 colour %3 through %4 points%5")
                .arg(mode)
                .arg(e->brushSize())
                .arg(e->color().name(QColor::HexArgb))
                .arg(points.size())
                .arg(interrupted ? QStringLiteral(", the editor left before the release")
                                 : QString());
        return operation(name, Maybe, [this, points, interrupted] {
            press(toWindow(points.first()));
            for (int i = 1; i < points.size(); ++i)
                dragAlong(points.at(i - 1), points.at(i));
            if (interrupted)
                selector().setIsUsing(true);
            release(toWindow(points.last()));
        });
    }

    // A bucket fill, magic eraser or shape cut-out click (or drag to another pixel); then, at
    // random, the editor is left or the step undone before the region has arrived.
    bool region()
    {
        ZCanvasEditor *e = editor();
        const int mode = chance(10) ? ZCanvasEditor::MattingShape
            : chance(60)            ? ZCanvasEditor::MattingFill
                                    : ZCanvasEditor::MattingPixel;
        e->setMode(mode);
        e->setMattingChanel(randomInt(0, 5));
        e->setFillColor(QColor(randomInt(0, 255), randomInt(0, 255), randomInt(0, 255)));
        const QPoint first = randomPixel();
        const QPoint last = chance(25) ? randomPixel() : first;
        const QRgb seed = pixels().pixel(last);
        bool mustChange = false;
        if (mode == ZCanvasEditor::MattingFill)
            mustChange = seed != qPremultiply(e->fillColor().rgba());
        else if (mode == ZCanvasEditor::MattingPixel)
            mustChange = qAlpha(seed) > 0;
        const int after = mustChange ? randomInt(0, 9) : 0;
        const bool leaveAtOnce = after == 1 || after == 2;
        const bool undoAtOnce = after == 3;
        const QString name = QStringLiteral("matting mode %1 at (%2, %3) colour %4%5")
                                 .arg(mode)
                                 .arg(last.x())
                                 .arg(last.y())
                                 .arg(e->fillColor().name())
                                 .arg(leaveAtOnce      ? QStringLiteral(", editor left at once")
                                          : undoAtOnce ? QStringLiteral(", undone at once")
                                                       : QString());
        const auto click = [this, first, last] {
            press(toWindow(first));
            if (last != first)
                dragAlong(first, last);
            release(toWindow(last));
        };
        if (!undoAtOnce) {
            return operation(name, mustChange ? Must : Maybe, [click, leaveAtOnce] {
                click();
                if (leaveAtOnce)
                    selector().setIsUsing(true);
            });
        }
        // The step of the release comes first, then its undo takes it back.
        m_log << name;
        const int before = stack()->index();
        click();
        history().undo();
        if (!settle() || !flagsAgree(name))
            return false;
        if (stack()->index() != before || stack()->count() != before + 1) {
            return fail(QStringLiteral("%1: index %2 -> %3 of %4")
                            .arg(name)
                            .arg(before)
                            .arg(stack()->index())
                            .arg(stack()->count()));
        }
        if (!matches(m_states.at(before), name))
            return false;
        m_states.erase(m_states.begin() + before + 1, m_states.end());
        history().redo();
        if (!settle() || stack()->index() != before + 1)
            return fail(name + QStringLiteral(": the redo did not take"));
        m_states.append(capture());
        return true;
    }

    bool selectShape()
    {
        ZCanvasEditor *e = editor();
        e->setMode(ZCanvasEditor::Select);
        e->setDrawToolMode(chance(60) ? ZCanvasEditor::Rectangle : ZCanvasEditor::Ellipse);
        e->setOperatorMode(ZCanvasEditor::OperatorMode(randomInt(0, 3)));
        const QPointF a(randomPixel());
        const QPointF b(randomPixel());
        return operation(QStringLiteral("select shape %1 operator %2")
                             .arg(e->drawToolMode())
                             .arg(e->operatorMode()),
                         Never, [this, a, b] {
                             press(toWindow(a));
                             dragAlong(a, b);
                             release(toWindow(b));
                         });
    }

    bool selectWand()
    {
        ZCanvasEditor *e = editor();
        e->setMode(ZCanvasEditor::Select);
        e->setDrawToolMode(ZCanvasEditor::Magic);
        e->setOperatorMode(ZCanvasEditor::OperatorMode(randomInt(0, 3)));
        const QPoint at = toWindow(randomPixel());
        return operation(QStringLiteral("wand"), Never, [this, at] {
            press(at);
            release(at);
        });
    }

    bool selectLasso()
    {
        ZCanvasEditor *e = editor();
        e->setMode(ZCanvasEditor::Select);
        e->setDrawToolMode(ZCanvasEditor::Lasso);
        e->setOperatorMode(ZCanvasEditor::OperatorMode(randomInt(0, 3)));
        QList<QPoint> clicks;
        const int count = randomInt(2, 5);
        for (int i = 0; i < count; ++i)
            clicks << toWindow(randomPixel());
        return operation(
            QStringLiteral("lasso of %1 clicks").arg(count + 1), Never, [this, clicks] {
                for (const QPoint &at : clicks) {
                    QTest::mouseMove(window(), at);
                    press(at);
                    release(at);
                }
                QTest::mouseDClick(window(), Qt::LeftButton, Qt::NoModifier, clicks.first());
            });
    }

    bool moveSelection()
    {
        ZCanvasEditor *e = editor();
        e->setMode(ZCanvasEditor::Select);
        e->setOperatorMode(ZCanvasEditor::Replace);
        if (e->drawToolMode() == ZCanvasEditor::Lasso)
            e->setDrawToolMode(ZCanvasEditor::Rectangle);
        // A pixel inside the selection to take it by.
        for (int attempt = 0; attempt < 200 && e->hasSelection(); ++attempt) {
            const QPoint pixel = randomPixel();
            const QPointF centre =
                m_canvas->bbxOnSelf().topLeft() + QPointF(pixel) + QPointF(0.5, 0.5);
            if (!e->canvasSelection().contains(centre))
                continue;
            const QPointF to = QPointF(pixel) + QPointF(randomInt(-30, 30), randomInt(-30, 30));
            // Ctrl on the selection grabs it.
            return operation(QStringLiteral("move the selection"), Never, [this, pixel, to] {
                press(toWindow(pixel), Qt::ControlModifier);
                dragAlong(pixel, to);
                release(toWindow(to), Qt::ControlModifier);
            });
        }
        return true;
    }

    bool deleteSelection()
    {
        ZCanvasEditor *e = editor();
        if (!e->hasSelection())
            return true;
        e->setMode(ZCanvasEditor::Select);
        return operation(QStringLiteral("delete the selected pixels"), Maybe,
                         [e] { emit e->deleteContent(); });
    }

    bool changeTool()
    {
        ZCanvasEditor *e = editor();
        const int what = randomInt(0, 3);
        return operation(QStringLiteral("tool change %1").arg(what), Never, [this, e, what] {
            if (what == 0)
                e->setMode(randomInt(0, 6));
            else if (what == 1)
                e->setDrawToolMode(ZCanvasEditor::DrawToolMode(randomInt(0, 5)));
            else if (what == 2)
                e->setOperatorMode(ZCanvasEditor::OperatorMode(randomInt(0, 3)));
            else
                e->setSelection(QPainterPath(), false);
        });
    }

    bool clearCanvas()
    {
        ZCanvasEditor *e = editor();
        const QColor colour(randomInt(0, 255), randomInt(0, 255), randomInt(0, 255),
                            chance(50) ? 255 : 0);
        return operation(QStringLiteral("clear by %1").arg(colour.name(QColor::HexArgb)), Maybe,
                         [e, colour] { e->clearByColor(colour); });
    }

    // A new box for the canvas, as its handles or the attribute panel give it: the pixels
    // keep their place on the page, cut off or extended with transparent ones. It stays clear
    // of the other symbol.
    bool resizeCanvas()
    {
        const QRectF box(randomInt(-20, 20), randomInt(-20, 20), randomInt(100, 260),
                         randomInt(60, 200));
        return operation(QStringLiteral("resize the canvas to %1, %2, %3 x %4")
                             .arg(box.x())
                             .arg(box.y())
                             .arg(box.width())
                             .arg(box.height()),
                         Maybe, [this, box] {
                             history().modifySymbolEditorRect(m_canvas->symbolParent(), box, -1);
                         });
    }

    // A picture loaded into the canvas, which takes its size; or the raster of the editor's
    // undo point put back.
    bool loadPicture()
    {
        ZCanvasEditor *e = editor();
        if (chance(30)) {
            e->setUndoPoint();
            return true;
        }
        if (chance(40)) {
            return operation(QStringLiteral("back to the undo point"), Maybe, [e] { e->undo(); });
        }
        const QString file = m_pictures.at(randomInt(0, m_pictures.size() - 1));
        return operation(QStringLiteral("load %1").arg(QFileInfo(file).fileName()), Maybe,
                         [e, file] { e->load(QUrl::fromLocalFile(file)); });
    }

    // A move of the other symbol: a drag through the window while the selector is the tool,
    // otherwise through the history as the attribute panel makes it.
    bool movePageSymbol()
    {
        // It stays clear of the canvas, on the stage.
        const QPointF at = m_other->position();
        const QPointF to(qBound(400, int(at.x()) + randomInt(-40, 40), 660),
                         qBound(60, int(at.y()) + randomInt(-40, 40), 500));
        if (to == at || (editor() && to.x() == at.x()))
            return true;
        if (editor()) {
            return operation(
                QStringLiteral("move the other symbol by the panel"), Must, [this, to] {
                    history().modifySymbolAttribute(m_other, QStringLiteral("x"), to.x());
                });
        }
        return operation(QStringLiteral("drag the other symbol"), Maybe, [this, at, to] {
            const QPoint a = m_fixture.stageToWindow(at + QPointF(20, 20));
            const QPoint b = m_fixture.stageToWindow(to + QPointF(20, 20));
            QTest::mouseMove(window(), a);
            press(a);
            for (int i = 1; i <= 5; ++i)
                QTest::mouseMove(window(), a + (b - a) * i / 5);
            release(b);
        });
    }

    bool undoRedoInMiddle()
    {
        const int undos = qMin(stack()->index(), randomInt(1, 3));
        for (int i = 0; i < undos; ++i) {
            if (!undoOnce(QStringLiteral("in the middle")))
                return false;
        }
        const int redos = randomInt(0, undos);
        for (int i = 0; i < redos; ++i) {
            if (!redoOnce(QStringLiteral("in the middle")))
                return false;
        }
        return true;
    }

    // One random operation on the session.
    bool step()
    {
        if (!editor()) {
            const int pick = randomInt(0, 9);
            if (pick < 2)
                return movePageSymbol();
            if (pick < 3)
                return undoRedoInMiddle();
            if (pick < 4)
                return resizeCanvas();
            return enter();
        }
        const int pick = randomInt(0, 99);
        if (pick < 30)
            return stroke();
        if (pick < 45)
            return region();
        if (pick < 51)
            return selectShape();
        if (pick < 56)
            return selectWand();
        if (pick < 60)
            return selectLasso();
        if (pick < 64)
            return moveSelection();
        if (pick < 67)
            return deleteSelection();
        if (pick < 75)
            return changeTool();
        if (pick < 76)
            return clearCanvas();
        if (pick < 78)
            return loadPicture();
        if (pick < 79)
            return resizeCanvas();
        if (pick < 81)
            return movePageSymbol();
        if (pick < 90)
            return undoRedoInMiddle();
        return leave();
    }

    // A segment: random operations up to kSegmentSteps steps, then undone to its start and
    // redone to its end.
    bool segment(int operations)
    {
        stack()->clear();
        m_states = { capture() };
        for (int i = 0; i < operations && stack()->count() < kSegmentSteps; ++i) {
            if (!step())
                return false;
        }
        if (chance(50) && !leave())
            return false;
        const int steps = stack()->index();
        m_log << QStringLiteral("segment: %1 operations, %2 steps, editing %3")
                     .arg(operations)
                     .arg(steps)
                     .arg(editor() != nullptr);
        for (int i = steps; i > 0; --i) {
            if (!undoOnce(QStringLiteral("to the start")))
                return false;
        }
        if (history().canUndo())
            return fail(QStringLiteral("undo still enabled at the start"));
        for (int i = 0; i < steps; ++i) {
            if (!redoOnce(QStringLiteral("to the end")))
                return false;
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_fixture.startOnLibrary(ZekraCoreFixture::shippedTemplateFolder()));
        // Brush tips: a hard square, a soft round and a two-coloured one.
        QImage square(12, 12, QImage::Format_ARGB32);
        square.fill(Qt::white);
        QImage soft(24, 24, QImage::Format_ARGB32);
        soft.fill(Qt::transparent);
        {
            QPainter painter(&soft);
            QRadialGradient gradient(QPointF(12, 12), 12);
            gradient.setColorAt(0, Qt::white);
            gradient.setColorAt(1, Qt::transparent);
            painter.fillRect(soft.rect(), gradient);
        }
        QImage coloured(16, 16, QImage::Format_ARGB32);
        coloured.fill(Qt::red);
        {
            QPainter painter(&coloured);
            painter.fillRect(QRect(0, 8, 16, 8), Qt::blue);
        }
        for (const QSize &size : { QSize(240, 160), QSize(180, 120), QSize(250, 200) }) {
            QImage picture(size, QImage::Format_ARGB32);
            picture.fill(QColor(40, 90, 160, 200));
            QPainter painter(&picture);
            painter.fillRect(QRect(10, 10, size.width() / 2, size.height() / 3), Qt::yellow);
            painter.end();
            const QString file = m_dir.filePath(QStringLiteral("picture%1.png").arg(size.width()));
            QVERIFY(picture.save(file));
            m_pictures << file;
        }
        int index = 0;
        for (const QImage &tip : { square, soft, coloured }) {
            const QString file = m_dir.filePath(QStringLiteral("tip%1.png").arg(index++));
            QVERIFY(tip.save(file));
            m_tips << file;
        }
    }
    void cleanupTestCase() { m_fixture.stop(); }

    void init()
    {
        QVERIFY(m_fixture.setUpPage());
        auto *canvas = qobject_cast<ZCanvas *>(resource().createVisualByGuid(kCanvasGuid, {}));
        QVERIFY(canvas);
        ZSymbol *symbol = ZSymbol::createSymbol();
        symbol->setVisual(canvas, true);
        symbol->setPosition(kBox.topLeft());
        symbol->setZ(10);
        m_fixture.stage()->appendSymbol(symbol);
        canvas->setImage(startPicture());
        QVERIFY(canvas->url().isLocalFile());
        m_canvas = canvas;
        m_other = m_fixture.symbol(QStringLiteral("Blue"));
        QVERIFY(m_other);
        stack()->clear();
        // Unlimited for the test: each segment stays within the default depth all the same.
        stack()->setUndoLimit(0);
        m_log.clear();
        m_failure.clear();
    }

    void cleanup()
    {
        selector().setIsUsing(true);
        m_fixture.tearDownPage();
    }

    void session_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("segments");
        for (quint32 seed : { 11u, 2024u, 77031u })
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed << 2;
        // A fresh seed at every run, printed with any failure.
        QTest::newRow("fresh seed") << QRandomGenerator::global()->generate() << 2;
    }

    void session()
    {
        QFETCH(quint32, seed);
        QFETCH(int, segments);
        m_seed = seed;
        m_random.seed(seed);
        bool ok = true;
        for (int i = 0; i < segments && ok; ++i) {
            m_log << QStringLiteral("--- segment %1").arg(i);
            ok = segment(randomInt(80, 140));
        }
        QVERIFY2(ok, qPrintable(m_failure));
    }
};

ZEKRA_TEST_MAIN(TestZCanvasSession)
#include "tst_zcanvassession.moc"
