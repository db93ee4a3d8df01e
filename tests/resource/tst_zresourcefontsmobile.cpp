// The font list of the text tools when the core runs as the mobile variant.
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "resource/ZResource.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"

// Starts the core with the mobile flag on and one added font, then walks through the font list the
// running library returns. A custom family must come first, and no entry may be a separator or
// lack a family name.
class TestZResourceFontsMobile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The font is put in the template folder before the core starts, since noSeparator()
        // expects it as the first entry.
        QVERIFY(ZTestTemplateLibrary::addFontFile(
            m_core.templateFolder(),
            QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"),
            QStringLiteral("Serif.ttf")));
        QVERIFY(m_core.start(true));
        QVERIFY(zekra().isMobile());
    }

    void noSeparator()
    {
        const QVariantList entries = resource().fontFamilies();
        // With a single entry the loop would prove nothing about the place between custom and
        // system families.
        QVERIFY(entries.size() > 1);
        QCOMPARE(entries.first().toMap().value(QStringLiteral("type")).toString(),
                 QStringLiteral("custom"));
        for (const QVariant &entry : entries) {
            QVERIFY(entry.toMap().value(QStringLiteral("type")).toString() !=
                    QLatin1String("split"));
            QVERIFY(!entry.toMap().value(QStringLiteral("family")).toString().isEmpty());
        }
    }

private:
    ZekraCoreFixture m_core;
};

ZEKRA_TEST_MAIN(TestZResourceFontsMobile)
#include "tst_zresourcefontsmobile.moc"
