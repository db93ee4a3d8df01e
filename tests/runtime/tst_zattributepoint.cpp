// Path points and their model: the setters' change rules, adding and removing points, the
// plain QML list, and ownership of points that reach the model from QML and JavaScript.
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "runtime/ZAttributePoint.h"
#include "runtime/ZAttributePointModel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaProperty>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlListReference>
#include <QScopedPointer>
#include <QSignalSpy>

// Qt declares the metatype of a list of points itself.
using Points = QList<QPointF>;

namespace {
// A null entry is reported as (-1, -1), a position no point in these tests has, so it shows up as
// a mismatch in the comparison and later entries keep their index.
Points positionsOf(const ZAttributePointModel &model)
{
    Points positions;
    for (const ZAttributePoint *point : model.elementList())
        positions.append(point ? point->position() : QPointF(-1, -1));
    return positions;
}

// Runs the JavaScript collector and the deletions it queued.
void collectGarbage(QQmlEngine *engine)
{
    // Collected QObjects may only be queued for deletion, and no event loop runs between the steps
    // of a test. Sending the DeferredDelete events by hand makes those deletions happen before the
    // caller looks at its guards.
    engine->collectGarbage();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

// The tests share one started core, which the QML tests use to create objects and reach the
// engine. Each test builds its own points and models, so none depends on the order in which they
// run. Deletions are observed through QPointer guards, which turn null when their object dies.
class TestZAttributePoint : public QObject
{
    Q_OBJECT

private slots:
    // A failure here makes Qt Test skip the test functions, so none of them runs against a core
    // that did not start.
    void initTestCase() { QVERIFY(m_core.start()); }
    void cleanupTestCase() { m_core.stop(); }

    void constructors()
    {
        const ZAttributePoint plain;
        QCOMPARE(plain.position(), QPointF(0, 0));
        QCOMPARE(plain.type(), int(ZAttributePoint::PT_MOVETO));
        QVERIFY(plain.visible());
        QVERIFY(!plain.parent());

        const ZAttributePoint given(QPointF(-2.5, 7), ZAttributePoint::PT_CurveTo);
        QCOMPARE(given.position(), QPointF(-2.5, 7));
        // The literal pins PT_CurveTo to 2; the setter rows write the same plain number.
        QCOMPARE(given.type(), 2);
        QVERIFY(given.visible());
    }

    // Each row writes one property of a point at (100, -50), line-to, visible.
    void setters_data()
    {
        // "stored" is what must read back after "written" is set, and "emitted" is how often the
        // notify signal must fire. The two values differ only where a write is too small to count
        // as a change.
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("emitted");

        // The point starts as PT_LINETO, which is 1, so writing 2 is a change and writing 1 in the
        // next row is not.
        QTest::newRow("type changes") << QByteArray("type") << QVariant(2) << QVariant(2) << 1;
        QTest::newRow("type same") << QByteArray("type") << QVariant(1) << QVariant(1) << 0;
        // The type is a plain int to the setter: a value without an enumerator is neither clamped
        // nor refused, and it signals like any other change.
        QTest::newRow("type outside the enumeration kept")
            << QByteArray("type") << QVariant(-7) << QVariant(-7) << 1;
        QTest::newRow("position changes")
            << QByteArray("position") << QVariant(QPointF(3, 4)) << QVariant(QPointF(3, 4)) << 1;
        QTest::newRow("position same") << QByteArray("position") << QVariant(QPointF(100, -50))
                                       << QVariant(QPointF(100, -50)) << 0;
        // Near 100 neighbouring doubles are about 1.4e-14 apart, so 100 + 1e-13 really is a
        // different number from 100. The setter must treat it as equal, keep exactly (100, -50)
        // and stay silent.
        QTest::newRow("position 1e-13 away")
            << QByteArray("position") << QVariant(QPointF(100 + 1e-13, -50 - 1e-13))
            << QVariant(QPointF(100, -50)) << 0;
        // A difference of 1e-10 is already a change, so the tolerance lies between 1e-13 and
        // 1e-10. One coordinate is enough to trigger it, which is why x and y each have a row.
        QTest::newRow("position x 1e-10 away")
            << QByteArray("position") << QVariant(QPointF(100 + 1e-10, -50))
            << QVariant(QPointF(100 + 1e-10, -50)) << 1;
        QTest::newRow("position y 1e-10 away")
            << QByteArray("position") << QVariant(QPointF(100, -50 + 1e-10))
            << QVariant(QPointF(100, -50 + 1e-10)) << 1;
        QTest::newRow("visible changes")
            << QByteArray("visible") << QVariant(false) << QVariant(false) << 1;
        // Unlike type and position, visible is announced on every write, even when the value stays
        // true. Code listening to it must cope with a signal that brings no new value.
        QTest::newRow("visible same still emits")
            << QByteArray("visible") << QVariant(true) << QVariant(true) << 1;
    }

    void setters()
    {
        QFETCH(QByteArray, property);
        QFETCH(QVariant, written);
        QFETCH(QVariant, stored);
        QFETCH(int, emitted);

        ZAttributePoint point(QPointF(100, -50), ZAttributePoint::PT_LINETO);
        // Looking the property up by name finds the notify signal that QML bindings would use. An
        // unknown name gives index -1 and an invalid QMetaProperty, which the check below catches
        // before a spy is built on it.
        const QMetaProperty meta =
            point.metaObject()->property(point.metaObject()->indexOfProperty(property));
        QVERIFY(meta.isValid() && meta.hasNotifySignal());
        QSignalSpy spy(&point, meta.notifySignal());
        // These three spies cover all the notify signals together. In the row "type changes" the
        // sum must be 1, and typeChanged already accounts for it, so the other two must have
        // stayed silent.
        QSignalSpy position(&point, &ZAttributePoint::positionChanged);
        QSignalSpy type(&point, &ZAttributePoint::typeChanged);
        QSignalSpy visible(&point, &ZAttributePoint::visibleChanged);

        QVERIFY(point.setProperty(property, written));
        // Exact: QPointF's own comparison would hide a 1e-13 move.
        if (property == "position") {
            QVERIFY(point.position().x() == stored.toPointF().x());
            QVERIFY(point.position().y() == stored.toPointF().y());
        } else {
            QCOMPARE(point.property(property), stored);
        }
        QCOMPARE(spy.count(), emitted);
        // Only the written property announces anything.
        QCOMPARE(position.count() + type.count() + visible.count(), emitted);
    }

    void addElement()
    {
        ZAttributePointModel model;
        QSignalSpy changed(&model, &ZAttributePointModel::elementsChanged);

        model.addElement(QPointF(3, 4), ZAttributePoint::PT_LINETO);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.count(), 1);
        ZAttributePoint *point = model.elementAt(0);
        QVERIFY(point);
        QCOMPARE(point->position(), QPointF(3, 4));
        QCOMPARE(point->type(), 1);
        QVERIFY(point->visible());
        // The model holds its points through its list and not as QObject children. An object
        // without a parent could be claimed by the JavaScript collector once a script receives it,
        // so C++ ownership has to be set explicitly.
        QVERIFY(!point->parent());
        QCOMPARE(QQmlEngine::objectOwnership(point), QQmlEngine::CppOwnership);

        // 9 is stored as given, so adding a point checks the type no more than the setter does.
        model.addElement(QPointF(5, 6), 9);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(positionsOf(model), Points({ QPointF(3, 4), QPointF(5, 6) }));
        QCOMPARE(model.elementAt(1)->type(), 9);
        // With two points, 2 is the first index past the end. Both sides of the range give null,
        // so callers can probe an index without checking count first.
        QVERIFY(!model.elementAt(2));
        QVERIFY(!model.elementAt(-1));
    }

    // Rows remove from a model holding (0,0), (1,1), (2,2).
    void removeElement_data()
    {
        QTest::addColumn<int>("index");
        // "del" asks the model to delete the point it takes out. "removedAlive" is true only for
        // an index in range with del false; for an index out of range nothing is removed.
        QTest::addColumn<bool>("del");
        QTest::addColumn<Points>("left");
        QTest::addColumn<bool>("removedAlive");

        const Points all { QPointF(0, 0), QPointF(1, 1), QPointF(2, 2) };
        // An index out of range leaves the list alone and emits nothing, whatever del says; the
        // rows use both values.
        QTest::newRow("below the list") << -1 << true << all << false;
        QTest::newRow("at count") << 3 << true << all << false;
        QTest::newRow("far past the end") << 1000 << false << all << false;
        QTest::newRow("first deleted")
            << 0 << true << Points { QPointF(1, 1), QPointF(2, 2) } << false;
        QTest::newRow("middle deleted")
            << 1 << true << Points { QPointF(0, 0), QPointF(2, 2) } << false;
        QTest::newRow("last kept alive")
            << 2 << false << Points { QPointF(0, 0), QPointF(1, 1) } << true;
    }

    void removeElement()
    {
        QFETCH(int, index);
        QFETCH(bool, del);
        QFETCH(Points, left);
        QFETCH(bool, removedAlive);

        ZAttributePointModel model;
        for (int i = 0; i < 3; ++i)
            model.addElement(QPointF(i, i), ZAttributePoint::PT_LINETO);
        // This copy keeps the address of the removed point after the model has dropped it, so that
        // the test can take it over below. The guards tell whether that address is still valid.
        const QList<ZAttributePoint *> before = model.elementList();
        QList<QPointer<ZAttributePoint>> guards;
        for (ZAttributePoint *point : before)
            guards.append(point);
        QSignalSpy changed(&model, &ZAttributePointModel::elementsChanged);

        model.removeElement(index, del);
        const bool inRange = index >= 0 && index < 3;
        QCOMPARE(changed.count(), inRange ? 1 : 0);
        QCOMPARE(positionsOf(model), left);
        // For index 1 with del true, guards 0 and 2 must be alive and guard 1 null; for index -1
        // no i matches, so all three must be alive. No events are processed in between, so the
        // deletion has to be immediate.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(!guards.at(i).isNull(), i != index || removedAlive);
        if (removedAlive) {
            // The caller now owns it; the model does not delete it with itself.
            QScopedPointer<ZAttributePoint> kept(before.at(index));
            // The scoped pointer deletes the point at the end of this block, before the model
            // goes. Were it still listed, the model would later hold a dangling pointer.
            QVERIFY(!model.elementList().contains(kept.data()));
        }
    }

    void removeElementDeletesByDefault()
    {
        ZAttributePointModel model;
        model.addElement(QPointF(1, 2), ZAttributePoint::PT_MOVETO);
        QPointer<ZAttributePoint> point = model.elementAt(0);
        QSignalSpy changed(&model, &ZAttributePointModel::elementsChanged);

        // Calling by name with a single argument goes through the meta-object, as a QML call does.
        // This proves both that the short form can be invoked and that leaving out the second
        // argument means delete.
        QVERIFY(QMetaObject::invokeMethod(&model, "removeElement", Q_ARG(int, 0)));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.count(), 0);
        QVERIFY(point.isNull());
    }

