// The attribute panels of the threshold and levels effects, on the shared effect panel
// (systemLibrary/common/EffectAttributeEditor): a number row shows its attribute in the row's
// units and writes what the user sets through the undo history, one undo step per drag.
#include "ZQuickItems.h"
#include "ZTestWaits.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZAttributeEditor.h"
#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "document/ZSymbolEffectGroup.h"
#include "editing/ZHistory.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"

#include <QDir>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUndoStack>

namespace {

const QString kThreshold = QStringLiteral("5FD0F770-14BF-4811-BD21-683D5801B320");
const QString kLevels = QStringLiteral("7C6D0D41-E402-4C94-B307-2DAC16DB97D5");

// The threshold, transparency, reverse and levels adjustments, the three styles and the six
// blurs (the curve adjustment edits its curves on a histogram instead of rows).
const char *const kFilterGuids[] = {
    "5FD0F770-14BF-4811-BD21-683D5801B320", "DB2BEA3B-6B7B-4812-98AC-A7AF400487C0",
    "34DF5EF0-AFD0-4666-8D1C-5277996B577C", "7C6D0D41-E402-4C94-B307-2DAC16DB97D5",
    "6482B210-5708-4F23-AE77-BEDA1F65C42A", "3C85AF37-0C09-4822-8F94-C69D256A64E7",
    "338FB26B-2528-4ADF-A64F-0A7C32B0FDEA", "7861A95A-40B0-4750-B387-80F73C2EDCEB",
    "7AFB7C59-6EEE-4226-935E-76E70B5F7A4F", "490A6B3F-60D7-44C1-85E4-202EECF30D37",
    "62D826CD-34FC-4E8F-B811-C0DC8A4B74E2", "E9EDF425-44D6-4D34-B875-A82BB68814DB",
    "A5C7A41F-750E-41A2-9F15-E7106781F360",
};

// The names of the parameter rows under root ("parameter_" and the attribute).
void collectRows(QQuickItem *root, QStringList &names)
{
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (child->objectName().startsWith(QLatin1String("parameter_")))
            names.append(child->objectName().mid(10));
        collectRows(child, names);
    }
}

} // namespace

class TestZEffectAttributeEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void sliderRowWritesThroughHistory_data();
    void sliderRowWritesThroughHistory();
    void dragIsOneUndoStep();
    void rowForEveryAttribute_data();
    void rowForEveryAttribute();
    void panelsScreenshot();

private:
    // A new effect of the template on a symbol of the main stage, and its attribute panel.
    ZSymbolEffect *addEffect(const QString &guid);
    ZAttributeEditor *panelOf(ZSymbolEffect *effect);

    ZekraCoreFixture m_core;
};

void TestZEffectAttributeEditor::initTestCase()
{
    QVERIFY(m_core.installTemplateCopy(ZekraCoreFixture::shippedTemplateFolder()));
    QVERIFY(m_core.start());
}

void TestZEffectAttributeEditor::cleanupTestCase()
{
    m_core.stop();
}

void TestZEffectAttributeEditor::init()
{
    if (!document().empty())
        document().close();
    QVERIFY(document().create());
    history().undoStack()->clear();
}

ZSymbolEffect *TestZEffectAttributeEditor::addEffect(const QString &guid)
{
    auto *effect = qobject_cast<ZSymbolEffect *>(resource().createEffectByGuid(guid, QVariant()));
    if (!effect)
        return nullptr;
    ZSymbol *symbol = ZSymbol::createSymbol();
    auto *group = new ZSymbolEffectGroup(nullptr);
    group->appendEffect(effect);
    symbol->setEffect(group, true);
    document().mainStage()->appendSymbol(symbol);
    return effect;
}

ZAttributeEditor *TestZEffectAttributeEditor::panelOf(ZSymbolEffect *effect)
{
    ZAttributeEditor *panel = resource().queryTemplateAttributeEditor(effect);
    if (panel)
        panel->setWidth(260);
    return panel;
}

void TestZEffectAttributeEditor::sliderRowWritesThroughHistory_data()
{
    QTest::addColumn<QString>("guid");
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<int>("shownBefore");
    QTest::addColumn<int>("entered");
    QTest::addColumn<double>("stored");
    QTest::addColumn<int>("shownAfter");

    QTest::newRow("plain") << kThreshold << QStringLiteral("threshold") << 128 << 200 << 200.0
                           << 200;
    // Gamma is stored as a factor and shown in percent.
    QTest::newRow("scaled") << kLevels << QStringLiteral("gamma") << 100 << 150 << 1.5 << 150;
}

