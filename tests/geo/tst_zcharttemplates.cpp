// The shipped pie, bar and spline chart templates on the page view: a new chart shows its
// sample table in its rectangle, a table typed in the panel's grid or imported from a CSV file
// saves and reopens with the same pixels, and every change of the panel is one undo step that
// puts the pixels back.
#include "ZPageViewFixture.h"
#include "ZQuickItems.h"
#include "ZTestFiles.h"
#include "ZTestWaits.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZAttributeEditor.h"
#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "editing/ZHistory.h"
#include "geo/zchart/ZBarChart.h"
#include "geo/zchart/ZChartView.h"
#include "geo/zchart/ZPieChart.h"
#include "geo/zchart/ZSplineChart.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"

#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QQuickView>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QVariantMap>

namespace {

const QString kPieGuid = QStringLiteral("B62D1430-A4D2-465F-B68A-5EDEFFA8D68A");
const QString kBarGuid = QStringLiteral("7B4B524C-4F25-4304-99D2-1AD8716D7257");
const QString kSplineGuid = QStringLiteral("F0B2E0C5-0906-433E-B5E6-01BE078F22A6");

// The chart's place on the stage.
const QRectF kChartRect(150, 120, 360, 260);

ZChartView *viewOf(ZSymbol *symbol)
{
    auto *visual = symbol ? qobject_cast<ZSymbolVisual *>(symbol->visual()) : nullptr;
    return visual ? visual->findChild<ZChartView *>(QStringLiteral("chartView")) : nullptr;
}

QObject *attributesOf(ZSymbol *symbol)
{
    auto *visual = symbol ? qobject_cast<ZSymbolVisual *>(symbol->visual()) : nullptr;
    return visual ? visual->attribute() : nullptr;
}

QStringList texts(const QVariantList &list)
{
    QStringList out;
    for (const QVariant &value : list)
        out << value.toString();
    return out;
}

} // namespace

class TestZChartTemplates : public QObject
{
    Q_OBJECT

    // A chart of the template guid covering kChartRect of the stage, added through the history
    // with the other symbols hidden, so that the window shows the chart alone on the page.
    ZSymbol *addChart(const QString &guid)
    {
        for (ZSymbol *symbol : m_fixture.symbols())
            symbol->setVisibleVs(false);
        auto *visual = qobject_cast<ZSymbolVisual *>(
            resource().createVisualByGuid(guid, QVariantMap { { "rect", kChartRect } }));
        if (!visual)
            return nullptr;
        ZSymbol *symbol = ZSymbol::createSymbol();
        symbol->setVisual(visual, true);
        history().addSymbol(m_fixture.stage(), symbol);
        return symbol;
    }

    // The window's pixels over the chart view of symbol, from a new frame.
    QImage chartPixels(ZSymbol *symbol)
    {
        ZChartView *view = viewOf(symbol);
        if (!view)
            return QImage();
        const QImage frame = m_fixture.grabWindow();
        const QPoint topLeft = ZPageViewFixture::toWindow(view, QPointF(0, 0));
        const QPoint bottomRight =
            ZPageViewFixture::toWindow(view, QPointF(view->width(), view->height()));
        return frame.copy(QRect(topLeft, bottomRight));
    }

    // The panel of symbol's chart, aimed at it.
    ZAttributeEditor *panelOf(ZSymbol *symbol)
    {
        auto *visual = symbol ? qobject_cast<ZSymbolVisual *>(symbol->visual()) : nullptr;
        return visual ? visual->attributeEditor() : nullptr;
    }

