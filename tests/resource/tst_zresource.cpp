// The resource library object: its two roots, its system categories and its QML interface.
#include "ZTestTemplateLibrary.h"
#include "ZekraTestMain.h"

#include "resource/Categorize/ZCategorize.h"
#include "resource/Categorize/ZSubCategorize.h"
#include "resource/ZResource.h"
#include "resource/ZResourcePackage.h"

#include <QDir>
#include <QMetaProperty>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// The array drives the checks by name, and its length is also the number of distinct objects that
// initializeBuildsTheLibrary expects. A name added here must therefore give null before a start
// and an object of its own after one; an alias of a listed category would fail the distinct count.
const char *const kCategoryProperties[] = { "visualTemplates",   "backgroundTemplates",
                                            "effectTemplates",   "frameTemplates",
                                            "switcherTemplates", "blenderTemplates",
                                            "backgroundAll",     "usedShapeStyleCategorize" };

// Goes through the meta-object as QML does. A name the class does not declare gives null just like
// an unset category, so the null checks alone would pass on a misspelt name; the non-null check in
// initializeBuildsTheLibrary is what catches it.
QObject *objectProperty(const QObject &object, const char *name)
{
    return object.property(name).value<QObject *>();
}

} // namespace

class TestZResource : public QObject
{
    Q_OBJECT

private slots:
    // Each refused row spoils one of the two URLs and keeps the other a good local folder, so a
    // refusal can be traced to that one argument.
    void initialize_data()
    {
        QTest::addColumn<QString>("templateUrl"); // "local": a folder of the test
        QTest::addColumn<QString>("resourceUrl");
        QTest::addColumn<bool>("result");
        QTest::newRow("two local folders") << "local"
                                           << "local" << true;
        QTest::newRow("remote template folder") << "http://127.0.0.1/t/"
                                                << "local" << false;
        QTest::newRow("resource folder in resources") << "local"
                                                      << "qrc:/r/" << false;
        QTest::newRow("empty") << ""
                               << "local" << false;
    }

    void initialize()
    {
        QFETCH(QString, templateUrl);
        QFETCH(QString, resourceUrl);
        QFETCH(bool, result);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Neither folder is created here, so one that exists later was made by the library. For
        // example "local" with "t" gives the URL of t inside the temporary folder, while an empty
        // text gives an empty QUrl.
        const auto url = [&dir](const QString &text, const char *folder) {
            return text == QLatin1String("local") ? QUrl::fromLocalFile(dir.filePath(folder))
                                                  : QUrl(text);
        };
        ZResource library;
        QCOMPARE(library.initialize(url(templateUrl, "t"), url(resourceUrl, "r")), result);
        QCOMPARE(library.isInitialized(), result);
        // A refused start creates nothing, on disk or in memory.
        QCOMPARE(QFileInfo::exists(dir.filePath("t")), result);
        // In the rows with a bad template URL the resource URL is good, and in the resources row
        // it is the other way round. Together with the check of "t" this shows that both URLs are
        // judged before either folder is made.
        QCOMPARE(QFileInfo::exists(dir.filePath("r/Packages")), result);
        QCOMPARE(library.visualTemplates() != nullptr, result);
    }

    // A library without roots has to answer its getters with null or something empty, so that code
    // reading it before the start gets a plain "nothing there".
    void beforeInitialize()
    {
        ZResource library;
        for (const char *name : kCategoryProperties)
            QVERIFY2(!objectProperty(library, name), name);
        QVERIFY(library.getDynamicResourcePath().isEmpty());
        QVERIFY(library.packages().isEmpty());
        QVERIFY(library.property("packages").value<QList<QObject *>>().isEmpty());
        QVERIFY(!library.favorityDocumentPackage());
        QVERIFY(library.stageCategorize().isEmpty());
    }