    // The QML list is a plain list: appending and clearing neither delete nor signal.
    void plainListOperations()
    {
        ZAttributePointModel model;
        model.addElement(QPointF(1, 1), ZAttributePoint::PT_MOVETO);
        QPointer<ZAttributePoint> own = model.elementAt(0);
        auto *appended = new ZAttributePoint(QPointF(2, 2), ZAttributePoint::PT_LINETO);
        QPointer<ZAttributePoint> appendedGuard = appended;
        QSignalSpy changed(&model, &ZAttributePointModel::elementsChanged);

        // The reference works on the list property itself and bypasses addElement and
        // removeElement, which are what emit elementsChanged.
        QQmlListReference list(&model, "elements");
        QVERIFY(list.isValid() && list.canAppend() && list.canClear() && list.canReplace());
        QVERIFY(list.append(appended));
        // Null is accepted as an entry and counts, so the list now has three: own, appended and
        // null. Code walking elementList must expect nulls.
        QVERIFY(list.append(nullptr));
        QCOMPARE(list.count(), 3);
        QCOMPARE(list.at(1), appended);
        QCOMPARE(list.at(2), nullptr);
        QCOMPARE(model.elementList(), (QList<ZAttributePoint *> { own, appended, nullptr }));

        // A null entry is removed like any other, with nothing to delete.
        model.removeElement(2);
        QCOMPARE(changed.count(), 1);

        // Replacing entry 0 drops own without deleting it and leaves appended listed twice.
        // Removing the last entry then takes away one of the two, and the point itself stays
        // alive.
        QVERIFY(list.replace(0, appended));
        QCOMPARE(model.elementList(), (QList<ZAttributePoint *> { appended, appended }));
        QVERIFY(list.removeLast());
        QCOMPARE(model.elementList(), QList<ZAttributePoint *> { appended });
        QVERIFY(list.clear());
        QCOMPARE(model.count(), 0);
        // The one signal still comes from removeElement above; replace, removeLast and clear added
        // none.
        QCOMPARE(changed.count(), 1);
        QVERIFY(own && appendedGuard);
        // Out of the list, out of the model's care.
        delete own.data();
        delete appended;
    }

