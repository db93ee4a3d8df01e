// The effects of the Filter and Morph menus on the real main window and the shipped library:
// each action, triggered with one picture symbol selected, adds its effect template, the
// picture's pixels change, and undo brings back exactly the pixels from before. Also saves a
// screenshot of a stage showing the effect families (in ZEKRA_SCREENSHOT_DIR, else the
// test's working folder).
#include "ZMainWindowTest.h"
#include "ZPageViewFixture.h"
#include "ZPictureWindowFixture.h"
#include "ZQuickItems.h"
#include "ZTestPictures.h"
#include "ZTestWaits.h"
#include "ZekraTestMain.h"

#include "document/ZAttributeEditor.h"
#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZSymbolVisual.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "resource/ZResource.h"
#include "runtime/Globals.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"

#include "view/ZPopup.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QUndoStack>

#include <functional>

using ZTestPictures::differingPixels;

namespace {

// The number of pixels that are not the white of the page.
int drawnPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qRed(line[x]) < 240 || qGreen(line[x]) < 240 || qBlue(line[x]) < 240)
                ++count;
        }
    }
    return count;
}

} // namespace

class TestZEffectTemplates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void menuEffectChangesPixelsAndUndoRestores_data();
    void menuEffectChangesPixelsAndUndoRestores();
    void effectFamiliesScreenshot();
    void attributeEditorWritesThroughHistory();
    void adjustmentStyleBlurScreenshot();
    void stackedFiltersSwitchOffAndUndo();
    void curvePanelInEffectOptions();

private:
    QVariant evaluate(const QString &expression) const
    {
        return evaluateInWindow(m_window, expression);
    }
    // A picture symbol on the main stage at position, 240 x 160.
    ZSymbol *addPicture(const QPointF &position) const { return m_pictures.addPicture(position); }
    // The window's picture of the page around symbol (its box when the test began, grown by
    // a margin for what effects draw beyond it), with nothing selected.
    QImage grabAround(const QRectF &sceneBox);

    ZPictureWindowFixture m_pictures;
    QQuickWindow *m_window = nullptr;
};

QImage TestZEffectTemplates::grabAround(const QRectF &sceneBox)
{
    g_designer->unselectAll();
    const QRect area = sceneBox.adjusted(-40, -40, 40, 80)
                           .toAlignedRect()
                           .intersected(QRect(QPoint(0, 0), m_window->size()));
    return m_window->grabWindow().copy(area).convertToFormat(QImage::Format_RGB32);
}

void TestZEffectTemplates::initTestCase()
{
    // The landscape with a pale path: details everywhere and nothing symmetric.
    QImage image = ZTestPictures::landscape();
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(230, 215, 170));
    painter.drawPolygon(
        QPolygonF({ QPointF(120, 160), QPointF(140, 100), QPointF(150, 100), QPointF(170, 160) }));
    painter.end();
    QVERIFY(m_pictures.start(image));
    m_window = m_pictures.window();
}

void TestZEffectTemplates::cleanupTestCase()
{
    m_window = nullptr;
    m_pictures.stop();
}

// Every test starts on a new, saved document shown in the page view.
void TestZEffectTemplates::init()
{
    QVERIFY(m_pictures.newDocument());
}

void TestZEffectTemplates::cleanup()
{
    g_designer->unselectAll();
    while (history().canUndo())
        history().undo();
}