    // Types text into the cell (row, col) of the panel's table grid, as the grid reports a
    // finished edit; row -1 holds the column names, column -1 the row names.
    bool typeCell(ZAttributeEditor *panel, int row, int col, const QString &text)
    {
        auto *bubble = panel->findChild<QQuickItem *>(QStringLiteral("tableBubble"));
        if (!bubble)
            return false;
        if (!bubble->property("isPopup").toBool())
            QMetaObject::invokeMethod(bubble, "show", Q_ARG(QVariant, 0), Q_ARG(QVariant, 20));
        QQuickItem *cell = findItem(bubble, QStringLiteral("cell_%1_%2").arg(row).arg(col));
        return cell &&
            QMetaObject::invokeMethod(cell, "updateValue", Q_ARG(QVariant, text),
                                      Q_ARG(QVariant, QVariant(false)));
    }

    // Calls the panel's method; its result goes to result when given.
    bool callPanel(ZAttributeEditor *panel, const char *method, const QVariant &argument = {},
                   QVariant *result = nullptr)
    {
        QVariant value;
        const bool called = argument.isValid()
            ? QMetaObject::invokeMethod(panel, method, Q_RETURN_ARG(QVariant, value),
                                        Q_ARG(QVariant, argument))
            : QMetaObject::invokeMethod(panel, method, Q_RETURN_ARG(QVariant, value));
        if (result)
            *result = value;
        return called;
    }

    // Imports the file through the panel; its answer whether the file gave a table.
    bool importTable(ZAttributeEditor *panel, const QUrl &file)
    {
        QVariant imported;
        return callPanel(panel, "importTable", file, &imported) && imported.toBool();
    }

    // A CSV table of three rows and two columns.
    QUrl writeCsv(const QString &name)
    {
        const QString path = m_files.filePath(name);
        if (!ZTestFiles::writeBytes(path,
                                    QByteArray("城市,人口,面积\n甲,12,30\n乙,7,45\n丙,20,15\n")))
            return QUrl();
        return QUrl::fromLocalFile(path);
    }

private slots:
    void initTestCase()
    {
        const QString library = ZekraCoreFixture::shippedTemplateFolder();
        QVERIFY2(QFileInfo(library).isDir(), qPrintable(library));
        QVERIFY(m_fixture.startOnLibrary(library));
        QVERIFY(m_files.isValid());
    }
    void cleanupTestCase() { m_fixture.stop(); }

    void init() { QVERIFY(m_fixture.setUpPage()); }
    void cleanup() { m_fixture.tearDownPage(); }

    // A new chart lies in the dragged rectangle with the chart view filling it, is drawn by its
    // style from the template's sample table, and shows it: colours other than the page's
    // white inside the rectangle.
    void newChartShowsSample_data()
    {
        QTest::addColumn<QString>("guid");
        QTest::addColumn<QString>("styleClass");
        QTest::newRow("pie") << kPieGuid << "ZPieChart";
        QTest::newRow("bar") << kBarGuid << "ZBarChart";
        QTest::newRow("spline") << kSplineGuid << "ZSplineChart";
    }
    void newChartShowsSample()
    {
        QFETCH(QString, guid);
        QFETCH(QString, styleClass);
        ZSymbol *symbol = addChart(guid);
        QVERIFY(symbol);
        ZChartView *view = viewOf(symbol);
        QVERIFY(view);
        QVERIFY(view->style());
        QCOMPARE(QString::fromLatin1(view->style()->metaObject()->className()), styleClass);
        QVERIFY(view->rowCount() > 0 && view->colCount() > 0);
        QCOMPARE(view->values().size(), view->rowCount() * view->colCount());
        const QRectF onStage =
            view->mapRectToItem(m_fixture.stage(), QRectF(0, 0, view->width(), view->height()));
        QCOMPARE(onStage, kChartRect);

        const QImage pixels = chartPixels(symbol);
        QVERIFY(!pixels.isNull());
        int coloured = 0;
        for (int y = 0; y < pixels.height(); y += 2) {
            for (int x = 0; x < pixels.width(); x += 2) {
                const QColor c = pixels.pixelColor(x, y);
                if (qMax(c.red(), qMax(c.green(), c.blue())) -
                        qMin(c.red(), qMin(c.green(), c.blue())) >
                    60)
                    ++coloured;
            }
        }
        QVERIFY2(coloured > 200, qPrintable(QString::number(coloured)));
        m_fixture.saveScreenshot(QStringLiteral("chart_") + QLatin1String(QTest::currentDataTag()));
    }

