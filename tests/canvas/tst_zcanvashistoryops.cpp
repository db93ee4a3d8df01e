// Pictures of symbols on the page view: Ctrl+R replaces a symbol by its picture, the outline
// operation adds the traced outline of a symbol as a path shape (also through the selection
// tool's outline pick), and a render that answers after its symbol went, or fails, adds
// nothing.
#include "ZMainWindowTest.h"
#include "ZPageViewFixture.h"
#include "ZTestCompare.h"
#include "ZTestRenders.h"
#include "ZekraTestMain.h"

#include "canvas/ZCanvasHistoryOps.h"
#include "document/ZDocument.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "document/ZTool.h"
#include "document/geometry/ZGeometry.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "view/ZSelectOperator.h"
#include "visuals/ZStyleShape.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>
#include <QSet>
#include <QTemporaryDir>
#include <QUndoStack>

#include <cmath>
#include <memory>

using ZTestCompare::near;
using ZTestCompare::nearRgb;
using ZTestRenders::temporaryPictures;

namespace {

QJsonObject jsonOf(ZSymbol *symbol)
{
    QJsonObject json;
    symbol->onSerialize(json, false);
    return json;
}

// The one file of after that before did not hold, or empty.
QString newPicture(const QSet<QString> &before, const QSet<QString> &after)
{
    const QSet<QString> added = after - before;
    return added.size() == 1 ? *added.cbegin() : QString();
}

QString text(const QRectF &r)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class TestZCanvasHistoryOps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initProgramResources();
        QVERIFY(m_files.isValid());
        QVERIFY(m_fixture.startOnLibrary(ZekraCoreFixture::shippedTemplateFolder()));
        m_window = m_fixture.window();
        // The interface's actions, in the page view's window so that their shortcuts see its
        // keys.
        QQmlComponent component(m_fixture.core().engine(),
                                QUrl(QStringLiteral("qrc:/qml/ZActions.qml")));
        m_actions.reset(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY2(m_actions, qPrintable(component.errorString()));
        m_actions->setParentItem(m_window->contentItem());
    }

    void cleanupTestCase()
    {
        m_actions.reset();
        m_fixture.stop();
    }