    void initializeBuildsTheLibrary()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Neither this folder nor its parent "a" exists yet, so initialize has to make the whole
        // path, not just the last folder.
        const QString templates = dir.filePath(QStringLiteral("a/Template"));
        const QString resources = dir.filePath(QStringLiteral("b/Resource"));
        QVERIFY(ZTestTemplateLibrary::addPackage(resources, QStringLiteral("P1"),
                                                 QStringLiteral("one")));
        ZResource library;
        QStringList signalOrder;
        // All four signals write into one list, which gives their order relative to each other; a
        // separate spy per signal would only give counts.
        const auto record = [&signalOrder](const char *name) {
            return [&signalOrder, name] { signalOrder << QString::fromLatin1(name); };
        };
        // The connections must stand before initialize, because the signals are emitted during
        // that call. packagesChanged is recorded as well, so its absence from the expected list
        // shows that it was not emitted.
        connect(&library, &ZResource::registerStart, this, record("registerStart"));
        connect(&library, &ZResource::registerComplete, this, record("registerComplete"));
        connect(&library, &ZResource::resourceChanged, this, record("resourceChanged"));
        connect(&library, &ZResource::packagesChanged, this, record("packagesChanged"));
        const QUrl resourceUrl = QUrl::fromLocalFile(resources);
        QVERIFY(library.initialize(QUrl::fromLocalFile(templates), resourceUrl));

        // packagesChanged follows resourceChanged only once the library stands.
        QCOMPARE(signalOrder,
                 QStringList({ "registerStart", "registerComplete", "resourceChanged" }));
        QVERIFY(QFileInfo(templates).isDir());
        QVERIFY(QFileInfo(resources + QStringLiteral("/Packages")).isDir());
        QCOMPARE(library.getDynamicResourcePath(), resourceUrl);
        QCOMPARE(library.packages().size(), 1);
        QCOMPARE(QQmlEngine::objectOwnership(library.packageList().first()),
                 QQmlEngine::CppOwnership);

        // A set drops duplicates: if two property names led to the same category, it would end up
        // smaller than the array of names.
        QSet<QObject *> categories;
        for (const char *name : kCategoryProperties) {
            QObject *category = objectProperty(library, name);
            QVERIFY2(category, name);
            categories.insert(category);
            // The script engine never collects what the library hands out.
            QCOMPARE(QQmlEngine::objectOwnership(category), QQmlEngine::CppOwnership);
        }
        QCOMPARE(categories.size(), int(std::size(kCategoryProperties)));
        // Without a parent nothing in the object tree keeps these categories, so the explicit C++
        // ownership checked above matters: Qt may otherwise let the script engine own a parentless
        // object that it receives from a method call.
        for (ZCategorize *category : { library.visualTemplates(), library.switcherTemplates() })
            QVERIFY(!category->parent());
        // Nothing was put into the new template folder, so the category exists but has no
        // sub-categories. An empty category and a missing one are different states.
        QVERIFY(library.switcherTemplates()->subCategorizeList().isEmpty());
        QCOMPARE(library.usedShapeStyleCategorize()->name(), QStringLiteral("used"));
        QCOMPARE(library.usedShapeStyleCategorize()->parent(), &library);

