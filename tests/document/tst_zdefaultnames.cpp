// The names new symbols and pages get: a word per kind of symbol and the next number among
// the symbols of the page ("形状1", "形状2", "组合1"), a count that starts again on every page;
// new pages "页面1", "页面2"; and names that a loaded document carries, English ones of earlier
// versions among them, kept as they were saved.
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "MilitaryMark/ZMilitaryGeometry.h"
#include "document/ZDefaultNames.h"
#include "document/ZDocument.h"
#include "document/ZKnownTemplates.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "document/storage/ZFolderSave.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "geo/MapStage/ZMapStage.h"
#include "runtime/ZekraCore.h"
#include "visuals/CommonGeometry/ZRectangle.h"
#include "visuals/SvgImage/ZSvgImage.h"
#include "visuals/ZStyleShape.h"

#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <memory>

namespace {

ZStyleShape *rectangleShape()
{
    auto *shape = new ZStyleShape(false);
    shape->setGeometry(new ZRectangle(), true);
    return shape;
}

ZSymbolVisual *templateVisual(const QString &guid)
{
    auto *visual = new ZSymbolVisual();
    visual->setGuidTemplate(guid);
    return visual;
}

ZSymbol *symbolOf(ZSymbolVisual *visual)
{
    ZSymbol *symbol = ZSymbol::createSymbol();
    if (visual)
        symbol->setVisual(visual, true);
    return symbol;
}

QStringList childNames(const ZPage *page)
{
    QStringList names;
    for (const ZSymbol *child : page->symbolChildren())
        names << child->name();
    return names;
}

// childNames in sorted order, for pages whose stacking order is not the point.
QStringList sortedNames(const ZPage *page)
{
    QStringList names = childNames(page);
    names.sort();
    return names;
}

} // namespace

class TestZDefaultNames : public QObject
{
    Q_OBJECT

private:
    ZekraCoreFixture m_core;
    QTemporaryDir m_dir;

    // A new visual of the kind that the table row names.
    ZSymbolVisual *makeVisual(const QString &maker)
    {
        if (maker == QLatin1String("shape"))
            return rectangleShape();
        if (maker == QLatin1String("military mark")) {
            ZStyleShape *shape = rectangleShape();
            shape->setGeometry(new ZMilitaryGeometry(), true);
            return shape;
        }
        if (maker == QLatin1String("group"))
            return new ZPage();
        if (maker == QLatin1String("map sheet"))
            return new ZMapStage();
        if (maker == QLatin1String("svg class"))
            return new ZSvgImage();
        if (maker == QLatin1String("video") || maker == QLatin1String("audio")) {
            // A player template: its attributes hold a video or an audio argument.
            const QByteArray type = maker == QLatin1String("video") ? "ZVideoUrl" : "ZAudioUrl";
            return qobject_cast<ZSymbolVisual *>(m_core.createQml(
                "import Zekra 1.0\nZSymbolVisual { ZAttribute { property var clip: " + type +
                " {} } }"));
        }
        if (maker == QLatin1String("plain visual"))
            return new ZSymbolVisual();
        if (maker == QLatin1String("no visual"))
            return nullptr;
        // A template GUID.
        return templateVisual(maker);
    }

