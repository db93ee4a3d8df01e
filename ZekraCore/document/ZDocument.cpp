#include "document/ZDocument.h"

#include "document/ZRecentDocument.h"
#include "document/ZStagePreviews.h"
#include "editing/ZDesigner.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QSaveFile>
#include <QVariant>

ZDocument::ZDocument(QObject *parent) : QObject(parent) { }
ZDocument::~ZDocument()
{
    // Nothing can read the list once the document is gone: its entries, and those still
    // waiting for deferred deletion, go now rather than with an event loop that may not run.
    qDeleteAll(m_recentDocuments);
    for (const QPointer<ZRecentDocument> &entry : qAsConst(m_retiredRecentDocuments))
        delete entry.data();
}

bool ZDocument::initialize(const QUrl &url, bool design)
{
    loadRecentDocuments();
    m_pendingUrl = url;
    m_designFlag = design;
    return true;
}

void ZDocument::uninitialize() { close(); }

void ZDocument::delayOpen()
{
    if (m_pendingUrl.isEmpty())
        return;
    designer().setDelayEvent(QStringLiteral("Open"), QVariant(m_pendingUrl));
}

void ZDocument::close()
{
    // An empty document is left alone; stages arrive with the document model.
    if (empty())
        return;
}

void ZDocument::setRecentDocumentSize(int size) { m_recentDocumentSize = size; }

void ZDocument::setDPI(double d)
{
    if (d == m_dpi)
        return;
    m_dpi = d;
    emit dpiChanged();
}

double ZDocument::maxPixelWidth() const
{
    return m_maxPixelSize < 1 ? 8000 : m_maxPixelSize;
}

double ZDocument::maxPixelHeight() const
{
    return m_maxPixelSize < 1 ? 8000 : m_maxPixelSize;
}

QImage ZDocument::getStageOverview(const QUrl &url, int index)
{
    if (!url.isLocalFile())
        return QImage();
    return zss::readStagePreview(url.toLocalFile(), index);
}

// Recent documents ------------------------------------------------------------------------

namespace {
const char *const kRecentTimeFormat = "yyyy.MM.dd hh:mm:ss.zzz";

ZRecentDocument *newRecentDocument(const QString &url, const QString &time)
{
    auto *entry = new ZRecentDocument(url, time);
    // The entries reach QML through a property; the document alone decides when they go.
    QQmlEngine::setObjectOwnership(entry, QQmlEngine::CppOwnership);
    return entry;
}
} // namespace

QString ZDocument::recentFilesPath() const
{
    if (!zekraValid())
        return QString();
    return zekra().userFolder() + QStringLiteral("//recentFiles.rf");
}

void ZDocument::retireRecentDocument(ZRecentDocument *entry)
{
    // Bindings and delegates may still read the entry during the current event; it is deleted
    // when control returns to the event loop.
    m_retiredRecentDocuments.removeAll(QPointer<ZRecentDocument>());
    m_retiredRecentDocuments.append(entry);
    entry->deleteLater();
}

void ZDocument::clearRecentDocumentList()
{
    const QList<ZRecentDocument *> entries = m_recentDocuments;
    m_recentDocuments.clear();
    for (ZRecentDocument *entry : entries)
        retireRecentDocument(entry);
}

bool ZDocument::loadRecentDocuments()
{
    clearRecentDocumentList();

    const QString path = recentFilesPath();
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;

    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        qCritical().noquote() << error.errorString();
        return false;
    }
    if (!json.isArray()) {
        qWarning().noquote() << "the recent-documents list is not a JSON array:" << path;
        return false;
    }

    const QJsonArray array = json.array();
    for (const QJsonValue &value : array) {
        const QJsonObject object = value.toObject();
        const QJsonValue url = object.value(QStringLiteral("url"));
        const QJsonValue time = object.value(QStringLiteral("time"));
        if (!url.isString() || !time.isString())
            continue;
        m_recentDocuments.append(newRecentDocument(url.toString(), time.toString()));
    }
    return true;
}

