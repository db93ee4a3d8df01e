// The recent-document preview provider: which file an id names, and the picture it serves.
#include "ZekraTestMain.h"

#include "document/storage/ZContainer.h"
#include "runtime/ZDocumentOverviewProvider.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>

// Tests the image provider from id to picture. The id rows check pathFromId() alone, the QML test
// packs a real container and loads its preview through an Image element, and the last test calls
// the provider directly on files it cannot use. Picture size tells the outcomes apart: the stored
// preview is 40 x 30, the default picture 256 x 180.
class TestZDocumentOverviewProvider : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs initTestCase() once before the first test, so the compiled-in resources are
    // registered by the time any test asks for a picture.
    void initTestCase() { Q_INIT_RESOURCE(tst_zdocumentoverviewprovider); }

    void pathFromId_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("path");
        QTest::newRow("only the last underscore separates") << "/home/u/a_b/c.zis_2026-12-12 10:00"
                                                            << "/home/u/a_b/c.zis";
        QTest::newRow("no underscore: the whole id") << "/home/u/c.zis"
                                                     << "/home/u/c.zis";
        // The suffix is cut at the last underscore, which leaves the one in "c_d" alone, and the
        // rest is percent-decoded: %23 becomes # and %25 becomes %.
        QTest::newRow("percent-encoded path") << "%2Fhome%2Fu%2Fa%20b%23c_d%25e.zis_1765500000"
                                              << "/home/u/a b#c_d%e.zis";
    }

    void pathFromId()
    {
        QFETCH(QString, id);
        QFETCH(QString, path);
        QCOMPARE(ZDocumentOverviewProvider::pathFromId(id), path);
    }

    void servesStoredPreviewThroughQml_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "plain.zis";
        QTest::newRow("spaces") << "my poster.zis";
        // The name really contains "%41". Decoding it twice would turn that into "A" and miss the
        // file, and an unencoded # would start a URL fragment.
        QTest::newRow("hash and percent") << "a#b%41c.zis";
        QTest::newRow("underscores") << "a_b_c.zis";
    }

    void servesStoredPreviewThroughQml()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QDir(dir.path()).mkpath("folder");
        QFile index(dir.filePath("folder/index.zis"));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("{}");
        index.close();
        QImage preview(40, 30, QImage::Format_RGB32);
        preview.fill(Qt::red);
        QVERIFY(preview.save(dir.filePath("preview.png")));
        const QString container = dir.filePath(name);
        // The container has to exist before the preview is added to it, so packing comes first.
        QVERIFY(zss::packFolder(container, QDir(dir.filePath("folder")), -1, -1));
        QVERIFY(zss::addPreviewToCompressFile(dir.filePath("preview.png"), container, "0"));

        QQmlEngine engine;
        // The engine takes ownership of the provider, so the test must not delete it.
        engine.addImageProvider("documentOverView", new ZDocumentOverviewProvider());
        QQmlComponent component(&engine);
        // The source stays empty until path is set, so creating the component requests no picture.
        component.setData("import QtQuick 2.5\nImage { property string path; cache: false;"
                          " source: path ? \"image://documentOverView/\""
                          " + encodeURIComponent(path) + \"_1765500000\" : \"\" }",
                          QUrl());
        QScopedPointer<QObject> image(component.create());
        QVERIFY2(image, qPrintable(component.errorString()));
        image->setProperty("path", container);
        // Polls while the event loop runs, because the status need not change at once. Ready alone
        // proves little, since the default picture would load as well; the size check after it
        // decides.
        QTRY_COMPARE(image->property("status").toInt(), 1); // Image.Ready
        QCOMPARE(image->property("sourceSize").toSize(), QSize(40, 30));
    }

    void missingOrDamagedFileGivesDefaultPicture_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Empty content means that no file is created at all.
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not a container") << QByteArray("garbage that is no container");
        QTest::newRow("damaged preview directory") << QByteArray("0000000000000001"
                                                                 "00000000000000ff"
                                                                 "0000000000000fff");
    }

    void missingOrDamagedFileGivesDefaultPicture()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath("x.zis");
        if (!content.isEmpty()) {
            // The file object ends with this block, which closes it and writes out its data before
            // the provider reads the path.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        ZDocumentOverviewProvider provider;
        QCOMPARE(provider.imageType(), QQmlImageProviderBase::Pixmap);
        // The size pointer is null and the requested size is invalid, so the provider has to cope
        // without either.
        const QPixmap pixmap = provider.requestPixmap(
            QString::fromLatin1(QUrl::toPercentEncoding(path)) + "_1", nullptr, QSize());
        QCOMPARE(pixmap.size(), QSize(256, 180));
    }
};

ZEKRA_TEST_MAIN(TestZDocumentOverviewProvider)
#include "tst_zdocumentoverviewprovider.moc"
