// The clipboard's choices among dropped urls: the document, the first image, the first web
// image and the local images, each from a mixed list.
#include "editing/ZClipboard.h"

#include "ZekraTestMain.h"

#include <QUrl>

namespace {
QList<QUrl> urls(const QStringList &texts)
{
    QList<QUrl> list;
    for (const QString &text : texts)
        list.append(QUrl(text));
    return list;
}
} // namespace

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
        QTest::addColumn<QStringList>("localImages");

        QTest::newRow("document after images")
            << QStringList { "file:///a/b.png", "file:///a/doc.zis" } << "file:///a/doc.zis"
            << "file:///a/b.png"
            << "" << QStringList { "file:///a/b.png" };
        QTest::newRow("web document counts")
            << QStringList { "http://host/x.zis" } << "http://host/x.zis"
            << ""
            << "" << QStringList {};
        QTest::newRow("suffix case: image any, document exact")
            << QStringList { "file:///a/DOC.ZIS", "file:///a/Photo.JPG" } << ""
            << "file:///a/Photo.JPG"
            << "" << QStringList { "file:///a/Photo.JPG" };
        QTest::newRow("web image after local")
            << QStringList { "file:///a/c.txt", "file:///a/d.jpg", "https://h/p/e.png?x=1" } << ""
            << "file:///a/d.jpg"
            << "https://h/p/e.png?x=1" << QStringList { "file:///a/d.jpg" };
        QTest::newRow("nothing usable")
            << QStringList { "file:///a/c.txt", "file:///a/noSuffix", "https://h/page" } << ""
            << ""
            << "" << QStringList {};
        QTest::newRow("empty") << QStringList {} << ""
                               << ""
                               << "" << QStringList {};
        QTest::newRow("local images in order")
            << QStringList { "file:///a/1.png", "http://h/2.png", "file:///a/3.bmp" } << ""
            << "file:///a/1.png"
            << "http://h/2.png" << QStringList { "file:///a/1.png", "file:///a/3.bmp" };
    }

    void pick()
    {
        QFETCH(QStringList, dropped);
        QFETCH(QString, zis);
        QFETCH(QString, image);
        QFETCH(QString, networkImage);
        QFETCH(QStringList, localImages);
        ZClipboard clipboard;
        const QList<QUrl> list = urls(dropped);
        QCOMPARE(clipboard.getZisFile(list), QUrl(zis));
        QCOMPARE(clipboard.getImageFile(list), QUrl(image));
        QCOMPARE(clipboard.getNetworkImage(list), QUrl(networkImage));
        QCOMPARE(clipboard.systemTempFilesFilter(list), urls(localImages));
    }
};

ZEKRA_TEST_MAIN(TestZClipboardUrls)
#include "tst_zclipboardurls.moc"
