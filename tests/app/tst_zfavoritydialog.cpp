// The favourites dialog on the real core and main window: the packages it offers, the package
// index it keeps, and the collect call "Add" makes, seen through a recorder that takes the
// resource library's place as the dialog's collector.
#include "ZMainWindowTest.h"
#include "ZTestTemplateLibrary.h"
#include "ZTestWaits.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "editing/ZDesigner.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace {

using Library = ZTestTemplateLibrary;

// Two packages hold shape styles, while brushes and symbols have one each. Going from shape styles
// to brushes therefore shortens the list enough to put index 1 out of range.
const QString kStyles1 = QStringLiteral("C1000000-0000-4000-8000-000000000001");
const QString kStyles2 = QStringLiteral("C2000000-0000-4000-8000-000000000002");
const QString kBrushes = QStringLiteral("C3000000-0000-4000-8000-000000000003");
const QString kSymbols = QStringLiteral("C4000000-0000-4000-8000-000000000004");

} // namespace

// Records the collect calls the dialog makes: the function, the object collected, the name
// and the package's GUID.
class CollectRecorder : public QObject
{
    Q_OBJECT
public:
    // The object is kept as a bare pointer that the recorder does not own. Compare its address
    // only, since whatever it points to may be gone once the dialog has closed.
    struct Call
    {
        QString function;
        QObject *object;
        QString name;
        QString guid;
    };
    QList<Call> calls;

    // Invokable, because the dialog reaches its collector from QML by method name; name and
    // argument list have to match the call made there.
    Q_INVOKABLE bool collectShapeStyle(QObject *o, const QString &n, const QString &g)
    {
        return record("collectShapeStyle", o, n, g);
    }
    Q_INVOKABLE bool collectBrushShape(QObject *o, const QString &n, const QString &g)
    {
        return record("collectBrushShape", o, n, g);
    }
    // The fourth argument is dropped, so a recorded symbol call cannot show what the dialog passed
    // for it.
    Q_INVOKABLE bool collectSymbol(QObject *o, const QString &n, const QString &g, const QString &)
    {
        return record("collectSymbol", o, n, g);
    }

private:
    // Answers true every time, so the dialog only ever meets a collect that succeeded.
    bool record(const char *function, QObject *o, const QString &n, const QString &g)
    {
        calls.append({ QString::fromLatin1(function), o, n, g });
        return true;
    }
};

// All tests share one core, window and recorder. Nothing removes the shape style package that
// packageChoice adds, so later tests must not count on exactly two.
class TestZFavorityDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initProgramResources();
        QVERIFY(m_core.installTestTemplates());
        QVERIFY(m_core.start());
        const QString resources = m_core.resourceFolder();
        QVERIFY(Library::addPackage(resources, kStyles1, QStringLiteral("Styles one"),
                                    QStringLiteral("PT_ShapeStyle")));
        QVERIFY(Library::addPackage(resources, kStyles2, QStringLiteral("Styles two"),
                                    QStringLiteral("PT_ShapeStyle")));
        QVERIFY(Library::addPackage(resources, kBrushes, QStringLiteral("Brushes"),
                                    QStringLiteral("PT_BrushShape")));
        QVERIFY(Library::addPackage(resources, kSymbols, QStringLiteral("Symbols"),
                                    QStringLiteral("PT_Symbol")));
        // The packages were written to the resource folder after the core had started, so the
        // library is initialized again to read them.
        resource().uninitialize();
        QVERIFY(resource().initialize(QUrl::fromLocalFile(m_core.templateFolder()),
                                      QUrl::fromLocalFile(resources)));

        m_window = createMainWindow(m_core.engine());
        QVERIFY(m_window);
        QVERIFY(closeWelcomeDialog(m_window));
        QVERIFY(document().create());
    }

    // The window was created on the core's engine, so it goes before the core is stopped.
    void cleanupTestCase()
    {
        delete m_window;
        m_window = nullptr;
        document().close();
        m_core.stop();
    }

    // Runs after every data row too, and also after a test that failed with the dialog still open.
    // Waiting for the item to become null keeps the next openFavority from finding the old dialog.
    void cleanup()
    {
        if (evaluate("favorityDialog.item !== null").toBool())
            evaluate("favorityDialog.item.close()");
        QTRY_VERIFY(evaluate("favorityDialog.item === null").toBool());
        m_recorder.calls.clear();
    }

    // The first list selects its first package; a longer list keeps the user's choice, a list
    // too short for it selects nothing, and "Add" then closes without collecting.
    void packageChoice()
    {
        QQuickWindow *dialog = openFavority("setCollectShapeStyle");
        QVERIFY(dialog);
        QCOMPARE(evaluate("favorityDialog.item.height").toInt(), 330);
        QCOMPARE(comboIndex(), 0);
        QCOMPARE(evaluate("favorityDialog.item.packages.length").toInt(), 2);
        // Index 1 is valid for two packages and still valid for three, so it must survive the
        // addition. The brush list has one entry, where only index 0 exists, so the selection
        // falls to -1.
        choose(1);
        QVERIFY(evaluate("Resource.addNewPackage(Resource.PT_ShapeStyle) !== null").toBool());
        QTRY_COMPARE(evaluate("favorityDialog.item.packages.length").toInt(), 3);
        QCOMPARE(comboIndex(), 1);

        evaluate("favorityDialog.item.setCollectBrushShape()");
        QCOMPARE(evaluate("favorityDialog.item.packages.length").toInt(), 1);
        QCOMPARE(comboIndex(), -1);
        QVERIFY(clickButton(dialog, "addButton"));
        QTRY_VERIFY(evaluate("favorityDialog.item === null").toBool());
        QVERIFY(m_recorder.calls.isEmpty());
    }

    // With a symbol in edit, the shape style goes to the chosen package with an empty name.
    void shapeStyleCollected()
    {
        ZSymbol *symbol = ZSymbol::createSymbol();
        document().mainStage()->appendSymbol(symbol);
        designer().select(symbol, true);
        // Without an edit symbol the dialog would close and collect nothing, so this precondition
        // is checked before it opens.
        QCOMPARE(designer().editSymbol(), symbol);

        QQuickWindow *dialog = openFavority("setCollectShapeStyle");
        QVERIFY(dialog);
        // The dialog preselects index 0, the first styles package. Choosing index 1 makes the
        // recorded GUID prove that the choice was used.
        choose(1);
        QVERIFY(clickButton(dialog, "addButton"));
        QTRY_VERIFY(evaluate("favorityDialog.item === null").toBool());
        // The count is checked first because first() must not be called on an empty list; a failed
        // comparison leaves the test here.
        QCOMPARE(m_recorder.calls.size(), 1);
        const CollectRecorder::Call call = m_recorder.calls.first();
        QCOMPARE(call.function, QStringLiteral("collectShapeStyle"));
        // What is collected is the symbol's visual, not the symbol. The cast gives both sides the
        // one type QCOMPARE needs.
        QCOMPARE(call.object, static_cast<QObject *>(symbol->visual()));
        QCOMPARE(call.name, QString());
        QCOMPARE(call.guid, kStyles2);
        designer().unselectAll();
    }

    // Kinds that take the edit symbol only close when there is none.
    void withoutEditSymbol_data()
    {
        QTest::addColumn<QString>("setter");
        QTest::newRow("shape style") << "setCollectShapeStyle";
        QTest::newRow("brush shape") << "setCollectBrushShape";
        QTest::newRow("symbol") << "setCollectSymbol";
    }

    void withoutEditSymbol()
    {
        QFETCH(QString, setter);
        // An earlier test that failed midway may have left its symbol selected.
        designer().unselectAll();
        QVERIFY(!designer().editSymbol());
        QQuickWindow *dialog = openFavority(setter);
        QVERIFY(dialog);
        // A package is selected, so the missing edit symbol is the reason nothing gets collected.
        QCOMPARE(comboIndex(), 0);
        QVERIFY(clickButton(dialog, "addButton"));
        QTRY_VERIFY(evaluate("favorityDialog.item === null").toBool());
        QVERIFY(m_recorder.calls.isEmpty());
    }

