// The usage report end to end: the counts the resource library makes, the reports the store
// server stores (start-up and quit), the designer's queued quit waiting for the answer within
// its bound, and the server's refusal of malformed reports.
#include "ZCannedReplyServer.h"
#include "ZStoreServerFixture.h"
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "Store/StoreExport.h"
#include "Store/ZNetHelper.h"
#include "Store/ZUserOperation.h"
#include "document/ZDocument.h"
#include "editing/ZDesigner.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QTimerEvent>

#include <functional>

namespace {

const QString kTimeFormat = QStringLiteral("yyyy.MM.dd hh:mm:ss");

QList<QVariantMap> reports(const ZStoreServerFixture &server)
{
    return server.rows(QStringLiteral("SELECT hard_code, host_name, hard_type, start_time,"
                                      " end_time, operations FROM usage_reports ORDER BY id"));
}

QJsonObject operationsOf(const QVariantMap &row)
{
    return QJsonDocument::fromJson(row.value(QStringLiteral("operations")).toByteArray()).object();
}

// Creates an effect from the template three times; each creation counts, made or not.
void createEffectThrice()
{
    for (int i = 0; i < 3; ++i)
        delete resource().createEffectByGuid(ZTestTemplateLibrary::effectGuid(), QVariant());
}

// Runs the event loop until the designer's queued quit ends it; false when it has not ended
// within 20 s or left anything queued.
bool runUntilQuit()
{
    bool timedOut = false;
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [&] {
        timedOut = true;
        QCoreApplication::quit();
    });
    safety.start(20000);
    QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
    QCoreApplication::exec();
    return !timedOut && quitting.count() == 1 && designer().pendingEvents().isEmpty();
}

void queueQuit()
{
    QTest::ignoreMessage(QtDebugMsg, "delay Quit");
    designer().delayQuit();
}

// A well-formed report with the member name set to value, or without it when value is
// undefined.
QByteArray reportWith(const QString &name = QString(),
                      const QJsonValue &value = QJsonValue(QJsonValue::Undefined))
{
    QJsonObject report { { "hardCode", "{m}" },
                         { "hostName", "" },
                         { "hardType", "0" },
                         { "startTime", "2026.01.02 03:04:05" },
                         { "endTime", "2026.01.02 04:05:06" },
                         { "operations", QJsonObject() } };
    if (value.isUndefined())
        report.remove(name);
    else
        report.insert(name, value);
    return QJsonDocument(report).toJson(QJsonDocument::Compact);
}

