// A new document from a collected document template: its main stage and further stages come
// from the stages collected with it, in order, and what the library lacks falls back.
#include "ZDocumentTemplateTestAccess.h"
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZDocumentTemplate.h"
#include "document/ZStage.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"

#include <QPointer>
#include <QScopedPointer>
#include <QSignalSpy>

namespace {

using Library = ZTestTemplateLibrary;

const QString kPackage = QStringLiteral("D0000000-0000-4000-8000-000000000001");
const QString kDocument = QStringLiteral("D2000000-0000-4000-8000-000000000001");
const QString kMain = QStringLiteral("D1000000-0000-4000-8000-000000000000");
// The sub-category that holds the document's stages, named by a GUID as the collector names
// it, and another one before it.
const QString kStages = QStringLiteral("D3000000-0000-4000-8000-000000000001");
const QString kOther = QStringLiteral("D3000000-0000-4000-8000-000000000002");

QString stageGuid(int i)
{
    return QStringLiteral("D1000000-0000-4000-8000-00000000000%1").arg(i);
}

QStringList switchers()
{
    QStringList result { document().mainStage()->switcher() };
    for (const ZStage *stage : document().stages())
        result << stage->switcher();
    return result;
}

bool numbered()
{
    for (int i = 0; i < document().stageCount(); ++i) {
        if (document().getStageAt(i)->stageIndex() != i)
            return false;
    }
    return document().mainStage()->stageIndex() == -1;
}

} // namespace

class TestZDocumentCreate : public QObject
{
    Q_OBJECT

private:
    ZekraCoreFixture m_core;

private slots:
    void initTestCase()
    {
        QVERIFY(m_core.installTestTemplates());
        QVERIFY(m_core.start());

        // A collected document: the main stage "Cover", and the sub-category kStages with the
        // stages "First", "Second" and "Third" (as the collector files them, the first is the
        // main stage's place). Stages are told apart by name and page switcher.
        const QString package = Library::packageFolder(m_core.resourceFolder(), kPackage);
        QVERIFY(Library::addPackage(m_core.resourceFolder(), kPackage, QStringLiteral("Mine")));
        const auto collect = [&](const QString &guid, const QString &name, const QString &subName) {
            QScopedPointer<ZStage> stage(new ZStage);
            stage->setName(name);
            stage->setSwitcher(name.toLower() + QStringLiteral("-switcher"));
            return Library::addCollectedStage(package, subName, guid, stage.data());
        };
        QVERIFY(collect(stageGuid(9), QStringLiteral("Elsewhere"), kOther));
        QVERIFY(collect(kMain, QStringLiteral("Cover"), kOther));
        QVERIFY(collect(stageGuid(1), QStringLiteral("First"), kStages));
        QVERIFY(collect(stageGuid(2), QStringLiteral("Second"), kStages));
        QVERIFY(collect(stageGuid(3), QStringLiteral("Third"), kStages));
        QVERIFY(Library::addCollectedDocument(package, QStringLiteral("Documents"), kDocument,
                                              kMain, kStages, QStringLiteral("uniform")));

        resource().uninitialize();
        QVERIFY(resource().initialize(QUrl::fromLocalFile(m_core.templateFolder()),
                                      QUrl::fromLocalFile(m_core.resourceFolder())));
    }

    void init() { document().close(); }

    void cleanupTestCase()
    {
        document().close();
        m_core.stop();
    }

    // The way the user interface makes a document from a collected one.
    void createFromCollectedDocument()
    {
        QSignalSpy url(&document(), &ZDocument::urlChanged);
        QPointer<ZDocumentTemplate> docTemplate =
            resource().createDocumentTemplateByGuid(kDocument);
        QVERIFY(docTemplate);
        QVERIFY(document().create(docTemplate));
        QCOMPARE(document().documentTemplate(), docTemplate.data());
        QCOMPARE(document().stagesName(), (QStringList { "Home", "Second", "Third" }));
        QCOMPARE(switchers(),
                 (QStringList { "cover-switcher", "second-switcher", "third-switcher" }));
        QVERIFY(numbered());
        QVERIFY(document().mainStage()->isMainStage());
        QVERIFY(document().url().isEmpty());
        QVERIFY(url.count() > 0);
        document().close();
        QVERIFY(docTemplate.isNull());
    }

    void fallbacks_data()
    {
        QTest::addColumn<QString>("main");
        QTest::addColumn<QString>("sub");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("switchers");
        QTest::newRow("unknown main stage")
            << "unknown" << kStages << QStringList { "Home", "Second", "Third" }
            << QStringList { "DefaultSwitcher", "second-switcher", "third-switcher" };
        QTest::newRow("no main stage")
            << "" << kStages << QStringList { "Home", "Second", "Third" }
            << QStringList { "DefaultSwitcher", "second-switcher", "third-switcher" };
        QTest::newRow("unknown sub-category")
            << kMain << "unknown" << QStringList { "Home" } << QStringList { "cover-switcher" };
        QTest::newRow("no sub-category")
            << kMain << "" << QStringList { "Home" } << QStringList { "cover-switcher" };
        // Its first item takes the main stage's place, so only the second is added.
        QTest::newRow("other sub-category") << kMain << kOther << QStringList { "Home", "Cover" }
                                            << QStringList { "cover-switcher", "cover-switcher" };
        // A stage GUID for a sub-category name finds nothing.
        QTest::newRow("stage GUID as sub-category")
            << stageGuid(1) << stageGuid(2) << QStringList { "Home" }
            << QStringList { "first-switcher" };
    }

    // What the library cannot resolve falls back to a default main stage or to no further
    // stages; a collected stage that is also listed is loaded again as a stage of its own.
    void fallbacks()
    {
        QFETCH(QString, main);
        QFETCH(QString, sub);
        QFETCH(QStringList, names);
        QFETCH(QStringList, switchers);
        QVERIFY(document().create(ZDocumentTemplateTestAccess::make(main, sub)));
        QCOMPARE(document().stagesName(), names);
        QCOMPARE(::switchers(), switchers);
        QVERIFY(numbered());
    }

    // The document's own template handed to create() again stays alive and is kept.
    void sameTemplateAgain()
    {
        QPointer<ZDocumentTemplate> docTemplate =
            resource().createDocumentTemplateByGuid(kDocument);
        QVERIFY(document().create(docTemplate));
        QVERIFY(document().create(document().documentTemplate()));
        QVERIFY(docTemplate);
        QCOMPARE(document().documentTemplate(), docTemplate.data());
        QCOMPARE(document().stagesName(), (QStringList { "Home", "Second", "Third" }));
        QVERIFY(document().create());
        QVERIFY(docTemplate.isNull());
        QCOMPARE(document().documentTemplate(), nullptr);
    }
};

ZEKRA_TEST_MAIN(TestZDocumentCreate)
#include "tst_zdocumentcreate.moc"