void TestZEffectTemplates::menuEffectChangesPixelsAndUndoRestores_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("guid");
    // An attribute set after the effect is added, for effects whose defaults change nothing
    // (empty: the defaults are shown).
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QVariant>("value");

    const struct
    {
        const char *action;
        const char *guid;
        const char *attribute;
        QVariant value;
    } rows[] = {
        // Filter menu: effects.
        { "gradientAction", "C6C39FCA-2B37-41BB-B1D8-C50DEECC3AD2", "", QVariant() },
        { "mirrorAction", "6764B37D-12E8-42FB-9AA1-89B7481F5FA5", "", QVariant() },
        { "dropShadowAction", "D7022D89-D37E-4A1E-A91A-481092CAFB4B", "", QVariant() },
        { "invertedAction", "D24A2926-DC2B-4463-94AC-9210BBE5BDA9", "", QVariant() },
        { "perspectiveShadowAction", "3E6F1EB8-9CC0-44C2-A234-50E7DB6F59CC", "", QVariant() },
        { "innerGlowActoin", "EDB83EC8-1FE5-4BA4-A368-1ECA30EA4B6E", "", QVariant() },
        { "outerGlowAction", "E44C193A-C2FA-4572-9648-4AFA1404D23D", "", QVariant() },
        // Filter menu: adjustments.
        { "adjustmentAction", "01CD8DBC-4AAE-4244-AFBC-EB4FEE0A6604", "brightness", 40 },
        { "colorBalanceAction", "B85CB606-C45C-477F-9DC8-A5AA1CF1A28D", "", QVariant() },
        { "colorFilterAction", "8B18CFE6-D462-4B04-A2CA-BD61FB64A2E3", "", QVariant() },
        { "naturalSaturationAction", "80A62486-67C4-42B0-83EE-C6011EBA110F", "", QVariant() },
        { "colorSeparationAction", "3A2DE472-7E05-4EFC-ABB7-CC9725BFF304", "", QVariant() },
        { "thresholdAction", "5FD0F770-14BF-4811-BD21-683D5801B320", "", QVariant() },
        { "transparencyAction", "DB2BEA3B-6B7B-4812-98AC-A7AF400487C0", "", QVariant() },
        { "colorReverseAction", "34DF5EF0-AFD0-4666-8D1C-5277996B577C", "", QVariant() },
        { "curveAction", "BEDC9974-EDA8-4178-9878-D4159818A5FE", "", QVariant() },
        { "colorGradationAction", "7C6D0D41-E402-4C94-B307-2DAC16DB97D5", "", QVariant() },
        // Filter menu: styles.
        { "basicsAction", "6482B210-5708-4F23-AE77-BEDA1F65C42A", "", QVariant() },
        { "stylizeAction", "3C85AF37-0C09-4822-8F94-C69D256A64E7", "", QVariant() },
        { "mosaicAction", "338FB26B-2528-4ADF-A64F-0A7C32B0FDEA", "", QVariant() },
        // Filter menu: the blur submenu, the radial blur and the feather.
        { "radialBlurAction", "7861A95A-40B0-4750-B387-80F73C2EDCEB", "", QVariant() },
        { "directionBlurAction", "7AFB7C59-6EEE-4226-935E-76E70B5F7A4F", "", QVariant() },
        { "zoomBlurAction", "490A6B3F-60D7-44C1-85E4-202EECF30D37", "", QVariant() },
        { "gausBlurAction", "62D826CD-34FC-4E8F-B811-C0DC8A4B74E2", "", QVariant() },
        { "blurAction", "E9EDF425-44D6-4D34-B875-A82BB68814DB", "", QVariant() },
        { "edgeTranslucentAction", "A5C7A41F-750E-41A2-9F15-E7106781F360", "", QVariant() },
        // Morph menu.
        { "morphAction", "CDC10548-64B6-44AB-BDC1-18FBA658AB2A", "", QVariant() },
        { "shearAction", "0C8840B2-57C5-4F84-AC1B-E9C63CF3662C", "", QVariant() },
        { "curveMorphAction", "AF5128F2-7DC9-4DF9-85B6-CB842AF27AA8", "", QVariant() },
        { "arcMorphAction", "F20043AE-AC34-4512-8B74-5A046FE4CCC7", "", QVariant() },
        { "curveTileAction", "A8671F4D-991D-478E-82BF-F49FF580FF63", "", QVariant() },
        { "arcTileAction", "3C7515A5-1146-4A39-8818-3ADC86EE65CA", "", QVariant() },
    };
    for (const auto &row : rows) {
        QTest::newRow(row.action) << QString::fromLatin1(row.action)
                                  << QString::fromLatin1(row.guid)
                                  << QString::fromLatin1(row.attribute) << row.value;
    }
}