    void init()
    {
        QVERIFY(m_fixture.setUpPage());
        m_window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), static_cast<QWindow *>(m_window));
    }

    void cleanup() { m_fixture.tearDownPage(); }

    // Ctrl+R on a selected rectangle: one step "Rasterize symbol" replaces it by a picture of
    // it with its name, filling its box, one pixel per unit; undo brings back the rectangle as
    // it was.
    void ctrlRReplacesTheSymbolByItsPicture()
    {
        ZStage *stage = m_fixture.stage();
        const QRectF box(120, 80, 200, 100);
        ZSymbol *box0 = addRectangle(box, QColor(200, 30, 40), QStringLiteral("Box"));
        const QJsonObject before = jsonOf(box0);
        const int steps = history().undoStack()->count();
        designer().select(box0, true);
        QTest::keyClick(m_window, Qt::Key_R, Qt::ControlModifier);

        QTRY_VERIFY(!stage->symbolChildren().contains(box0));
        ZSymbol *picture = stage->symbolChildren().constLast();
        QVERIFY(picture->isImageVisual());
        QCOMPARE(picture->name(), QStringLiteral("Box"));
        QVERIFY2(near(picture->editorRectOnParent(), box, 0.01),
                 qPrintable(text(picture->editorRectOnParent())));
        QCOMPARE(designer().symbolSelection(), QList<ZSymbol *>({ picture }));
        QCOMPARE(history().undoStack()->count(), steps + 1);
        QCOMPARE(history().undoStack()->text(steps), QStringLiteral("Rasterize symbol"));

        const QUrl file = picture->visual()->attribute()->property("file").toUrl();
        const QImage pixels(file.toLocalFile());
        QCOMPARE(pixels.size(), QSize(200, 100));
        QVERIFY(nearRgb(pixels.pixelColor(100, 50), QColor(200, 30, 40), 2));
        m_fixture.saveScreenshot(QStringLiteral("tst_zcanvashistoryops-rasterized"));
        QVERIFY(QFileInfo(file.toLocalFile()).absolutePath() ==
                QFileInfo(zekra().tempPath() + QStringLiteral("x")).absolutePath());

        history().undo();
        QVERIFY(!stage->symbolChildren().contains(picture));
        QVERIFY(stage->symbolChildren().contains(box0));
        QCOMPARE(jsonOf(box0), before);
    }

    // Two requests before either render answers: each replaces its own symbol, in a step of
    // its own.
    void twoRequestsEachReplaceTheirOwnSymbol()
    {
        ZStage *stage = m_fixture.stage();
        ZSymbol *red =
            addRectangle(QRectF(100, 100, 200, 150), QColor(255, 0, 0), QStringLiteral("Left"));
        ZSymbol *blue =
            addRectangle(QRectF(500, 300, 120, 80), QColor(0, 0, 255), QStringLiteral("Right"));
        const QRectF redBox = red->bbx();
        const QRectF blueBox = blue->bbx();
        const int steps = history().undoStack()->count();
        // Asked for on a page it is not on, a symbol is refused: nothing starts.
        ZSymbol *group = m_fixture.addGroup(QRectF(700, 600, 50, 50));
        QVERIFY(!history().rasterizeSymbol(ZPageViewFixture::groupPage(group), red));
        QVERIFY(!history().rasterizeSymbol(nullptr, red));
        QCOMPARE(history().undoStack()->count(), steps);
        QVERIFY(history().rasterizeSymbol(stage, red));
        QVERIFY(history().rasterizeSymbol(stage, blue));

        QTRY_VERIFY(!stage->symbolChildren().contains(red) &&
                    !stage->symbolChildren().contains(blue));
        QCOMPARE(history().undoStack()->count(), steps + 2);
        const struct
        {
            QString name;
            QRectF box;
            QColor colour;
        } expected[] = { { QStringLiteral("Left"), redBox, QColor(255, 0, 0) },
                         { QStringLiteral("Right"), blueBox, QColor(0, 0, 255) } };
        for (const auto &e : expected) {
            ZSymbol *picture = nullptr;
            for (ZSymbol *s : stage->symbolChildren()) {
                if (s->name() == e.name)
                    picture = s;
            }
            QVERIFY2(picture && picture->isImageVisual(), qPrintable(e.name));
            QVERIFY2(near(picture->editorRectOnParent(), e.box, 0.01), qPrintable(e.name));
            const QImage pixels(
                picture->visual()->attribute()->property("file").toUrl().toLocalFile());
            QVERIFY2(
                nearRgb(pixels.pixelColor(pixels.width() / 2, pixels.height() / 2), e.colour, 2),
                qPrintable(e.name));
        }
    }

    // The picture replaces the symbol where the symbol was, inside its group, also when the
    // design page changed meanwhile and the symbol was the group's only one.
    void pictureGoesToThePageItsSymbolLeft()
    {
        ZStage *stage = m_fixture.stage();
        ZSymbol *group = m_fixture.addGroup(QRectF(100, 60, 300, 200));
        ZPage *inner = ZPageViewFixture::groupPage(group);
        ZSymbol *source = addRectangle(QRectF(20, 30, 150, 90), QColor(0, 128, 0),
                                       QStringLiteral("Inner"), inner);
        designer().setDesignPage(inner);
        history().rasterizeSymbol(inner, source);
        designer().setDesignPage(stage);

        QTRY_VERIFY(!inner->symbolChildren().contains(source));
        QVERIFY(stage->symbolChildren().contains(group));
        QCOMPARE(inner->symbolChildren().size(), 1);
        ZSymbol *picture = inner->symbolChildren().constFirst();
        QVERIFY(picture->isImageVisual());
        QCOMPARE(picture->name(), QStringLiteral("Inner"));
        QVERIFY2(near(picture->editorRectOnParent(), QRectF(20, 30, 150, 90), 0.01),
                 qPrintable(text(picture->editorRectOnParent())));
    }

    // Both operations refuse a symbol they cannot render at once: false, no render started,
    // no file claimed and no step.
    void refusedSymbols_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::newRow("none") << "none";
        QTest::newRow("on no page") << "loose";
        QTest::newRow("box without area") << "flat";
    }

    void refusedSymbols()
    {
        QFETCH(QString, symbol);
        std::unique_ptr<ZSymbol> loose;
        ZSymbol *target = nullptr;
        if (symbol == QLatin1String("loose")) {
            loose.reset(ZSymbol::createSymbol());
            target = loose.get();
        } else if (symbol == QLatin1String("flat")) {
            // A symbol without visual has an empty box.
            target = ZSymbol::createSymbol();
            m_fixture.stage()->appendSymbol(target);
        }
        ZCanvasHistoryOps ops(history());
        const QSet<QString> before = temporaryPictures();
        const int steps = history().undoStack()->count();
        QVERIFY(!ops.rasterizeSymbol(target));
        QVERIFY(!ops.createShapeBySymbol(target, true));
        QCOMPARE(temporaryPictures(), before);
        QCOMPARE(history().undoStack()->count(), steps);
    }

    // A render that answers after its symbol left the document, or that failed, adds nothing,
    // opens no step and leaves no file behind.
    void lateOrFailedRenderAddsNothing_data()
    {
        QTest::addColumn<QString>("event");
        QTest::newRow("add undone") << "undo";
        // The symbol keeps its page, which left the document with its group.
        QTest::newRow("group's add undone") << "group";
        QTest::newRow("symbol deleted") << "delete";
        QTest::newRow("document closed") << "close";
        QTest::newRow("render failed") << "hide";
    }

    void lateOrFailedRenderAddsNothing()
    {
        QFETCH(QString, event);
        ZStage *stage = m_fixture.stage();
        const bool undo = event == QLatin1String("undo") || event == QLatin1String("group");
        QPointer<ZSymbol> symbol;
        ZSymbol *added = nullptr;
        if (event == QLatin1String("group")) {
            added = m_fixture.addGroup(QRectF(100, 60, 300, 200));
            symbol = addRectangle(QRectF(20, 20, 200, 100), Qt::red, QString(),
                                  ZPageViewFixture::groupPage(added));
        } else {
            added = symbol = addRectangle(QRectF(120, 80, 200, 100), Qt::red);
        }
        // Added as a step of its own, so that an undo can take it off again.
        stage->removeSymbols({ added }, false);
        history().addSymbol(stage, added);
        const int steps = history().undoStack()->count();
        const int index = history().undoStack()->index();

        for (bool outline : { false, true }) {
            const QSet<QString> before = temporaryPictures();
            if (outline)
                history().createShapeBySymbol(symbol, true);
            else
                history().rasterizeSymbol(stage, symbol);
            const QString file = newPicture(before, temporaryPictures());
            QVERIFY(!file.isEmpty());
            if (undo) {
                history().undo();
                QVERIFY(symbol);
            } else if (event == QLatin1String("delete")) {
                stage->removeSymbols({ symbol.data() }, true);
                QVERIFY(!symbol);
            } else if (event == QLatin1String("close")) {
                document().close();
            } else {
                m_window->hide();
            }
            // The claimed file goes when the answer came and nothing was made of it.
            QTRY_VERIFY(!QFileInfo::exists(file));
            QVERIFY(!history().suspendBeginMacro());
            if (event == QLatin1String("hide")) {
                QCOMPARE(history().undoStack()->count(), steps);
                QCOMPARE(history().undoStack()->index(), index);
                QCOMPARE(stage->symbolChildren().size(), 4);
                m_window->show();
                QVERIFY(QTest::qWaitForWindowExposed(m_window));
            } else if (undo) {
                QCOMPARE(history().undoStack()->index(), index - 1);
                QCOMPARE(ZPageViewFixture::groupPage(added)
                             ? ZPageViewFixture::groupPage(added)->symbolChildren().size()
                             : 0,
                         event == QLatin1String("group") ? 1 : 0);
                history().redo();
            }
            if (event == QLatin1String("close") || event == QLatin1String("delete"))
                break;
        }
        if (undo)
            QCOMPARE(history().undoStack()->count(), steps);
    }

    // The outline of a symbol: an opaque picture is split by brightness (a light top row is
    // the background), a picture with transparent pixels keeps its own alpha; the outline lies
    // over the symbol. A symbol with nothing to trace or no area adds nothing.
    void outlineTracesTheSymbol_data()
    {
        QTest::addColumn<QString>("picture");
        // The traced box on the stage; empty when nothing is added.
        QTest::addColumn<QRectF>("traced");
        QTest::addColumn<QPointF>("inside");
        QTest::addColumn<QPointF>("outside");
        // The symbol's picture is 200 x 200 at (100, 100).
        QTest::newRow("dark disc on white")
            << "disc" << QRectF(140, 140, 120, 120) << QPointF(200, 200) << QPointF(145, 145);
        // The point outside lies in the notch between the star's top and right arms.
        QTest::newRow("star on transparency")
            << "star" << QRectF(114.4, 110, 171.2, 162.8) << QPointF(200, 200) << QPointF(235, 151);
        QTest::newRow("transparent") << "clear" << QRectF() << QPointF() << QPointF();
        QTest::newRow("zero width") << "line" << QRectF() << QPointF() << QPointF();
    }

    void outlineTracesTheSymbol()
    {
        QFETCH(QString, picture);
        QFETCH(QRectF, traced);
        QFETCH(QPointF, inside);
        QFETCH(QPointF, outside);
        ZStage *stage = m_fixture.stage();
        ZSymbol *source = picture == QLatin1String("line")
            ? m_fixture.addRectangle(QRectF(100, 100, 0, 200), Qt::black)
            : addPicture(picture, QRectF(100, 100, 200, 200));
        QVERIFY(source);
        const QList<ZSymbol *> before = stage->symbolChildren();
        const QSet<QString> files = temporaryPictures();
        const int steps = history().undoStack()->count();
        history().createShapeBySymbol(source, true);

        if (traced.isEmpty()) {
            // The render's file goes when its answer added nothing.
            const QString file = newPicture(files, temporaryPictures());
            if (!file.isEmpty())
                QTRY_VERIFY(!QFileInfo::exists(file));
            QCOMPARE(stage->symbolChildren(), before);
            QCOMPARE(history().undoStack()->count(), steps);
            return;
        }
        QTRY_COMPARE(stage->symbolChildren().size(), before.size() + 1);
        ZSymbol *shape = stage->symbolChildren().constLast();
        const QRectF box = shape->editorRectOnParent();
        QVERIFY2(near(box, traced, 2.0), qPrintable(text(box)));
        auto *style = qobject_cast<ZStyleShape *>(shape->visual());
        QVERIFY(style);
        QCOMPARE(style->brush().color(), QColor(128, 200, 200, 255));
        QCOMPARE(style->pen().widthF(), 0.0);
        QCOMPARE(history().undoStack()->count(), steps + 1);
        QVERIFY(hitsShape(shape, inside));
        QVERIFY(!hitsShape(shape, outside));
    }

    // The render has about 512 x 512 pixels whatever the symbol's size.
    void outlineRenderSize_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<int>("longerSide");
        QTest::newRow("square") << QSizeF(100, 100) << 512;
        QTest::newRow("1000 x 10") << QSizeF(1000, 10) << 5120;
    }

    void outlineRenderSize()
    {
        QFETCH(QSizeF, size);
        QFETCH(int, longerSide);
        ZSymbol *source = addRectangle(QRectF(QPointF(-100, 20), size), QColor(20, 20, 20));
        const QSet<QString> files = temporaryPictures();
        const int count = m_fixture.stage()->symbolChildren().size();
        history().createShapeBySymbol(source, true);
        const QString file = newPicture(files, temporaryPictures());
        QVERIFY(!file.isEmpty());
        QTRY_COMPARE(m_fixture.stage()->symbolChildren().size(), count + 1);
        const QImage render(file);
        QCOMPARE(qMax(render.width(), render.height()), longerSide);
        const QRectF box = m_fixture.stage()->symbolChildren().constLast()->editorRectOnParent();
        QVERIFY(near(box, QRectF(QPointF(-100, 20), size), 2.0));
    }

    // Selected alone with the selection tool current only when asked; the outline pick of the
    // selection tool asks unless Control is held, and gives the symbol the operation gives.
    void outlineSelection_data()
    {
        QTest::addColumn<bool>("pick");
        QTest::addColumn<bool>("control");
        QTest::newRow("operation, select") << false << false;
        QTest::newRow("operation, keep") << false << true;
        QTest::newRow("outline pick") << true << false;
        QTest::newRow("outline pick with Control") << true << true;
    }

    void outlineSelection()
    {
        QFETCH(bool, pick);
        QFETCH(bool, control);
        ZStage *stage = m_fixture.stage();
        // Over the standard "Blue", which covers the view's (600, 400, 120 x 80).
        ZSymbol *blue = addRectangle(QRectF(500, 300, 120, 80), QColor(0, 0, 255));
        ZSymbol *red = m_fixture.symbol(QStringLiteral("Red"));
        designer().select(red, true);
        ZTool *tool = &symbol2Shape();
        m_fixture.explorer()->setCurrentTool(tool);
        const int count = stage->symbolChildren().size();
        const int steps = history().undoStack()->count();
        if (pick) {
            const Qt::KeyboardModifiers modifiers = control ? Qt::ControlModifier : Qt::NoModifier;
            if (control)
                QTest::keyPress(m_window, Qt::Key_Control);
            QTest::mouseClick(m_window, Qt::LeftButton, modifiers, QPoint(660, 440));
            if (control)
                QTest::keyRelease(m_window, Qt::Key_Control);
        } else {
            history().createShapeBySymbol(blue, !control);
        }
        QTRY_COMPARE(stage->symbolChildren().size(), count + 1);
        ZSymbol *shape = stage->symbolChildren().constLast();
        QVERIFY(near(shape->editorRectOnParent(), blue->bbx(), 2.0));
        QCOMPARE(history().undoStack()->count(), steps + 1);
        if (control) {
            QCOMPARE(designer().symbolSelection(), QList<ZSymbol *>({ red }));
            QCOMPARE(m_fixture.explorer()->currentTool(), tool);
        } else {
            QCOMPARE(designer().symbolSelection(), QList<ZSymbol *>({ shape }));
            QCOMPARE(m_fixture.explorer()->currentTool(), &selector());
        }
    }