bool ZDocument::saveRecentDocuments()
{
    QJsonArray array;
    for (const ZRecentDocument *entry : qAsConst(m_recentDocuments)) {
        QJsonObject object;
        object.insert(QStringLiteral("url"), entry->url());
        object.insert(QStringLiteral("time"), entry->time());
        array.append(object);
    }

    const QString path = recentFilesPath();
    if (path.isEmpty())
        return false;
    // Written beside the old list and renamed over it, so a failed or interrupted write
    // leaves the previous list whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A failed write makes commit() discard the temporary file and report false.
    file.write(QJsonDocument(array).toJson(QJsonDocument::Indented));
    return file.commit();
}

void ZDocument::addRecentDocument(const QString &path)
{
    if (path.isEmpty())
        return;

    for (int i = 0; i < m_recentDocuments.size(); ++i) {
        if (m_recentDocuments.at(i)->url() == path) {
            retireRecentDocument(m_recentDocuments.takeAt(i));
            break;
        }
    }
    if (m_recentDocumentSize > 0) {
        while (m_recentDocuments.size() >= m_recentDocumentSize)
            retireRecentDocument(m_recentDocuments.takeLast());
    }
    const QString time =
        QDateTime::currentDateTime().toString(QString::fromLatin1(kRecentTimeFormat));
    m_recentDocuments.prepend(newRecentDocument(path, time));
    saveRecentDocuments();
}

void ZDocument::removeRecentDocument(const QString &file)
{
    for (int i = 0; i < m_recentDocuments.size(); ++i) {
        if (m_recentDocuments.at(i)->url() != file)
            continue;
        retireRecentDocument(m_recentDocuments.takeAt(i));
        saveRecentDocuments();
        emit recentDocumentsChanged();
        return;
    }
}

void ZDocument::clearRecentDocuments()
{
    clearRecentDocumentList();
    saveRecentDocuments();
    emit recentDocumentsChanged();
}

void ZDocument::mainStageGrabImageFinished()
{
    loadRecentDocuments();
    emit recentDocumentsChanged();
}

QList<QObject *> ZDocument::recentDocuments() const
{
    QList<QObject *> list;
    list.reserve(m_recentDocuments.size());
    for (ZRecentDocument *entry : m_recentDocuments)
        list.append(entry);
    return list;
}

QVariantList ZDocument::recentDocumentsSeparateByDay() const
{
    return recentDocumentsSeparateByDay(QDate::currentDate());
}

QVariantList ZDocument::recentDocumentsSeparateByDay(const QDate &today) const
{
    // Runs of consecutive entries with the same distance in days from today; an entry in the
    // future counts as today.
    QVariantList result;
    QVariantList group;
    qint64 current = 0;
    QDate lastDate;
    const auto flush = [&]() {
        if (group.isEmpty())
            return;
        QVariantMap map;
        map.insert(QStringLiteral("day"), QVariant::fromValue<qint64>(current));
        map.insert(QStringLiteral("date"), lastDate.toString(QStringLiteral("yyyy.MM.dd")));
        map.insert(QStringLiteral("docs"), group);
        result.append(map);
        group.clear();
    };

    for (const ZRecentDocument *entry : m_recentDocuments) {
        const QString time = entry->timeWithoutMilliSeconds();
        const int space = time.lastIndexOf(QLatin1Char(' '));
        const QString datePart = space < 0 ? time : time.left(space);
        const QDate date = QDate::fromString(datePart, QStringLiteral("yyyy.MM.dd"));
        qint64 days = date.daysTo(today);
        if (days < 0)
            days = 0;
        if (days != current) {
            flush();
            current = days;
        }
        QVariantMap doc;
        doc.insert(QStringLiteral("url"), entry->url());
        doc.insert(QStringLiteral("time"), time);
        group.append(doc);
        lastDate = date;
    }
    flush();
    return result;
}