    // A table typed into the grid, and one imported from a CSV file, save and reopen with the
    // same pixels; a pie switched to three dimensions reopens so.
    void tableSavesAndReopens_data()
    {
        QTest::addColumn<QString>("guid");
        QTest::addColumn<bool>("imported");
        QTest::newRow("pie typed") << kPieGuid << false;
        QTest::newRow("pie imported, 3D") << kPieGuid << true;
        QTest::newRow("bar typed") << kBarGuid << false;
        QTest::newRow("bar imported") << kBarGuid << true;
        QTest::newRow("spline typed") << kSplineGuid << false;
        QTest::newRow("spline imported") << kSplineGuid << true;
    }
    void tableSavesAndReopens()
    {
        QFETCH(QString, guid);
        QFETCH(bool, imported);
        ZSymbol *symbol = addChart(guid);
        QVERIFY(symbol);
        ZAttributeEditor *panel = panelOf(symbol);
        QVERIFY(panel);
        ZChartView *view = viewOf(symbol);
        const QImage sample = chartPixels(symbol);

        QStringList rows;
        QStringList cols;
        QVector<double> values;
        if (imported) {
            QVERIFY(importTable(panel, writeCsv(QStringLiteral("table.csv"))));
            rows = QStringList { "甲", "乙", "丙" };
            cols = QStringList { "人口", "面积" };
            values = { 12, 30, 7, 45, 20, 15 };
            if (guid == kPieGuid) {
                QVERIFY(clickMouseArea(findItem(panel, QStringLiteral("pageTab_2"))));
                QVERIFY(findItem(panel, QStringLiteral("pieStyle_1"))->isVisible());
                QVERIFY(clickMouseArea(findItem(panel, QStringLiteral("pieStyle_1"))));
            }
        } else {
            QVERIFY(typeCell(panel, -1, 0, QStringLiteral("春")));
            QVERIFY(typeCell(panel, 0, -1, QStringLiteral("收入")));
            QVERIFY(typeCell(panel, 0, 1, QStringLiteral("75.5")));
            QVERIFY(callPanel(panel, "addRow"));
            QVERIFY(typeCell(panel, view->rowCount() - 1, 0, QStringLiteral("40")));
            rows = view->rowNames();
            cols = view->colNames();
            values = view->values();
            QCOMPARE(rows.first(), QStringLiteral("收入"));
            QCOMPARE(cols.first(), QStringLiteral("春"));
            QCOMPARE(values.at(1), 75.5);
            QCOMPARE(values.at((rows.size() - 1) * cols.size()), 40.0);
        }
        QCOMPARE(view->rowNames(), rows);
        QCOMPARE(view->colNames(), cols);
        QCOMPARE(view->values(), values);
        const QImage edited = chartPixels(symbol);
        QVERIFY(edited != sample);

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QUrl file = QUrl::fromLocalFile(folder.filePath(QStringLiteral("chart.zis")));
        QVERIFY(document().save(file));
        document().close();
        QVERIFY(document().open(file));
        ZSymbol *reopened = nullptr;
        QVERIFY(document().mainStage());
        for (ZSymbol *child : document().mainStage()->symbolChildren()) {
            if (viewOf(child))
                reopened = child;
        }
        QVERIFY(reopened);
        ZChartView *reopenedView = viewOf(reopened);
        QCOMPARE(reopenedView->rowNames(), rows);
        QCOMPARE(reopenedView->colNames(), cols);
        QCOMPARE(reopenedView->values(), values);
        QCOMPARE(texts(attributesOf(reopened)->property("rows").toList()), rows);
        if (imported && guid == kPieGuid) {
            auto *pie = qobject_cast<ZPieChart *>(reopenedView->style());
            QVERIFY(pie);
            QCOMPARE(int(pie->pieStyle()), int(ZPieChart::Pie3D));
        }
        QTRY_COMPARE(chartPixels(reopened), edited);
    }