// A multipart POST to the report route with the given fields.
QByteArray reportRequest(const QList<QPair<QByteArray, QByteArray>> &fields)
{
    QByteArray body;
    for (const auto &field : fields)
        body += "--zekra\r\nContent-Disposition: form-data; name=\"" + field.first + "\"\r\n\r\n" +
            field.second + "\r\n";
    body += "--zekra--\r\n";
    return "POST /user-operation HTTP/1.1\r\nHost: 127.0.0.1\r\n"
           "Content-Type: multipart/form-data; boundary=zekra\r\nContent-Length: " +
        QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

class TestZUserOperation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        QVERIFY(m_core.installTestTemplates());
        QVERIFY(m_core.start());
    }

    void init()
    {
        qputenv("ZEKRA_STORE_URL", m_server.url().toUtf8());
        // Far beyond the 20 s a quit may take here: a quit that ends in time ended on the
        // report's answer, or without a report.
        zekra_test::setUsageReportWait(60000);
    }

    void cleanup()
    {
        zekra_test::setUsageReportWait(0);
        zekra_test::setHostLookup({});
        if (!document().empty())
            document().close();
    }

    void cleanupTestCase()
    {
        m_core.stop();
        m_server.stop();
    }

    // The start-up report: no counts, no host name, the machine id and the start time.
    void startUpReport()
    {
        QTRY_COMPARE(reports(m_server).size(), 1);
        QTRY_VERIFY(!userOperation().isSending());
        const QVariantMap row = reports(m_server).first();
        QCOMPARE(row.value("operations").toString(), QStringLiteral("{}"));
        QCOMPARE(row.value("host_name").toString(), QString());
        QCOMPARE(row.value("hard_type").toString(), QStringLiteral("0"));
        QVERIFY(!netHelper().hardId().isEmpty());
        QCOMPARE(row.value("hard_code").toString(), netHelper().hardId());
        QCOMPARE(row.value("start_time").toString(),
                 userOperation().startTime().toString(kTimeFormat));
        const QDateTime end = QDateTime::fromString(row.value("end_time").toString(), kTimeFormat);
        QVERIFY(end.isValid());
        QVERIFY(end >= QDateTime::fromString(row.value("start_time").toString(), kTimeFormat));
    }

    // Without an open document nothing is counted: the quit report's "operations" is empty,
    // and it carries the start-up report's start time.
    void quitWithoutDocumentCountsNothing()
    {
        QVERIFY(document().empty());
        createEffectThrice();
        QCOMPARE(userOperation().operationCount(ZTestTemplateLibrary::effectGuid()), 0);

        queueQuit();
        QVERIFY(runUntilQuit());
        // The quit waited for the answer, so the report is stored by then.
        const QList<QVariantMap> rows = reports(m_server);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(1).value("operations").toString(), QStringLiteral("{}"));
        QCOMPARE(rows.at(1).value("start_time"), rows.at(0).value("start_time"));
        QCOMPARE(rows.at(1).value("host_name").toString(), QString());
    }

    // Uses while a document is open are counted per template; an empty GUID is not. The quit
    // report holds every count, and the counts stay after it.
    void quitReportCountsUses()
    {
        QVERIFY(document().create());
        createEffectThrice();
        delete resource().createVisualByGuid(ZTestTemplateLibrary::visualGuid(), QVariant());
        delete resource().createVisualByGuid(QString(), QVariant());
        ZUserOperation &usage = userOperation();
        QCOMPARE(usage.operationCount(ZTestTemplateLibrary::effectGuid()), 3);
        QCOMPARE(usage.operationCount(QString()), 0);

        queueQuit();
        QVERIFY(runUntilQuit());
        QVERIFY(document().empty());
        const QList<QVariantMap> rows = reports(m_server);
        QCOMPARE(rows.size(), 3);
        const QJsonObject expected { { ZTestTemplateLibrary::effectGuid(), 3 },
                                     { ZTestTemplateLibrary::visualGuid(), 1 } };
        QCOMPARE(operationsOf(rows.at(2)), expected);
        QCOMPARE(rows.at(2).value("start_time"), rows.at(0).value("start_time"));
        QCOMPARE(usage.operationCount(ZTestTemplateLibrary::effectGuid()), 3);
    }

    // Without a usable server address nothing is posted and the quit does not wait.
    void unknownServerQuitsAtOnce_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("lookupFails");
        QTest::newRow("plain http to another host") << "http://store.example.org" << false;
        QTest::newRow("host name not found") << "https://store.example.org" << true;
    }

    void unknownServerQuitsAtOnce()
    {
        QFETCH(QString, url);
        QFETCH(bool, lookupFails);
        if (lookupFails) {
            zekra_test::setHostLookup(
                [](const QString &, QObject *, std::function<void(const QStringList &)> done) {
                    done({});
                });
        }
        qputenv("ZEKRA_STORE_URL", url.toUtf8());
        QVERIFY(!userOperation().isSending());
        const int stored = reports(m_server).size();

        queueQuit();
        QVERIFY(!userOperation().isSending());
        QVERIFY(runUntilQuit());
        QCOMPARE(reports(m_server).size(), stored);
    }

    // The server stores well-formed reports only; anything else is refused as malformed and
    // stores nothing.
    void serverChecksReports_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<QString>("statusCode");
        QTest::addColumn<QString>("storedOperations");

        const QJsonObject counts { { "B", 2 }, { "A", 1 }, { "C", 0 } };
        QTest::newRow("counts") << QByteArray("userOperation")
                                << reportWith(QStringLiteral("operations"), counts) << "s000000"
                                << "{\"A\":1,\"B\":2,\"C\":0}";
        QTest::newRow("no counts") << QByteArray("userOperation") << reportWith() << "s000000"
                                   << "{}";

        const QByteArray report = reportWith();
        const struct
        {
            const char *name;
            QByteArray field;
            QByteArray report;
        } refused[] = {
            { "other field", "usage", report },
            { "no JSON", "userOperation", report.chopped(1) },
            { "array", "userOperation", "[" + report + "]" },
            { "member missing", "userOperation", reportWith(QStringLiteral("endTime")) },
            { "number for text", "userOperation", reportWith(QStringLiteral("hardCode"), 1) },
            { "text too long", "userOperation",
              reportWith(QStringLiteral("hostName"), QString(129, QLatin1Char('h'))) },
            { "operations as list", "userOperation",
              reportWith(QStringLiteral("operations"), QJsonArray { "A", 1 }) },
            { "negative count", "userOperation",
              reportWith(QStringLiteral("operations"), QJsonObject { { "A", -1 } }) },
            { "fractional count", "userOperation",
              reportWith(QStringLiteral("operations"), QJsonObject { { "A", 1.5 } }) },
            { "count as text", "userOperation",
              reportWith(QStringLiteral("operations"), QJsonObject { { "A", "3" } }) },
            { "empty GUID", "userOperation",
              reportWith(QStringLiteral("operations"), QJsonObject { { "", 1 } }) },
        };
        for (const auto &row : refused)
            QTest::newRow(row.name) << row.field << row.report << "s110000" << QString();
    }

    void serverChecksReports()
    {
        QFETCH(QByteArray, field);
        QFETCH(QByteArray, report);
        QFETCH(QString, statusCode);
        QFETCH(QString, storedOperations);
        const int before = reports(m_server).size();
        const ZStoreServerFixture::Reply reply = m_server.raw(reportRequest({ { field, report } }));
        QCOMPARE(reply.httpStatus, 200);
        QCOMPARE(reply.statusCode, statusCode);
        const QList<QVariantMap> rows = reports(m_server);
        QCOMPARE(rows.size(), before + (storedOperations.isEmpty() ? 0 : 1));
        if (!storedOperations.isEmpty()) {
            QCOMPARE(rows.last().value("operations").toString(), storedOperations);
            QCOMPARE(rows.last().value("start_time").toString(),
                     QStringLiteral("2026.01.02 03:04:05"));
        }
    }

    void serverRefusesTwoReportsInOneRequest()
    {
        const int before = reports(m_server).size();
        const QByteArray report = reportWith();
        const ZStoreServerFixture::Reply reply = m_server.raw(
            reportRequest({ { "userOperation", report }, { "userOperation", report } }));
        QCOMPARE(reply.statusCode, QStringLiteral("s110000"));
        QCOMPARE(reports(m_server).size(), before);
    }

    // A server that never answers holds the queued quit while the report is in flight, and
    // no longer than the bound. Runs last: its request is still open when the test ends.
    void silentServerBoundsTheWait()
    {
        ZCannedReplyServer peer;
        peer.silent = true;
        QVERIFY(peer.start());
        qputenv("ZEKRA_STORE_URL", peer.url().toUtf8());
        zekra_test::setUsageReportWait(300);
        QVERIFY(document().create());
        ZDesigner &d = designer();
        ZUserOperation &usage = userOperation();

        QElapsedTimer clock;
        clock.start();
        queueQuit();
        QVERIFY(usage.isSending());
        // A tick of the designer's queue while the report is unanswered runs nothing.
        QTimerEvent tick(0);
        QCoreApplication::sendEvent(&d, &tick);
        QCOMPARE(d.pendingEvents().size(), 1);
        QVERIFY(!document().empty());
        // The user closes the window again while the quit waits: no second quit and no second
        // report, which would hold the quit past the bound.
        d.delayQuit();
        QCOMPARE(d.pendingEvents().size(), 1);

        QVERIFY(runUntilQuit());
        QVERIFY(clock.elapsed() >= 300);
        QVERIFY(!usage.isSending());
        QVERIFY(document().empty());
        QTRY_COMPARE(peer.requests.size(), 1);
        const QByteArray request = peer.requests.first();
        QVERIFY(request.startsWith("POST /user-operation HTTP/1.1\r\n"));
        QVERIFY(request.contains("name=\"userOperation\""));
        QVERIFY(request.contains(R"("hostName":"")"));
    }

private:
    ZStoreServerFixture m_server;
    ZekraCoreFixture m_core;
};

ZEKRA_TEST_MAIN(TestZUserOperation)
#include "tst_zuseroperation.moc"
