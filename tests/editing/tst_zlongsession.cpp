// A long editing session through the history, checked: random edits of every kind the core
// test templates give (move, resize, rotate, mirror, style, effect, frame, text, rename,
// group and ungroup, reorder, symbols and pages added and removed, control points), and of the
// shipped military marks, map sheet and charts the way their editors and panels make them
// (a mark's points and handles, a sheet's extent, margin, grids and markers, a chart's table
// and settings), each followed at random by undos and redos. At every checkpoint undoing to the
// start gives the document the segment began with, redoing to the end gives the document before the
// undos, and a save and reopen give the same document again, all without tolerance; the next
// segment starts from the reopened document. The deep history: 100 exact edits (moves, values,
// symbols added and removed, grouping, turns and flips; over many seeds also resizes and control
// point moves of boxes, paths, lines and marks) undo step by step to the document as opened,
// every step compared without tolerance, and 20 full undo and redo cycles change nothing; of
// 1,000 such edits the last 100 undo to the document as it was 100 edits before the end.
//
// Seeded and reproducible: ZEKRA_LONG_SESSION_SEED gives the seed (else one is drawn and
// printed with any failure), ZEKRA_LONG_SESSION_OPS the number of edits (1,000 by default),
// ZEKRA_LONG_SESSION_SEGMENT the edits between checkpoints (50).
#include "ZHistoryReplay.h"
#include "ZShippedVisuals.h"
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "MilitaryMark/ZMilitaryGeometry.h"
#include "document/ZAttributeContainer.h"
#include "document/ZDocument.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "document/geometry/ZGeometry.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "editing/ZHistorySteps.h"
#include "editing/ZShapeOperations.h"
#include "geo/MapStage/ZMapDecoration.h"
#include "geo/MapStage/ZMapGrid.h"
#include "geo/MapStage/ZMapStage.h"
#include "resource/ZResource.h"
#include "runtime/ZLogger.h"
#include "runtime/ZekraCore.h"
#include "visuals/ZShape.h"
#include "visuals/ZStyleShape.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPainterPath>
#include <QPointer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QVariantList>
#include <QVariantMap>

using Lib = ZTestTemplateLibrary;

namespace {

// Undo and redo give back the very numbers they replaced: no tolerance.
constexpr double kTolerance = 0;
// Edits between two checkpoints.
constexpr int kSegment = 50;

// Templates of the shipped library the session edits besides the test templates.
const QString kCurveArrowGuid = QStringLiteral("25D3E1C6-3889-4614-BB59-963B10AF35E7");
const QString kTwoFootArrowGuid = QStringLiteral("A0674095-DB38-4762-847D-6D989E3A7E67");
const QString kMultiHeadArrowGuid = QStringLiteral("AE2C89D1-9859-4222-A18B-6B02250F34B6");
const QString kMapGuid = QStringLiteral("DC86AB76-CCF0-4E64-A6FD-769610B9CACF");
const QString kBarChartGuid = QStringLiteral("7B4B524C-4F25-4304-99D2-1AD8716D7257");
const QString kPieChartGuid = QStringLiteral("B62D1430-A4D2-465F-B68A-5EDEFFA8D68A");
const QString kSplineChartGuid = QStringLiteral("F0B2E0C5-0906-433E-B5E6-01BE078F22A6");

ZStage *mainStage()
{
    return document().mainStage();
}

QUndoStack *stack()
{
    return history().undoStack();
}

QString envOr(const char *name, const QString &fallback)
{
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? fallback : QString::fromLocal8Bit(value);
}

// The document without the stages' item scale: the page view writes its zoom there, and a
// reopened document is shown at the zoom that fits the view, not the one it was saved at.
QJsonObject withoutViewZoom(QJsonObject json)
{
    auto strip = [](QJsonObject stage) {
        QJsonObject item = stage.value(QStringLiteral("item_attributes")).toObject();
        item.remove(QStringLiteral("scale"));
        stage.insert(QStringLiteral("item_attributes"), item);
        return stage;
    };
    json.insert(QStringLiteral("mainStage"),
                strip(json.value(QStringLiteral("mainStage")).toObject()));
    for (const QString &key : { QStringLiteral("stages"), QStringLiteral("templates") }) {
        QJsonArray stages = json.value(key).toArray();
        for (int k = 0; k < stages.size(); ++k)
            stages[k] = strip(stages.at(k).toObject());
        json.insert(key, stages);
    }
    return json;
}

// Compares the open document with expected, leaving out the view's zoom.
bool documentMatches(const QJsonObject &expected, const QString &step, QString *failure)
{
    return ZHistoryReplay::same(withoutViewZoom(expected),
                                withoutViewZoom(ZHistoryReplay::documentJson()), step, kTolerance,
                                failure);
}

class Session
{
public:
    explicit Session(quint64 seed) : m_random(seed) { }

    int below(int n) { return n <= 1 ? 0 : int(m_random.bounded(quint32(n))); }
    double between(double a, double b) { return a + m_random.generateDouble() * (b - a); }
    bool chance(double p) { return m_random.generateDouble() < p; }

