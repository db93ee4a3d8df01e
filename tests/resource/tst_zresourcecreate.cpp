// Elements made from library templates by GUID: the kinds, the arguments and GUID they get,
// and every template that must not run (unknown, wrong kind or class, broken, unlisted, or
// lying outside the library).
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZEditable.h"
#include "document/ZGrabObject.h"
#include "resource/ZResource.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QScopedPointer>
#include <QTemporaryDir>

namespace {

using Library = ZTestTemplateLibrary;

const QString kWrongClass = QStringLiteral("0BAD0000-0000-4000-8000-000000000001");
const QString kWrongType = QStringLiteral("0BAD0000-0000-4000-8000-000000000002");
const QString kBroken = QStringLiteral("0BAD0000-0000-4000-8000-000000000003");
const QString kUnlisted = QStringLiteral("0BAD0000-0000-4000-8000-000000000004");
const QString kLinkedFolder = QStringLiteral("0BAD0000-0000-4000-8000-000000000005");
const QString kLinkedQml = QStringLiteral("0BAD0000-0000-4000-8000-000000000006");
const QString kWrongClassBlender = QStringLiteral("0BAD0000-0000-4000-8000-000000000007");

// A visual that reports its creation to the test through the context property "probe".
const QByteArray kProbeVisual = "import QtQuick 2.5\nimport Zekra 1.0\n"
                                "ZSymbolVisual { Component.onCompleted: probe.made(this) }\n";
const QByteArray kProbeItem =
    "import QtQuick 2.5\nItem { Component.onCompleted: probe.made(this) }\n";

enum Kind { Visual, Effect, Frame, Background };

ZGrabObject *create(Kind kind, const QString &guid, const QVariant &args = QVariant())
{
    switch (kind) {
    case Visual:
        return resource().createVisualByGuid(guid, args);
    case Effect:
        return resource().createEffectByGuid(guid, args);
    case Frame:
        return resource().createFrameByGuid(guid, args);
    case Background:
        return resource().createBackgroundByGuid(guid, args);
    }
    return nullptr;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestZResourceCreate : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE void made(QObject *object) { m_made.append(object); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_core.installTestTemplates());
        Library library(m_core.templateFolder());
        QVERIFY(library.addTemplate(Library::Visual, kWrongClass, QStringLiteral("TT_VISUAL"),
                                    kProbeItem));
        QVERIFY(library.addTemplate(Library::Visual, kWrongType, QStringLiteral("TT_EFFECT"),
                                    kProbeVisual));
        QVERIFY(library.addTemplate(Library::Visual, kBroken, QStringLiteral("TT_VISUAL"),
                                    "import QtQuick 2.5\nItem {\n"));
        QVERIFY(library.addTemplate(Library::Blender, kWrongClassBlender, QString(), kProbeItem));

        // A template folder that the category's index does not list.
        const QString unlisted = library.templateFolder(Library::Visual, kUnlisted);
        QVERIFY(
            writeFile(unlisted + QStringLiteral("/info.json"),
                      QJsonDocument(QJsonObject { { "type", "TT_VISUAL" }, { "guid", kUnlisted } })
                          .toJson()));
        QVERIFY(writeFile(unlisted + QStringLiteral("/define.qml"), kProbeVisual));

        // Templates that reach outside the library through symbolic links: a whole template
        // folder, and the QML file of an otherwise ordinary folder. Both are listed.
        const QString outside =
            QDir::cleanPath(m_core.templateFolder() + QStringLiteral("/../Outside"));
        QVERIFY(writeFile(
            outside + QStringLiteral("/folder/info.json"),
            QJsonDocument(QJsonObject { { "type", "TT_VISUAL" }, { "guid", kLinkedFolder } })
                .toJson()));
        QVERIFY(writeFile(outside + QStringLiteral("/folder/define.qml"), kProbeVisual));
        QVERIFY(writeFile(outside + QStringLiteral("/define.qml"), kProbeVisual));
        QVERIFY(library.addTemplate(Library::Visual, kLinkedFolder, QStringLiteral("TT_VISUAL"),
                                    kProbeVisual));
        const QString linkedFolder = library.templateFolder(Library::Visual, kLinkedFolder);
        QVERIFY(QDir(linkedFolder).removeRecursively());
        QVERIFY(QFile::link(outside + QStringLiteral("/folder"), linkedFolder));
        QVERIFY(library.addTemplate(Library::Visual, kLinkedQml, QStringLiteral("TT_VISUAL"),
                                    kProbeVisual));
        const QString linkedQml =
            library.templateFolder(Library::Visual, kLinkedQml) + QStringLiteral("/define.qml");
        QVERIFY(QFile::remove(linkedQml));
        QVERIFY(QFile::link(outside + QStringLiteral("/define.qml"), linkedQml));

        // queryIcon answers only an icon file that exists.
        QVERIFY(writeFile(library.templateFolder(Library::Frame, Library::photoFrameGuid()) +
                              QStringLiteral("/icon.png"),
                          "png"));

        QVERIFY(m_core.start());
        m_core.engine()->rootContext()->setContextProperty(QStringLiteral("probe"), this);
    }