    void destructionDeletesListedPoints()
    {
        auto *model = new ZAttributePointModel;
        model->addElement(QPointF(1, 1), ZAttributePoint::PT_MOVETO);
        auto *appended = new ZAttributePoint;
        auto *twice = new ZAttributePoint;
        auto *gone = new ZAttributePoint;
        QQmlListReference list(model, "elements");
        // The list becomes the model's own point, appended, twice, twice and gone: five entries
        // for four objects.
        for (ZAttributePoint *point : { appended, twice, twice, gone })
            QVERIFY(list.append(point));
        QList<QPointer<ZAttributePoint>> guards { model->elementAt(0), appended, twice };

        // Deleted behind the model's back: the entry reads null and is not deleted again.
        delete gone;
        // The dead point leaves its slot behind, so the count stays 5 and index 4 reads null.
        // Indexes of other entries do not shift when a point dies on its own.
        QCOMPARE(model->count(), 5);
        QVERIFY(!model->elementAt(4));

        // The destructor must delete each distinct point once. Deleting per entry would free
        // "twice" a second time.
        delete model;
        for (const QPointer<ZAttributePoint> &guard : guards)
            QVERIFY(guard.isNull());
    }

    void declaredInQml()
    {
        QScopedPointer<QObject> object(m_core.createQml(
            "import Zekra 1.0\n"
            "ZAttributePointModel {\n"
            "  elements: [\n"
            "    ZAttributePoint { type: ZAttributePoint.PT_MOVETO; position: Qt.point(1, 2) },\n"
            "    ZAttributePoint { type: ZAttributePoint.PT_LINETO; position: Qt.point(3, 4) },\n"
            "    ZAttributePoint { type: ZAttributePoint.PT_CurveTo; visible: false }\n"
            "  ]\n"
            "  function addAndDrop() { addElement(Qt.point(9, 9), ZAttributePoint.PT_LINETO);\n"
            "                          removeElement(0); }\n"
            "}\n"));
        auto *model = qobject_cast<ZAttributePointModel *>(object.data());
        QVERIFY(model);
        // The third point declares no position, so it reads the default (0, 0).
        QCOMPARE(positionsOf(*model), Points({ QPointF(1, 2), QPointF(3, 4), QPointF(0, 0) }));
        QCOMPARE(model->elementAt(1)->type(), 1);
        QCOMPARE(model->elementAt(2)->type(), 2);
        QVERIFY(!model->elementAt(2)->visible());
        const QList<QPointer<ZAttributePoint>> declared { model->elementAt(0), model->elementAt(1),
                                                          model->elementAt(2) };

        // The spy starts after the declaration, so it counts only the function's two steps: one
        // signal for the add and one for the removal.
        QSignalSpy changed(model, &ZAttributePointModel::elementsChanged);
        QVERIFY(QMetaObject::invokeMethod(model, "addAndDrop"));
        QCOMPARE(changed.count(), 2);
        // Points declared in QML are deleted by removeElement just like those made by addElement.
        QVERIFY(declared.at(0).isNull());
        QCOMPARE(positionsOf(*model), Points({ QPointF(3, 4), QPointF(0, 0), QPointF(9, 9) }));

        // Deleting the model must take the remaining declared points with it, at once and without
        // a collector run.
        object.reset();
        QVERIFY(declared.at(1).isNull() && declared.at(2).isNull());
    }

