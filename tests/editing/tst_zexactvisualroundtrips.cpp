// Every kind of visual, alone and in a turned group, resized unevenly, flipped both ways and
// turned, comes back to the last digit through twenty full undo and redo cycles: undo gives back
// the state each edit replaced, and redo the state its first run made.
#include "ZHistoryReplay.h"
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "document/geometry/ZGeometry.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"
#include "visuals/ZShape.h"

#include <QUndoStack>

using Lib = ZTestTemplateLibrary;

namespace {

// The drift of a round trip computed back grew with each cycle.
constexpr int kCycles = 20;

// A symbol of the template guid with rect as its editor rectangle, at position on page.
ZSymbol *placeSymbol(ZPage *page, const QString &guid, const QRectF &rect, const QPointF &position)
{
    auto *visual = qobject_cast<ZSymbolVisual *>(resource().createVisualByGuid(guid, QVariant()));
    if (!visual)
        return nullptr;
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(visual, true);
    if (auto *shape = qobject_cast<ZShape *>(visual))
        shape->geometry()->resetEditorRect(rect, false);
    else
        symbol->adjustEditorRectOnSelf(rect, false);
    symbol->setPosition(position);
    symbol->setZ(page->topLayerZ());
    page->appendSymbol(symbol);
    return symbol;
}

} // namespace

class TestZExactVisualRoundTrips : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_core.installTestTemplates());
        Lib library(m_core.templateFolder());
        QVERIFY(library.addShapeTemplates());
        QVERIFY(library.addShapeEditingTemplates());
        QVERIFY(m_core.start());
    }

    void cleanupTestCase() { m_core.stop(); }

    void init()
    {
        QVERIFY(document().create());
        history().undoStack()->clear();
        history().undoStack()->setUndoLimit(0);
    }

    void cleanup()
    {
        designer().unselectAll();
        document().close();
    }

    void everyKind_data()
    {
        QTest::addColumn<QString>("guid");
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<bool>("resizable");
        // The polygon template has no points, and the test visuals keep the rectangle of their
        // template: resizing them alone changes nothing and records no step.
        const struct
        {
            const char *name;
            QString guid;
            bool resizable;
        } kinds[] = {
            { "rectangle", Lib::rectangleShapeGuid(), true },
            { "line", Lib::lineShapeGuid(), true },
            { "polygon", Lib::polygonShapeGuid(), false },
            { "text shape", Lib::textShapeGuid(), true },
            { "regular polygon", Lib::regularPolygonShapeGuid(), true },
            { "circle", Lib::circleShapeGuid(), true },
            { "plain visual", Lib::visualGuid(), false },
            { "text visual", Lib::textVisualGuid(), false },
        };
        for (const auto &kind : kinds) {
            QTest::addRow("%s", kind.name) << kind.guid << false << kind.resizable;
            QTest::addRow("%s in a group", kind.name) << kind.guid << true << true;
        }
    }

    void everyKind()
    {
        QFETCH(QString, guid);
        QFETCH(bool, grouped);
        QFETCH(bool, resizable);
        ZPage *page = document().mainStage();
        ZSymbol *group = nullptr;
        if (grouped) {
            // A turned group holding the symbol beside an upright rectangle.
            group = placeSymbol(page, Lib::rectangleShapeGuid(), QRectF(0, 0, 10, 10),
                                QPointF(311.7, 187.3));
            QVERIFY(group);
            designer().select(group, true);
            auto *inner = new ZPage();
            inner->setSize(QSizeF(200, 150));
            group->setVisual(inner, true);
            page = inner;
            QVERIFY(placeSymbol(page, Lib::rectangleShapeGuid(), QRectF(0, 0, 50, 30),
                                QPointF(90, 70)));
        }
        ZSymbol *symbol = placeSymbol(page, guid, QRectF(0, 0, 137.3, 71.9), QPointF(23.9, 41.3));
        QVERIFY(symbol);
        symbol->setRotationZ(23.7);
        ZSymbol *target = group ? group : symbol;
        if (group)
            group->setRotationZ(17.1);
        designer().select(target, true);

        QList<ZHistoryReplay::Edit> edits;
        if (resizable) {
            edits << [target] {
                const QRectF r = target->editorRectOnSelf();
                history().modifySymbolEditorRect(
                    target, QRectF(r.x(), r.y(), r.width() * 1.37, r.height() * 0.61), -1);
            };
        }
        edits << QList<ZHistoryReplay::Edit> {
            [] { history().mirror(QStringLiteral("LeftRight")); },
            [] { history().mirror(QStringLiteral("UpDown")); },
            [] { history().rotateSymbols(33.3); },
        };
        QString failure;
        QVERIFY2(ZHistoryReplay::run(edits, &failure, 0, kCycles), qPrintable(failure));
    }

private:
    ZekraCoreFixture m_core;
};

ZEKRA_TEST_MAIN(TestZExactVisualRoundTrips)
#include "tst_zexactvisualroundtrips.moc"