void TestZEffectTemplates::menuEffectChangesPixelsAndUndoRestores()
{
    QFETCH(QString, action);
    QFETCH(QString, guid);
    QFETCH(QString, attribute);
    QFETCH(QVariant, value);

    QVERIFY2(!resource().queryName(guid).isEmpty(),
             qPrintable(QStringLiteral("no template %1 in the library").arg(guid)));
    QPointer<ZSymbol> symbol = addPicture(QPointF(120, 100));
    QVERIFY(symbol);
    QTRY_VERIFY(symbol->bbxOnSelf().width() >= 240);
    const QRectF box = symbol->mapRectToScene(symbol->bbxOnSelf());
    QVERIFY(QRectF(QPointF(0, 0), QSizeF(m_window->size())).contains(box));
    const QImage before = grabAround(box);
    QVERIFY(!before.isNull());
    QVERIFY(history().isSaved());

    g_designer->select(QList<ZSymbol *>({ symbol.data() }), true);
    QTRY_COMPARE(g_designer->editSymbol(), symbol.data());
    const QString trigger = QStringLiteral("zActions.%1").arg(action);
    QVERIFY2(evaluate(trigger + QStringLiteral(".enabled")).toBool(), qPrintable(action));
    evaluate(trigger + QStringLiteral(".trigger()"));

    QVERIFY(symbol->effect());
    QCOMPARE(symbol->effect()->count(), 1);
    ZSymbolEffect *effect = symbol->effect()->effects().constFirst();
    QCOMPARE(effect->guidTemplate(), guid);
    if (!attribute.isEmpty()) {
        QVERIFY(effect->attribute());
        QVERIFY(effect->attribute()->property(qPrintable(attribute)).isValid());
        history().modifyItemAttribute(effect, attribute, value);
        QCOMPARE(effect->attribute()->property(qPrintable(attribute)), value);
    }

    // The effect shows: the page around the picture is drawn differently.
    QImage after;
    int changed = 0;
    const int enough = before.width() * before.height() / 50;
    QTRY_VERIFY2((after = grabAround(box), changed = differingPixels(before, after, 16)) >= enough,
                 qPrintable(QStringLiteral("%1 of %2 pixels changed")
                                .arg(changed)
                                .arg(before.width() * before.height())));
    // It changes the picture rather than hiding it.
    QVERIFY2(drawnPixels(after) >= drawnPixels(before) / 5,
             qPrintable(QStringLiteral("only %1 of %2 pixels are drawn")
                            .arg(drawnPixels(after))
                            .arg(drawnPixels(before))));

    // Undo takes the effect off again and the picture is drawn as before.
    while (history().canUndo())
        history().undo();
    QVERIFY(!symbol->effect() || symbol->effect()->count() == 0);
    QVERIFY(history().isSaved());
    QImage restored;
    int remaining = 0;
    QTRY_VERIFY2((restored = grabAround(box), remaining = differingPixels(before, restored, 8)) ==
                     0,
                 qPrintable(QStringLiteral("%1 pixels still differ").arg(remaining)));
}

