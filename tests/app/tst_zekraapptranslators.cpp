// The program's translators: Qt's own texts of the file dialogs (the widget dialog and the
// Quick Controls one) and the program's texts come out in Chinese once they are installed.
#include "ZMainWindowTest.h"
#include "ZekraAppMain.h"
#include "ZekraTestMain.h"

#include <QLibraryInfo>

class TestZekraAppTranslators : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void chineseTexts_data();
    void chineseTexts();

private:
    QObject m_translators;
};

void TestZekraAppTranslators::initTestCase()
{
    initProgramResources();
    zekraInstallTranslators(&m_translators);
}

void TestZekraAppTranslators::chineseTexts_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");

    // The file dialog widget's labels and buttons (Qt Base, through the "qt" catalogue).
    QTest::newRow("look in") << "QFileDialog"
                             << "Look in:"
                             << "查找范围：";
    QTest::newRow("file name") << "QFileDialog"
                               << "File &name:"
                               << "文件名称(&N)：";
    QTest::newRow("files of type") << "QFileDialog"
                                   << "Files of type:"
                                   << "文件类型：";
    QTest::newRow("open button") << "QPlatformTheme"
                                 << "Open"
                                 << "打开";
    QTest::newRow("save button") << "QPlatformTheme"
                                 << "Save"
                                 << "保存";
    QTest::newRow("cancel button") << "QPlatformTheme"
                                   << "Cancel"
                                   << "取消";
    // The Quick Controls file dialog.
    QTest::newRow("quick dialog") << "DefaultFileDialog"
                                  << "Save"
                                  << "保存";
    // The program's own translation.
    QTest::newRow("program") << "main"
                             << "Open"
                             << "打开";
}

void TestZekraAppTranslators::chineseTexts()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, expected);
    const QString translated =
        QCoreApplication::translate(context.toUtf8().constData(), source.toUtf8().constData());
    QVERIFY2(translated == expected,
             qPrintable(QStringLiteral("%1 \"%2\" gives \"%3\" (Qt's catalogues in %4)")
                            .arg(context, source, translated,
                                 QLibraryInfo::location(QLibraryInfo::TranslationsPath))));
}

ZEKRA_TEST_MAIN(TestZekraAppTranslators)
#include "tst_zekraapptranslators.moc"
