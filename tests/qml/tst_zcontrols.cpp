// Every control of module "Zekra" that the interface builds on loads on the running core with
// the members its users set, without a QML error or warning; the file selector hands on the
// chosen file as a local path.
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include <QQmlEngine>
#include <QScopedPointer>
#include <QUrl>

// Builds small QML scenes as text and runs them on one core that initTestCase starts and
// cleanupTestCase stops. Each row of loads_data holds a single object declaration, and loads wraps
// it in imports and a parent, creates it, destroys it and fails on any engine warning seen
// meanwhile. fileSelectorPassesLocalPath instead calls the functions of a selector by name and
// reads back what its callback stored.
class TestZControls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    // Qt Test pairs the two by the _data suffix and calls loads once for each row added here.
    void loads_data();
    void loads();
    void fileSelectorPassesLocalPath();

private:
    // Shared by all cases, so a connection made to its engine outlives the case unless it is
    // removed.
    ZekraCoreFixture m_core;
};

void TestZControls::initTestCase()
{
    QVERIFY(m_core.start());
}

void TestZControls::cleanupTestCase()
{
    m_core.stop();
}

void TestZControls::loads_data()
{
    // The name and type must match the QFETCH in loads. Rows wrap their text in QByteArray because
    // a bare literal would be stored as a QString and not fit this column.
    QTest::addColumn<QByteArray>("declaration");

    QTest::newRow("ZIconButton") << QByteArray(
        "ZIconButton { icon: ':/images/leftanglearrow'; size: 20; tooltip: 'x' }");
    QTest::newRow("ZStatusIconButton") << QByteArray("ZStatusIconButton { icon: ''; size: 20 }");
    QTest::newRow("ZLabelButton") << QByteArray(
        "ZLabelButton { text: 'add'; iconSource: ''; textColor: 'red'; font.bold: true }");
    QTest::newRow("ZToolButton") << QByteArray(
        "ZToolButton { iconSource: ''; checkable: true; checked: true; tooltip: 'fill' }");
    QTest::newRow("ZHoverButton") << QByteArray("ZHoverButton { source: '' }");
    QTest::newRow("ZDialogButton") << QByteArray("ZDialogButton { text: 'OK' }");
    QTest::newRow("ZSampleDialogButton") << QByteArray("ZSampleDialogButton { text: 'Cancel' }");
    QTest::newRow("ZCheckBox") << QByteArray("ZCheckBox { label: 'blur'; checked: true }");
    // ExclusiveGroup comes from QtQuick.Controls, which is why loads imports that module too.
    QTest::newRow("ZRadioButton") << QByteArray(
        "ZRadioButton { text: 'a'; checked: true; exclusiveGroup: ExclusiveGroup {} }");
    QTest::newRow("ZLockButton") << QByteArray("ZLockButton { isLocked: true }");
    QTest::newRow("ZComboBox") << QByteArray("ZComboBox { model: ['a', 'b']; currentIndex: 1 }");
    QTest::newRow("ZIntInput") << QByteArray(
        "ZIntInput { text: '5'; minimumValue: 1; maximumValue: 9; showPercentLabel: true;"
        " showBorder: false; showUnderLine: true; canSetMeasurement: true;"
        " showMeasurementCombobox: true; enableWheel: false }");
    QTest::newRow("ZDoubleInput") << QByteArray(
        "ZDoubleInput { text: '0.5'; fixedCount: 3; minimumValue: 0; maximumValue: 1 }");
    QTest::newRow("ZLabelIntInput")
        << QByteArray("ZLabelIntInput { label: 'w'; value: 3; minimumValue: 1; maximumValue: 10;"
                      " showPercentLabel: false; canSetMeasurement: true }");
    QTest::newRow("ZSliderLabelIntInput") << QByteArray(
        "ZSliderLabelIntInput { label: 'X'; value: 10; minimumValue: 0; maximumValue: 100;"
        " labelIsInRow: true; showPercentLabel: true }");
    QTest::newRow("ZSlider") << QByteArray(
        "ZSlider { minimumValue: 0; maximumValue: 1; stepSize: 0.01; bindingValue: 0.5 }");
    // The width binding reads textContentWidth, so the row also fails if that member cannot be
    // resolved.
    QTest::newRow("ZTextInput") << QByteArray(
        "ZTextInput { text: 'name'; maximumLength: 15; readOnly: false; doubleClickEditor: true;"
        " showBackground: true; showUnderLine: true; underLineHeight: 2; textLeftMargin: 3;"
        " width: Math.min(textContentWidth, 100) }");
    QTest::newRow("ZText") << QByteArray("ZText { text: 'text' }");
    QTest::newRow("ZFileSelector")
        << QByteArray("ZFileSelector { fileName: '/tmp/a.png'; nameFilters: ['*.png'];"
                      " acceptCallback: function(path) {} }");
    QTest::newRow("ZResourcePathModifier") << QByteArray(
        "ZResourcePathModifier { fileName: 'file:///tmp/a.png'; nameFilters: ['*.png'] }");
    // The content is four times as high as the view, 200 against 50, so there is something to
    // scroll.
    QTest::newRow("ZScrollBar") << QByteArray(
        "ZScrollBar { height: 50; flickable: ZFlickable { height: 50; contentHeight: 200 } }");
    QTest::newRow("ZFlickable") << QByteArray("ZFlickable { contentHeight: 100 }");
    QTest::newRow("ZWeightTitleBar")
        << QByteArray("ZWeightTitleBar { title: 'layers'; lightColorTitle: true; liteSize: true }");
    QTest::newRow("ZCollectStyleBar") << QByteArray(
        "ZCollectStyleBar { title: 'shapes (3)'; expand: false; collectFunc: function() {} }");
    QTest::newRow("ZColorPicker") << QByteArray(
        "ZColorPicker { color: '#80ff0000'; showAlpha: true; showBorder: true; arrowOffset: 20;"
        " showOffset: -10 }");
    QTest::newRow("ZColorBubble") << QByteArray(
        "ZColorBubble { showType: 2; currentColor: 'red'; showNoUse: true; showGradient: true;"
        " shapeGradients: [0, 90, 100, 0, 0, [0, 'red'], [1, 'blue']] }");
    // The style name is not ASCII; QByteArray carries its bytes on without converting them.
    QTest::newRow("ZGradientBackgroundContent")
        << QByteArray("ZGradientBackgroundContent { width: 50; height: 20; gradientStyle: '辐射';"
                      " gradientAngle: 45; location: Qt.vector2d(10, 10); colorsIndent: 80;"
                      " gradientModel: [[0, 'red'], [1, 'blue']] }");
}