        QSignalSpy packagesChanged(&library, &ZResource::packagesChanged);
        // Emitting by hand tests only the forwarding: one resourceChanged has to bring exactly one
        // packagesChanged.
        emit library.resourceChanged();
        QCOMPARE(packagesChanged.count(), 1);
    }

    void uninitializeAndAgain()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString resources = dir.filePath(QStringLiteral("Resource"));
        QVERIFY(ZTestTemplateLibrary::addPackage(resources, QStringLiteral("P1"),
                                                 QStringLiteral("one")));
        const QUrl templateUrl = QUrl::fromLocalFile(dir.filePath(QStringLiteral("Template")));
        const QUrl resourceUrl = QUrl::fromLocalFile(resources);
        ZResource library;
        QVERIFY(library.initialize(templateUrl, resourceUrl));
        // A start on a library that already stands is refused, even with the same folders;
        // uninitialize has to come first.
        QVERIFY(!library.initialize(templateUrl, resourceUrl));

        // The guarded pointer turns null when the object is destroyed. No event loop runs in
        // between, so the check below shows that uninitialize deletes the category at once and
        // does not merely drop its pointer.
        QPointer<ZSubCategorize> used = library.usedShapeStyleCategorize();
        library.uninitialize();
        for (const char *name : kCategoryProperties)
            QVERIFY2(!objectProperty(library, name), name);
        QVERIFY(!used);
        // The packages outlive uninitialize, unlike the categories.
        QCOMPARE(library.packages().size(), 1);

        QVERIFY(library.initialize(templateUrl, resourceUrl));
        QVERIFY(library.visualTemplates());
        // A second start does not connect the forwarding twice.
        QSignalSpy packagesChanged(&library, &ZResource::packagesChanged);
        emit library.resourceChanged();
        QCOMPARE(packagesChanged.count(), 1);
    }

    // The QML side reads these properties; each announces its change by its own signal.
    void qmlProperties_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("notify");
        // The names are looked up as text, so they must be spelt exactly as the class declares
        // them, symbolCategorizesWidthoutFavority and the signal defaultPicutreChanged included.
        // Changing one means changing the class and its QML users too.
        const char *const onResource[] = { "visualTemplates",
                                           "backgroundTemplates",
                                           "effectTemplates",
                                           "frameTemplates",
                                           "switcherTemplates",
                                           "blenderTemplates",
                                           "backgroundAll",
                                           "currentDocumentTemplateStageSubCategorize",
                                           "documentTemplateCategorize",
                                           "documentTemplateCategorizeWithoutFavority",
                                           "documentTemplatePackageWithoutFavority",
                                           "stageCategorize",
                                           "backgroundCategorize",
                                           "effectCategorize",
                                           "shapeCategorize",
                                           "shapeStyleCategorize",
                                           "usedShapeStyleCategorize",
                                           "symbolCategorizes",
                                           "symbolCategorizesWidthoutFavority",
                                           "maskFrameCategorize",
                                           "photoFrameCategorize",
                                           "mapChartCategorize",
                                           "favorityDocumentPackage",
                                           "favoritySymbolPackage" };
        for (const char *name : onResource)
            QTest::newRow(name) << name << "resourceChanged";
        QTest::newRow("brushStyleCategorize") << "brushStyleCategorize"
                                              << "brushStylesChanged";
        QTest::newRow("brushShapeCategorize") << "brushShapeCategorize"
                                              << "brushShapesChanged";
        for (const char *name : { "packages", "symbolsPackages", "imagePackages", "textPackages",
                                  "shapePackages", "canvasPenPackages" })
            QTest::newRow(name) << name << "packagesChanged";
        QTest::newRow("defaultPicture") << "defaultPicture"
                                        << "defaultPicutreChanged";
        QTest::newRow("defaultBrush") << "defaultBrush"
                                      << "defaultBrushChanged";
    }

    void qmlProperties()
    {
        QFETCH(QString, property);
        QFETCH(QString, notify);
        // The static meta-object is enough, so no library is built: the test checks the
        // declarations, not the values behind them.
        const QMetaObject &meta = ZResource::staticMetaObject;
        const int index = meta.indexOfProperty(property.toLatin1().constData());
        QVERIFY(index >= 0);
        const QMetaProperty metaProperty = meta.property(index);
        QVERIFY(!metaProperty.isWritable());
        // A property declared without a notify signal gives an empty name here, so it fails this
        // comparison as well.
        QCOMPARE(QString::fromLatin1(metaProperty.notifySignal().name()), notify);
    }

    void unknownGuids()
    {
        ZResource library;
        // An unknown guid still gets a picture, so a view has something to draw, while its name
        // stays empty. Neither look-up needs an initialized library.
        QCOMPARE(library.queryIcon(QStringLiteral("nope")),
                 QStringLiteral("qrc:/images/PageIcon.png"));
        QCOMPARE(library.queryName(QStringLiteral("nope")), QString());
    }
};

ZEKRA_TEST_MAIN(TestZResource)
#include "tst_zresource.moc"
