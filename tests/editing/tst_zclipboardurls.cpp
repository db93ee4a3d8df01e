// The clipboard's choices among dropped urls: the document, the first image, the first web
// image and the first vector file, each from a mixed list.
#include "editing/ZClipboard.h"

#include "ZekraTestMain.h"

#include <QUrl>

namespace {
// Keeps the order of the texts, which matters because the tests check that the first match is
// picked.
QList<QUrl> urls(const QStringList &texts)
{
    QList<QUrl> list;
    for (const QString &text : texts)
        list.append(QUrl(text));
    return list;
}
} // namespace

// Each data row names a list of dropped urls and the expected picks. An empty text means that
// nothing is picked: QUrl("") equals the empty url a getter then returns.
class TestZClipboardUrls : public QObject
{
    Q_OBJECT

private slots:
    void pick_data()
    {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QString>("zis");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("networkImage");

        // The document is found although an image comes first. The two searches are independent,
        // so the image is reported as well.
        QTest::newRow("document after images")
            << QStringList { "file:///a/b.png", "file:///a/doc.zis" } << "file:///a/doc.zis"
            << "file:///a/b.png"
            << "";
        QTest::newRow("web document counts")
            << QStringList { "http://host/x.zis" } << "http://host/x.zis"
            << ""
            << "";
        QTest::newRow("suffixes are lower-cased")
            << QStringList { "file:///a/DOC.ZIS", "file:///a/Photo.PNG" } << "file:///a/DOC.ZIS"
            << "file:///a/Photo.PNG"
            << "";
        // The first url has a query and is passed over as an image although its path ends in
        // ".png". The web image is therefore the third entry, while the local one is the second.
        QTest::newRow("query after the name: no image")
            << QStringList { "https://h/p/e.png?size=2", "file:///a/d.jpg", "https://h/f.png" }
            << ""
            << "file:///a/d.jpg"
            << "https://h/f.png";
        // An svg counts neither as a local image nor as a web image, in whichever case its suffix
        // is written.
        QTest::newRow("nothing usable")
            << QStringList { "file:///a/c.txt", "file:///a/noSuffix", "https://h/page",
                             "file:///a/drawing.svg", "https://h/d.SVG" }
            << ""
            << ""
            << "";
        QTest::newRow("empty") << QStringList {} << ""
                               << ""
                               << "";
        // With two local images in the list, the earlier one wins and 3.bmp is not reported.
        QTest::newRow("web image after local")
            << QStringList { "file:///a/1.png", "http://h/2.png", "file:///a/3.bmp" } << ""
            << "file:///a/1.png"
            << "http://h/2.png";
    }

    void pick()
    {
        QFETCH(QStringList, dropped);
        QFETCH(QString, zis);
        QFETCH(QString, image);
        QFETCH(QString, networkImage);
        ZClipboard clipboard;
        const QList<QUrl> list = urls(dropped);
        // The three getters read the same list, so one row checks that they do not get in each
        // other's way.
        QCOMPARE(clipboard.getZisFile(list), QUrl(zis));
        QCOMPARE(clipboard.getImageFile(list), QUrl(image));
        QCOMPARE(clipboard.getNetworkImage(list), QUrl(networkImage));
    }

    // The geodata import reads local vector files only; a web url or an image is none.
    void vectorFile_data()
    {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QString>("vector");
        // The suffix matches in upper case, and the url comes back with its original spelling.
        QTest::newRow("after an image")
            << QStringList { "file:///a/b.png", "file:///a/roads.SHP", "file:///a/c.gpkg" }
            << "file:///a/roads.SHP";
        QTest::newRow("geojson") << QStringList { "file:///a/d.geojson" } << "file:///a/d.geojson";
        QTest::newRow("web vector file skipped")
            << QStringList { "https://h/roads.shp", "file:///a/c.gpkg" } << "file:///a/c.gpkg";
        // Only the suffix of the last path part counts: "shp" without a dot is no suffix, and
        // neither is one on the folder "a.shp".
        QTest::newRow("none") << QStringList { "file:///a/b.tif", "file:///a/shp",
                                               "file:///a.shp/x" }
                              << "";
    }

    void vectorFile()
    {
        QFETCH(QStringList, dropped);
        QFETCH(QString, vector);
        QCOMPARE(ZClipboard().getVectorFile(urls(dropped)), QUrl(vector));
    }
};

ZEKRA_TEST_MAIN(TestZClipboardUrls)
#include "tst_zclipboardurls.moc"