    // A cell edit, a new row and an import are one undo step each, and undoing them puts the
    // table and the pixels back; a file that gives no table changes nothing and adds no step.
    void tableEditsUndo()
    {
        ZSymbol *symbol = addChart(kBarGuid);
        QVERIFY(symbol);
        ZAttributeEditor *panel = panelOf(symbol);
        QVERIFY(panel);
        ZChartView *view = viewOf(symbol);
        QUndoStack *stack = history().undoStack();
        QVERIFY(stack);
        const QImage before = chartPixels(symbol);
        const QStringList rows = view->rowNames();
        const QVector<double> values = view->values();

        const int steps = stack->index();
        QVERIFY(typeCell(panel, 1, 2, QStringLiteral("90")));
        QCOMPARE(stack->index(), steps + 1);
        QCOMPARE(view->getData(1, 2), 90.0);
        QVERIFY(chartPixels(symbol) != before);
        // The same value again, and a value that is no number, push nothing.
        QVERIFY(typeCell(panel, 1, 2, QStringLiteral("90")));
        QVERIFY(typeCell(panel, 1, 2, QStringLiteral("abc")));
        QCOMPARE(stack->index(), steps + 1);
        history().undo();
        QCOMPARE(view->values(), values);
        QCOMPARE(chartPixels(symbol), before);

        QVERIFY(callPanel(panel, "addRow"));
        QVERIFY(callPanel(panel, "addColumn"));
        QCOMPARE(stack->index(), steps + 2);
        QCOMPARE(view->rowCount(), rows.size() + 1);
        QCOMPARE(view->values().size(), view->rowCount() * view->colCount());
        // Column c of row r keeps its value in the wider table.
        QCOMPARE(view->getData(1, 2), values.at(1 * (values.size() / rows.size()) + 2));
        QCOMPARE(view->getData(1, view->colCount() - 1), 0.0);
        history().undo();
        history().undo();
        QCOMPARE(view->rowNames(), rows);
        QCOMPARE(view->values(), values);

        QVERIFY(importTable(panel, writeCsv(QStringLiteral("undo.csv"))));
        QCOMPARE(stack->index(), steps + 1);
        QCOMPARE(view->rowCount(), 3);
        history().undo();
        QCOMPARE(view->rowNames(), rows);
        QCOMPARE(view->values(), values);
        QCOMPARE(chartPixels(symbol), before);

        const QString notTable = m_files.filePath(QStringLiteral("notes.txt"));
        QVERIFY(ZTestFiles::writeBytes(notTable, QByteArray("a,b\n1,2\n")));
        QVERIFY(!importTable(panel, QUrl::fromLocalFile(notTable)));
        QCOMPARE(stack->index(), steps);
        QCOMPARE(view->rowNames(), rows);
    }