    // A new symbol of guid (one of the kinds below when empty) at a random place; the caller
    // adds it to a page.
    ZSymbol *makeSymbol(QString guid = QString())
    {
        static const QStringList guids = { Lib::rectangleShapeGuid(),
                                           Lib::lineShapeGuid(),
                                           Lib::polygonShapeGuid(),
                                           Lib::textShapeGuid(),
                                           Lib::regularPolygonShapeGuid(),
                                           Lib::circleShapeGuid(),
                                           Lib::visualGuid(),
                                           Lib::textVisualGuid(),
                                           kCurveArrowGuid,
                                           kTwoFootArrowGuid,
                                           kMultiHeadArrowGuid,
                                           kMapGuid,
                                           kBarChartGuid,
                                           kPieChartGuid,
                                           kSplineChartGuid };
        if (guid.isEmpty())
            guid = guids.at(below(guids.size()));
        const QRectF rect(0, 0, between(20, 300), between(20, 200));
        // The creators' arguments: a mark's points as placed, a sheet's or chart's rectangle.
        QVariantMap args;
        if (guid == kCurveArrowGuid || guid == kTwoFootArrowGuid || guid == kMultiHeadArrowGuid) {
            QVariantList points;
            for (int k = 0, n = 3 + below(3); k < n; ++k)
                points << QPointF(k * 60 + between(0, 30), between(0, 120));
            args.insert(QStringLiteral("points"), points);
        } else if (guid == kMapGuid || guid == kBarChartGuid || guid == kPieChartGuid ||
                   guid == kSplineChartGuid) {
            args.insert(QStringLiteral("rect"), QRectF(0, 0, between(200, 400), between(150, 300)));
        }
        auto *visual = qobject_cast<ZSymbolVisual *>(
            resource().createVisualByGuid(guid, args.isEmpty() ? QVariant() : QVariant(args)));
        if (!visual)
            return nullptr;
        ZSymbol *symbol = ZSymbol::createSymbol();
        symbol->setVisual(visual, true);
        if (auto *shape = qobject_cast<ZStyleShape *>(visual)) {
            shape->geometry()->resetEditorRect(rect, false);
            // A set corner radius: an unset one is not stored. Marks have none.
            if (!qobject_cast<ZMilitaryGeometry *>(shape->geometry()))
                shape->geometry()->setProperty("radiu", between(0, 10));
        } else if (args.isEmpty()) {
            symbol->adjustEditorRectOnSelf(rect, false);
        }
        symbol->setPosition(QPointF(between(0, 1400), between(0, 900)));
        symbol->setRotationZ(chance(0.3) ? between(0, 360) : 0);
        return symbol;
    }

    // The symbols of the main stage and of the other stages, top level.
    QList<ZSymbol *> topSymbols() const
    {
        QList<ZSymbol *> symbols = mainStage()->storedSymbols();
        for (ZStage *stage : document().stages())
            symbols += stage->storedSymbols();
        return symbols;
    }

    ZSymbol *anySymbol()
    {
        const QList<ZSymbol *> symbols = topSymbols();
        return symbols.isEmpty() ? nullptr : symbols.at(below(symbols.size()));
    }

    ZStyleShape *anyShape()
    {
        QList<ZStyleShape *> shapes;
        for (ZSymbol *symbol : topSymbols()) {
            if (auto *shape = qobject_cast<ZStyleShape *>(symbol->visual()))
                shapes << shape;
        }
        return shapes.isEmpty() ? nullptr : shapes.at(below(shapes.size()));
    }

    // A military mark: a style shape whose geometry is a mark.
    ZStyleShape *anyMark()
    {
        QList<ZStyleShape *> marks;
        for (ZSymbol *symbol : topSymbols()) {
            auto *shape = qobject_cast<ZStyleShape *>(symbol->visual());
            if (shape && qobject_cast<ZMilitaryGeometry *>(shape->geometry()))
                marks << shape;
        }
        return marks.isEmpty() ? nullptr : marks.at(below(marks.size()));
    }

    ZMapStage *anyMap()
    {
        QList<ZMapStage *> maps;
        for (ZSymbol *symbol : topSymbols()) {
            if (auto *map = qobject_cast<ZMapStage *>(symbol->visual()))
                maps << map;
        }
        return maps.isEmpty() ? nullptr : maps.at(below(maps.size()));
    }

    // A chart's visual: its attribute object holds the table.
    ZSymbolVisual *anyChart()
    {
        QList<ZSymbolVisual *> charts;
        for (ZSymbol *symbol : topSymbols()) {
            auto *visual = qobject_cast<ZSymbolVisual *>(symbol->visual());
            auto *container = dynamic_cast<ZAttributeContainer *>(symbol->visual());
            QObject *attributes = container ? container->attribute() : nullptr;
            if (visual && attributes && attributes->property("rows").isValid() &&
                attributes->property("data").isValid())
                charts << visual;
        }
        return charts.isEmpty() ? nullptr : charts.at(below(charts.size()));
    }

    // A continuous edit (a drag on a field): values merged into one step by one merge id.
    void dragAttribute(QObject *target, const QString &name, const QList<QVariant> &values)
    {
        const qlonglong mergeId = ++m_mergeId;
        for (const QVariant &value : values)
            history().modifyItemAttributeMerge(target, name, value, mergeId);
    }

    // A mark edited on the page: an inner point or a handle dragged, a point inserted on its
    // axis or removed, as the shape editor does it.
    QString editMark()
    {
        ZStyleShape *shape = anyMark();
        if (!shape)
            return QString();
        auto *mark = qobject_cast<ZMilitaryGeometry *>(shape->geometry());
        ZHistory &h = history();
        const int count = mark->controlPointCount();
        switch (below(4)) {
        case 0:
        case 1: {
            // Inner points first, then the handles; a drag of a few moves is one step.
            const bool inner = chance(0.5);
            QList<int> indexes;
            for (int k = 0; k < count; ++k) {
                if ((mark->controlPointType(k) == ZGeometry::ZP_INNER) == inner)
                    indexes << k;
            }
            if (indexes.isEmpty())
                return QString();
            const int index = indexes.at(below(indexes.size()));
            QPointF p = mark->controlPoint(index);
            for (int k = 0, n = 1 + below(3); k < n; ++k) {
                p += QPointF(between(-20, 20), between(-20, 20));
                h.modifyGeometryControlPoint(shape, index, p, k == n - 1);
            }
            return mark->controlPointType(index) == ZGeometry::ZP_INNER
                ? QStringLiteral("mark point")
                : QStringLiteral("mark handle");
        }
        case 2: {
            const QPainterPath axis = mark->editRefPath();
            if (axis.isEmpty())
                return QString();
            const QPointF at = axis.pointAtPercent(between(0.1, 0.9));
            int index = -1;
            int subIndex = -1;
            if (!mark->insertControlPointTest(at, false, index, subIndex) || index < 0)
                return QString();
            h.shapes().insertShapeControlPoint(shape, index, subIndex, at);
            return QStringLiteral("mark insert");
        }
        default: {
            for (int k = 0; k < count; ++k) {
                int subIndex = 0;
                QPointF a, b, c;
                if (mark->removeControlPoint(k, subIndex, true, a, b, c)) {
                    h.shapes().removeShapeControlPoint(shape, k);
                    return QStringLiteral("mark remove");
                }
            }
        }
        }
        return QString();
    }