void TestZControls::loads()
{
    QFETCH(QByteArray, declaration);

    // The row ZText becomes "Item { width: 300; height: 100", then "ZText { text: 'text' }", then
    // "}". The line break ends the height binding, so a declaration needs no separator before it.
    const QByteArray source = "import QtQuick 2.5\nimport QtQuick.Controls 1.4\n"
                              "import Zekra 1.0\nItem { width: 300; height: 100\n" +
        declaration + "\n}\n";
    QStringList warnings;
    // Connected before the scene is created, so that warnings raised during loading are caught.
    // Passing this as context lets the connection be removed by receiver later.
    QObject::connect(m_core.engine(), &QQmlEngine::warnings, this,
                     [&warnings](const QList<QQmlError> &errors) {
                         for (const QQmlError &error : errors)
                             warnings << error.toString();
                     });
    QScopedPointer<QObject> scene(m_core.createQml(source));
    QVERIFY(scene);
    // Lets queued work run while warnings are still collected.
    QCoreApplication::processEvents();
    // Destroyed here and not at the end of the scope, so that bindings that fail during teardown
    // count as well.
    scene.reset();
    QCoreApplication::processEvents();
    // Comes before the check because a failing QVERIFY2 returns at once. If the connection stayed,
    // warnings of later rows would be written to a list that no longer exists.
    m_core.engine()->disconnect(this);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

void TestZControls::fileSelectorPassesLocalPath()
{
    // The selector is the root object, so the callback's plain "chosen" sets a property that the
    // test can read from C++.
    QScopedPointer<QObject> selector(m_core.createQml(R"(
import QtQuick 2.5
import Zekra 1.0
ZFileSelector {
    property string chosen: ""
    nameFilters: ["*.png"]
    acceptCallback: function(path) { chosen = path }
}
)"));
    QVERIFY(selector);
    // The dialog opens without blocking; what it accepts reaches the callback as a local path.
    QVERIFY(QMetaObject::invokeMethod(selector.data(), "open"));
    // The space and the # are escaped in an encoded URL, as %20 and %23, so merely cutting off the
    // file scheme from that form would not give this path back.
    const QString path = QStringLiteral("/tmp/a picture#1.png");
    // Functions declared in QML take QVariant arguments, hence the wrapped URL. The call is direct
    // within one thread, so the callback's result can be compared right after it.
    QVERIFY(QMetaObject::invokeMethod(selector.data(), "__accept",
                                      Q_ARG(QVariant, QUrl::fromLocalFile(path))));
    QCOMPARE(selector->property("chosen").toString(), path);
}

ZEKRA_TEST_MAIN(TestZControls)
#include "tst_zcontrols.moc"