private:
    // Opens the dialog with the given setter name as its data and returns its window, or null when
    // it does not appear in time. The name is pasted between single quotes, so it must not contain
    // one.
    QQuickWindow *openFavority(const QString &setter)
    {
        evaluate("favorityDialog.data = '" + setter + "'; favorityDialog.open()");
        if (!QTest::qWaitFor([this] {
                return evaluate("favorityDialog.item !== null && favorityDialog.item.visible")
                    .toBool();
            }))
            return nullptr;
        QObject *item = evaluate("favorityDialog.item").value<QObject *>();
        auto *window = qobject_cast<QQuickWindow *>(item);
        if (!window || !QTest::qWaitForWindowExposed(window))
            return nullptr;
        // The item exists only while the dialog is open, so the recorder has to be put in after
        // each opening and before "Add" is clicked.
        item->setProperty("collector", QVariant::fromValue<QObject *>(&m_recorder));
        // Keys reach the dialog once it has faded in.
        return waitForFadeIn(window) ? window : nullptr;
    }

    // Gives -2 when the dialog or its box is missing, to keep that apart from -1, an existing box
    // with nothing selected.
    int comboIndex() const
    {
        QObject *item = evaluate("favorityDialog.item").value<QObject *>();
        QObject *box = item ? item->findChild<QObject *>(QStringLiteral("packageBox")) : nullptr;
        return box ? box->property("currentIndex").toInt() : -2;
    }

    // The user's choice of a package in the list.
    void choose(int index)
    {
        QObject *item = evaluate("favorityDialog.item").value<QObject *>();
        QObject *box = item ? item->findChild<QObject *>(QStringLiteral("packageBox")) : nullptr;
        QVERIFY(box);
        box->setProperty("currentIndex", index);
        // Setting the index from code is not a user's choice, so the signal is raised by hand,
        // after the index, so that a handler reading currentIndex sees the new value.
        QVERIFY(QMetaObject::invokeMethod(box, "activated", Q_ARG(int, index)));
        QCOMPARE(comboIndex(), index);
    }

    // True means the click was sent, not that the dialog acted on it; callers wait for the dialog
    // to close. For a button 80 by 30, the point (40, 15) is mapped to the window's scene.
    static bool clickButton(QQuickWindow *window, const char *name)
    {
        auto *button = window->findChild<QQuickItem *>(QLatin1String(name));
        if (!button || !button->isVisible())
            return false;
        const QPointF centre =
            button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        return true;
    }

    QVariant evaluate(const QString &expression) const
    {
        return evaluateInWindow(m_window, expression);
    }

    ZekraCoreFixture m_core;
    CollectRecorder m_recorder;
    QQuickWindow *m_window = nullptr;
};

ZEKRA_TEST_MAIN(TestZFavorityDialog)
#include "tst_zfavoritydialog.moc"
