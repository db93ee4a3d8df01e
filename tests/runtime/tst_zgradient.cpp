// Gradient models: stops kept sorted by the model's operations, ownership of stops, the plain
// QML list, the QML types, and the number-list reader.
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "runtime/ZGradient.h"
#include "runtime/ZGradientModel.h"

#include <QPointer>
#include <QQmlEngine>
#include <QQmlListReference>
#include <QSignalSpy>

using Doubles = QVector<double>;
using Stop = QPair<double, QColor>;
using Stops = QList<Stop>;
// Makes the list of stops known to Qt's meta-type system, through which addColumn stores a test
// column and QFETCH reads it back.
Q_DECLARE_METATYPE(Stops)

namespace {
// Reads the positions in list order without sorting them, so a comparison with the result checks
// the order of the stops as well as which ones are listed.
Doubles positionsOf(const ZGradientModel &model)
{
    Doubles positions;
    for (const ZGradient *stop : model.gradientList())
        positions.append(stop->position());
    return positions;
}
} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row, so the two names must stay in step.
class TestZGradient : public QObject
{
    Q_OBJECT

private slots:
    // A failure here keeps Qt Test from running the test functions. Of those, declaredInQml is the
    // one that needs the started core; the others build their models directly in C++.
    void initTestCase() { QVERIFY(m_core.start()); }
    void cleanupTestCase() { m_core.stop(); }

    // "added" holds the stops in the order of the addGradient calls, "listed" the order expected
    // in the model afterwards.
    void addGradientSorts_data()
    {
        QTest::addColumn<Stops>("added");
        QTest::addColumn<Stops>("listed");

        const QColor red(Qt::red), blue(Qt::blue), green(Qt::green);
        QTest::newRow("later smaller first")
            << Stops { { 0.7, red }, { 0.2, blue } } << Stops { { 0.2, blue }, { 0.7, red } };
        QTest::newRow("three") << Stops { { 0.5, red }, { 1.0, blue }, { 0.0, green } }
                               << Stops { { 0.0, green }, { 0.5, red }, { 1.0, blue } };
        // Positions outside 0 to 1 are neither clamped nor rejected; -1.5 and 2.0 just take part
        // in the sorting.
        QTest::newRow("no range enforced")
            << Stops { { 2.0, red }, { -1.5, blue } } << Stops { { -1.5, blue }, { 2.0, red } };
        QTest::newRow("invalid colour kept")
            << Stops { { 0.3, QColor() } } << Stops { { 0.3, QColor() } };
    }

    // Each addGradient call must leave the list sorted and emit exactly one signal, so three added
    // stops mean a spy count of three.
    void addGradientSorts()
    {
        QFETCH(Stops, added);
        QFETCH(Stops, listed);

        ZGradientModel model;
        QSignalSpy spy(&model, &ZGradientModel::gradientsChanged);
        for (const Stop &stop : added)
            model.addGradient(stop.first, stop.second);
        QCOMPARE(spy.count(), added.size());
        QCOMPARE(model.gradientList().size(), listed.size());
        for (int i = 0; i < listed.size(); ++i) {
            const ZGradient *stop = model.gradientAt(i);
            QCOMPARE(stop->position(), listed[i].first);
            QCOMPARE(stop->color(), listed[i].second);
            QCOMPARE(stop->model(), &model);
            // The list alone owns the stops it creates, and QML never collects them.
            QCOMPARE(stop->parent(), nullptr);
            // objectOwnership takes a non-const pointer, hence the cast. The explicit ownership
            // matters because a parentless object returned to QML from an invokable method would
            // otherwise pass to the JavaScript collector.
            QCOMPARE(QQmlEngine::objectOwnership(const_cast<ZGradient *>(stop)),
                     QQmlEngine::CppOwnership);
        }
        // An index on either side of the list yields null. removeGradient below relies on this
        // when it looks up its stop before the call.
        QCOMPARE(model.gradientAt(-1), nullptr);
        QCOMPARE(model.gradientAt(listed.size()), nullptr);
    }

    // The model under test lists 0.2 and 0.7 in that order, whatever the order of adding, so index
    // 0 removes 0.2 and leaves 0.7.
    void removeGradient_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<Doubles>("left");
        QTest::addColumn<int>("signalCount");