private:
    // A picture symbol at rect showing a 200 x 200 picture drawn for kind: "disc" a dark disc
    // of radius 60 at the centre on opaque white, "star" a five-pointed star filling the
    // picture but a 10-pixel margin on transparency, "clear" nothing but transparency.
    ZSymbol *addPicture(const QString &kind, const QRectF &rect)
    {
        QImage image(200, 200, QImage::Format_ARGB32);
        image.fill(kind == QLatin1String("disc") ? Qt::white : Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        if (kind == QLatin1String("disc")) {
            painter.setBrush(QColor(30, 30, 40));
            painter.drawEllipse(QPointF(100, 100), 60, 60);
        } else if (kind == QLatin1String("star")) {
            painter.setBrush(QColor(220, 160, 0));
            painter.drawPolygon(starPolygon(), Qt::WindingFill);
        }
        painter.end();
        return ZTestRenders::addPicture(m_fixture.stage(), image,
                                        m_files.filePath(kind + QStringLiteral(".png")), rect);
    }

    // A rectangle of the library's rectangle shape covering rect of page (the stage when null),
    // filled with fill, without outline, on top of the page's symbols.
    ZSymbol *addRectangle(const QRectF &rect, const QColor &fill, const QString &name = QString(),
                          ZPage *page = nullptr)
    {
        return ZTestRenders::addLibraryRectangle(page ? page : m_fixture.stage(), rect, fill,
                                                 QPen(QBrush(Qt::NoBrush), 0), name);
    }

    // Five points on a circle of radius 90 about (100, 100), the first at the top, joined as
    // a pentagram (every second point), filled by the winding rule. Its box spans x 14.4 to
    // 185.6 and y 10 to 172.8.
    static QPolygonF starPolygon()
    {
        QPolygonF star;
        for (int i = 0; i < 5; ++i) {
            const double angle = (-90.0 + i * 144.0) * M_PI / 180.0;
            star << QPointF(100 + 90 * std::cos(angle), 100 + 90 * std::sin(angle));
        }
        return star;
    }

    // Whether point (stage coordinates) lies inside the path of the shape symbol.
    static bool hitsShape(ZSymbol *shape, const QPointF &point)
    {
        auto *style = qobject_cast<ZStyleShape *>(shape->visual());
        ZGeometry *geometry = style ? style->geometry() : nullptr;
        return geometry && geometry->path().contains(style->mapFromItem(shape->page(), point));
    }

    ZPageViewFixture m_fixture;
    QTemporaryDir m_files;
    QQuickView *m_window = nullptr;
    std::unique_ptr<QQuickItem> m_actions;
};

ZEKRA_TEST_MAIN(TestZCanvasHistoryOps)
#include "tst_zcanvashistoryops.moc"