void TestZEffectAttributeEditor::sliderRowWritesThroughHistory()
{
    QFETCH(QString, guid);
    QFETCH(QString, attribute);
    QFETCH(int, shownBefore);
    QFETCH(int, entered);
    QFETCH(double, stored);
    QFETCH(int, shownAfter);

    QPointer<ZSymbolEffect> effect = addEffect(guid);
    QVERIFY(effect);
    const QVariant original = effect->attribute()->property(qPrintable(attribute));
    ZAttributeEditor *panel = panelOf(effect);
    QVERIFY(panel);
    QCOMPARE(panel->target(), effect.data());
    QQuickItem *row = findItem(panel, QStringLiteral("parameter_") + attribute);
    QVERIFY2(row, qPrintable(attribute));
    QCOMPARE(row->property("value").toInt(), shownBefore);

    QVERIFY(QMetaObject::invokeMethod(row, "updateValue", Q_ARG(QVariant, entered),
                                      Q_ARG(QVariant, QVariant(false))));
    QCOMPARE(effect->attribute()->property(qPrintable(attribute)).toDouble(), stored);
    QCOMPARE(row->property("value").toInt(), shownAfter);
    QCOMPARE(history().undoStack()->count(), 1);

    // The row follows the attribute back on undo.
    history().undo();
    QCOMPARE(effect->attribute()->property(qPrintable(attribute)), original);
    QCOMPARE(row->property("value").toInt(), shownBefore);
}

// The steps of one drag (one edit start time) become one undo step.
void TestZEffectAttributeEditor::dragIsOneUndoStep()
{
    QPointer<ZSymbolEffect> effect = addEffect(kThreshold);
    QVERIFY(effect);
    ZAttributeEditor *panel = panelOf(effect);
    QVERIFY(panel);
    QQuickItem *row = findItem(panel, QStringLiteral("parameter_threshold"));
    QVERIFY(row);
    const qlonglong start = 4242;
    for (int value : { 120, 100, 80 }) {
        QVERIFY(QMetaObject::invokeMethod(row, "updateValue", Q_ARG(QVariant, value),
                                          Q_ARG(QVariant, QVariant(start))));
    }
    QCOMPARE(effect->attribute()->property("threshold").toInt(), 80);
    QCOMPARE(history().undoStack()->count(), 1);
    history().undo();
    QCOMPARE(effect->attribute()->property("threshold").toInt(), 128);
}

// The panel of each of these effects has one row per attribute, and no row for an attribute
// the effect lacks.
void TestZEffectAttributeEditor::rowForEveryAttribute_data()
{
    QTest::addColumn<QString>("guid");
    for (const char *guid : kFilterGuids)
        QTest::newRow(guid) << QString::fromLatin1(guid);
}

void TestZEffectAttributeEditor::rowForEveryAttribute()
{
    QFETCH(QString, guid);
    QPointer<ZSymbolEffect> effect = addEffect(guid);
    QVERIFY(effect);
    QObject *attributes = effect->attribute();
    QVERIFY(attributes);
    QStringList expected;
    const QMetaObject *meta = attributes->metaObject();
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i)
        expected.append(QString::fromLatin1(meta->property(i).name()));
    ZAttributeEditor *panel = panelOf(effect);
    QVERIFY(panel);
    QStringList rows;
    collectRows(panel, rows);
    expected.sort();
    rows.sort();
    QCOMPARE(rows, expected);
    QVERIFY(panel->implicitHeight() > 20 * rows.size());
}

// The panels side by side in a window, saved as a screenshot (in ZEKRA_SCREENSHOT_DIR, else the
// test's working folder).
void TestZEffectAttributeEditor::panelsScreenshot()
{
    QQuickWindow window;
    window.resize(1300, 620);
    window.setColor(QColor(0xf4, 0xf4, 0xf4));
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (const char *guid : kFilterGuids) {
        ZSymbolEffect *effect = addEffect(QString::fromLatin1(guid));
        QVERIFY(effect);
        ZAttributeEditor *panel = panelOf(effect);
        QVERIFY(panel);
        if (x + panel->width() > window.width()) {
            x = 0;
            y += rowHeight + 10;
            rowHeight = 0;
        }
        panel->setParentItem(window.contentItem());
        panel->setPosition(QPointF(x, y));
        x += int(panel->width()) + 10;
        rowHeight = qMax(rowHeight, int(panel->implicitHeight()));
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(waitForStillWindow(&window));
    const QImage image = window.grabWindow();
    QVERIFY(!image.isNull());
    QString folder = qEnvironmentVariable("ZEKRA_SCREENSHOT_DIR");
    if (folder.isEmpty())
        folder = QDir::currentPath();
    QDir().mkpath(folder);
    const QString path = QDir(folder).absoluteFilePath(QStringLiteral("filter-effect-panels.png"));
    QVERIFY(image.save(path, "PNG"));
    qInfo().noquote() << "screenshot:" << path;
    // The panels stay with the resource library.
    const QList<QQuickItem *> panels = window.contentItem()->childItems();
    for (QQuickItem *panel : panels)
        panel->setParentItem(nullptr);
}

ZEKRA_TEST_MAIN(TestZEffectAttributeEditor)
#include "tst_zeffectattributeeditor.moc"