    // A map sheet edited in its panel (extent, margin band, grids and their style) or on the
    // page (a marker placed on it or moved).
    QString editMap()
    {
        ZMapStage *map = anyMap();
        if (!map)
            return QString();
        ZHistory &h = history();
        const QList<QObject *> grids = map->mapDecoration()->mapGridObjs();
        switch (below(7)) {
        case 0: {
            // Panned and zoomed about the top-left corner, fitted as the panel fits it.
            const QRectF e = map->spatialPosition();
            const double zoom = between(0.6, 1.5);
            const QRectF next(e.x() + e.width() * between(-0.2, 0.2),
                              e.y() + e.height() * between(-0.2, 0.2), e.width() * zoom,
                              e.height() * zoom);
            h.modifyItemAttribute(map, QStringLiteral("spatialPosition"), map->fittedExtent(next));
            return QStringLiteral("map extent");
        }
        case 1:
            // A band from none to wide: on a sheet held inside the world a narrower band
            // fits the extent again, and the markers follow their projected places.
            h.modifyItemAttribute(map, QStringLiteral("mapMargin"), double(below(9) * 5));
            return QStringLiteral("map margin");
        case 2:
            h.modifyItemAttribute(map, QStringLiteral("marginColor"),
                                  QColor::fromRgb(m_random.generate() | 0xff000000u));
            return QStringLiteral("map margin colour");
        case 3:
            if (grids.size() < 3 || chance(0.3)) {
                // A kilometre grid is offered on sheets projected in metres only.
                h.addMapGrid(
                    map, chance(0.5) ? QStringLiteral("Graticule") : QStringLiteral("IndexGrid"));
                return QStringLiteral("map grid added");
            }
            h.removeMapGrid(map, qobject_cast<ZMapGrid *>(grids.at(below(grids.size()))));
            return QStringLiteral("map grid removed");
        case 4: {
            if (grids.isEmpty())
                return QString();
            QObject *grid = grids.at(below(grids.size()));
            switch (below(5)) {
            case 0:
                h.modifyItemAttribute(grid, QStringLiteral("xInterval"), double(1 + below(30)));
                break;
            case 1:
                h.modifyItemAttribute(grid, QStringLiteral("lineColor"),
                                      QColor::fromRgb(m_random.generate() | 0xff000000u).name());
                break;
            case 2:
                h.modifyItemAttribute(grid, QStringLiteral("showLabel"),
                                      !grid->property("showLabel").toBool());
                break;
            case 3:
                dragAttribute(grid, QStringLiteral("lineWidth"),
                              { between(0.2, 4), between(0.2, 4) });
                break;
            default:
                h.modifyItemAttribute(grid, QStringLiteral("mapBorderType"), below(3));
            }
            return QStringLiteral("map grid style");
        }
        case 5: {
            // A marker keeps its page size on the sheet, as an import's point markers do.
            ZSymbol *marker = makeSymbol(chance(0.5) ? Lib::circleShapeGuid() : Lib::visualGuid());
            if (!marker)
                return QString();
            const QRectF content = map->mapContentRect();
            marker->setPosition(QPointF(between(content.left(), content.right()),
                                        between(content.top(), content.bottom())));
            marker->setRotationZ(0);
            if (chance(0.5))
                ZMapStage::setKeepsPageSize(marker->visual(), true);
            h.addSymbol(map, marker);
            return QStringLiteral("map marker added");
        }
        default: {
            const QList<ZSymbol *> markers = map->storedSymbols();
            if (markers.isEmpty())
                return QString();
            ZSymbol *marker = markers.at(below(markers.size()));
            h.modifySymbolsPosition(
                { marker }, { marker->position() + QPointF(between(-40, 40), between(-40, 40)) });
            return QStringLiteral("map marker moved");
        }
        }
    }

    // A chart edited in its panel: a cell of its table typed, a row or column added (the
    // lists changed together as one step), or one of its settings.
    QString editChart()
    {
        ZSymbolVisual *chart = anyChart();
        if (!chart)
            return QString();
        ZHistory &h = history();
        QObject *attributes = dynamic_cast<ZAttributeContainer *>(chart)->attribute();
        QVariantList rows = attributes->property("rows").toList();
        QVariantList cols = attributes->property("cols").toList();
        QVariantList data = attributes->property("data").toList();
        switch (below(6)) {
        case 0: {
            if (data.isEmpty())
                return QString();
            data[below(data.size())] = double(below(1000)) / 4;
            h.modifyItemAttribute(chart, QStringLiteral("data"), data);
            return QStringLiteral("chart value");
        }
        case 1: {
            // A new row of zeros, or a new column with a zero in every row.
            QVariantList wider;
            const bool row = chance(0.5) || cols.isEmpty();
            if (row) {
                rows << QStringLiteral("行%1").arg(rows.size() + 1);
                wider = data;
                for (int k = 0; k < cols.size(); ++k)
                    wider << 0.0;
            } else {
                for (int r = 0; r < rows.size(); ++r) {
                    wider += data.mid(r * cols.size(), cols.size());
                    wider << 0.0;
                }
                cols << QStringLiteral("列%1").arg(cols.size() + 1);
            }
            h.beginMacro(QStringLiteral("修改表格"));
            h.modifyItemAttribute(chart, row ? QStringLiteral("rows") : QStringLiteral("cols"),
                                  row ? rows : cols);
            h.modifyItemAttribute(chart, QStringLiteral("data"), wider);
            h.endMacro();
            return row ? QStringLiteral("chart row") : QStringLiteral("chart column");
        }
        case 2:
            if (rows.isEmpty())
                return QString();
            rows[below(rows.size())] = QStringLiteral("名%1").arg(below(100));
            h.modifyItemAttribute(chart, QStringLiteral("rows"), rows);
            return QStringLiteral("chart name");
        case 3:
            switch (below(4)) {
            case 0:
                h.modifyItemAttribute(chart, QStringLiteral("legendStyle"), below(3) - 1);
                break;
            case 1:
                h.modifyItemAttribute(chart, QStringLiteral("swapRowCol"),
                                      !attributes->property("swapRowCol").toBool());
                break;
            case 2:
                h.modifyItemAttribute(chart, QStringLiteral("textColor"),
                                      QColor::fromRgb(m_random.generate() | 0xff000000u));
                break;
            default:
                h.modifyItemAttribute(
                    chart, QStringLiteral("dataPalette"),
                    QVariantList { QStringLiteral("#3d8fd6"), QStringLiteral("#5aae4a"),
                                   QColor::fromRgb(m_random.generate() | 0xff000000u).name() });
            }
            return QStringLiteral("chart setting");
        case 4:
            dragAttribute(chart, QStringLiteral("fontScaleFactor"),
                          { between(0.5, 2), between(0.5, 2) });
            return QStringLiteral("chart text size");
        default:
            // The pie's own settings; the other charts have none of these.
            if (!attributes->property("pieStyle").isValid())
                return QString();
            if (chance(0.5))
                h.modifyItemAttribute(chart, QStringLiteral("pieStyle"), below(3));
            else
                dragAttribute(chart, QStringLiteral("radius"),
                              { between(0.3, 1), between(0.3, 1) });
            return QStringLiteral("chart pie");
        }
    }