        QTest::newRow("first") << 0 << Doubles { 0.7 } << 1;
        QTest::newRow("last") << 1 << Doubles { 0.2 } << 1;
        QTest::newRow("past the end") << 5 << Doubles { 0.2, 0.7 } << 0;
        // Index 2 equals the number of stops, the first value that is out of range.
        QTest::newRow("at the end") << 2 << Doubles { 0.2, 0.7 } << 0;
        QTest::newRow("negative") << -1 << Doubles { 0.2, 0.7 } << 0;
    }

    void removeGradient()
    {
        QFETCH(int, index);
        QFETCH(Doubles, left);
        QFETCH(int, signalCount);

        ZGradientModel model;
        model.addGradient(0.7, Qt::red);
        model.addGradient(0.2, Qt::blue);
        // The pointer must be fetched before the removal, and it is null for the out-of-range
        // rows. The spy starts after the two additions, so it counts only what removeGradient
        // emits.
        QPointer<ZGradient> removed = model.gradientAt(index);
        QSignalSpy spy(&model, &ZGradientModel::gradientsChanged);
        model.removeGradient(index);
        QCOMPARE(spy.count(), signalCount);
        QCOMPARE(positionsOf(model), left);
        // For rows that remove nothing, the pointer was null from the start and would prove
        // nothing. For the others, a null QPointer right after the call shows that the stop was
        // deleted at once, not on a later pass of the event loop.
        if (signalCount)
            QVERIFY(removed.isNull()); // deleted
    }

    // The undo history takes a stop out without deleting it and later puts it back.
    void removeWithoutDeleteAndAddBack()
    {
        ZGradientModel model;
        model.addGradient(0.7, Qt::red);
        model.addGradient(0.2, Qt::blue);
        QPointer<ZGradient> stop = model.gradientAt(0);
        QSignalSpy spy(&model, &ZGradientModel::gradientsChanged);

        // With false as the second argument the stop leaves the list but stays alive, and whoever
        // took it out is now responsible for it.
        model.removeGradient(0, false);
        QCOMPARE(spy.count(), 1);
        QVERIFY(!stop.isNull());
        // A detached stop still names its former model, so a non-null model() does not mean that
        // the stop is listed.
        QCOMPARE(stop->model(), &model);
        QCOMPARE(positionsOf(model), Doubles({ 0.7 }));

        // Not listed: removing it again changes nothing.
        model.removeGradient(stop.data(), true);
        // The delete flag was true, yet the stop survives: the model deletes only a stop that it
        // finds in its list.
        QVERIFY(!stop.isNull());
        QCOMPARE(spy.count(), 1);

        // This overload puts the same object back instead of creating one, and sorts it in: 0.2
        // lands before 0.7 again, with one signal.
        model.addGradient(stop.data());
        QCOMPARE(spy.count(), 2);
        QCOMPARE(positionsOf(model), Doubles({ 0.2, 0.7 }));
        QCOMPARE(model.gradientAt(0), stop.data());

        // Already listed: ignored.
        model.addGradient(stop.data());
        // Null is ignored in the same way, without a signal.
        model.addGradient(nullptr);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(model.gradientList().size(), 2);

        model.removeGradient(stop.data(), true);
        QVERIFY(stop.isNull());
        QCOMPARE(positionsOf(model), Doubles({ 0.7 }));
    }

    // A stop kept by the undo history can outlive its model.
    void detachedStopOutlivesItsModel()
    {
        // On the heap, so that the model can be destroyed while the test still holds the stop.
        auto *model = new ZGradientModel;
        model->addGradient(0.4, Qt::red);
        QPointer<ZGradient> kept = model->gradientAt(0);
        model->removeGradient(0, false);
        delete model;
        QVERIFY(!kept.isNull());
        // The stop named its model while detached, so the link has to be cleared when the model
        // dies; otherwise updateSort would follow a dangling pointer.
        QCOMPARE(kept->model(), nullptr);
        kept->updateSort(); // no model: nothing happens
        // The stop was no longer in the list when the model was destroyed, so the test has to
        // delete it.
        delete kept.data();
    }

    void positionAndColorSetters()
    {
        ZGradientModel model;
        model.addGradient(0.2, Qt::red);
        model.addGradient(0.7, Qt::blue);
        ZGradient *first = model.gradientAt(0);
        QSignalSpy positionSpy(first, &ZGradient::positionChanged);
        QSignalSpy colorSpy(first, &ZGradient::colorChanged);
        QSignalSpy listSpy(&model, &ZGradientModel::gradientsChanged);

        // Setting the value a stop already has emits nothing.
        first->setPosition(0.2);
        first->setColor(Qt::red);
        QCOMPARE(positionSpy.count(), 0);
        QCOMPARE(colorSpy.count(), 0);

        first->setColor(Qt::green);
        QCOMPARE(colorSpy.count(), 1);

        // Moving a stop does not re-sort until updateSort.
        first->setPosition(0.9);
        QCOMPARE(positionSpy.count(), 1);
        // The list now reads 0.9, 0.7, so sorted order can be broken between setPosition and
        // updateSort. The model's own signal stays silent meanwhile.
        QCOMPARE(positionsOf(model), Doubles({ 0.9, 0.7 }));
        QCOMPARE(listSpy.count(), 0);
        // Sorting goes through the model, which emits its signal once. "first" still points to the
        // same stop, although that stop is now at index 1.
        first->updateSort();
        QCOMPARE(positionsOf(model), Doubles({ 0.7, 0.9 }));
        QCOMPARE(listSpy.count(), 1);

        // A stop built on its own has no model, and updateSort must cope with that.
        ZGradient loose(0.5, Qt::red);
        loose.updateSort();
        QCOMPARE(loose.model(), nullptr);
    }

    void sortGradients()
    {
        ZGradientModel model;
        for (double p : { 0.5, 0.1, 0.9 })
            model.addGradient(p, Qt::red);
        QSignalSpy spy(&model, &ZGradientModel::gradientsChanged);
        // False sorts in descending order. The additions had already put the stops in ascending
        // order, so this call really reverses them.
        model.sortGradients(false);
        QCOMPARE(positionsOf(model), Doubles({ 0.9, 0.5, 0.1 }));
        model.sortGradients(true);
        QCOMPARE(positionsOf(model), Doubles({ 0.1, 0.5, 0.9 }));
        QCOMPARE(spy.count(), 2); // also when nothing moved

        // Sorting an empty model still signals, so gradientsChanged does not prove that the order
        // changed.
        ZGradientModel empty;
        QSignalSpy emptySpy(&empty, &ZGradientModel::gradientsChanged);
        empty.sortGradients(true);
        QCOMPARE(emptySpy.count(), 1);
    }

    void clearGradients()
    {
        ZGradientModel model;
        model.addGradient(0.2, Qt::red);
        model.addGradient(0.7, Qt::blue);
        QPointer<ZGradient> stop = model.gradientAt(0);
        QSignalSpy spy(&model, &ZGradientModel::gradientsChanged);
        model.clearGradients();
        // Unlike removeGradient, clearing emits no signal although it deletes the stops, so
        // listeners to gradientsChanged are not told.
        QCOMPARE(spy.count(), 0);
        QVERIFY(stop.isNull());
        QCOMPARE(QQmlListReference(&model, "gradients").count(), 0);
    }

    // Copying a model duplicates its stops: same positions and colours, but separate objects that
    // name the copy as their model. Sharing them would leave two lists owning the same stops.
    void copiedModelHasItsOwnStops()
    {
        ZGradientModel source;
        source.addGradient(0.7, Qt::red);
        source.addGradient(0.2, Qt::blue);
        const ZGradientModel copy(source);
        QCOMPARE(positionsOf(copy), Doubles({ 0.2, 0.7 }));
        for (int i = 0; i < 2; ++i) {
            QVERIFY(copy.gradientAt(i) != source.gradientAt(i));
            QCOMPARE(copy.gradientAt(i)->color(), source.gradientAt(i)->color());
            QCOMPARE(copy.gradientAt(i)->model(), &copy);
        }

        // Copying a single stop is different: the copy keeps the model of its source. Index 1 is
        // the red stop, since sorting put 0.7 last.
        const ZGradient stopCopy(*source.gradientAt(1));
        QCOMPARE(stopCopy.position(), 0.7);
        QCOMPARE(stopCopy.color(), QColor(Qt::red));
        QCOMPARE(stopCopy.model(), &source);
    }

    // Appending through the list property neither adopts, sorts nor signals; the next model
    // operation adopts and sorts. Clearing it deletes nothing.
    void plainListProperty()
    {
        ZGradientModel model;
        // Declared after the model, these stops are destroyed before it, so they must be out of
        // its list by the end of the test.
        ZGradient late(0.8, Qt::red), early(0.1, Qt::blue);
        QSignalSpy spy(&model, &ZGradientModel::gradientsChanged);
        QQmlListReference list(&model, "gradients");
        QVERIFY(list.canAppend() && list.canClear());
        QVERIFY(list.append(&late));
        QVERIFY(list.append(&early));
        // The append reports success for null, but the count stays at 2.
        QVERIFY(list.append(nullptr)); // never listed
        QCOMPARE(list.count(), 2);
        QCOMPARE(list.at(0), &late);
        QCOMPARE(late.model(), nullptr);
        QCOMPARE(spy.count(), 0);

        // The stops live on the stack, so a clear that deleted them would corrupt memory. They are
        // appended again below.
        list.clear();
        QCOMPARE(model.gradientList().size(), 0);
        QCOMPARE(late.model(), nullptr);

        list.append(&late);
        list.append(&early);
        // One call does both steps: it adopts the two appended stops and reorders 0.8, 0.1 to 0.1,
        // 0.8.
        model.sortGradients(true);
        QCOMPARE(late.model(), &model);
        QCOMPARE(model.gradientList(), QList<ZGradient *>({ &early, &late }));
        // Stack objects: take them out before the model would delete them.
        list.clear();
    }

    // Declared stops stay in declaration order and unadopted until the first model operation.
    void declaredInQml()
    {
        QScopedPointer<QObject> object(m_core.createQml(R"(
import QtQuick 2.0
import Zekra 1.0
ZGradientModel {
    function addGreen() { addGradient(0.5, "green") }
    function positions() {
        var result = []
        for (var i = 0; i < gradients.length; ++i)
            result.push(gradients[i].position)
        return result
    }
    gradients: [
        ZGradient { position: 0.8; color: "red" },
        ZGradient { position: 0.1; color: "blue" }
    ]
}
)"));
        // qobject_cast also returns null for a null object, so the next check covers both a failed
        // load and a wrong type.
        auto *model = qobject_cast<ZGradientModel *>(object.data());
        QVERIFY(model);
        QCOMPARE(positionsOf(*model), Doubles({ 0.8, 0.1 }));
        ZGradient *red = model->gradientAt(0);
        QCOMPARE(red->color(), QColor(Qt::red));
        QCOMPARE(red->model(), nullptr);

        // updateSort of a stop that is not adopted yet does nothing.
        QSignalSpy spy(model, &ZGradientModel::gradientsChanged);
        red->updateSort();
        QCOMPARE(spy.count(), 0);
        QCOMPARE(positionsOf(*model), Doubles({ 0.8, 0.1 }));

        // Runs the QML function, whose string "green" is converted to a colour. Adding one stop
        // also adopts and sorts the two declared ones, yet all of it gives a single signal.
        QVERIFY(QMetaObject::invokeMethod(model, "addGreen"));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(positionsOf(*model), Doubles({ 0.1, 0.5, 0.8 }));
        for (const ZGradient *stop : model->gradientList())
            QCOMPARE(stop->model(), model);
        // The named colour "green" is the darker #008000, not Qt::green, which is #00ff00, so the
        // expected value must be built from the same name.
        QCOMPARE(model->gradientAt(1)->color(), QColor("green"));

        QVariant positions;
        // Functions written in QML return their result as a QVariant, so the return argument must
        // have that type.
        QVERIFY(QMetaObject::invokeMethod(model, "positions", Q_RETURN_ARG(QVariant, positions)));
        QCOMPARE(positions.toList(), QVariantList({ 0.1, 0.5, 0.8 }));

        // Called by name with the index alone, as QML can do. It also works on a stop that was
        // declared in QML and adopted later.
        QVERIFY(QMetaObject::invokeMethod(model, "removeGradient", Q_ARG(int, 0)));
        QCOMPARE(positionsOf(*model), Doubles({ 0.5, 0.8 }));
    }

    // An empty expected list means that the text was rejected as a whole: one bad part discards
    // the good numbers too.
    void parseRealList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<Doubles>("numbers");

        QTest::newRow("three") << "1,2,3"
                               << "," << Doubles { 1, 2, 3 };
        QTest::newRow("five, as a gradient parameter") << "0.5,0.5,0,1,0.25"
                                                       << "," << Doubles { 0.5, 0.5, 0, 1, 0.25 };
        QTest::newRow("signs and exponents") << "-1.5,+2,1e3"
                                             << "," << Doubles { -1.5, 2, 1000 };
        QTest::newRow("one") << "42"
                             << "," << Doubles { 42 };
        // The split gives "1", an empty part and "2". The empty part is not skipped, so the result
        // is empty and not 1, 2.
        QTest::newRow("empty part") << "1,,2"
                                    << "," << Doubles {};
        QTest::newRow("trailing separator") << "1,2,"
                                            << "," << Doubles {};
        // Gives the same result as malformed text, so a caller cannot tell the two apart by the
        // list.
        QTest::newRow("empty text") << ""
                                    << "," << Doubles {};
        QTest::newRow("not a number") << "a,1"
                                      << "," << Doubles {};
        QTest::newRow("spaces around parts") << " 1 ,2"
                                             << "," << Doubles { 1, 2 };
        QTest::newRow("blank part") << "1, ,2"
                                    << "," << Doubles {};
        QTest::newRow("longer separator") << "1;;2;;3"
                                          << ";;" << Doubles { 1, 2, 3 };
        // Splitting at "x" leaves "1" and "2X3", and the second is not a number. A split that
        // ignored case would have given 1, 2, 3.
        QTest::newRow("separator is case-sensitive") << "1x2X3"
                                                     << "x" << Doubles {};
    }

    void parseRealList()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(Doubles, numbers);
        // The leading :: is needed because this slot has the same name and would hide the global
        // function.
        QCOMPARE(::parseRealList(text, separator), numbers);
    }

private:
    ZekraCoreFixture m_core;
};

// The test class is defined in a .cpp file, so the generated moc code has to be included here,
// after the class, for its meta-object to exist.
ZEKRA_TEST_MAIN(TestZGradient)
#include "tst_zgradient.moc"