    ZSymbol *newSymbol(const QString &maker)
    {
        ZSymbolVisual *visual = makeVisual(maker);
        if (!visual && maker != QLatin1String("no visual"))
            return nullptr;
        return symbolOf(visual);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_core.installTestTemplates());
        QVERIFY(m_core.start());
    }

    void cleanupTestCase() { m_core.stop(); }

    void init() { QVERIFY(document().create()); }

    // Every kind has its word; the symbols of a page count 1, 2, 3 whether they join one by
    // one or together, and a group's page counts from 1 again.
    void symbolNamesByKind_data()
    {
        QTest::addColumn<QString>("maker");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");

        const auto row = [](const char *name, const QString &maker, const QString &word) {
            QTest::newRow(name) << maker << word + QLatin1Char('1') << word + QLatin1Char('2');
        };
        row("shape", QStringLiteral("shape"), QStringLiteral("形状"));
        row("military mark", QStringLiteral("military mark"), QStringLiteral("军标"));
        row("group", QStringLiteral("group"), QStringLiteral("组合"));
        row("map sheet", QStringLiteral("map sheet"), QStringLiteral("地图"));
        row("map sheet template", ZKnownTemplates::MapSheet, QStringLiteral("地图"));
        row("picture", ZKnownTemplates::ImageVisual, QStringLiteral("图片"));
        row("svg", ZKnownTemplates::SvgVisual, QStringLiteral("矢量图"));
        row("svg class", QStringLiteral("svg class"), QStringLiteral("矢量图"));
        row("text", ZKnownTemplates::TextVisual, QStringLiteral("文字"));
        row("plain text", ZKnownTemplates::PlainTextVisual, QStringLiteral("文字"));
        row("text shape", ZKnownTemplates::TextShape, QStringLiteral("文字"));
        row("canvas", ZKnownTemplates::CanvasVisual, QStringLiteral("画布"));
        row("3D", ZKnownTemplates::ThreeDVisual, QStringLiteral("三维"));
        row("pie chart", ZKnownTemplates::PieChart, QStringLiteral("图表"));
        row("bar chart", ZKnownTemplates::BarChart, QStringLiteral("图表"));
        row("spline chart", ZKnownTemplates::SplineChart, QStringLiteral("图表"));
        row("thematic map", ZKnownTemplates::ThematicMap, QStringLiteral("专题图"));
        row("scale bar", ZKnownTemplates::ScaleBar, QStringLiteral("比例尺"));
        row("video", QStringLiteral("video"), QStringLiteral("视频"));
        row("audio", QStringLiteral("audio"), QStringLiteral("音频"));
        row("unknown template", ZTestTemplateLibrary::visualGuid(), QStringLiteral("图层"));
        row("plain visual", QStringLiteral("plain visual"), QStringLiteral("图层"));
        row("no visual", QStringLiteral("no visual"), QStringLiteral("图层"));
    }

    void symbolNamesByKind()
    {
        QFETCH(QString, maker);
        QFETCH(QString, first);
        QFETCH(QString, second);
        ZStage *page = document().mainStage();
        QVERIFY(page);

        ZSymbol *one = newSymbol(maker);
        QVERIFY(one);
        page->appendSymbol(one);
        QCOMPARE(one->storedName(), first);
        ZSymbol *two = newSymbol(maker);
        ZSymbol *three = newSymbol(maker);
        QVERIFY(two && three);
        page->appendSymbols({ two, three });
        QCOMPARE(two->storedName(), second);
        const QString word = first.chopped(1);
        QCOMPARE(three->storedName(), word + QLatin1Char('3'));
        // The word names the kind alone: a symbol of another kind does not count.
        ZSymbol *shape = newSymbol(QStringLiteral("shape"));
        page->appendSymbol(shape);
        if (word != QStringLiteral("形状"))
            QCOMPARE(shape->storedName(), QStringLiteral("形状1"));

        // A group's page counts its own symbols.
        ZSymbol *group = newSymbol(QStringLiteral("group"));
        page->appendSymbol(group);
        auto *inner = qobject_cast<ZPage *>(group->visual());
        ZSymbol *member = newSymbol(maker);
        inner->appendSymbol(member);
        QCOMPARE(member->storedName(), first);
    }

    // A new name counts above the largest number of its word on the page, steps past names
    // taken, and leaves names of other words, names the user gave and copies alone.
    void numberingOnAPage_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("empty page") << QStringList() << QStringList { "形状1", "形状2" };
        QTest::newRow("after a gap")
            << QStringList { "形状1", "形状5" } << QStringList { "形状6", "形状7" };
        QTest::newRow("other words and user names")
            << QStringList { "组合4", "形状x", "我的形状9", "形状 2" }
            << QStringList { "形状1", "形状2" };
        QTest::newRow("old English names") << QStringList { "ShapePath", "ShapePath1", "Symbol 3" }
                                           << QStringList { "形状1", "形状2" };
        // A number that does not fit an int is not counted.
        QTest::newRow("number too large")
            << QStringList { "形状99999999999" } << QStringList { "形状1", "形状2" };
        QTest::newRow("leading zeros")
            << QStringList { "形状007" } << QStringList { "形状8", "形状9" };
    }

    void numberingOnAPage()
    {
        QFETCH(QStringList, existing);
        QFETCH(QStringList, expected);
        ZStage *page = document().mainStage();
        for (const QString &name : existing) {
            ZSymbol *symbol = symbolOf(rectangleShape());
            symbol->setName(name);
            page->appendSymbol(symbol);
        }
        QCOMPARE(childNames(page), existing);
        QStringList made;
        for (int i = 0; i < expected.size(); ++i) {
            ZSymbol *symbol = symbolOf(rectangleShape());
            page->appendSymbol(symbol);
            made << symbol->storedName();
        }
        QCOMPARE(made, expected);
        QCOMPARE(childNames(page), existing + expected);
    }

    // Numbers never repeat a name already on the page, even one whose number was not counted.
    void nextNameStepsPastTakenNames()
    {
        const QSet<QString> names { QStringLiteral("页面2147483648"),
                                    QStringLiteral("页面2147483647") };
        // 2147483647 fits an int and is the largest counted; the next one is taken.
        QCOMPARE(ZDefaultNames::nextName(QStringLiteral("页面"), names),
                 QStringLiteral("页面2147483649"));
    }

    // The history's paths that make new symbols leave the naming to the page.
    void historyNamesByKind()
    {
        ZStage *page = document().mainStage();
        designer().setDesignPage(page);
        for (int i = 0; i < 2; ++i)
            history().addSymbol(page, symbolOf(rectangleShape()));
        history().addSymbol(page, symbolOf(new ZMapStage()));
        QCOMPARE(sortedNames(page), (QStringList { "地图1", "形状1", "形状2" }));

        designer().select(
            QList<QObject *> { page->symbolChildren().at(0), page->symbolChildren().at(1) }, true);
        history().composeComponent(QString());
        QCOMPARE(sortedNames(page), (QStringList { "地图1", "组合1" }));
        ZSymbol *group = page->getSymbolByName(QStringLiteral("组合1"));
        auto *inner = group ? qobject_cast<ZPage *>(group->visual()) : nullptr;
        QVERIFY(inner);
        // The members keep their names.
        QCOMPARE(sortedNames(inner), (QStringList { "形状1", "形状2" }));
        // Undone and done again, the group keeps the name it got.
        history().undo();
        QCOMPARE(sortedNames(page), (QStringList { "地图1", "形状1", "形状2" }));
        history().redo();
        QCOMPARE(sortedNames(page), (QStringList { "地图1", "组合1" }));
    }

    // New pages count "页面1", "页面2" above the largest number of the document's pages; the
    // main page keeps its name.
    void pageNames_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("new document") << QStringList() << QStringList { "页面1", "页面2" };
        QTest::newRow("names of an earlier version")
            << QStringList { "页面", "页面1" } << QStringList { "页面2", "页面3" };
        QTest::newRow("user names")
            << QStringList { "封面", "页面7", "Stage" } << QStringList { "页面8", "页面9" };
    }

    void pageNames()
    {
        QFETCH(QStringList, existing);
        QFETCH(QStringList, expected);
        for (const QString &name : existing) {
            auto *stage = new ZStage();
            stage->setName(name);
            document().appendStage(stage);
        }
        const QString home = document().mainStage()->name();
        QVERIFY(history().newStageByTemplate());
        history().addStage(nullptr);
        QCOMPARE(document().stagesName(), QStringList(home) + existing + expected);
    }

    // A document saved with the English names of earlier versions opens with those names;
    // only what is added afterwards gets the new names.
    void loadingKeepsSavedNames()
    {
        ZStage *main = document().mainStage();
        const QStringList oldNames { "ShapePath", "ShapePath1", "Component" };
        for (const QString &name : oldNames) {
            ZSymbol *symbol = symbolOf(name == QLatin1String("Component")
                                           ? static_cast<ZSymbolVisual *>(new ZPage())
                                           : rectangleShape());
            symbol->setName(name);
            main->appendSymbol(symbol);
        }
        auto *inner = qobject_cast<ZPage *>(main->getSymbolByName("Component")->visual());
        ZSymbol *member = symbolOf(rectangleShape());
        member->setName(QStringLiteral("Symbol 3"));
        inner->appendSymbol(member);
        // A page and, on it, a map sheet as earlier versions named them.
        auto *stage = new ZStage();
        stage->setName(QStringLiteral("Stage"));
        document().appendStage(stage);
        ZSymbol *sheet = symbolOf(rectangleShape());
        sheet->setName(QStringLiteral("页面"));
        stage->appendSymbol(sheet);

        const QString path = m_dir.filePath(QStringLiteral("old-names.zis"));
        QVERIFY(zss::saveToCompressFile(&document(), QUrl::fromLocalFile(path), 0, true, 0, 100));
        document().close();

        QVERIFY(document().open(path));
        main = document().mainStage();
        QCOMPARE(childNames(main), oldNames);
        inner = qobject_cast<ZPage *>(main->getSymbolByName("Component")->visual());
        QVERIFY(inner);
        QCOMPARE(childNames(inner), QStringList { "Symbol 3" });
        QCOMPARE(document().stagesName().mid(1), QStringList { "Stage" });
        QCOMPARE(childNames(document().getStageAt(0)), QStringList { "页面" });

        // What is added now is named the new way.
        ZSymbol *added = symbolOf(rectangleShape());
        history().addSymbol(main, added);
        QCOMPARE(added->name(), QStringLiteral("形状1"));
        history().addStage(nullptr);
        QCOMPARE(document().stagesName().mid(1), (QStringList { "Stage", "页面1" }));
    }

    // The words the interface shows for a page: a document's page, a group's and a map
    // sheet's.
    void pageKindNames()
    {
        ZStage *main = document().mainStage();
        QCOMPARE(main->property("kindName").toString(), QStringLiteral("页面"));
        ZPage group;
        QCOMPARE(group.property("kindName").toString(), QStringLiteral("组合"));
        ZMapStage map;
        QCOMPARE(map.property("kindName").toString(), QStringLiteral("地图"));
        // A new map stage carries its word as its own name, not a page's.
        QCOMPARE(map.name(), QStringLiteral("地图"));
    }
};

ZEKRA_TEST_MAIN(TestZDefaultNames)
#include "tst_zdefaultnames.moc"
