// The services of the resource library stand alone: each is built from what it uses on a
// library a test writes, with no core started and no library object.
#include "ZTestResourceLibrary.h"
#include "ZTestTemplateLibrary.h"
#include "ZekraTestMain.h"

#include "resource/Categorize/ZCategorizeItem.h"
#include "resource/Template/ZTemplate.h"
#include "resource/ZFontCatalogue.h"
#include "resource/ZLibraryContext.h"
#include "resource/ZResourcePackages.h"
#include "resource/ZTemplateLibrary.h"

#include <QFile>

namespace {

// Builds the template library and the font catalogue directly on a library written to a temporary
// folder and follows each through loading, lookup and removal. The files are written before the
// services load them, and the context made from that folder is handed to each service by
// reference.
const QString kFontFile = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
// The family comes from the font's own data, not from the file name: the file is stored as
// Serif.ttf and must still be found under this name.
const QString kFamily = QStringLiteral("DejaVu Serif");

} // namespace

class TestZLibraryServices : public QObject
{
    Q_OBJECT

private slots:
    // The template library needs the packages (for collected items) and the roots; it finds
    // its templates by GUID with the tools they name.
    void templateLibraryAlone()
    {
        ZTestResourceLibrary test;
        QVERIFY(test.dir.isValid());
        ZTestTemplateLibrary builder(test.templates());
        QVERIFY(builder.addStandardTemplates());
        QVERIFY(builder.addToolTemplates());
        // Context, owner, packages and templates are declared in order of use. Locals are
        // destroyed in reverse, so each goes before the ones it was built from.
        const std::unique_ptr<ZLibraryContext> context = test.makeContext();
        QObject owner;
        ZResourcePackages packages(owner, *context);
        ZTemplateLibrary templates(owner, *context, packages);
        // Construction loads nothing; the library counts as initialized after the three calls
        // below.
        QVERIFY(!templates.isInitialized());

        templates.createCategories();
        templates.createBuiltinTemplates();
        templates.loadSystemTemplates();
        QVERIFY(templates.isInitialized());

        const QString guid = ZTestTemplateLibrary::toolVisualGuid();
        auto *tool = qobject_cast<ZTemplate *>(
            templates.findTemplate(ZTemplateLibrary::VisualTemplates, guid));
        QVERIFY(tool);
        QCOMPARE(tool->guid(), guid);
        QCOMPARE(tool->creator(), builder.toolFileUrl(QStringLiteral("creator.qml")));
        QCOMPARE(templates.queryName(guid), QStringLiteral("Test tool visual"));
        // A lookup is bound to its kind: the GUID just found among the visuals gives nothing among
        // the effects.
        QVERIFY(!templates.findTemplate(ZTemplateLibrary::EffectTemplates, guid));
        QCOMPARE(templates.findAnyTemplate(ZTestTemplateLibrary::effectGuid()),
                 templates.findTemplate(ZTemplateLibrary::EffectTemplates,
                                        ZTestTemplateLibrary::effectGuid()));
        QCOMPARE(templates.shapeGroupTemplate()->parent(), &owner);
        QCOMPARE(templates.shapeGroupTemplate()->guid(), ZTemplateLibrary::defaltShapeGroup());

        templates.destroyCategories();
        QVERIFY(!templates.isInitialized());
        QVERIFY(!templates.findAnyTemplate(guid));
    }

    // The font catalogue needs the template root alone.
    void fontCatalogueAlone()
    {
        ZTestResourceLibrary test;
        QVERIFY(test.dir.isValid());
        // The test needs this font installed on the machine and fails here when it is not.
        QVERIFY(QFile::exists(kFontFile));
        QVERIFY(ZTestTemplateLibrary::addFontFile(test.templates(), kFontFile,
                                                  QStringLiteral("Serif.ttf")));
        const std::unique_ptr<ZLibraryContext> context = test.makeContext();
        ZFontCatalogue fonts(*context);
        // Qt Test fails the test if this exact message does not appear, so the line also checks
        // that one font loaded and none failed.
        QTest::ignoreMessage(QtDebugMsg, "failed count: 0  successCount: 1");
        fonts.loadLibraryFonts();
        QCOMPARE(fonts.customFontFamilies(), QSet<QString> { kFamily });
        // On an empty list value(0) gives an empty map, so the comparisons fail instead of the
        // test crashing.
        const QVariantMap first = fonts.fontFamilies().value(0).toMap();
        QCOMPARE(first.value(QStringLiteral("family")).toString(), kFamily);
        QCOMPARE(first.value(QStringLiteral("type")).toString(), QStringLiteral("custom"));
        // The search ignores the leading blank and letter case and accepts part of a name.
        QVERIFY(fonts.findFamilies(QStringLiteral(" dejavu se")).contains(kFamily));

        fonts.removeLibraryFonts();
        QVERIFY(fonts.customFontFamilies().isEmpty());
    }
};

ZEKRA_TEST_MAIN(TestZLibraryServices)
#include "tst_zlibraryservices.moc"