// The shared attribute panel of the effects, in the effect list of the property strip: a click on a
// choice and a click on a switch are one undo step each, a slider drag is one step however far it
// goes, and undo puts every value back.
void TestZEffectTemplates::attributeEditorWritesThroughHistory()
{
    ZSymbol *symbol = addPicture(QPointF(120, 100));
    QVERIFY(symbol);
    history().addSymbolEffect(symbol, QStringLiteral("B85CB606-C45C-477F-9DC8-A5AA1CF1A28D"));
    QVERIFY(symbol->effect() && symbol->effect()->count() == 1);
    ZSymbolEffect *effect = symbol->effect()->effects().constFirst();
    QObject *values = effect->attribute();
    QVERIFY(values);
    // The effect list opens from the effect box of the property strip and hosts the panel.
    g_designer->select(QList<ZSymbol *>({ symbol }), true);
    QTRY_COMPARE(g_designer->editSymbol(), symbol);
    QObject *loader = m_window->findChild<QObject *>(QStringLiteral("effectOptionLoader"));
    QVERIFY(loader);
    QVERIFY(QMetaObject::invokeMethod(loader, "popup"));
    const auto closePopups = qScopeGuard([] { ZPopup::closeAllPopups(); });
    QCOMPARE(ZPopup::openPopups().size(), 1);
    ZPopup *popup = ZPopup::openPopups().constFirst();
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    QPointer<ZAttributeEditor> panel = effect->attributeEditor();
    QVERIFY(panel);
    QCOMPARE(panel->target(), effect);
    QTRY_COMPARE(panel->window(), static_cast<QQuickWindow *>(popup));
    QTRY_VERIFY(panel->isVisible() && panel->height() > 100);
    // The rows are made by loaders: they are found through the item tree.
    const auto child = [&panel](const char *name) {
        return findItem(panel.data(), QLatin1String(name));
    };
    QQuickItem *tone = child("parameter_tone");
    QQuickItem *preserve = child("parameter_preserveLuminosity");
    QQuickItem *cyanRed = child("parameter_cyanRed");
    QVERIFY(tone && preserve && cyanRed);
    // The panel shows the values (the check box draws its mark a moment later).
    QCOMPARE(preserve->property("checked").toBool(), true);
    QCOMPARE(cyanRed->property("value").toInt(), 40);
    QVERIFY(waitForStillWindow(popup));
    QVERIFY(!ZPageViewFixture::saveScreenshot(popup->grabWindow(),
                                              QStringLiteral("effect-attribute-panel"))
                 .isEmpty());

    QUndoStack *stack = history().undoStack();
    const int start = stack->index();
    const QVariant toneBefore = values->property("tone");
    const QVariant preserveBefore = values->property("preserveLuminosity");
    const QVariant cyanRedBefore = values->property("cyanRed");
    QCOMPARE(toneBefore.toInt(), 1);
    QCOMPARE(preserveBefore.toBool(), true);

    // The last choice of the tone row, "高光", by its text.
    const std::function<QQuickItem *(QQuickItem *)> findText = [&findText](QQuickItem *item) {
        if (item->property("text").toString() == QStringLiteral("高光"))
            return item;
        for (QQuickItem *childItem : item->childItems()) {
            if (QQuickItem *found = findText(childItem))
                return found;
        }
        return static_cast<QQuickItem *>(nullptr);
    };
    QQuickItem *highlights = findText(tone);
    QVERIFY(highlights);
    const QPoint toneAt =
        highlights->mapToScene(QPointF(highlights->width() / 2, highlights->height() / 2))
            .toPoint();
    QTest::mouseMove(popup, toneAt);
    QTest::mouseClick(popup, Qt::LeftButton, {}, toneAt);
    QTRY_COMPARE(values->property("tone").toInt(), 2);
    QCOMPARE(stack->index(), start + 1);

    QTest::mouseClick(popup, Qt::LeftButton, {},
                      preserve->mapToScene(QPointF(7, preserve->height() / 2)).toPoint());
    QTRY_COMPARE(values->property("preserveLuminosity").toBool(), false);
    QCOMPARE(stack->index(), start + 2);

    // The slider lies between the label and the 60-pixel number field; a drag from near its
    // right end to near its left end.
    const qreal y = cyanRed->height() / 2;
    const QPoint from = cyanRed->mapToScene(QPointF(cyanRed->width() - 80, y)).toPoint();
    const QPoint to = cyanRed->mapToScene(QPointF(cyanRed->width() - 140, y)).toPoint();
    QTest::mousePress(popup, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 6; ++step)
        QTest::mouseMove(popup, from + (to - from) * step / 6);
    QTest::mouseRelease(popup, Qt::LeftButton, {}, to);
    const double dragged = values->property("cyanRed").toDouble();
    QVERIFY2(dragged != cyanRedBefore.toDouble() && dragged > -100 && dragged < 100,
             qPrintable(QString::number(dragged)));

    // One undo takes the whole drag back (the history keeps three steps: the effect's own
    // has gone by now).
    history().undo();
    QCOMPARE(values->property("cyanRed"), cyanRedBefore);
    history().undo();
    QCOMPARE(values->property("preserveLuminosity"), preserveBefore);
    history().undo();
    QCOMPARE(values->property("tone"), toneBefore);
}

