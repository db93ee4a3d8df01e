// A long editing session through the history, checked: random edits of every kind the core
// test templates give (move, resize, rotate, mirror, style, effect, frame, text, rename,
// group and ungroup, reorder, symbols and pages added and removed, control points), each
// followed at random by undos and redos. At every checkpoint undoing to the start gives the
// document the segment began with, redoing to the end gives the document before the undos,
// and a save and reopen give the same document again; the next segment starts from the
// reopened document.
//
// Seeded and reproducible: ZEKRA_LONG_SESSION_SEED gives the seed (else one is drawn and
// printed with any failure), ZEKRA_LONG_SESSION_OPS the number of edits (1,000 by default),
// ZEKRA_LONG_SESSION_SEGMENT the edits between checkpoints (50).
#include "ZHistoryReplay.h"
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZAttributeContainer.h"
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
#include "visuals/ZStyleShape.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUndoStack>

using Lib = ZTestTemplateLibrary;

namespace {

// Numbers may differ in their last digits after turning about a centre and back.
constexpr double kTolerance = 1e-9;
// Edits between two checkpoints.
constexpr int kSegment = 50;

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

    // A new symbol of one of the kinds at a random place; the caller adds it to a page.
    ZSymbol *makeSymbol()
    {
        static const QStringList guids = {
            Lib::rectangleShapeGuid(), Lib::lineShapeGuid(),           Lib::polygonShapeGuid(),
            Lib::textShapeGuid(),      Lib::regularPolygonShapeGuid(), Lib::circleShapeGuid(),
            Lib::visualGuid(),         Lib::textVisualGuid()
        };
        const QString guid = guids.at(below(guids.size()));
        auto *visual =
            qobject_cast<ZSymbolVisual *>(resource().createVisualByGuid(guid, QVariant()));
        if (!visual)
            return nullptr;
        ZSymbol *symbol = ZSymbol::createSymbol();
        symbol->setVisual(visual, true);
        const QRectF rect(0, 0, between(20, 300), between(20, 200));
        if (auto *shape = qobject_cast<ZStyleShape *>(visual)) {
            shape->geometry()->resetEditorRect(rect, false);
            // A set corner radius: an unset one is not stored.
            shape->geometry()->setProperty("radiu", between(0, 10));
        } else {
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

    // One random edit; returns its name for the log, or empty when it found nothing to edit.
    QString edit()
    {
        ZHistory &h = history();
        ZDesigner &d = designer();
        d.unselectAll();
        switch (below(16)) {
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

private:
    QRandomGenerator64 m_random;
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
        QVERIFY(m_core.start());
    }

    void cleanupTestCase() { m_core.stop(); }

    void session()
    {
        bool ok = false;
        const quint64 seed = envOr("ZEKRA_LONG_SESSION_SEED", QString()).toULongLong(&ok);
        const quint64 used = ok ? seed : QRandomGenerator::global()->generate64();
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
        for (int k = 0; k < 50; ++k) {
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