    // One edit of a kind whose undo gives back exactly what it replaced, always one step on
    // the main stage: a move, an opacity or a name set, a symbol added or removed, two
    // symbols grouped or a group split, a turn or a flip of one symbol or group. Returns its
    // name for the log.
    QString exactEdit()
    {
        ZHistory &h = history();
        ZDesigner &d = designer();
        d.unselectAll();
        const QList<ZSymbol *> symbols = mainStage()->storedSymbols();
        QList<QObject *> groups;
        for (ZSymbol *s : symbols) {
            if (s->isPageVisual())
                groups << s;
        }
        ZSymbol *s = symbols.isEmpty() ? nullptr : symbols.at(below(symbols.size()));
        // Whether the edit made a step: the newest step is another (at the undo limit the
        // index stays where it is).
        const auto newestStep = [] {
            return stack()->index() > 0 ? stack()->command(stack()->index() - 1) : nullptr;
        };
        const QUndoCommand *newest = newestStep();
        const auto stepMade = [&] { return newestStep() != newest; };
        switch (below(m_resizes ? 11 : 9)) {
        case 8: {
            // Sides scaled by factors that round: the shape's points are computed from them,
            // and undo and redo must give back the very numbers, not compute them again.
            const QRectF r = s->editorRectOnSelf();
            h.modifySymbolEditorRect(
                s,
                QRectF(r.x(), r.y(), r.width() * between(0.5, 1.6), r.height() * between(0.5, 1.6)),
                0);
            if (stepMade())
                return QStringLiteral("resize");
            // A line keeps its zero height, and a size past a limit is refused: a move instead.
            break;
        }
        case 9:
            if (auto *shape = qobject_cast<ZStyleShape *>(s->visual())) {
                ZGeometry *geometry = shape->geometry();
                const int count = geometry ? geometry->controlPointCount() : 0;
                if (count > 0) {
                    const int index = below(count);
                    h.modifyGeometryControlPoint(shape, index,
                                                 geometry->controlPoint(index) +
                                                     QPointF(between(-30, 30), between(-30, 30)),
                                                 true);
                    if (stepMade())
                        return QStringLiteral("control point");
                }
            }
            break;
        case 0:
            if (symbols.size() < 16)
                break;
            h.removeSymbol(mainStage(), s);
            return QStringLiteral("remove");
        case 1:
            if (symbols.size() < 4 || groups.size() > 3)
                break;
            d.select(QList<ZSymbol *> { symbols.at(0), symbols.at(1 + below(symbols.size() - 1)) },
                     true);
            h.composeComponent(QString());
            return QStringLiteral("group");
        case 2:
            if (groups.isEmpty())
                break;
            h.splitComponent({ groups.at(below(groups.size())) });
            return QStringLiteral("ungroup");
        case 3:
            if (symbols.size() > 24)
                break;
            h.addSymbol(
                mainStage(),
                makeSymbol(chance(0.5) ? Lib::rectangleShapeGuid() : Lib::circleShapeGuid()));
            return QStringLiteral("add");
        case 4: {
            static const QList<double> values = { 0.2, 0.4, 0.6, 0.8, 1.0 };
            double value = values.at(below(values.size()));
            if (value == s->opacityVs())
                value = value == 1.0 ? 0.5 : 1.0;
            h.modifySymbolAttribute(s, QStringLiteral("opacityVs"), value);
            return QStringLiteral("opacity");
        }
        case 5:
            h.modifyItemAttribute(s, QStringLiteral("name"),
                                  QStringLiteral("S%1").arg(m_random.generate()));
            return QStringLiteral("rename");
        case 6:
            d.select(QList<ZSymbol *> { s }, true);
            h.rotateSymbols(between(-170, 170));
            return QStringLiteral("rotate");
        case 7:
            d.select(QList<ZSymbol *> { s }, true);
            h.mirror(chance(0.5) ? QStringLiteral("LeftRight") : QStringLiteral("UpDown"));
            // A shape that its flip leaves as it was (a line along the axis) records nothing.
            if (stepMade())
                return QStringLiteral("mirror");
            break;
        default:
            break;
        }
        h.modifySymbolsPosition({ s },
                                { s->position() + QPointF(between(-80, 80), between(-80, 80)) });
        return QStringLiteral("move");
    }