    void cleanupTestCase() { m_core.stop(); }

    void init() { m_made.clear(); }

    void createsEachKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("guid");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("typeInfo");
        QTest::newRow("visual") << int(Visual) << Library::visualGuid()
                                << QStringLiteral("ZSymbolVisual") << QStringLiteral("VISUAL:");
        QTest::newRow("text visual")
            << int(Visual) << Library::textVisualGuid() << QStringLiteral("ZSymbolVisual")
            << QStringLiteral("VISUAL:");
        QTest::newRow("photo frame") << int(Frame) << Library::photoFrameGuid()
                                     << QStringLiteral("ZSymbolFrame") << QStringLiteral("FRAME:");
        QTest::newRow("rectangle frame")
            << int(Frame) << Library::rectangleFrameGuid() << QStringLiteral("ZSymbolFrame")
            << QStringLiteral("FRAME:");
        QTest::newRow("effect") << int(Effect) << Library::effectGuid()
                                << QStringLiteral("ZSymbolEffect") << QStringLiteral("EFFECT:");
        QTest::newRow("transform effect")
            << int(Effect) << Library::transformEffectGuid() << QStringLiteral("ZSymbolEffect")
            << QStringLiteral("EFFECT:");
        QTest::newRow("background")
            << int(Background) << Library::backgroundGuid() << QStringLiteral("ZBackground")
            << QStringLiteral("BACKGROUND:");
    }

    void createsEachKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, guid);
        QFETCH(QString, className);
        QFETCH(QString, typeInfo);
        if (!hasQmlType(className))
            QSKIP("this element class is not built yet");
        QScopedPointer<ZGrabObject> element(create(Kind(kind), guid));
        QVERIFY(element);
        QVERIFY(ZGrabObject::isClass(element.data(), className.toLatin1().constData()));
        auto *editable = qobject_cast<ZEditable *>(element.data());
        QVERIFY(editable);
        QCOMPARE(editable->guidTemplate(), guid);
        QCOMPARE(element->getTypeInfo(), typeInfo + guid);
        QVERIFY(editable->attribute());
        // The caller owns it; until then the engine object holds it.
        QCOMPARE(element->parent(), static_cast<QObject *>(&zekra()));
    }

    void argumentsGoToTheElement_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("guid");
        QTest::addColumn<QVariant>("args");
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("visual without args")
            << int(Visual) << Library::visualGuid() << QVariant() << QStringLiteral("label")
            << QVariant(QStringLiteral("visual"));
        QTest::newRow("visual with args")
            << int(Visual) << Library::visualGuid()
            << QVariant(QVariantMap { { "label", "from args" }, { "level", 3 } })
            << QStringLiteral("label") << QVariant(QStringLiteral("from args"));
        QTest::newRow("visual level")
            << int(Visual) << Library::visualGuid() << QVariant(QVariantMap { { "level", 3 } })
            << QStringLiteral("level") << QVariant(3.0);
        QTest::newRow("effect with args") << int(Effect) << Library::effectGuid()
                                          << QVariant(QVariantMap { { "strength", 0.75 } })
                                          << QStringLiteral("strength") << QVariant(0.75);
        QTest::newRow("frame with args")
            << int(Frame) << Library::photoFrameGuid() << QVariant(QVariantMap { { "border", 6 } })
            << QStringLiteral("border") << QVariant(6.0);
    }

    void argumentsGoToTheElement()
    {
        QFETCH(int, kind);
        QFETCH(QString, guid);
        QFETCH(QVariant, args);
        QFETCH(QString, attribute);
        QFETCH(QVariant, expected);
        QScopedPointer<ZGrabObject> element(create(Kind(kind), guid, args));
        QVERIFY(element);
        QObject *attributes = qobject_cast<ZEditable *>(element.data())->attribute();
        QVERIFY(attributes);
        QCOMPARE(attributes->property(attribute.toLatin1().constData()), expected);
        QCOMPARE(qobject_cast<ZEditable *>(element.data())->guidTemplate(), guid);
    }

    void refused_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("guid");
        QTest::addColumn<int>("made");
        QTest::newRow("unknown guid") << int(Visual) << QStringLiteral("no-such-guid") << 0;
        QTest::newRow("empty guid") << int(Visual) << QString() << 0;
        QTest::newRow("guid in another case")
            << int(Visual) << Library::visualGuid().toLower() << 0;
        QTest::newRow("effect asked as visual") << int(Visual) << Library::effectGuid() << 0;
        QTest::newRow("visual asked as effect") << int(Effect) << Library::visualGuid() << 0;
        QTest::newRow("visual asked as frame") << int(Frame) << Library::visualGuid() << 0;
        QTest::newRow("frame asked as background")
            << int(Background) << Library::photoFrameGuid() << 0;
        QTest::newRow("template of another type") << int(Visual) << kWrongType << 0;
        QTest::newRow("broken qml") << int(Visual) << kBroken << 0;
        QTest::newRow("folder not in the index") << int(Visual) << kUnlisted << 0;
        QTest::newRow("folder linked from outside") << int(Visual) << kLinkedFolder << 0;
        QTest::newRow("qml linked from outside") << int(Visual) << kLinkedQml << 0;
        // Made, found to be of another class, and destroyed.
        QTest::newRow("object of another class") << int(Visual) << kWrongClass << 1;
    }

    void refused()
    {
        QFETCH(int, kind);
        QFETCH(QString, guid);
        QFETCH(int, made);
        QVERIFY(!create(Kind(kind), guid));
        QCOMPARE(m_made.size(), made);
        for (const QPointer<QObject> &object : qAsConst(m_made))
            QVERIFY2(!object, "an object of the wrong class was left alive");
    }

    void blenderOfAnotherClassDestroyed()
    {
        QVERIFY(!resource().createBlenderByGuid(QStringLiteral("no-such-guid")));
        QVERIFY(m_made.isEmpty());
        QVERIFY(!resource().createBlenderByGuid(kWrongClassBlender));
        QCOMPARE(m_made.size(), 1);
        QVERIFY(!m_made.first());
    }

    void queries()
    {
        QCOMPARE(resource().queryName(Library::visualGuid()), QStringLiteral("Test visual"));
        QCOMPARE(resource().queryName(Library::effectGuid()), QStringLiteral("Test effect"));
        Library library(m_core.templateFolder());
        QCOMPARE(
            resource().queryIcon(Library::photoFrameGuid()),
            QUrl::fromLocalFile(library.templateFolder(Library::Frame, Library::photoFrameGuid()) +
                                QStringLiteral("/icon.png"))
                .toString());
        QCOMPARE(resource().queryName(kUnlisted), QString());
        QCOMPARE(resource().queryIcon(kUnlisted), QStringLiteral("qrc:/images/PageIcon.png"));
        QCOMPARE(resource().defaltBackground(),
                 QStringLiteral("EA843419-44BB-4DF5-8E4F-BE53AE99D1A4"));
        QCOMPARE(resource().defaltSwitcher(), QStringLiteral("DefaultSwitcher"));
    }

private:
    bool hasQmlType(const QString &className)
    {
        QQmlComponent component(m_core.engine());
        component.setData("import Zekra 1.0\n" + className.toLatin1() + " {}\n", QUrl());
        return !component.isError();
    }

    ZekraCoreFixture m_core;
    QList<QPointer<QObject>> m_made;
};

ZEKRA_TEST_MAIN(TestZResourceCreate)
#include "tst_zresourcecreate.moc"
