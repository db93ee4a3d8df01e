// The interface's shared script library, imported from module "Zekra" as QML files import it:
// the form checks, the time formatter, the date and string extensions, and the wheel scroll.
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include <QJSValue>
#include <QQmlEngine>
#include <QScopedPointer>

namespace {

// Calls CommonFunc.<function>(args...) or evaluates an expression in a QML file that imports
// the library.
const QByteArray kCaller = R"(
import QtQuick 2.5
import Zekra 1.0

QtObject {
    function call(name, args) { return CommonFunc[name].apply(null, args) }
    function evaluate(expression) { return eval(expression) }
    function wheel(contentY, contentHeight, height, deltaY, step) {
        var flickable = { contentY: contentY, contentHeight: contentHeight, height: height }
        CommonFunc.flickableWheel({ angleDelta: Qt.point(0, deltaY) }, flickable, step)
        return flickable.contentY
    }
}
)";

} // namespace

// Runs the script library through one QML object, m_caller. Each data-driven test reads a row,
// hands a function name or a script expression to call() or evaluate(), and compares the converted
// result. The wheel test invokes the object's own wheel function instead, and lookups() evaluates
// its expressions without a table. The tests share the core and m_caller from initTestCase() to
// cleanupTestCase() and keep no other state between rows.
class TestZCommonFunc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    // Qt Test pairs the slots by name: the one ending in _data fills the table first, then its
    // partner runs once per row. Renaming one without the other breaks the pair.
    void passwordLevel_data();
    void passwordLevel();
    void checks_data();
    void checks();
    void computeTime_data();
    void computeTime();
    void dates_data();
    void dates();
    void stringFormat_data();
    void stringFormat();
    void flickableWheel_data();
    void flickableWheel();
    void lookups();

private:
    QVariant call(const QString &name, const QVariantList &args);
    QVariant evaluate(const QString &expression);

    ZekraCoreFixture m_core;
    // Declared after m_core, so it is destroyed before the fixture that created the object.
    QScopedPointer<QObject> m_caller;
};

void TestZCommonFunc::initTestCase()
{
    // A failed check here makes Qt Test skip the test functions, which is why the helpers use
    // m_caller without a null check.
    QVERIFY(m_core.start());
    m_caller.reset(m_core.createQml(kCaller));
    QVERIFY(m_caller);
}

void TestZCommonFunc::cleanupTestCase()
{
    // The caller object was created through the core, so it goes before the core stops.
    m_caller.reset();
    m_core.stop();
}

// Looks the function up by name in CommonFunc and spreads args over its parameters, so one helper
// serves functions with different parameter counts. If the invocation fails, the result stays an
// invalid QVariant.
QVariant TestZCommonFunc::call(const QString &name, const QVariantList &args)
{
    QVariant result;
    QMetaObject::invokeMethod(m_caller.data(), "call", Q_RETURN_ARG(QVariant, result),
                              Q_ARG(QVariant, name), Q_ARG(QVariant, args));
    // A script value may come back wrapped in a QJSValue. Unwrapping it to a plain variant lets
    // callers check its type and convert it as usual.
    if (result.userType() == qMetaTypeId<QJSValue>())
        result = result.value<QJSValue>().toVariant();
    return result;
}

// The text is run by eval inside the QML object, so it sees CommonFunc as well as the Date and
// String extensions. This suits cases that call() cannot express, such as methods on a script
// object. The result is unwrapped as in call().
QVariant TestZCommonFunc::evaluate(const QString &expression)
{
    QVariant result;
    QMetaObject::invokeMethod(m_caller.data(), "evaluate", Q_RETURN_ARG(QVariant, result),
                              Q_ARG(QVariant, expression));
    if (result.userType() == qMetaTypeId<QJSValue>())
        result = result.value<QJSValue>().toVariant();
    return result;
}