// One picture per effect of the Filter menu's first two groups on one stage, saved as a
// screenshot for a person to look at (the table above checks the pixels).
void TestZEffectTemplates::effectFamiliesScreenshot()
{
    const QStringList guids {
        QStringLiteral("C6C39FCA-2B37-41BB-B1D8-C50DEECC3AD2"),
        QStringLiteral("6764B37D-12E8-42FB-9AA1-89B7481F5FA5"),
        QStringLiteral("D7022D89-D37E-4A1E-A91A-481092CAFB4B"),
        QStringLiteral("D24A2926-DC2B-4463-94AC-9210BBE5BDA9"),
        QStringLiteral("3E6F1EB8-9CC0-44C2-A234-50E7DB6F59CC"),
        QStringLiteral("EDB83EC8-1FE5-4BA4-A368-1ECA30EA4B6E"),
        QStringLiteral("E44C193A-C2FA-4572-9648-4AFA1404D23D"),
        QStringLiteral("01CD8DBC-4AAE-4244-AFBC-EB4FEE0A6604"),
        QStringLiteral("B85CB606-C45C-477F-9DC8-A5AA1CF1A28D"),
        QStringLiteral("8B18CFE6-D462-4B04-A2CA-BD61FB64A2E3"),
        QStringLiteral("80A62486-67C4-42B0-83EE-C6011EBA110F"),
        QStringLiteral("3A2DE472-7E05-4EFC-ABB7-CC9725BFF304"),
    };
    const int columns = 4;
    for (int i = 0; i < guids.size(); ++i) {
        ZSymbol *symbol = addPicture(QPointF(60 + (i % columns) * 340, 60 + (i / columns) * 300));
        QVERIFY(symbol);
        history().addSymbolEffect(symbol, guids.at(i));
        QVERIFY(symbol->effect() && symbol->effect()->count() == 1);
        ZSymbolEffect *effect = symbol->effect()->effects().constFirst();
        // The adjustment starts neutral: it shows a raised contrast here.
        if (effect->guidTemplate() == guids.at(7))
            history().modifyItemAttribute(effect, QStringLiteral("contrast"), 40);
    }
    g_designer->unselectAll();
    evaluate(QStringLiteral("zActions.displayAllViewAction.trigger()"));
    QVERIFY(waitForStillWindow(m_window));
    const QImage frame = m_window->grabWindow();
    QVERIFY(!frame.isNull());
    QVERIFY(!ZPageViewFixture::saveScreenshot(frame, QStringLiteral("effect-families")).isEmpty());
}

// Two filters on one picture: the upper one filters what the lower one shows; switching the upper
// one off shows the lower one alone, and undoing every step brings back the picture.
void TestZEffectTemplates::stackedFiltersSwitchOffAndUndo()
{
    const QString reverse = QStringLiteral("34DF5EF0-AFD0-4666-8D1C-5277996B577C");
    const QString mosaic = QStringLiteral("338FB26B-2528-4ADF-A64F-0A7C32B0FDEA");
    QPointer<ZSymbol> symbol = addPicture(QPointF(120, 100));
    QVERIFY(symbol);
    QTRY_VERIFY(symbol->bbxOnSelf().width() >= 240);
    const QRectF box = symbol->mapRectToScene(symbol->bbxOnSelf());
    const QImage picture = grabAround(box);
    const int enough = picture.width() * picture.height() / 50;

    history().addSymbolEffect(symbol, reverse);
    QImage reversed;
    QTRY_VERIFY((reversed = grabAround(box), differingPixels(picture, reversed, 16)) >= enough);
    history().addSymbolEffect(symbol, mosaic);
    QCOMPARE(symbol->effect()->count(), 2);
    QImage both;
    QTRY_VERIFY((both = grabAround(box), differingPixels(reversed, both, 16)) >= enough / 4);

    ZSymbolEffect *upper = symbol->effect()->effects().constLast();
    QCOMPARE(upper->guidTemplate(), mosaic);
    history().modifyItemAttribute(upper, QStringLiteral("used"), false);
    QVERIFY(!upper->used());
    int remaining = 0;
    QTRY_VERIFY2(
        (remaining = differingPixels(reversed, grabAround(box), 8)) == 0,
        qPrintable(QStringLiteral("%1 pixels differ from the lower filter alone").arg(remaining)));

    while (history().canUndo())
        history().undo();
    QVERIFY(!symbol->effect() || symbol->effect()->count() == 0);
    QTRY_VERIFY2((remaining = differingPixels(picture, grabAround(box), 8)) == 0,
                 qPrintable(QStringLiteral("%1 pixels still differ").arg(remaining)));
}

