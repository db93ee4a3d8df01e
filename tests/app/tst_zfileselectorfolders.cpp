// The folders the file choices outside the shell's own file dialogs open in: the core's file
// selector (page pictures, icons) and the template library's panels (the cube's texture, the
// charts' table import) open the first time in the user's documents folder, never in the
// working folder, and after a choice accepted in the system file dialog in that choice's
// folder, shared by all choices of the kind and kept in the settings.
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace {

const QStringList kKinds { "documents", "pictures", "geodata", "export" };

QString folderKey(const QString &kind)
{
    return QStringLiteral("file_dialog_folder_") + kind;
}

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// The system file dialog on the screen; null when none is shown.
QFileDialog *shownDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QFileDialog *>(widget);
        if (dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// The shipped library's panels: the cube template's, whose "选择贴图…" button chooses the
// texture picture, and the charts', whose "导入表格" button reads a table file.
QString panelPath(const QString &which)
{
    return ZekraCoreFixture::shippedTemplateFolder() +
        (which == QLatin1String("cube")
             ? QStringLiteral("/systemLibrary/Template/Visual/"
                              "AEA901FD-FD60-4CE7-B439-99BEE4E086E6/attributeEditor.qml")
             : QStringLiteral("/systemLibrary/common/ChartAttributeEditor.qml"));
}

} // namespace

class TestZFileSelectorFolders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_core.start());
        // The tests start in their own folder, which must not pass for the documents folder.
        QVERIFY(QDir::currentPath() != documentsFolder());
    }

    void cleanupTestCase() { m_core.stop(); }

    void init()
    {
        QVERIFY(QDir().mkpath(documentsFolder()));
        QSettings settings;
        for (const QString &kind : kKinds)
            settings.remove(folderKey(kind));
    }

    void cleanup()
    {
        if (QFileDialog *dialog = shownDialog())
            dialog->reject();
    }

    // first opens in the documents folder; a file accepted there in another folder is where
    // second, a choice of the same kind, opens, and what the settings keep for the kind; the
    // other kinds keep nothing.
    void acceptedFolderIsKeptPerKind_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("chosenFile");
        QTest::newRow("file selector, then file selector") << "selector"
                                                           << "selector"
                                                           << "pictures"
                                                           << "pic.png";
        QTest::newRow("file selector, then cube texture") << "selector"
                                                          << "cube"
                                                          << "pictures"
                                                          << "pic.png";
        QTest::newRow("cube texture, then file selector") << "cube"
                                                          << "selector"
                                                          << "pictures"
                                                          << "pic.png";
        // The table is empty, which the panel refuses; the folder is kept all the same.
        QTest::newRow("chart table import twice") << "chart"
                                                  << "chart"
                                                  << "geodata"
                                                  << "table.csv";
    }

    void acceptedFolderIsKeptPerKind()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, kind);
        QFETCH(QString, chosenFile);
        QTemporaryDir chosen;
        QVERIFY(chosen.isValid());
        const QString path = chosen.filePath(chosenFile);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        std::unique_ptr<QObject> chooser(create(first));
        QVERIFY(chooser);
        QFileDialog *dialog = open(first, chooser.get());
        QVERIFY(dialog);
        QTRY_COMPARE(dialog->directory().absolutePath(), documentsFolder());
        dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept");
        QTRY_COMPARE(QSettings().value(folderKey(kind)).toString(), chosen.path());
        if (first == QLatin1String("selector"))
            QCOMPARE(chooser->property("chosen").toString(), path);
        for (const QString &other : kKinds) {
            if (other != kind)
                QVERIFY2(!QSettings().contains(folderKey(other)), qPrintable(other));
        }

        std::unique_ptr<QObject> next(create(second));
        QVERIFY(next);
        dialog = open(second, next.get());
        QVERIFY(dialog);
        QTRY_COMPARE(dialog->directory().absolutePath(), chosen.path());
        dialog->reject();
    }

    // A kept folder removed since, or a cancelled choice, gives the documents folder again and
    // keeps nothing new.
    void goneFolderGivesTheDocumentsFolder()
    {
        QString gone;
        {
            QTemporaryDir removed;
            QVERIFY(removed.isValid());
            gone = removed.path();
        }
        QSettings().setValue(folderKey(QStringLiteral("pictures")), gone);
        std::unique_ptr<QObject> selector(create(QStringLiteral("selector")));
        QVERIFY(selector);
        QFileDialog *dialog = open(QStringLiteral("selector"), selector.get());
        QVERIFY(dialog);
        QTRY_COMPARE(dialog->directory().absolutePath(), documentsFolder());
        dialog->reject();
        QCOMPARE(QSettings().value(folderKey(QStringLiteral("pictures"))).toString(), gone);
    }

private:
    // The file selector, which notes the accepted path in its property "chosen", or the
    // cube's or the charts' panel of the shipped library.
    QObject *create(const QString &which)
    {
        if (which == QLatin1String("selector"))
            return m_core.createQml("import Zekra 1.0\n"
                                    "ZFileSelector {\n"
                                    "    property string chosen\n"
                                    "    acceptCallback: function (path) { chosen = path }\n"
                                    "}\n");
        QQmlComponent component(m_core.engine(), QUrl::fromLocalFile(panelPath(which)));
        QObject *panel = component.create();
        if (!panel)
            qWarning() << component.errorString();
        return panel;
    }

    // Opens the file dialog of chooser as its button does, and gives the system dialog shown.
    QFileDialog *open(const QString &which, QObject *chooser)
    {
        if (which == QLatin1String("selector")) {
            QMetaObject::invokeMethod(chooser, "open");
        } else {
            const QString text = which == QLatin1String("cube") ? QStringLiteral("选择贴图…")
                                                                : QStringLiteral("导入表格");
            QQuickItem *button = nullptr;
            for (QQuickItem *item : chooser->findChildren<QQuickItem *>()) {
                if (item->property("text").toString() == text &&
                    item->metaObject()->indexOfSignal("clicked()") >= 0)
                    button = item;
            }
            if (!button) {
                qWarning() << "no button" << text;
                return nullptr;
            }
            QMetaObject::invokeMethod(button, "clicked");
        }
        if (!QTest::qWaitFor([] { return shownDialog() != nullptr; }))
            return nullptr;
        return shownDialog();
    }

    ZekraCoreFixture m_core;
};

ZEKRA_TEST_MAIN(TestZFileSelectorFolders)
#include "tst_zfileselectorfolders.moc"
