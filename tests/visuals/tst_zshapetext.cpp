// The text outline geometry, checked by relations between outlines and never by glyph shapes:
// the placeholder of an empty text, new content keeping the anchored corner, stretch and
// mirror, saving and loading, blanks, and writing the shape's text argument.
#include "ZTestCompare.h"
#include "ZekraTestMain.h"

#include "document/arguments/ZArgument.h"
#include "visuals/CommonGeometry/ZShapeText.h"
#include "visuals/ZShape.h"

#include <QFont>
#include <QJsonObject>
#include <QPainterPath>
#include <QSignalSpy>

#include <cmath>
#include <functional>

namespace {

const QString kText = QStringLiteral("Zekra");

QFont testFont(int pixelSize = 24)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    return font;
}

// The outline the geometry lays out before any stretch.
QPainterPath layout(const QString &text, const QFont &font, double letterSpace,
                    const QPointF &pos = QPointF())
{
    QFont spaced = font;
    spaced.setLetterSpacing(QFont::PercentageSpacing, letterSpace);
    QPainterPath path;
    path.addText(pos, spaced, text.isEmpty() ? QStringLiteral("{}") : text);
    return path;
}

using ZTestCompare::nearScaled;

// Whether outline is the laid-out path stretched by (sx, sy) about the corner: each element
// at corner + (sx (x - left), sy (y - top)), left and top those of the laid-out box. A
// negative scale puts the laid-out left (top) edge on the far side, which is the mirror.
bool isStretched(const QPainterPath &outline, const QPainterPath &laidOut, const QPointF &corner,
                 double sx, double sy)
{
    if (outline.elementCount() != laidOut.elementCount() || laidOut.elementCount() == 0)
        return false;
    const QRectF box = laidOut.boundingRect();
    for (int i = 0; i < outline.elementCount(); ++i) {
        const QPainterPath::Element e = outline.elementAt(i);
        const QPainterPath::Element f = laidOut.elementAt(i);
        if (!nearScaled(e.x, corner.x() + sx * (f.x - box.left()), 1e-6) ||
            !nearScaled(e.y, corner.y() + sy * (f.y - box.top()), 1e-6))
            return false;
    }
    return true;
}

bool samePath(const QPainterPath &a, const QPainterPath &b)
{
    if (a.elementCount() != b.elementCount())
        return false;
    for (int i = 0; i < a.elementCount(); ++i) {
        if (!nearScaled(a.elementAt(i).x, b.elementAt(i).x, 1e-6) ||
            !nearScaled(a.elementAt(i).y, b.elementAt(i).y, 1e-6))
            return false;
    }
    return true;
}

// Whether a and b have the same elements, exactly.
bool sameElements(const QPainterPath &a, const QPainterPath &b)
{
    if (a.elementCount() != b.elementCount() || a.fillRule() != b.fillRule())
        return false;
    for (int i = 0; i < a.elementCount(); ++i) {
        const QPainterPath::Element e = a.elementAt(i);
        const QPainterPath::Element f = b.elementAt(i);
        if (e.type != f.type || e.x != f.x || e.y != f.y)
            return false;
    }
    return true;
}

// Stretches the geometry's outline so that (sx, sy) are its scales and corner its anchored
// corner.
void stretch(ZShapeText &text, const QPointF &corner, double sx, double sy)
{
    const QRectF box = text.path().boundingRect();
    text.resetEditorRect(QRectF(corner.x(), corner.y(), sx * box.width(), sy * box.height()),
                         false);
}

using Change = std::function<void(ZShapeText &)>;

} // namespace

Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(QList<Change>)

