// The example blender of the core's resources: it loads with its "ZBlender" root of module
// "Zekra.Effect", and on a page of two overlapping symbols it shows the lower symbol's colour
// exactly where the upper symbol is opaque, and nothing else of either.
#include "ZTestCompare.h"
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZBlender.h"
#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"

#include <QFile>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>

#include <memory>

namespace {

using Library = ZTestTemplateLibrary;

const QString kBlenderGuid = QStringLiteral("7E57A1A1-0000-4000-8000-0000000000B1");
const QColor kLower(220, 30, 30);
const QColor kUpper(30, 30, 220);
const QColor kBackground(Qt::white);

using ZTestCompare::nearRgb;

} // namespace

class TestZDefaultBlender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The example also serves as a blender template of the library, as a user would
        // install it.
        QFile example(QStringLiteral(":/qml/DefaultBlender.qml"));
        QVERIFY(example.open(QIODevice::ReadOnly));
        QVERIFY(Library(m_core.templateFolder())
                    .addTemplate(Library::Blender, kBlenderGuid, QString(), example.readAll(),
                                 QStringLiteral("Default blender")));
        QVERIFY(m_core.start());
    }

    void cleanupTestCase() { m_core.stop(); }

    void loadsWithItsBlenderRoot()
    {
        QObject *object =
            zekra().createQmlObjectByUrl(QUrl(QStringLiteral("qrc:/qml/DefaultBlender.qml")));
        QVERIFY(object);
        std::unique_ptr<ZBlender> blender(qobject_cast<ZBlender *>(object));
        QVERIFY(blender);
        QCOMPARE(blender->blenderRegion(), ZBlender::SOURCE1_AND_SOURCE2);
        QVERIFY(QFile::exists(QStringLiteral(":/images/DefaultBlenderIcon.png")));
        QVERIFY(!QImage(QStringLiteral(":/images/DefaultBlenderIcon.png")).isNull());

        // Both names reach the one class.
        std::unique_ptr<QObject> named(m_core.createQml("import Zekra.Effect 1.0\nZBlender {}"));
        QVERIFY(qobject_cast<ZBlender *>(named.get()));
        std::unique_ptr<QObject> based(m_core.createQml("import Zekra 1.0\nZBlenderBase {}"));
        QVERIFY(qobject_cast<ZBlender *>(based.get()));
    }

    // A red square below a blue disc, as the lower and upper symbols of a blended page.
    void drawsTheLowerColourWhereTheUpperIsOpaque()
    {
        QQuickView view;
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setColor(kBackground);
        view.resize(300, 300);
        auto *root = new QQuickItem();
        view.setContent(QUrl(), nullptr, root);

        auto *page = new ZPage();
        page->setParentItem(root);
        page->appendSymbol(makeSymbol(QRectF(20, 20, 120, 120), kLower, 0, 1));
        page->appendSymbol(makeSymbol(QRectF(80, 80, 100, 100), kUpper, 50, 2));
        page->setGuidBlender(kBlenderGuid);
        QPointer<ZBlender> blender = page->blender();
        QVERIFY(blender);
        QCOMPARE(blender->sourceRect(), QRectF(80, 80, 60, 60));

        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage grab = view.grabWindow();
        QVERIFY(!grab.isNull());
        const auto at = [&grab](int x, int y) { return grab.pixelColor(x, y); };
        // In both symbols.
        QVERIFY(nearRgb(at(120, 120), kLower, 12));
        QVERIFY(nearRgb(at(100, 135), kLower, 12));
        // In the lower square and in the blender's rectangle, but outside the disc.
        QVERIFY(nearRgb(at(83, 83), kBackground, 12));
        // Only in the lower square; only in the disc.
        QVERIFY(nearRgb(at(40, 40), kBackground, 12));
        QVERIFY(nearRgb(at(160, 160), kBackground, 12));
        // The upper symbol's colour shows nowhere.
        for (int y = 0; y < grab.height(); y += 2) {
            for (int x = 0; x < grab.width(); x += 2) {
                const QColor c = at(x, y);
                QVERIFY2(!(c.blue() > 150 && c.red() < 100),
                         qPrintable(QStringLiteral("blue at %1, %2").arg(x).arg(y)));
            }
        }

        // The page takes its blender and symbols with it.
        delete page;
    }

private:
    // A symbol whose visual is a colour field of box's size (a disc for a corner radius of
    // half its side), placed at box's corner.
    ZSymbol *makeSymbol(const QRectF &box, const QColor &color, int radius, double z)
    {
        const QByteArray qml =
            QStringLiteral("import QtQuick 2.5\nimport Zekra 1.0\nZSymbolVisual {\n"
                           "  width: %1; height: %2\n"
                           "  Rectangle { anchors.fill: parent; color: \"%3\"; radius: %4; "
                           "antialiasing: false }\n"
                           "}")
                .arg(box.width())
                .arg(box.height())
                .arg(color.name())
                .arg(radius)
                .toUtf8();
        auto *visual = qobject_cast<ZSymbolVisual *>(m_core.createQml(qml));
        ZSymbol *symbol = ZSymbol::createSymbol();
        symbol->setZ(z);
        symbol->setPosition(box.topLeft());
        if (visual) {
            visual->setBbxOnSelf(QRectF(QPointF(0, 0), box.size()));
            symbol->setVisual(visual, false);
        }
        return symbol;
    }

    ZekraCoreFixture m_core;
};

ZEKRA_TEST_MAIN(TestZDefaultBlender)
#include "tst_zdefaultblender.moc"
