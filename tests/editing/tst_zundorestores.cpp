// Undo gives the document back exactly, also where a command's effect cannot be computed
// back from its new value: a mirrored or resized group, a rename that was made unique, a
// round pen over square caps, a group made or dissolved among other symbols of a page, a point
// taken out of a mark that keeps factors per head, and the margin band of a map sheet whose
// extent is held inside the world.
// Each case runs its edits through ZHistoryReplay, which compares the whole document after
// every undo and redo, twice over so a redo after undo is checked too.
#include "ZHistoryReplay.h"
#include "ZShippedVisuals.h"
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "MilitaryMark/ZMilitaryGeometry.h"
#include "document/ZDocument.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "document/geometry/ZGeometry.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "editing/ZShapeOperations.h"
#include "geo/MapStage/ZMapStage.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"
#include "visuals/CommonGeometry/ZShapeText.h"
#include "visuals/ZStyleShape.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPen>
#include <QUndoStack>
#include <QVariantList>
#include <QVariantMap>

using Lib = ZTestTemplateLibrary;

namespace {

const QString kTextShapeGuid = QStringLiteral("7E57A1A1-0000-4000-8000-0000000005B2");
// Shipped templates: the multi-head arrow and the map sheet.
const QString kMultiHeadArrowGuid = QStringLiteral("AE2C89D1-9859-4222-A18B-6B02250F34B6");
const QString kMapGuid = QStringLiteral("DC86AB76-CCF0-4E64-A6FD-769610B9CACF");
// Sheets re-place their members through projected units, which round in the last digits.
constexpr double kSheetTolerance = 1e-9;

ZStage *mainStage()
{
    return document().mainStage();
}

ZSymbol *placeShape(const QString &guid, const QRectF &rect, const QString &name = QString())
{
    auto *shape = qobject_cast<ZStyleShape *>(resource().createVisualByGuid(guid, QVariant()));
    if (!shape)
        return nullptr;
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(shape, true);
    shape->geometry()->resetEditorRect(rect, false);
    if (!name.isEmpty())
        symbol->setName(name);
    mainStage()->appendSymbol(symbol);
    return symbol;
}

// A rectangle with a corner radius set: a new rectangle's unset radius is not stored (it
// draws the largest radius until its handle is first moved).
ZSymbol *placeRectangle(const QRectF &rect, const QString &name = QString())
{
    ZSymbol *symbol = placeShape(Lib::rectangleShapeGuid(), rect, name);
    if (symbol)
        qobject_cast<ZStyleShape *>(symbol->visual())->geometry()->setProperty("radiu", 8);
    return symbol;
}

ZSymbol *placeText(const QRectF &rect, const QString &text)
{
    ZSymbol *symbol = placeShape(kTextShapeGuid, rect);
    if (symbol)
        qobject_cast<ZShapeText *>(qobject_cast<ZStyleShape *>(symbol->visual())->geometry())
            ->setText(text);
    return symbol;
}

// A shipped visual made with the creator's arguments args, on the main stage.
ZSymbol *placeShipped(const QString &guid, const QVariantMap &args)
{
    auto *visual = qobject_cast<ZSymbolVisual *>(resource().createVisualByGuid(guid, args));
    if (!visual)
        return nullptr;
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(visual, true);
    mainStage()->appendSymbol(symbol);
    return symbol;
}

// Groups the symbols (selected) into one group symbol, which it returns.
ZSymbol *group(const QList<ZSymbol *> &symbols)
{
    designer().select(symbols, true);
    history().composeComponent(QString());
    const QList<ZSymbol *> stored = mainStage()->storedSymbols();
    return stored.isEmpty() ? nullptr : stored.last();
}

} // namespace

class TestZUndoRestores : public QObject
{
    Q_OBJECT

public:
    enum Case {
        GroupMirror,
        GroupResizeWithText,
        GroupMirrorNested,
        RenameToSibling,
        RoundPenOverSquareCaps,
        GroupAmongOthers,
        UngroupAmongOthers,
        RemoveAmongOthers,
        RemoveSeveralAmongOthers,
        MultiHeadPointRemoved,
        MultiHeadPointInserted,
        SheetMarginInWorld,
        SheetMarginAfterNarrowing,
    };
    Q_ENUM(Case)

private slots:
    void initTestCase()
    {
        QVERIFY(m_core.installTestTemplates());
        Lib library(m_core.templateFolder());
        QVERIFY(library.addShapeTemplates());
        const QString shape = QStringLiteral("import QtQuick 2.5\nimport Zekra 1.0\n"
                                             "ZStyleShape { geometry: ZShapeText {} }\n");
        QVERIFY(library.addTemplate(Lib::Visual, kTextShapeGuid, QStringLiteral("TT_VISUAL"),
                                    shape.toUtf8(), QStringLiteral("Test text shape")));
        QVERIFY(
            addShippedVisuals(library, m_core.templateFolder(), { kMultiHeadArrowGuid, kMapGuid }));
        QVERIFY(m_core.start());
    }

    void cleanupTestCase() { m_core.stop(); }

    void init() { QVERIFY(document().create()); }