class TestZShapeText : public QObject
{
    Q_OBJECT

private slots:
    void emptyTextDrawsBraces()
    {
        ZShapeText text;
        QVERIFY(text.path().isEmpty());
        text.setFont(testFont());
        const QRectF braces = layout(QString(), testFont(), 100).boundingRect();
        QVERIFY(!braces.isEmpty());
        QVERIFY(!text.path().isEmpty());
        QCOMPARE(text.path().boundingRect().size(), braces.size());

        // Back to empty after a text: the placeholder again, at the same corner.
        text.setText(kText);
        const QPointF corner = text.anchoredCorner();
        text.setText(QString());
        QCOMPARE(text.path().boundingRect().size(), braces.size());
        QCOMPARE(text.anchoredCorner(), corner);
    }

    // New text, font or spacing keeps the anchored corner, the stretch and the mirror.
    void newContentKeepsCornerStretchAndMirror_data()
    {
        QTest::addColumn<double>("sx");
        QTest::addColumn<double>("sy");
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("newText");
        QTest::addColumn<int>("newSize");
        QTest::addColumn<double>("newSpace");

        const Change setText = [](ZShapeText &t) { t.setText(QStringLiteral("Hello, Zekra")); };
        const Change setFont = [](ZShapeText &t) { t.setFont(testFont(40)); };
        const Change setSpace = [](ZShapeText &t) { t.setLetterSpace(150); };
        QTest::newRow("text under horizontal scale -2")
            << -2.0 << 1.0 << setText << "Hello, Zekra" << 24 << 100.0;
        QTest::newRow("text mirrored vertically")
            << 1.5 << -1.0 << setText << "Hello, Zekra" << 24 << 100.0;
        QTest::newRow("font mirrored on both axes")
            << -2.0 << -0.5 << setFont << kText << 40 << 100.0;
        QTest::newRow("letter spacing stretched") << 3.0 << 2.0 << setSpace << kText << 24 << 150.0;
    }

    void newContentKeepsCornerStretchAndMirror()
    {
        QFETCH(double, sx);
        QFETCH(double, sy);
        QFETCH(Change, change);
        QFETCH(QString, newText);
        QFETCH(int, newSize);
        QFETCH(double, newSpace);

        ZShapeText text;
        text.setFont(testFont());
        text.setText(kText);
        const QPointF corner(50, 60);
        stretch(text, corner, sx, sy);
        QCOMPARE(text.scaleX(), sx);
        QCOMPARE(text.scaleY(), sy);
        QCOMPARE(text.anchoredCorner(), corner);
        // A negative scale anchors the right (bottom) edge.
        const QRectF before = text.path().boundingRect();
        QCOMPARE(sx < 0 ? before.right() : before.left(), corner.x());
        QCOMPARE(sy < 0 ? before.bottom() : before.top(), corner.y());

        QSignalSpy repaint(&text, &ZGeometry::needUpdateBBX);
        change(text);
        QVERIFY(repaint.count() > 0);
        QCOMPARE(text.scaleX(), sx);
        QCOMPARE(text.scaleY(), sy);
        const QPainterPath laidOut = layout(newText, testFont(newSize), newSpace);
        QVERIFY(isStretched(text.path(), laidOut, corner, sx, sy));
        const QRectF after = text.path().boundingRect();
        QVERIFY(nearScaled(sx < 0 ? after.right() : after.left(), corner.x(), 1e-6));
        QVERIFY(nearScaled(after.width(), std::abs(sx) * laidOut.boundingRect().width(), 1e-6));
    }

    // A new baseline origin lays the outline out again, unstretched.
    void posLaysOutUnstretched()
    {
        ZShapeText text;
        text.setFont(testFont());
        text.setText(kText);
        stretch(text, QPointF(10, 10), -2, 3);
        text.setPos(QPointF(5, 40));
        QCOMPARE(text.scaleX(), 1.0);
        QCOMPARE(text.scaleY(), 1.0);
        // Unstretched, the outline is the text's own outline, element for element.
        const QPainterPath own = layout(kText, testFont(), 100, QPointF(5, 40));
        const QPainterPath path = text.path();
        QCOMPARE(path.elementCount(), own.elementCount());
        QCOMPARE(path.fillRule(), own.fillRule());
        for (int i = 0; i < own.elementCount(); ++i) {
            QCOMPARE(path.elementAt(i).type, own.elementAt(i).type);
            QVERIFY(path.elementAt(i).x == own.elementAt(i).x &&
                    path.elementAt(i).y == own.elementAt(i).y);
        }
    }

