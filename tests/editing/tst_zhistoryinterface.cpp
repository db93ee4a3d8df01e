// The interface of the QML singleton "History": its meta-object (properties with their notify
// signals, invokables with their overloads, signals, slots and enums, in declaration order)
// stays the one in zhistory_interface.txt beside this test.
#include "ZMetaObjectText.h"
#include "ZekraTestMain.h"

#include "editing/ZHistory.h"

#include <QFile>

class TestZHistoryInterface : public QObject
{
    Q_OBJECT

private slots:
    void metaObjectUnchanged()
    {
        QFile file(qEnvironmentVariable("ZEKRA_TEST_SOURCE_DIR") +
                   QStringLiteral("/editing/zhistory_interface.txt"));
        QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(file.fileName()));
        const QStringList expected = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        const QStringList actual =
            zekraMetaObjectText(ZHistory::staticMetaObject).split(QLatin1Char('\n'));
        // The first line that differs names the member that moved, changed or went missing.
        for (int i = 0; i < qMin(expected.size(), actual.size()); ++i)
            QCOMPARE(actual.at(i), expected.at(i));
        QCOMPARE(actual.size(), expected.size());
    }
};

ZEKRA_TEST_MAIN(TestZHistoryInterface)
#include "tst_zhistoryinterface.moc"
