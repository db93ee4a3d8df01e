// The library's own fonts and the font lists of the text tools (desktop).
#include "ZTestTemplateLibrary.h"
#include "ZekraTestMain.h"

#include "resource/ZResource.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// The two constants belong together: customFamiliesFirst() expects the library to report exactly
// kFamily after loading this one file, so a change of the file needs a change of the name. The
// font has to be installed on the machine under this path.
const QString kFontFile = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
const QString kFamily = QStringLiteral("DejaVu Serif");

// Keeps the order and any duplicates of the entries, so that a caller can compare sizes to find
// families listed twice.
QStringList familiesOf(const QVariantList &entries, const QString &type)
{
    QStringList families;
    for (const QVariant &entry : entries) {
        if (entry.toMap().value(QStringLiteral("type")).toString() == type)
            families << entry.toMap().value(QStringLiteral("family")).toString();
    }
    return families;
}

} // namespace

// All slots share one library that initTestCase() loads with one good and one broken font. Qt Test
// runs the slots in the order of declaration, and the last one uninitializes the library, so a
// test that needs the custom font has to stand before it.
class TestZResourceFonts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_folders.isValid());
        const QString templates = m_folders.filePath(QStringLiteral("Template"));
        QVERIFY(QFile::exists(kFontFile));
        QVERIFY(
            ZTestTemplateLibrary::addFontFile(templates, kFontFile, QStringLiteral("Serif.ttf")));
        QVERIFY(ZTestTemplateLibrary::addBrokenFontFile(templates, QStringLiteral("broken.otf")));
        // One failure for the broken file, then the summary.
        QTest::ignoreMessage(QtDebugMsg,
                             qPrintable(QStringLiteral("load font failed: ") +
                                        QDir(ZTestTemplateLibrary::fontFolder(templates))
                                            .absoluteFilePath(QStringLiteral("broken.otf"))));
        // Both messages must be announced before initialize() prints them; Qt Test also fails the
        // slot if an announced message does not come. The numbers are broken.otf on one side and
        // Serif.ttf on the other.
        QTest::ignoreMessage(QtDebugMsg, "failed count: 1  successCount: 1");
        QVERIFY(m_library.initialize(QUrl::fromLocalFile(templates),
                                     QUrl::fromLocalFile(m_folders.filePath("Resource"))));
    }

    void customFamiliesFirst()
    {
        QCOMPARE(m_library.customFontFamilies(), QSet<QString> { kFamily });
        const QVariantList entries = m_library.fontFamilies();
        // One custom family and the separator take two places, so a third entry proves that system
        // families follow.
        QVERIFY(entries.size() > 2);
        QVariantMap first = entries.first().toMap();
        QCOMPARE(first.value(QStringLiteral("family")).toString(), kFamily);
        QCOMPARE(first.value(QStringLiteral("type")).toString(), QStringLiteral("custom"));

        // custom ..., the separator, system ...; every family once.
        const QVariantMap separator = entries.at(1).toMap();
        QCOMPARE(separator.value(QStringLiteral("type")).toString(), QStringLiteral("split"));
        QCOMPARE(separator.value(QStringLiteral("family")).toString(), QString());
        QCOMPARE(familiesOf(entries, QStringLiteral("split")).size(), 1);
        const QStringList system = familiesOf(entries, QStringLiteral("system"));
        // Any entry of a fourth type would break this sum: of 40 entries, 38 must be system ones.
        QCOMPARE(system.size(), entries.size() - 2);
        QVERIFY(!system.contains(kFamily));
        QVERIFY(!system.contains(QString()));
        // A set drops duplicates, so the sizes agree only if no system family repeats.
        QCOMPARE(QSet<QString>(system.cbegin(), system.cend()).size(), system.size());
        // A family of both the Latin and the Greek lists is listed once.
        QVERIFY(system.contains(QStringLiteral("DejaVu Sans")));
        QCOMPARE(m_library.fontFamilies(), entries);
    }

    void uninitializeRemovesCustomFonts()
    {
        const QVariantList before = m_library.fontFamilies();
        m_library.uninitialize();
        QVERIFY(m_library.customFontFamilies().isEmpty());
        // The list was built once and stays.
        QCOMPARE(m_library.fontFamilies(), before);
    }

private:
    // Declared before the library and so destroyed after it: the folders still exist while the
    // library is torn down.
    QTemporaryDir m_folders;
    ZResource m_library;
};

ZEKRA_TEST_MAIN(TestZResourceFonts)
#include "tst_zresourcefonts.moc"