    // The panel's settings reach the chart, each as one undo step that puts the old value
    // back.
    void settingsUndo_data()
    {
        QTest::addColumn<QString>("guid");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("3D pie") << kPieGuid << "pieStyle_1"
                                << "pieStyle" << QVariant(1);
        QTest::newRow("pie over a shadow") << kPieGuid << "pieStyle_2"
                                           << "pieStyle" << QVariant(2);
        QTest::newRow("pie count of sectors") << kPieGuid << "dataControl_0"
                                              << "dataControlMode" << QVariant(0);
        QTest::newRow("no legend") << kBarGuid << "legend_0"
                                   << "legendStyle" << QVariant(-1);
        QTest::newRow("palette") << kSplineGuid << "palette_2"
                                 << "dataPalette"
                                 << QVariant(QStringList { "#3d8fd6", "#5aae4a", "#2bb3a8",
                                                           "#6a5acd", "#89c4f4", "#1f5f8b" });
        QTest::newRow("text colour") << kBarGuid << "textColor_3"
                                     << "textColor" << QVariant(QColor("#a00000"));
        QTest::newRow("swap") << kPieGuid << "swapRowCol"
                              << "swapRowCol" << QVariant(true);
        QTest::newRow("radius") << kPieGuid << "radius"
                                << "radius" << QVariant(0.5);
        QTest::newRow("donut") << kPieGuid << "donutWidth"
                               << "donutWidth" << QVariant(0.3);
        QTest::newRow("start angle") << kPieGuid << "startAngle"
                                     << "startAngle" << QVariant(90.0);
        QTest::newRow("labels") << kPieGuid << "labelStyle"
                                << "labelStyle" << QVariant(3);
    }
    void settingsUndo()
    {
        QFETCH(QString, guid);
        QFETCH(QString, control);
        QFETCH(QString, attribute);
        QFETCH(QVariant, value);
        ZSymbol *symbol = addChart(guid);
        QVERIFY(symbol);
        ZAttributeEditor *panel = panelOf(symbol);
        QVERIFY(panel);
        QObject *attributes = attributesOf(symbol);
        ZChartView *view = viewOf(symbol);
        // The legend choices are none, side by side and one under the other.
        if (control == QLatin1String("legend_0"))
            QCOMPARE(int(view->legendStyle()), int(ZChartView::DefaultVLegend));
        const QVariant old = attributes->property(qPrintable(attribute));
        const QImage before = chartPixels(symbol);
        QUndoStack *stack = history().undoStack();
        const int steps = stack->index();

        QQuickItem *item = findItem(panel, control);
        QVERIFY2(item, qPrintable(control));
        // The tab of the page that holds the control shows it.
        for (QQuickItem *up = item; up; up = up->parentItem()) {
            if (up->objectName().endsWith(QLatin1String("Page")))
                panel->setProperty("page", up->objectName().chopped(4));
        }
        QVERIFY(item->isVisible());
        if (item->metaObject()->indexOfMethod("updateChecked(bool)") >= 0)
            QVERIFY(QMetaObject::invokeMethod(item, "updateChecked", Q_ARG(bool, value.toBool())));
        else if (item->metaObject()->indexOfSignal("updateValue(QVariant,QVariant)") >= 0)
            QVERIFY(QMetaObject::invokeMethod(item, "updateValue", Q_ARG(QVariant, value),
                                              Q_ARG(QVariant, QVariant(false))));
        else if (item->metaObject()->indexOfSignal("activated(int)") >= 0)
            QVERIFY(QMetaObject::invokeMethod(item, "activated", Q_ARG(int, value.toInt())));
        else
            QVERIFY(clickMouseArea(item));
        QCOMPARE(stack->index(), steps + 1);

        const QVariant now = attributes->property(qPrintable(attribute));
        if (value.userType() == QMetaType::QStringList)
            QCOMPARE(texts(now.toList()), value.toStringList());
        else if (value.userType() == QMetaType::QColor)
            QCOMPARE(now.value<QColor>(), value.value<QColor>());
        else
            QCOMPARE(now.toString(), value.toString());
        // What the chart reads: the view's setting, or the pie's own.
        QObject *reader = view->property(qPrintable(attribute)).isValid()
            ? static_cast<QObject *>(view)
            : static_cast<QObject *>(view->style());
        QVERIFY(reader);
        if (value.userType() == QMetaType::QStringList)
            QCOMPARE(view->palette().size(), value.toStringList().size());
        else if (value.userType() == QMetaType::QColor)
            QCOMPARE(view->textColor(), value.value<QColor>());
        else
            QCOMPARE(reader->property(qPrintable(attribute)).toDouble(), value.toDouble());

        history().undo();
        QCOMPARE(attributes->property(qPrintable(attribute)).toString(), old.toString());
        QTRY_COMPARE(chartPixels(symbol), before);
    }

private:
    ZPageViewFixture m_fixture;
    QTemporaryDir m_files;
};

ZEKRA_TEST_MAIN(TestZChartTemplates)
#include "tst_zcharttemplates.moc"