// The effect options of the property strip host the effect's own panel: for the curve, its
// channel choice and histogram. Saves a screenshot of the window with the open options.
void TestZEffectTemplates::curvePanelInEffectOptions()
{
    ZSymbol *symbol = addPicture(QPointF(120, 100));
    QVERIFY(symbol);
    history().addSymbolEffect(symbol, QStringLiteral("BEDC9974-EDA8-4178-9878-D4159818A5FE"));
    g_designer->select(QList<ZSymbol *>({ symbol }), true);
    QTRY_COMPARE(g_designer->editSymbol(), symbol);
    QQuickItem *loader = findItem(m_window->contentItem(), QStringLiteral("effectOptionLoader"));
    QVERIFY(loader);
    QQuickItem *bubble = openLoaderBubble(loader);
    QVERIFY(bubble);
    for (const char *row : { "curveChannel", "curveHistogram" })
        QTRY_VERIFY2(findItem(bubble, QLatin1String(row)), row);
    QVERIFY(waitForStillWindowAndPopups(m_window));

    // The window with the popups drawn over it where they stand.
    const QImage image = ZTestPictures::windowWithPopups(m_window, m_window->grabWindow());
    QVERIFY(!image.isNull());
    QVERIFY(
        !ZPageViewFixture::saveScreenshot(image, QStringLiteral("curve-effect-options")).isEmpty());
    QMetaObject::invokeMethod(bubble, "dismissPopup");
    QTRY_VERIFY(!bubble->isVisible());
}

// The adjustments from the threshold on, the styles and the blurs, each with its defaults on
// one picture of a stage, saved as a screenshot.
void TestZEffectTemplates::adjustmentStyleBlurScreenshot()
{
    const QStringList guids {
        QStringLiteral("5FD0F770-14BF-4811-BD21-683D5801B320"),
        QStringLiteral("DB2BEA3B-6B7B-4812-98AC-A7AF400487C0"),
        QStringLiteral("34DF5EF0-AFD0-4666-8D1C-5277996B577C"),
        QStringLiteral("BEDC9974-EDA8-4178-9878-D4159818A5FE"),
        QStringLiteral("7C6D0D41-E402-4C94-B307-2DAC16DB97D5"),
        QStringLiteral("6482B210-5708-4F23-AE77-BEDA1F65C42A"),
        QStringLiteral("3C85AF37-0C09-4822-8F94-C69D256A64E7"),
        QStringLiteral("338FB26B-2528-4ADF-A64F-0A7C32B0FDEA"),
        QStringLiteral("7861A95A-40B0-4750-B387-80F73C2EDCEB"),
        QStringLiteral("7AFB7C59-6EEE-4226-935E-76E70B5F7A4F"),
        QStringLiteral("490A6B3F-60D7-44C1-85E4-202EECF30D37"),
        QStringLiteral("62D826CD-34FC-4E8F-B811-C0DC8A4B74E2"),
        QStringLiteral("E9EDF425-44D6-4D34-B875-A82BB68814DB"),
        QStringLiteral("A5C7A41F-750E-41A2-9F15-E7106781F360"),
    };
    // The first picture stays as it is, for comparison.
    QVERIFY(addPicture(QPointF(60, 60)));
    for (int i = 0; i < guids.size(); ++i) {
        const int place = i + 1;
        ZSymbol *symbol = addPicture(QPointF(60 + (place % 5) * 300, 60 + (place / 5) * 220));
        QVERIFY(symbol);
        history().addSymbolEffect(symbol, guids.at(i));
        QVERIFY(symbol->effect() && symbol->effect()->count() == 1);
    }
    g_designer->unselectAll();
    evaluate(QStringLiteral("zActions.displayAllViewAction.trigger()"));
    QVERIFY(waitForStillWindow(m_window));
    const QImage frame = m_window->grabWindow();
    QVERIFY(!frame.isNull());
    QVERIFY(
        !ZPageViewFixture::saveScreenshot(frame, QStringLiteral("effect-families-more")).isEmpty());
}

ZEKRA_TEST_MAIN(TestZEffectTemplates)
#include "tst_zeffecttemplates.moc"