    // One random edit; returns its name for the log, or empty when it found nothing to edit.
    QString edit()
    {
        ZHistory &h = history();
        ZDesigner &d = designer();
        d.unselectAll();
        switch (below(19)) {
        case 0:
            if (ZSymbol *s = anySymbol()) {
                h.modifySymbolsPosition(
                    { s }, { s->position() + QPointF(between(-80, 80), between(-80, 80)) });
                return QStringLiteral("move");
            }
            break;
        case 1:
            if (ZSymbol *s = anySymbol()) {
                const QRectF r = s->editorRectOnSelf();
                h.modifySymbolEditorRect(s,
                                         QRectF(r.x(), r.y(), r.width() * between(0.5, 1.6),
                                                r.height() * between(0.5, 1.6)),
                                         0);
                return QStringLiteral("resize");
            }
            break;
        case 2:
            if (ZSymbol *s = anySymbol()) {
                d.select(s, true);
                h.rotateSymbols(between(-90, 90));
                return QStringLiteral("rotate");
            }
            break;
        case 3:
            if (ZSymbol *s = anySymbol()) {
                d.select(s, true);
                h.mirror(chance(0.5) ? QStringLiteral("LeftRight") : QStringLiteral("UpDown"));
                return QStringLiteral("mirror");
            }
            break;
        case 4:
            if (ZStyleShape *shape = anyShape()) {
                switch (below(3)) {
                case 0:
                    h.modifyItemAttribute(shape, QStringLiteral("roundPen"), !shape->roundPen());
                    break;
                case 1:
                    h.modifyItemAttribute(shape, QStringLiteral("lineWidth"), between(0, 12));
                    break;
                default:
                    h.modifyItemAttribute(shape, QStringLiteral("strokeColor"),
                                          QColor::fromRgb(m_random.generate() | 0xff000000u));
                }
                return QStringLiteral("style");
            }
            break;
        case 5:
            if (ZSymbol *s = anySymbol()) {
                h.addSymbolEffect(s, chance(0.5) ? Lib::effectGuid() : Lib::transformEffectGuid());
                return QStringLiteral("effect");
            }
            break;
        case 6:
            if (ZSymbol *s = anySymbol()) {
                h.modifySymbolFrame(
                    s, chance(0.5) ? Lib::photoFrameGuid() : Lib::rectangleFrameGuid());
                return QStringLiteral("frame");
            }
            break;
        case 7:
            // The text of a text visual or text shape (held by its attribute object).
            if (ZSymbol *s = anySymbol()) {
                auto *container = dynamic_cast<ZAttributeContainer *>(s->visual());
                QObject *attributes = container ? container->attribute() : nullptr;
                if (attributes && attributes->property("text").isValid()) {
                    h.modifyItemAttribute(s->visual(), QStringLiteral("text"),
                                          QStringLiteral("文字%1").arg(below(1000)));
                    return QStringLiteral("text");
                }
            }
            break;
        case 8: {
            // Renamed to a sibling's name, which the page makes unique.
            const QList<ZSymbol *> symbols = mainStage()->storedSymbols();
            if (symbols.size() >= 2) {
                ZSymbol *a = symbols.at(below(symbols.size()));
                ZSymbol *b = symbols.at(below(symbols.size()));
                h.modifyItemAttribute(a, QStringLiteral("name"), b->storedName());
                return QStringLiteral("rename");
            }
            break;
        }
        case 9: {
            const QList<ZSymbol *> symbols = mainStage()->storedSymbols();
            if (symbols.size() >= 3) {
                QList<ZSymbol *> chosen;
                for (int k = 0; k < 2 + below(3); ++k) {
                    ZSymbol *s = symbols.at(below(symbols.size()));
                    if (!chosen.contains(s))
                        chosen << s;
                }
                d.select(chosen, true);
                h.composeComponent(QString());
                return QStringLiteral("group");
            }
            break;
        }
        case 10: {
            QList<QObject *> groups;
            for (ZSymbol *s : mainStage()->storedSymbols()) {
                if (s->isPageVisual())
                    groups << s;
            }
            if (!groups.isEmpty()) {
                h.splitComponent({ groups.at(below(groups.size())) });
                return QStringLiteral("ungroup");
            }
            break;
        }
        case 11:
            if (ZSymbol *s = anySymbol()) {
                d.select(s, true);
                static const QStringList orders = { QStringLiteral("Top"), QStringLiteral("Bottom"),
                                                    QStringLiteral("Up"), QStringLiteral("Down") };
                h.orderSelection(orders.at(below(orders.size())));
                return QStringLiteral("reorder");
            }
            break;
        case 12:
            if (ZSymbol *s = makeSymbol()) {
                const QList<ZStage *> stages = document().stages();
                ZPage *page = stages.isEmpty() || chance(0.7) ? static_cast<ZPage *>(mainStage())
                                                              : stages.at(below(stages.size()));
                h.addSymbol(page, s);
                return QStringLiteral("add symbol");
            }
            break;
        case 13: {
            // Symbols are removed while the document holds more than ~40, so it keeps its size.
            const QList<ZSymbol *> symbols = topSymbols();
            if (symbols.size() > 40) {
                ZSymbol *s = symbols.at(below(symbols.size()));
                h.removeSymbol(s->page(), s);
                return QStringLiteral("remove symbol");
            }
            if (ZSymbol *s = makeSymbol()) {
                h.addSymbol(mainStage(), s);
                return QStringLiteral("add symbol");
            }
            break;
        }
        case 14: {
            const QList<ZStage *> stages = document().stages();
            if (stages.size() > 3 || (!stages.isEmpty() && chance(0.4))) {
                h.removeStage(stages.at(below(stages.size())));
                return QStringLiteral("remove page");
            }
            h.addStage(nullptr, below(stages.size() + 1));
            return QStringLiteral("add page");
        }
        case 15:
            return editMark();
        case 16:
            return editMap();
        case 17:
            return editChart();
        default:
            if (ZStyleShape *shape = anyShape()) {
                ZGeometry *geometry = shape->geometry();
                const int count = geometry ? geometry->controlPointCount() : 0;
                if (count > 0) {
                    const int index = below(count);
                    const QPointF p = geometry->controlPoint(index);
                    h.modifyGeometryControlPoint(
                        shape, index, p + QPointF(between(-30, 30), between(-30, 30)), true);
                    return QStringLiteral("control point");
                }
            }
        }
        return QString();
    }

    // Exact edits include resizes and control point moves, on shapes of every geometry.
    bool resizes() const { return m_resizes; }
    void setResizes(bool on) { m_resizes = on; }

private:
    QRandomGenerator64 m_random;
    qlonglong m_mergeId = 0;
    bool m_resizes = false;
};

} // namespace

class TestZLongSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_core.installTestTemplates());
        Lib library(m_core.templateFolder());
        QVERIFY(library.addStandardTemplates());
        QVERIFY(library.addShapeTemplates());
        QVERIFY(library.addShapeEditingTemplates());
        QVERIFY(addShippedVisuals(library, m_core.templateFolder(),
                                  { kCurveArrowGuid, kTwoFootArrowGuid, kMultiHeadArrowGuid,
                                    kMapGuid, kBarChartGuid, kPieChartGuid, kSplineChartGuid }));
        QVERIFY(m_core.start());
    }

    void cleanupTestCase() { m_core.stop(); }

    // Edits of marks and map sheets on a small document: undoing and redoing each step gives
    // its document back, and a save and reopen give the last one again. Edits that would grow
    // a framed symbol past the document's size limit are refused (refused: the last edit
    // changes nothing and leaves the undo stack as it was, an undone step still to redo) or,
    // in a group, leave that member as it was; either way the frame is still there after the
    // reopen.
    void markAndSheetEdits_data()
    {
        QTest::addColumn<int>("edit");
        QTest::addColumn<bool>("refused");
        QTest::newRow("mark point removed") << 0 << false;
        QTest::newRow("map sheet resized") << 1 << false;
        QTest::newRow("map sheet mirrored") << 2 << false;
        QTest::newRow("map sheet in a group resized") << 3 << false;
        // The head completed without its middle point is twice as long.
        QTest::newRow("framed mark: point removal past the size limit") << 4 << true;
        QTest::newRow("framed mark: tip moved past the size limit") << 5 << true;
        QTest::newRow("framed mark in a group resized past the size limit") << 6 << false;
        QTest::newRow("framed mark: resized past the size limit") << 7 << true;
        QTest::newRow("framed chart: resized past the size limit") << 8 << true;
        QTest::newRow("framed mark: point inserted past the size limit") << 9 << true;
    }
    void markAndSheetEdits()
    {
        QFETCH(int, edit);
        QFETCH(bool, refused);
        QVERIFY(document().create());
        stack()->clear();
        Session session(quint64(edit) + 1);
        ZSymbol *mark = session.makeSymbol(kCurveArrowGuid);
        ZSymbol *sheet = session.makeSymbol(kMapGuid);
        ZSymbol *marker = session.makeSymbol(Lib::circleShapeGuid());
        QVERIFY(mark && sheet && marker);
        mainStage()->appendSymbol(mark);
        mainStage()->appendSymbol(sheet);
        auto *map = qobject_cast<ZMapStage *>(sheet->visual());
        QVERIFY(map);
        marker->setPosition(map->mapContentRect().center());
        ZMapStage::setKeepsPageSize(marker->visual(), true);
        map->appendSymbol(marker);
        // A one-head arrow (or a bar chart) 5,000 wide with a frame and an effect.
        QPointer<ZSymbol> large;
        QPointer<ZStyleShape> largeShape;
        if (edit >= 4) {
            const QVariantList points { QPointF(0, 0), QPointF(2500, 0), QPointF(5000, 0) };
            const QVariantMap args = edit == 8
                ? QVariantMap { { QStringLiteral("rect"), QRectF(0, 0, 5000, 300) } }
                : QVariantMap { { QStringLiteral("points"), points } };
            auto *visual = qobject_cast<ZSymbolVisual *>(resource().createVisualByGuid(
                edit == 8 ? kBarChartGuid : kMultiHeadArrowGuid, args));
            QVERIFY(visual);
            largeShape = qobject_cast<ZStyleShape *>(visual);
            large = ZSymbol::createSymbol();
            large->setVisual(visual, true);
            mainStage()->appendSymbol(large);
            history().modifySymbolFrame(large, Lib::rectangleFrameGuid());
            history().addSymbolEffect(large, Lib::effectGuid());
            QVERIFY(large->frame() && large->effect());
            QCOMPARE(visual->editorRect().width(), 5000.0);
            stack()->clear();
        }

        QList<ZHistoryReplay::Edit> edits;
        switch (edit) {
        case 0:
            edits << [mark] {
                history().shapes().removeShapeControlPoint(qobject_cast<ZShape *>(mark->visual()),
                                                           1);
            };
            break;
        case 1:
            edits << [sheet] {
                const QRectF r = sheet->editorRectOnSelf();
                history().modifySymbolEditorRect(
                    sheet, QRectF(r.x(), r.y(), r.width() * 1.5, r.height() * 0.7), 0);
            };
            break;
        case 2:
            edits << [sheet] {
                designer().select(sheet, true);
                history().mirror(QStringLiteral("LeftRight"));
            };
            break;
        case 3:
        case 6:
            edits << [edit, mark, sheet, large] {
                designer().select(QList<ZSymbol *> { mark, edit == 6 ? large.data() : sheet },
                                  true);
                history().composeComponent(QString());
            } << [edit] {
                ZSymbol *group = nullptr;
                for (ZSymbol *s : mainStage()->storedSymbols()) {
                    if (s->isPageVisual() && !qobject_cast<ZMapStage *>(s->visual()))
                        group = s;
                }
                QVERIFY(group);
                const QRectF r = group->editorRectOnSelf();
                const double scale = edit == 6 ? 1.8 : 0.6;
                history().modifySymbolEditorRect(
                    group, QRectF(r.x(), r.y(), r.width() * scale, r.height() * 1.3), 0);
            };
            break;
        case 4:
            edits << [largeShape] { history().shapes().removeShapeControlPoint(largeShape, 1); };
            break;
        case 9:
            edits << [largeShape] {
                history().shapes().insertShapeControlPoint(largeShape, 2, 0, QPointF(3750, 9000));
            };
            break;
        case 7:
        case 8:
            edits << [large] {
                const QRectF r = large->editorRectOnSelf();
                history().modifySymbolEditorRect(large, QRectF(r.topLeft(), QSizeF(9000, 300)), 0);
            };
            break;
        default: {
            ZGeometry *geometry = largeShape->geometry();
            int tip = 0;
            while (tip < geometry->controlPointCount() &&
                   geometry->controlPoint(tip) != QPointF(5000, 0))
                ++tip;
            QVERIFY(tip < geometry->controlPointCount());
            edits << [largeShape, tip] {
                history().modifyGeometryControlPoint(largeShape, tip, QPointF(9000, 0), true);
            };
        }
        }
        QString failure;
        if (refused) {
            // A step to redo: the map sheet renamed, and the rename undone.
            const QJsonObject before = ZHistoryReplay::documentJson();
            history().modifyItemAttribute(sheet, QStringLiteral("name"), QStringLiteral("Sheet"));
            const QJsonObject renamed = ZHistoryReplay::documentJson();
            history().undo();
            QSignalSpy info(&logger(), &ZLogger::infoChanged);
            edits.last()();
            QCOMPARE(stack()->count(), 1);
            QCOMPARE(stack()->index(), 0);
            QVERIFY2(documentMatches(before, QStringLiteral("refused edit"), &failure),
                     qPrintable(failure));
            QVERIFY(!info.isEmpty());
            QCOMPARE(info.last().first().toString(),
                     QStringLiteral("Don't support symbol with effect or frame to set large size"));
            history().redo();
            QVERIFY2(
                documentMatches(renamed, QStringLiteral("redo after the refused edit"), &failure),
                qPrintable(failure));
        } else {
            QVERIFY2(ZHistoryReplay::run(edits, &failure, kTolerance), qPrintable(failure));
        }
        designer().unselectAll();
        if (edit >= 4) {
            // The symbol kept its frame, its effect and a box within the limit.
            QVERIFY(large && large->visual());
            QVERIFY(large->frame() && large->effect());
            const QRectF box = largeShape ? largeShape->geometry()->path().boundingRect()
                                          : large->visual()->editorRect();
            QVERIFY2(box.width() <= document().maxPixelWidth(),
                     qPrintable(QString::number(box.width())));
            QCOMPARE(large->visual()->editorRect(), box);
        }

        const QJsonObject end = ZHistoryReplay::documentJson();
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QUrl file = QUrl::fromLocalFile(folder.filePath(QStringLiteral("edits.zis")));
        QVERIFY(document().save(file));
        document().close();
        QVERIFY(document().open(file));
        QVERIFY2(documentMatches(end, QStringLiteral("save and reopen"), &failure),
                 qPrintable(failure));
        document().close();
    }

    // A document of simple shapes, saved and opened again: the session starts from a
    // document as the user opens it.
    static quint64 seedOf()
    {
        bool ok = false;
        const quint64 seed = envOr("ZEKRA_LONG_SESSION_SEED", QString()).toULongLong(&ok);
        return ok ? seed : QRandomGenerator::global()->generate64();
    }

    bool openShapes(Session &session, const QUrl &file)
    {
        if (!document().create())
            return false;
        // With resizes, shapes of every geometry: boxes, closed and open paths, and marks.
        const QStringList guids = session.resizes()
            ? QStringList { Lib::rectangleShapeGuid(), Lib::circleShapeGuid(),
                            Lib::polygonShapeGuid(),   Lib::regularPolygonShapeGuid(),
                            Lib::lineShapeGuid(),      kCurveArrowGuid }
            : QStringList { Lib::circleShapeGuid(), Lib::rectangleShapeGuid() };
        for (int k = 0; k < 12; ++k) {
            ZSymbol *s = session.makeSymbol(guids.at(k % guids.size()));
            if (!s)
                return false;
            mainStage()->appendSymbol(s);
        }
        if (!document().save(file))
            return false;
        document().close();
        if (!document().open(file))
            return false;
        stack()->clear();
        // The history's own limit, whatever a test set on the stack before.
        history().setUndoLimit(ZHistory::kDefaultUndoLimit);
        return stack()->undoLimit() == ZHistory::kDefaultUndoLimit;
    }

    void deepHistoryIsExact_data()
    {
        QTest::addColumn<quint64>("seed");
        QTest::addColumn<bool>("resizes");
        // 0: ZEKRA_LONG_SESSION_SEED, or one drawn now.
        QTest::newRow("drawn") << quint64(0) << false;
        // A turned group in a turned group, its shapes flipped and turned, split twice: the
        // second split's redo turned a shape about a centre that had kept an older rectangle.
        QTest::newRow("nested turned groups split") << quint64(6105429958552730569ULL) << false;
        // Resizes and control point moves among the edits, on paths, lines and marks too:
        // every step compared without tolerance, over many seeds.
        QTest::newRow("resizes, drawn") << quint64(0) << true;
        for (quint64 seed = 101; seed <= 124; ++seed)
            QTest::addRow("resizes, seed %llu", seed) << seed << true;
    }

    // 100 exact edits, each undone step by step, give every state back exactly (no
    // tolerance), down to the document as opened; 20 full undo and redo cycles after them
    // change nothing.
    void deepHistoryIsExact()
    {
        QFETCH(quint64, seed);
        QFETCH(bool, resizes);
        if (seed == 0)
            seed = seedOf();
        const QString tag = QStringLiteral("seed %1 (ZEKRA_LONG_SESSION_SEED=%1)").arg(seed);
        Session session(seed);
        session.setResizes(resizes);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QUrl file = QUrl::fromLocalFile(folder.filePath(QStringLiteral("deep.zis")));
        QVERIFY(openShapes(session, file));
        const QJsonObject opened = ZHistoryReplay::documentJson();

        QStringList log;
        QList<ZHistoryReplay::Edit> edits;
        for (int k = 0; k < ZHistory::kDefaultUndoLimit; ++k)
            edits << [&] { log << session.exactEdit(); };
        QString failure;
        QVERIFY2(ZHistoryReplay::run(edits, &failure),
                 qPrintable(tag + QStringLiteral(": ") + failure + QStringLiteral("\n") +
                            log.join(' ')));
        QCOMPARE(stack()->count(), 100);
        QCOMPARE(history().stepsModel().rowCount(), 100);
        const QJsonObject end = ZHistoryReplay::documentJson();

        for (int cycle = 0; cycle < 20; ++cycle) {
            QVERIFY(history().jumpTo(0));
            QVERIFY2(ZHistoryReplay::matches(opened, tag + QStringLiteral(", undone"), 0, &failure),
                     qPrintable(failure));
            QVERIFY(history().jumpTo(100));
            QVERIFY2(ZHistoryReplay::matches(end, tag + QStringLiteral(", redone"), 0, &failure),
                     qPrintable(failure));
        }
        designer().unselectAll();
        document().close();
    }

    void thousandEditsKeepTheLastHundred_data()
    {
        QTest::addColumn<quint64>("seed");
        // 0: ZEKRA_LONG_SESSION_SEED, or one drawn now.
        QTest::newRow("drawn") << quint64(0);
        // A rounded rectangle in a group: its corner ratio, taken back from the rounded handle
        // position when a step was redone, put the handle a unit in the last place off after
        // the next move.
        QTest::newRow("rounded rectangle in a group") << quint64(12460645853236322965ULL);
    }

    // In a session of 1,000 exact edits the history keeps the last 100; undoing them gives
    // the document as it was 100 edits before the end, exactly.
    void thousandEditsKeepTheLastHundred()
    {
        QFETCH(quint64, seed);
        if (seed == 0)
            seed = seedOf();
        const QString tag = QStringLiteral("seed %1 (ZEKRA_LONG_SESSION_SEED=%1)").arg(seed);
        Session session(seed);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QUrl file = QUrl::fromLocalFile(folder.filePath(QStringLiteral("thousand.zis")));
        QVERIFY(openShapes(session, file));

        QJsonObject hundredBefore;
        QMap<QString, int> counts;
        for (int k = 0; k < 1000; ++k) {
            if (k == 900)
                hundredBefore = ZHistoryReplay::documentJson();
            const int before = stack()->index();
            const QString name = session.exactEdit();
            ++counts[name];
            QVERIFY2(stack()->index() == std::min(before + 1, 100),
                     qPrintable(tag + QStringLiteral(", edit %1 (%2)").arg(k).arg(name)));
        }
        QStringList summary;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            summary << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
        qInfo("1,000 exact edits, %s: %s", qPrintable(tag), qPrintable(summary.join(", ")));
        designer().unselectAll();
        const QJsonObject end = ZHistoryReplay::documentJson();
        QCOMPARE(stack()->count(), 100);
        int undone = 0;
        while (history().canUndo()) {
            history().undo();
            ++undone;
        }
        QCOMPARE(undone, 100);
        QString failure;
        QVERIFY2(
            ZHistoryReplay::matches(hundredBefore, tag + QStringLiteral(", undone"), 0, &failure),
            qPrintable(failure));
        QVERIFY(history().jumpTo(100));
        QVERIFY2(ZHistoryReplay::matches(end, tag + QStringLiteral(", redone"), 0, &failure),
                 qPrintable(failure));
        document().close();
    }

    void session_data()
    {
        QTest::addColumn<quint64>("seed");
        // 0: ZEKRA_LONG_SESSION_SEED, or one drawn now.
        QTest::newRow("drawn") << quint64(0);
        // A map sheet's extent set back by undo was fitted again and came back a unit in the
        // last place off, and so did its members' places and points; a resized group with a
        // sheet in it the same.
        QTest::newRow("seed 107") << quint64(107);
        QTest::newRow("seed 118") << quint64(118);
        // A rounded rectangle's corner ratio, taken back from its rounded handle position at
        // reopen, put the handle a unit in the last place off.
        QTest::newRow("rounded rectangle reopened") << quint64(16471681609404650779ULL);
    }

    void session()
    {
        QFETCH(quint64, seed);
        const quint64 used = seed != 0 ? seed : seedOf();
        const int operations = envOr("ZEKRA_LONG_SESSION_OPS", QStringLiteral("1000")).toInt();
        // ZEKRA_LONG_SESSION_SEGMENT=1 checks after every edit, to find the one at fault.
        const int segmentSize =
            std::max(1, envOr("ZEKRA_LONG_SESSION_SEGMENT", QString::number(kSegment)).toInt());
        const QString tag = QStringLiteral("seed %1 (ZEKRA_LONG_SESSION_SEED=%1)").arg(used);
        qInfo("long session: %s, %d operations", qPrintable(tag), operations);

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QUrl file = QUrl::fromLocalFile(folder.filePath(QStringLiteral("session.zis")));

        QVERIFY(document().create());
        stack()->clear();
        stack()->setUndoLimit(0);
        Session session(used);
        // About 50 symbols of every kind, the shipped marks, map sheet and charts among them.
        for (const QString &guid : { kCurveArrowGuid, kTwoFootArrowGuid, kMultiHeadArrowGuid,
                                     kMapGuid, kBarChartGuid, kPieChartGuid, kSplineChartGuid }) {
            ZSymbol *s = session.makeSymbol(guid);
            QVERIFY2(s, qPrintable(guid));
            mainStage()->appendSymbol(s);
        }
        for (int k = 0; k < 43; ++k) {
            if (ZSymbol *s = session.makeSymbol())
                mainStage()->appendSymbol(s);
        }
        QVERIFY(document().save(file));
        document().close();
        QVERIFY(document().open(file));

        QString failure;
        int done = 0;
        // The edits that added a step, by kind, for the closing line.
        QMap<QString, int> counts;
        while (done < operations) {
            stack()->clear();
            const QJsonObject start = ZHistoryReplay::documentJson();
            const int segment = std::min(segmentSize, operations - done);
            QStringList log;
            for (int k = 0; k < segment; ++k) {
                const int before = stack()->index();
                const QString name = session.edit();
                log << QStringLiteral("%1:%2").arg(done + k).arg(name);
                if (stack()->index() > before)
                    ++counts[name];
                // At random a few undos, then as many redos.
                if (session.chance(0.3)) {
                    const int n = 1 + session.below(3);
                    int undone = 0;
                    for (; undone < n && history().canUndo(); ++undone)
                        history().undo();
                    for (int r = 0; r < undone; ++r)
                        history().redo();
                }
            }
            done += segment;
            designer().unselectAll();
            const QString where = tag +
                QStringLiteral(", after edit %1 (%2)")
                    .arg(done)
                    .arg(log.mid(std::max(0, log.size() - 8)).join(' '));
            const QJsonObject end = ZHistoryReplay::documentJson();
            while (history().canUndo())
                history().undo();
            QVERIFY2(
                documentMatches(start, QStringLiteral("undo to the start, ") + where, &failure),
                qPrintable(failure));
            while (history().canRedo())
                history().redo();
            QVERIFY2(documentMatches(end, QStringLiteral("redo to the end, ") + where, &failure),
                     qPrintable(failure));
            QVERIFY2(document().save(file), qPrintable(where));
            document().close();
            QVERIFY2(document().open(file), qPrintable(where));
            stack()->setUndoLimit(0);
            QVERIFY2(documentMatches(end, QStringLiteral("save and reopen, ") + where, &failure),
                     qPrintable(failure));
        }
        QStringList summary;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            summary << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
        qInfo("long session: %d symbols on the main stage, %d pages; steps: %s",
              mainStage()->storedSymbols().size(), document().stageCount(),
              qPrintable(summary.join(QStringLiteral(", "))));
        document().close();
    }

private:
    ZekraCoreFixture m_core;
};

ZEKRA_TEST_MAIN(TestZLongSession)
#include "tst_zlongsession.moc"