    void cleanup()
    {
        designer().unselectAll();
        document().close();
    }

    void undoRestores_data()
    {
        QTest::addColumn<Case>("kind");
        QTest::newRow("group mirrored left-right") << GroupMirror;
        QTest::newRow("group with a text resized") << GroupResizeWithText;
        QTest::newRow("group in a group mirrored up-down") << GroupMirrorNested;
        QTest::newRow("rename to a sibling's name") << RenameToSibling;
        QTest::newRow("round pen over square caps and bevel joins") << RoundPenOverSquareCaps;
        QTest::newRow("group of symbols among others") << GroupAmongOthers;
        QTest::newRow("ungroup among others") << UngroupAmongOthers;
        QTest::newRow("symbol removed among others") << RemoveAmongOthers;
        QTest::newRow("symbols removed among others") << RemoveSeveralAmongOthers;
        QTest::newRow("point of a three-head arrow removed") << MultiHeadPointRemoved;
        QTest::newRow("point inserted into a three-head arrow") << MultiHeadPointInserted;
        QTest::newRow("margin of a world map sheet, then its extent") << SheetMarginInWorld;
        QTest::newRow("sheet narrowed below its margin band, then a narrower margin")
            << SheetMarginAfterNarrowing;
    }

    void undoRestores()
    {
        QFETCH(Case, kind);
        ZHistory &h = history();
        QList<ZHistoryReplay::Edit> edits;
        double tolerance = 0;
        switch (kind) {
        case GroupMirror: {
            ZSymbol *a = placeRectangle(QRectF(0, 0, 200, 150));
            ZSymbol *b = placeRectangle(QRectF(0, 0, 100, 100));
            b->setPosition(QPointF(500, 0));
            ZSymbol *g = group({ a, b });
            QVERIFY(g);
            h.undoStack()->clear();
            edits << [g] {
                designer().select(g, true);
                history().mirror(QStringLiteral("LeftRight"));
            };
            break;
        }
        case GroupResizeWithText: {
            ZSymbol *a = placeRectangle(QRectF(0, 0, 200, 150));
            ZSymbol *t = placeText(QRectF(0, 0, 200, 60), QStringLiteral("文字说明文字说明"));
            QVERIFY(t);
            t->setPosition(QPointF(250, 0));
            ZSymbol *g = group({ a, t });
            QVERIFY(g);
            h.undoStack()->clear();
            edits << [g] {
                const QRectF r = g->editorRectOnSelf();
                history().modifySymbolEditorRect(
                    g, QRectF(r.x(), r.y(), r.width() / 2, r.height() * 0.7), 0);
            };
            break;
        }
        case GroupMirrorNested: {
            ZSymbol *a = placeRectangle(QRectF(0, 0, 200, 150));
            ZSymbol *b = placeRectangle(QRectF(0, 0, 80, 40));
            b->setPosition(QPointF(300, 100));
            b->setRotationZ(30);
            ZSymbol *inner = group({ a, b });
            ZSymbol *c = placeRectangle(QRectF(0, 0, 50, 50));
            c->setPosition(QPointF(600, 400));
            ZSymbol *outer = group({ inner, c });
            QVERIFY(outer);
            h.undoStack()->clear();
            edits << [outer] {
                designer().select(outer, true);
                history().mirror(QStringLiteral("UpDown"));
            };
            break;
        }
        case RenameToSibling: {
            placeRectangle(QRectF(0, 0, 20, 20), QStringLiteral("矩形2"));
            placeRectangle(QRectF(0, 0, 20, 20), QStringLiteral("矩形1"));
            ZSymbol *b = mainStage()->getSymbolByName(QStringLiteral("矩形1"));
            QVERIFY(b);
            edits << [b] {
                history().modifyItemAttribute(b, QStringLiteral("name"), QStringLiteral("矩形2"));
            };
            break;
        }
        case RoundPenOverSquareCaps: {
            ZSymbol *a = placeRectangle(QRectF(0, 0, 20, 20));
            auto *shape = qobject_cast<ZStyleShape *>(a->visual());
            QPen pen = shape->pen();
            pen.setCapStyle(Qt::SquareCap);
            pen.setJoinStyle(Qt::BevelJoin);
            shape->setPen(pen);
            edits <<
                [shape] { history().modifyItemAttribute(shape, QStringLiteral("roundPen"), true); };
            break;
        }
        case GroupAmongOthers:
        case UngroupAmongOthers:
        case RemoveAmongOthers:
        case RemoveSeveralAmongOthers: {
            // Stored order differs from z order, and the grouped symbols lie between others.
            QList<ZSymbol *> symbols;
            for (int k = 0; k < 5; ++k) {
                ZSymbol *s = placeRectangle(QRectF(0, 0, 30, 30));
                s->setPosition(QPointF(40 * k, 0));
                s->setZ(5 - k);
                symbols << s;
            }
            if (kind == RemoveAmongOthers) {
                edits << [symbols] { history().removeSymbol(mainStage(), symbols.at(1)); };
            } else if (kind == RemoveSeveralAmongOthers) {
                edits << [symbols] {
                    history().removeSymbols(mainStage(), { symbols.at(3), symbols.at(0) });
                };
            } else if (kind == GroupAmongOthers) {
                edits << [symbols] {
                    designer().select(QList<ZSymbol *> { symbols.at(1), symbols.at(3) }, true);
                    history().composeComponent(QString());
                };
            } else {
                ZSymbol *g = group({ symbols.at(1), symbols.at(3) });
                QVERIFY(g);
                // The group goes to the middle of the page's list.
                placeRectangle(QRectF(0, 0, 30, 30))->setPosition(QPointF(0, 300));
                h.undoStack()->clear();
                edits << [g] { history().splitComponent({ g }); };
            }
            break;
        }
        case MultiHeadPointRemoved:
        case MultiHeadPointInserted: {
            // Three heads of three points each (anchor, middle, tip), with factors of their
            // own: a removed point regroups the heads, and the factors stay where they were.
            QVariantList points;
            for (int k = 0; k < 3; ++k)
                points << QPointF(100 + 150 * k, 400) << QPointF(120 + 150 * k, 250)
                       << QPointF(130 + 150 * k, 100);
            ZSymbol *arrow =
                placeShipped(kMultiHeadArrowGuid, { { QStringLiteral("points"), points } });
            QVERIFY(arrow);
            auto *shape = qobject_cast<ZStyleShape *>(arrow->visual());
            auto *mark = qobject_cast<ZMilitaryGeometry *>(shape->geometry());
            QVERIFY(mark);
            QJsonObject state;
            QVERIFY(mark->onSerialize(state, false));
            state.insert(QStringLiteral("factors"), QJsonArray { 0.1, 0.2, 0.3, 0.05, -0.05 });
            QVERIFY(mark->onSerialize(state, true));
            if (kind == MultiHeadPointRemoved)
                edits << [shape] { history().shapes().removeShapeControlPoint(shape, 1); };
            else
                edits << [shape] {
                    history().shapes().insertShapeControlPoint(shape, 4, 0, QPointF(260, 320));
                };
            break;
        }
        case SheetMarginInWorld: {
            // A sheet of the whole world at its default margin: a narrower margin makes more
            // room than the world fills, so the extent is fitted again, at another scale. A
            // marker that keeps its page size sits on it; the extent then pans the map.
            ZSymbol *sheet =
                placeShipped(kMapGuid, { { QStringLiteral("rect"), QRectF(0, 0, 400, 300) } });
            QVERIFY(sheet);
            auto *map = qobject_cast<ZMapStage *>(sheet->visual());
            QVERIFY(map);
            auto *marker = qobject_cast<ZStyleShape *>(
                resource().createVisualByGuid(Lib::rectangleShapeGuid(), QVariant()));
            QVERIFY(marker);
            ZSymbol *symbol = ZSymbol::createSymbol();
            symbol->setVisual(marker, true);
            marker->geometry()->resetEditorRect(QRectF(0, 0, 20, 20), false);
            marker->geometry()->setProperty("radiu", 4);
            symbol->setPosition(map->mapContentRect().center() + QPointF(60, 30));
            ZMapStage::setKeepsPageSize(marker, true);
            map->appendSymbol(symbol);
            tolerance = kSheetTolerance;
            edits << [map] {
                history().modifyItemAttribute(map, QStringLiteral("mapMargin"), 4.0);
            } << [map] {
                const QRectF e = map->spatialPosition();
                history().modifyItemAttribute(map, QStringLiteral("spatialPosition"),
                                              map->fittedExtent(e.translated(e.width() / 5, 0)));
            };
            break;
        }
        case SheetMarginAfterNarrowing: {
            // A sheet resized narrower than its margin band leaves it no map area; a narrower
            // margin then gives it one. Undo must bring the wide band back, though setting it
            // on the narrow sheet would be refused.
            ZSymbol *sheet =
                placeShipped(kMapGuid, { { QStringLiteral("rect"), QRectF(0, 0, 400, 300) } });
            QVERIFY(sheet);
            auto *map = qobject_cast<ZMapStage *>(sheet->visual());
            QVERIFY(map);
            map->setMapMargin(40);
            QCOMPARE(map->mapMargin(), 40.0);
            h.undoStack()->clear();
            tolerance = kSheetTolerance;
            edits << [sheet] {
                const QRectF r = sheet->editorRectOnSelf();
                history().modifySymbolEditorRect(sheet, QRectF(r.x(), r.y(), 60, r.height()), 0);
            } << [map] {
                QVERIFY(!map->acceptsMapMargin(40));
                history().modifyItemAttribute(map, QStringLiteral("mapMargin"), 10.0);
            };
            break;
        }
        }
        // The replay undoes to the start and redoes to the end, comparing the whole document
        // at every step: a redo that follows an undo must give what the first run gave.
        QString failure;
        QVERIFY2(ZHistoryReplay::run(edits, &failure, tolerance), qPrintable(failure));
    }

private:
    ZekraCoreFixture m_core;
};

ZEKRA_TEST_MAIN(TestZUndoRestores)
#include "tst_zundorestores.moc"