// The expected level is one less than the number of character classes used: "abc123" has two, so
// 1, and "aB1!xx" has four, so 3. Length comes first: "aB1!x" has all four classes but five
// characters, so -1.
void TestZCommonFunc::passwordLevel_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("level");
    QTest::newRow("six lower-case letters") << "abcdef" << 0;
    QTest::newRow("letters and digits") << "abc123" << 1;
    QTest::newRow("all four classes") << "aB1!xx" << 3;
    QTest::newRow("five characters of all classes") << "aB1!x" << -1;
    QTest::newRow("five lower-case letters") << "abcde" << -1;
    QTest::newRow("upper-case and digits") << "ABC123" << 1;
    QTest::newRow("empty") << "" << -1;
}

void TestZCommonFunc::passwordLevel()
{
    QFETCH(QString, password);
    QFETCH(int, level);
    QCOMPARE(call("passwordLevel", { password }).toInt(), level);
}

void TestZCommonFunc::checks_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("name: one letter") << "validName"
                                      << "a" << false;
    QTest::newRow("name: digit then letter") << "validName"
                                             << "1a" << false;
    QTest::newRow("name: letter then digit") << "validName"
                                             << "a1" << true;
    QTest::newRow("name: ideographs") << "validName" << QStringLiteral("张三") << true;
    // This row and the next pin the upper limit from both sides: 20 characters pass, 21 fail.
    QTest::newRow("name: 21 characters") << "validName" << QString(21, QLatin1Char('a')) << false;
    QTest::newRow("name: 20 characters") << "validName" << QString(20, QLatin1Char('a')) << true;
    QTest::newRow("password: marks") << "validPassword"
                                     << "a b+c_=,.`~" << true;
    QTest::newRow("password: five characters") << "validPassword"
                                               << "abcde" << false;
    QTest::newRow("password: 31 characters")
        << "validPassword" << QString(31, QLatin1Char('a')) << false;
    // Seven characters satisfy the length rule, so the hyphen alone must cause the rejection. The
    // ideograph row below works the same way.
    QTest::newRow("password: outside the marks") << "validPassword"
                                                 << "abcdef-" << false;
    QTest::newRow("password: ideograph") << "validPassword" << QStringLiteral("abcdef张") << false;
    QTest::newRow("mail") << "validMail"
                          << "some.one-1@mail.example.com" << true;
    QTest::newRow("mail without domain") << "validMail"
                                         << "someone@" << false;
    QTest::newRow("phone") << "validPhone"
                           << "13812345678" << true;
    QTest::newRow("phone with 86") << "validPhone"
                                   << "8615912345678" << true;
    // The prefix 17951 is followed by the 11-digit number 14712345678. The row above does the same
    // with 86 and 15912345678.
    QTest::newRow("phone with 17951") << "validPhone"
                                      << "1795114712345678" << true;
    QTest::newRow("phone: 154 is no prefix") << "validPhone"
                                             << "15412345678" << false;
    QTest::newRow("phone: one digit short") << "validPhone"
                                            << "1381234567" << false;
    QTest::newRow("qq: 5 digits") << "validQQ"
                                  << "12345" << true;
    QTest::newRow("qq: 4 digits") << "validQQ"
                                  << "1234" << false;
    QTest::newRow("qq: 11 digits") << "validQQ"
                                   << "12345678901" << false;
    QTest::newRow("number") << "validNumber"
                            << "0123" << true;
    QTest::newRow("number with sign") << "validNumber"
                                      << "-1" << false;
    // The result depends on the current day, so the two dates lie far to either side of it.
    QTest::newRow("birthday in the past") << "validBirthday"
                                          << "1990/05/17" << true;
    QTest::newRow("birthday to come") << "validBirthday"
                                      << "2999/01/01" << false;
    QTest::newRow("birthday unreadable") << "validBirthday"
                                         << "someday" << false;
}

void TestZCommonFunc::checks()
{
    QFETCH(QString, function);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const QVariant result = call(function, { text });
    // The type is checked first because an invalid or undefined result would also convert to false
    // and let the rows that expect false pass.
    QCOMPARE(result.userType(), int(QMetaType::Bool));
    QCOMPARE(result.toBool(), valid);
}