    // Each outline is the text's own, element for element, whatever was laid out before it
    // (by this shape or another): longer texts, other fonts, other scripts.
    void outlineIsTheTextsOwnAfterAnyOther_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("beforeSize");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("afterSize");
        const QString longText =
            QStringLiteral("The quick brown fox jumps over the lazy dog ").repeated(8);
        QTest::newRow("short after long") << longText << 40 << kText << 24;
        QTest::newRow("placeholder after long") << longText << 24 << QString() << 24;
        QTest::newRow("long after short") << kText << 12 << longText << 30;
        QTest::newRow("Chinese after Latin")
            << longText << 24 << QStringLiteral("通州区运河商务区") << 16;
        QTest::newRow("blanks after long") << longText << 24 << QStringLiteral("   ") << 24;
    }

    void outlineIsTheTextsOwnAfterAnyOther()
    {
        QFETCH(QString, before);
        QFETCH(int, beforeSize);
        QFETCH(QString, after);
        QFETCH(int, afterSize);
        // A new origin set last lays each outline out unstretched at that origin.
        ZShapeText first;
        first.setFont(testFont(beforeSize));
        first.setText(before);
        first.setPos(QPointF(1.5, 30));
        const QPainterPath firstPath = first.path();
        ZShapeText second;
        second.setFont(testFont(afterSize));
        second.setText(after);
        second.setPos(QPointF(3.25, 17.5));
        const QPainterPath own = layout(after, testFont(afterSize), 100, QPointF(3.25, 17.5));
        QVERIFY(sameElements(second.path(), own));
        // The first outline is still its own: laying out the second changed nothing of it.
        QVERIFY(
            sameElements(firstPath, layout(before, testFont(beforeSize), 100, QPointF(1.5, 30))));
    }

    void saveAndLoadRestoreCornerAndSize_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::newRow("stretched") << QRectF(30, 40, 300, 90);
        QTest::newRow("mirrored horizontally") << QRectF(30, 40, -120, 60);
        QTest::newRow("mirrored on both axes") << QRectF(-20, 70, -50, -25);
        // Corners whose last digits a box read back rounds differently.
        QTest::newRow("mirrored, digits to the last")
            << QRectF(-59.817537099375315, 13.300000000000011, -123.45678901234567, 47.1);
        QTest::newRow("stretched, digits to the last")
            << QRectF(0.1 + 0.2, 95.356395786676018, 77.77777777777777, 33.333333333333336);
    }

    void saveAndLoadRestoreCornerAndSize()
    {
        QFETCH(QRectF, rect);
        ZShapeText text;
        text.setFont(testFont());
        text.setText(kText);
        text.resetEditorRect(rect, false);
        QVERIFY(nearScaled(text.path().boundingRect().width(), std::abs(rect.width()), 1e-6));

        QJsonObject json;
        QVERIFY(text.onSerialize(json, false));
        QCOMPARE(json.value(QStringLiteral("mirror_x")).toDouble(), text.scaleX());
        QCOMPARE(json.value(QStringLiteral("mirror_y")).toDouble(), text.scaleY());
        QVERIFY(
            json.value(QStringLiteral("origin")).toString().startsWith(QStringLiteral("point(")));

        // The fresh geometry gets its text and font from the symbol's bindings first.
        ZShapeText loaded;
        loaded.setFont(testFont());
        loaded.setText(kText);
        QVERIFY(loaded.onSerialize(json, true));
        QCOMPARE(loaded.scaleX(), text.scaleX());
        QCOMPARE(loaded.scaleY(), text.scaleY());
        QVERIFY(samePath(loaded.path(), text.path()));
        QVERIFY(nearScaled(loaded.path().boundingRect().left(), rect.normalized().left(), 1e-6));
        QVERIFY(nearScaled(loaded.path().boundingRect().top(), rect.normalized().top(), 1e-6));
        // Saved again, it gives the very numbers it was loaded from (an undo, then a save).
        QJsonObject again;
        QVERIFY(loaded.onSerialize(again, false));
        QCOMPARE(again.value(QStringLiteral("origin")), json.value(QStringLiteral("origin")));

        // Without all three keys loading leaves the outline alone.
        json.remove(QStringLiteral("origin"));
        ZShapeText partial;
        partial.setFont(testFont());
        partial.setText(kText);
        const QPainterPath own = partial.path();
        QVERIFY(partial.onSerialize(json, true));
        QVERIFY(samePath(partial.path(), own));
        QCOMPARE(partial.scaleX(), 1.0);
    }

    // A text of blanks has no outline to measure: the scales stay, and nothing stored is
    // not a number.
    void blanksStoreNothingNonFinite()
    {
        ZShapeText text;
        text.setFont(testFont());
        text.setText(kText);
        stretch(text, QPointF(100, 10), -2, 1.5);

        text.setText(QStringLiteral("   "));
        text.resetEditorRect(QRectF(0, 0, 50, 20), false);
        QCOMPARE(text.scaleX(), -2.0);
        QCOMPARE(text.scaleY(), 1.5);

        QJsonObject json;
        QVERIFY(text.onSerialize(json, false));
        for (const QString &key : { QStringLiteral("mirror_x"), QStringLiteral("mirror_y") }) {
            QVERIFY2(json.value(key).isDouble(), qPrintable(key));
            QVERIFY(std::isfinite(json.value(key).toDouble()));
        }
        const QString origin = json.value(QStringLiteral("origin")).toString();
        QVERIFY2(!origin.contains(QStringLiteral("nan"), Qt::CaseInsensitive) &&
                     !origin.contains(QStringLiteral("inf"), Qt::CaseInsensitive),
                 qPrintable(origin));

        ZShapeText loaded;
        loaded.setFont(testFont());
        loaded.setText(QStringLiteral("   "));
        QVERIFY(loaded.onSerialize(json, true));
        QCOMPARE(loaded.scaleX(), -2.0);

        // The next real text is stretched and mirrored as before.
        text.setText(kText);
        QCOMPARE(text.scaleX(), -2.0);
        QVERIFY(nearScaled(text.path().boundingRect().width(),
                           2 * layout(kText, testFont(), 100).boundingRect().width(), 1e-6));
    }

    // Held, the outline is laid out once, at the release, and ends exactly (to the last bit)
    // as the same changes made one by one leave it: for a new shape set up in steps (a map
    // label: the template's text and font, then its own font and text), for a stretched one,
    // and where a step cannot wait (a mirror, blanks between, a new origin).
    void heldLayoutEndsAsStepByStep_data()
    {
        QTest::addColumn<QRectF>("stretch");
        QTest::addColumn<QList<Change>>("changes");
        QTest::addColumn<bool>("oneLayout");

        QFont cjk(QStringLiteral("Noto Sans CJK SC"));
        cjk.setPixelSize(64);
        cjk.setBold(true);
        QFont label(QStringLiteral("Noto Sans CJK SC"));
        label.setPixelSize(13);
        const auto text = [](const QString &value) {
            return Change([value](ZShapeText &t) { t.setText(value); });
        };
        const auto font = [](const QFont &value) {
            return Change([value](ZShapeText &t) { t.setFont(value); });
        };
        const auto space = [](double value) {
            return Change([value](ZShapeText &t) { t.setLetterSpace(value); });
        };
        const Change origin = [](ZShapeText &t) { t.setPos(QPointF(7, 30)); };
        const QList<Change> newLabel { text(QStringLiteral("文字")), font(cjk), font(label),
                                       text(QStringLiteral("L49999")) };
        QTest::newRow("new label") << QRectF() << newLabel << true;
        QTest::newRow("new label, serif")
            << QRectF()
            << QList<Change> { text(QStringLiteral("文字")), font(cjk),
                               font(QFont(QStringLiteral("DejaVu Serif"), 11)),
                               text(QStringLiteral("Qg,Wy ÅVA")) }
            << true;
        QTest::newRow("stretched: text, spacing, font")
            << QRectF(50.25, 60.5, 300, 90)
            << QList<Change> { text(QStringLiteral("Hello, Zekra")), space(130),
                               font(testFont(40)) }
            << true;
        QTest::newRow("mirrored") << QRectF(50, 60, -120, 45)
                                  << QList<Change> { text(QStringLiteral("AVW")), space(80) }
                                  << false;
        QTest::newRow("blanks between")
            << QRectF(10, 20, 200, 40)
            << QList<Change> { text(QStringLiteral("  ")), font(testFont(30)),
                               text(QStringLiteral("AB")) }
            << false;
        QTest::newRow("empty text")
            << QRectF() << QList<Change> { text(QString()), font(testFont(18)) } << true;
        QTest::newRow("new origin between")
            << QRectF(5, 5, 100, 30)
            << QList<Change> { text(QStringLiteral("xy")), origin, text(QStringLiteral("Zq")) }
            << false;
    }

    void heldLayoutEndsAsStepByStep()
    {
        QFETCH(QRectF, stretch);
        QFETCH(QList<Change>, changes);
        QFETCH(bool, oneLayout);

        ZShapeText steps;
        ZShapeText held;
        for (ZShapeText *text : { &steps, &held }) {
            text->setFont(testFont());
            text->setText(kText);
            if (!stretch.isNull())
                text->resetEditorRect(stretch, false);
        }

        for (const Change &change : changes)
            change(steps);
        QSignalSpy layouts(&held, &ZShapeText::dataChanged);
        held.holdLayout();
        for (const Change &change : changes)
            change(held);
        held.releaseLayout();
        // Without a step that cannot wait, one layout for all the changes.
        if (oneLayout)
            QCOMPARE(layouts.count(), 1);

        const QPainterPath a = steps.path();
        const QPainterPath b = held.path();
        QCOMPARE(b.elementCount(), a.elementCount());
        for (int i = 0; i < a.elementCount(); ++i) {
            QCOMPARE(b.elementAt(i).type, a.elementAt(i).type);
            QVERIFY2(b.elementAt(i).x == a.elementAt(i).x && b.elementAt(i).y == a.elementAt(i).y,
                     qPrintable(QString::number(i)));
        }
        QCOMPARE(held.scaleX(), steps.scaleX());
        QCOMPARE(held.scaleY(), steps.scaleY());
        QCOMPARE(held.anchoredCorner(), steps.anchoredCorner());
        QCOMPARE(held.pos(), steps.pos());
    }

    void setArgumentTextWritesTheShapesTextArgument()
    {
        ZShapeText orphan;
        orphan.setArgumentText(QStringLiteral("nobody"));

        ZShape shape;
        auto *attributes = new QObject(&shape);
        attributes->setObjectName(QStringLiteral("attributes"));
        ZArgument *argument = ZArgument::createByType(QStringLiteral("TEXT"));
        QVERIFY(argument);
        argument->setParent(attributes);
        attributes->setProperty("text", QVariant::fromValue<QObject *>(argument));
        auto *text = new ZShapeText;
        shape.setGeometry(text, true);

        text->setArgumentText(QStringLiteral("written"));
        QCOMPARE(argument->value().toString(), QStringLiteral("written"));

        // A plain value under "text" is no argument: nothing happens.
        attributes->setProperty("text", QStringLiteral("plain"));
        text->setArgumentText(QStringLiteral("again"));
        QCOMPARE(attributes->property("text").toString(), QStringLiteral("plain"));
    }
};

ZEKRA_TEST_MAIN(TestZShapeText)
#include "tst_zshapetext.moc"
