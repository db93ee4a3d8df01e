// What an export the user asks for writes: the target's name from the file dialog's choice and
// filters, the export options' format by its suffix, the proposed name and the size limit.
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "editing/ZExportRequest.h"
#include "runtime/ZekraCore.h"

#include <QTemporaryDir>

namespace {
// Each filter is a description followed by its suffix patterns in parentheses. The order of the
// patterns matters, because a proposed name takes the first one: kPictures gives .jpg, not .JPEG.
const QString kPng = QStringLiteral("图片文件 (*.png)");
const QString kPictures = QStringLiteral("图片文件 (*.jpg *.JPEG)");
const QString kBmp = QStringLiteral("图片文件 (*.bmp)");
const QString kPdf = QStringLiteral("PDF 文档 (*.pdf)");
const QString kDocument = QStringLiteral("Kestrow文件 (*.zis)");

QUrl local(const QString &path)
{
    return QUrl::fromLocalFile(path);
}
} // namespace

// Qt Test runs a slot once for each row of its _data partner, so a new naming or format case needs
// only a row. One core and one request object serve all the slots; the request under test is
// m_request, not the installed instance.
class TestZExportRequest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void exportTarget_data();
    void exportTarget();
    void optionsFormat_data();
    void optionsFormat();
    void proposedNameAndSizeLimit();

private:
    ZekraCoreFixture m_core;
    ZExportRequest m_request;
};

void TestZExportRequest::initTestCase()
{
    // Starting the core comes first: the check after it expects an installed request object, and
    // the last test opens a document.
    QVERIFY(m_core.start());
    QCOMPARE(ZExportRequest::installed() != nullptr, true);
}

void TestZExportRequest::cleanupTestCase()
{
    m_core.stop();
}

void TestZExportRequest::exportTarget_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");

    QTest::newRow("no suffix gets the filter's") << "/out/map" << kPng << "/out/map.png";
    QTest::newRow("the filter's suffix kept") << "/out/map.png" << kPng << "/out/map.png";
    QTest::newRow("any suffix of the filter, any case")
        << "/out/map.JPEG" << kPictures << "/out/map.JPEG";
    // A suffix of another offered format chooses that format whatever filter is shown.
    QTest::newRow("another offered format") << "/out/map.pdf" << kPng << "/out/map.pdf";
    // An unknown suffix counts as part of the name, so the filter's suffix is added after it and
    // .docx is not replaced.
    QTest::newRow("a suffix not offered") << "/out/map.docx" << kPng << "/out/map.docx.png";
    // The document's own files are never an export's.
    QTest::newRow("the document's suffix") << "/out/map.zis" << kPng << "/out/map.zis.png";
    // Only an offered suffix counts, so the ".2" of "v1.2" stays in the name and .pdf follows it.
    QTest::newRow("a dotted name") << "/out/v1.2" << kPdf << "/out/v1.2.pdf";
    QTest::newRow("a leading dot is no suffix") << "/out/.png" << kPng << "/out/.png.png";
    // The pattern "*" names no suffix to add, so the chosen path comes back unchanged.
    QTest::newRow("a filter without suffixes") << "/out/map"
                                               << "所有文件 (*)"
                                               << "/out/map";
}

void TestZExportRequest::exportTarget()
{
    QFETCH(QString, chosen);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    // kDocument is among the offered filters, so the .zis row shows that being offered is not
    // enough for that suffix, while .pdf is kept under the PNG filter.
    const QStringList offered { kPng, kPictures, kBmp, kPdf, kDocument };
    QCOMPARE(m_request.exportTarget(local(chosen), filter, offered), local(written));
}

void TestZExportRequest::optionsFormat_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("mapSheet");
    // An empty format means that the export options do not apply to the file.
    QTest::addColumn<QString>("format");

    QTest::newRow("pdf") << "a.PDF" << false << "pdf";
    QTest::newRow("svg") << "a.svg" << true << "svg";
    QTest::newRow("png") << "a.png" << false << "png";
    // Longer spellings are reduced to one format name: jpeg to jpg here, tiff to tif in the next
    // row.
    QTest::newRow("jpeg") << "a.jpeg" << false << "jpg";
    QTest::newRow("tiff") << "a.tiff" << false << "tif";
    // Of the suffixes tried here with and without a map sheet, tif changes its format and png does
    // not.
    QTest::newRow("tif of a map sheet") << "a.tif" << true << "geotiff";
    QTest::newRow("png of a map sheet") << "a.png" << true << "png";
    // Written at the page's own size, without the export options.
    QTest::newRow("another picture") << "a.bmp" << false << "";
    // The whole file name is "tif" without a dot, so it has no suffix even though it spells a
    // format.
    QTest::newRow("no suffix") << "tif" << true << "";
}

void TestZExportRequest::optionsFormat()
{
    QFETCH(QString, file);
    QFETCH(bool, mapSheet);
    QFETCH(QString, format);
    QCOMPARE(m_request.optionsFormat(local(QStringLiteral("/out/") + file), mapSheet), format);
}

void TestZExportRequest::proposedNameAndSizeLimit()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(document().create(nullptr));
    // The first filter decides the suffix, so listing kPdf before kPng gives .pdf.
    QCOMPARE(m_request.proposedName({ kPdf, kPng }), document().displayName() + ".pdf");
    // Once saved, the document is proposed under its file's name, less the last suffix only:
    // "harbour.v2.zis" becomes "harbour.v2".
    QVERIFY(document().save(local(folder.filePath(QStringLiteral("harbour.v2.zis"))), false));
    QCOMPARE(m_request.proposedName({ kPictures }), QStringLiteral("harbour.v2.jpg"));
    QCOMPARE(m_request.proposedName({}), QStringLiteral("harbour.v2"));

    ZStage *page = document().mainStage();
    QVERIFY(page);
    QVERIFY(m_request.refusal(nullptr).isEmpty());
    // The limits are inclusive: a page of exactly the maximum width and height is accepted.
    page->setSize(QSizeF(document().maxPixelWidth(), document().maxPixelHeight()));
    QVERIFY(m_request.refusal(page).isEmpty());
    // The height is still at its accepted maximum, so the one extra unit of width alone causes the
    // refusal.
    page->setWidth(document().maxPixelWidth() + 1);
    QCOMPARE(m_request.refusal(page), QStringLiteral("文档尺寸太大，无法输出！"));
    // A width of 10 is far from the limit, which leaves the height as the only reason to refuse.
    page->setSize(QSizeF(10, document().maxPixelHeight() + 1));
    QCOMPARE(m_request.refusal(page), QStringLiteral("文档尺寸太大，无法输出！"));
    document().close();
}

ZEKRA_TEST_MAIN(TestZExportRequest)
#include "tst_zexportrequest.moc"