void TestZCommonFunc::computeTime_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0 << "00:00";
    QTest::newRow("65 s") << 65 << "01:05";
    // Minutes are not carried into hours: 3600 / 60 gives 60:00. The next row, 6001 = 100 * 60 +
    // 1, shows the minutes growing to three digits.
    QTest::newRow("an hour") << 3600 << "60:00";
    QTest::newRow("over 99 minutes") << 6001 << "100:01";
}

void TestZCommonFunc::computeTime()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(call("computeTime", { seconds }).toString(), text);
}

// Several rows sit on calendar overflow: 31 January plus one month is 31 February, and as 2016 has
// 29 days in that month, the date rolls on to 2 March.
void TestZCommonFunc::dates_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QVariant>("expected");
    // Months count from 0 in the script's Date constructor.
    QTest::newRow("add a month to 31 January 2016")
        << "new Date(2016, 0, 31, 10, 20, 30).dateAdd('M', 1).format('yyyy-MM-dd hh:mm:ss')"
        << QVariant("2016-03-02 10:20:30");
    // In dateAdd a small m means minutes and a capital M months, while in dateDiff below m means
    // months and n minutes.
    QTest::newRow("add minutes with m")
        << "new Date(2016, 0, 31, 23, 50).dateAdd('m', 15).format('yyyy-MM-dd hh:mm')"
        << QVariant("2016-02-01 00:05");
    // The start is 30 November; three months on is 30 February 2017, a month of 28 days, hence 2
    // March.
    QTest::newRow("add a quarter")
        << "new Date(2016, 10, 30).dateAdd('q', 1).format('yyyy-M-d')" << QVariant("2017-3-2");
    // 29 February does not exist in 2015, so the date becomes 1 March. The milliseconds are
    // written without padding, as 5.
    QTest::newRow("add years keeps the time")
        << "new Date(2016, 1, 29, 8, 0, 0, 5).dateAdd('y', -1).format('yy/MM/dd hh:mm:ss.S')"
        << QVariant("15/03/01 08:00:00.5");
    QTest::newRow("add with an unknown letter")
        << "new Date(2016, 0, 1).dateAdd('x', 1) === undefined" << QVariant(true);
    // Calendar months are counted, not elapsed time: December to February is 2, although only 32
    // days lie between.
    QTest::newRow("months between with m")
        << "new Date(2015, 11, 31).dateDiff('m', new Date(2016, 1, 1))" << QVariant(2);
    // 90 minutes and 59 seconds have passed; the unfinished minute is dropped.
    QTest::newRow("minutes between with n")
        << "new Date(2016, 0, 1, 10, 0).dateDiff('n', new Date(2016, 0, 1, 11, 30, 59))"
        << QVariant(90);
    // The distance is -2.5 days. Rounding down would give -3.
    QTest::newRow("negative days truncate towards zero")
        << "new Date(2016, 0, 3, 12).dateDiff('d', new Date(2016, 0, 1))" << QVariant(-2);
    // 19 days hold two full weeks.
    QTest::newRow("weeks") << "new Date(2016, 0, 1).dateDiff('w', new Date(2016, 0, 20))"
                           << QVariant(2);
    // Only the year numbers count: 2018 - 2016 = 2, although the dates are little more than a year
    // apart.
    QTest::newRow("years") << "new Date(2016, 11, 31).dateDiff('y', new Date(2018, 0, 1))"
                           << QVariant(2);
    QTest::newRow("end as text") << "new Date(2016, 0, 1).dateDiff('d', '2016/01/11')"
                                 << QVariant(10);
    QTest::newRow("format of a quarter and a short run")
        << "new Date(2016, 7, 5, 9, 3, 4).format('q M/d h:m:s yyyy')"
        << QVariant("3 8/5 9:3:4 2016");
}