    // Points made by Component.createObject() without a parent belong to the JavaScript
    // collector until the model takes them; once listed they must outlive every JavaScript
    // reference and die with the model.
    void javaScriptPointsOwnedByModel()
    {
        QScopedPointer<QObject> object(m_core.createQml(
            "import QtQml 2.2\n"
            "import Zekra 1.0\n"
            "QtObject {\n"
            "  property ZAttributePointModel model: ZAttributePointModel {}\n"
            "  property Component pointComponent: Component { ZAttributePoint {} }\n"
            "  function appendPoints() {\n"
            "    for (var i = 0; i < 3; ++i)\n"
            "      model.elements.push(pointComponent.createObject(null,\n"
            "          { position: Qt.point(i, 10 * i), type: ZAttributePoint.PT_LINETO }));\n"
            "  }\n"
            "}\n"));
        QVERIFY(object);
        // The model belongs to the QML object around it, so a guard is used here to see it die
        // with that object later.
        QPointer<ZAttributePointModel> model =
            qvariant_cast<ZAttributePointModel *>(object->property("model"));
        QVERIFY(model);
        QVERIFY(QMetaObject::invokeMethod(object.data(), "appendPoints"));
        QCOMPARE(model->count(), 3);
        QList<QPointer<ZAttributePoint>> guards;
        for (ZAttributePoint *point : model->elementList()) {
            QVERIFY(point);
            // The points arrived through push() on the list, not through addElement, so appending
            // must hand them to C++ as well.
            QCOMPARE(QQmlEngine::objectOwnership(point), QQmlEngine::CppOwnership);
            guards.append(point);
        }

        // The script function has returned and its points have no parent. Had the append left them
        // with JavaScript ownership, this run could delete them and the guards below would be
        // null.
        collectGarbage(m_core.engine());
        for (const QPointer<ZAttributePoint> &guard : guards)
            QVERIFY(guard);
        QCOMPARE(positionsOf(*model), Points({ QPointF(0, 0), QPointF(1, 10), QPointF(2, 20) }));

        object.reset();
        // A second run lets deletions that were only queued finish before the guards are read.
        collectGarbage(m_core.engine());
        QVERIFY(model.isNull());
        for (const QPointer<ZAttributePoint> &guard : guards)
            QVERIFY(guard.isNull());
    }

private:
    ZekraCoreFixture m_core;
};

ZEKRA_TEST_MAIN(TestZAttributePoint)
#include "tst_zattributepoint.moc"