void TestZCommonFunc::dates()
{
    QFETCH(QString, expression);
    QFETCH(QVariant, expected);
    const QVariant result = evaluate(expression);
    // A script number may arrive as an int or a double, so counts are compared as int; texts and
    // booleans are compared as variants.
    if (expected.userType() == QMetaType::Int)
        QCOMPARE(result.toInt(), expected.toInt());
    else
        QCOMPARE(result, expected);
}

void TestZCommonFunc::stringFormat_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("text");
    QTest::newRow("two arguments") << "'{0}-{1}'.format('a', 7)"
                                   << "a-7";
    QTest::newRow("repeated and reordered") << "'{1}{0}{1}'.format('x', 'y')"
                                            << "yxy";
    // The whole number between the braces is the index; reading just its first digit would pick
    // argument 1.
    QTest::newRow("two-digit index") << "'{10}'.format(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 'ten')"
                                     << "ten";
    QTest::newRow("missing argument stays") << "'{0} {2}'.format('a')"
                                            << "a {2}";
    // Inserted text is not searched again. Replacing {0} and then {1} over the whole string would
    // give "bb".
    QTest::newRow("argument holding braces") << "'{0}{1}'.format('{1}', 'b')"
                                             << "{1}b";
}

void TestZCommonFunc::stringFormat()
{
    QFETCH(QString, expression);
    QFETCH(QString, text);
    QCOMPARE(evaluate(expression).toString(), text);
}

void TestZCommonFunc::flickableWheel_data()
{
    QTest::addColumn<double>("contentY");
    QTest::addColumn<int>("deltaY");
    QTest::addColumn<double>("result");
    // A list 1000 high in a view 300 high: contentY runs from 0 to 700.
    QTest::newRow("down") << 100.0 << -120 << 160.0;
    // 680 + 60 would be 740, which is cut to 1000 - 300 = 700.
    QTest::newRow("down near the end stops at the end") << 680.0 << -120 << 700.0;
    QTest::newRow("down at the end") << 700.0 << -120 << 700.0;
    QTest::newRow("up") << 100.0 << 120 << 40.0;
    // 25 - 60 would be -35, which is cut to 0.
    QTest::newRow("up near the top stops at 0") << 25.0 << 120 << 0.0;
    QTest::newRow("up at the top") << 0.0 << 120 << 0.0;
    QTest::newRow("no vertical turn") << 100.0 << 0 << 100.0;
}

void TestZCommonFunc::flickableWheel()
{
    QFETCH(double, contentY);
    QFETCH(int, deltaY);
    QFETCH(double, result);
    QVariant value;
    // The arguments follow the order of wheel(): contentY, contentHeight, height, deltaY, step. It
    // builds a plain script object in place of a real Flickable and returns the contentY the
    // library left in it.
    QMetaObject::invokeMethod(m_caller.data(), "wheel", Q_RETURN_ARG(QVariant, value),
                              Q_ARG(QVariant, contentY), Q_ARG(QVariant, 1000.0),
                              Q_ARG(QVariant, 300.0), Q_ARG(QVariant, deltaY),
                              Q_ARG(QVariant, 60.0));
    QCOMPARE(value.toDouble(), result);
}

void TestZCommonFunc::lookups()
{
    // The text '1' at index 1 must not match the number 1; a loose comparison would return 1
    // instead of 2.
    QCOMPARE(evaluate("CommonFunc.getTextIndex(['a', '1', 1], 1)").toInt(), 2);
    QCOMPARE(evaluate("CommonFunc.getTextIndex(['a', 'b'], 'c')").toInt(), -1);
    // The inner function lets the list and the argument share one object. It occurs twice, and the
    // first position is returned.
    QCOMPARE(evaluate("(function () { var o = {}; return CommonFunc.getIndex([{}, o, o], o) })()")
                 .toInt(),
             1);
    // Objects match by identity, so two separate empty objects are different.
    QCOMPARE(evaluate("CommonFunc.getIndex([{}], {})").toInt(), -1);
}

ZEKRA_TEST_MAIN(TestZCommonFunc)
#include "tst_zcommonfunc.moc"
