/*
 * Carries a request to open a document through its checks and questions until the open is ready to
 * be run, keeping the step reached in m_stage and the target in m_url. request() has the global
 * document read the file ahead, and either fails at once, stops at a question or queues the open;
 * answer() resumes from the question. takeWaitingOpen() hands the url over and must be followed by
 * finish(), which reports the result. The document's warningMessage signal is also listened to
 * during a call, so that the reason of a failure can be passed on.
 */
#include "editing/ZDocumentOpener.h"

#include "document/ZDocument.h"
#include "editing/ZHistory.h"
#include "runtime/Globals.h"
#include "runtime/ZekraCore.h"

#include <QImageReader>

ZDocumentOpener::ZDocumentOpener(QObject *parent) : QObject(parent) { }

bool ZDocumentOpener::isPicture(const QString &file)
{
    return !file.endsWith(QLatin1String(".zis"), Qt::CaseInsensitive) &&
        !QImageReader::imageFormat(file).isEmpty();
}

QString ZDocumentOpener::alreadyOpenText(const QUrl &url)
{
    // chinese-texts: begin
    return g_document && !g_document->recentDocumentExists(url.toLocalFile())
        ? QStringLiteral("文件已被移动或删除，当前打开的是未保存的副本")
        : QStringLiteral("文件已经打开");
    // chinese-texts: end
}

bool ZDocumentOpener::isOpenDocument(const QUrl &url)
{
    return g_document && url == g_document->url();
}

bool ZDocumentOpener::tellAlreadyOpen(const QUrl &url)
{
    if (!isOpenDocument(url))
        return false;
    tellUser(alreadyOpenText(url));
    return true;
}

// Without a document there is no one to show the text, so it goes to the log.
QString ZDocumentOpener::tellUser(const QString &text)
{
    if (g_document)
        g_document->showWarning(text);
    else
        qWarning().noquote() << text;
    return text;
}

// Listens to the document only while step runs; the lambda writes to a local variable, so the
// connection must be cut before returning. When several texts are told, the last one becomes the
// reason. On success reason is left untouched.
bool ZDocumentOpener::runTold(const std::function<bool()> &step, const QString &fallback,
                              QString *reason)
{
    QString told;
    QMetaObject::Connection listening;
    if (g_document) {
        listening = QObject::connect(g_document, &ZDocument::warningMessage,
                                     [&told](const QString &text) { told = text; });
    }
    const bool ok = step();
    QObject::disconnect(listening);
    if (!ok)
        *reason = !told.isEmpty() ? told : tellUser(fallback);
    return ok;
}

// Gathers all the texts told, in order, where runTold() keeps the last. damage is written only
// when the reading ahead succeeded, and before the document is opened.
bool ZDocumentOpener::openWithoutQuestions(const QUrl &url, QStringList *damage, QStringList *told)
{
    if (!g_document)
        return false;
    const QMetaObject::Connection listening =
        QObject::connect(g_document, &ZDocument::warningMessage,
                         [told](const QString &text) { told->append(text); });
    bool opened = g_document->prepareOpen(url);
    if (opened) {
        *damage = g_document->preparedOpenDamage(url);
        g_document->confirmPreparedOpen(url);
        opened = g_document->open(url);
    }
    QObject::disconnect(listening);
    return opened;
}

bool ZDocumentOpener::request(const QUrl &url)
{
    giveUp();
    if (!g_document) {
        emit finished(false, QString());
        return false;
    }
    // The document already open is only shown; its file may have gone since it was opened,
    // and then what is open is the only copy.
    if (tellAlreadyOpen(url)) {
        emit finished(false, alreadyOpenText(url));
        return false;
    }
    // The stage remains Idle until a question or queue() sets it, so a file that cannot be read
    // needs no giving up afterwards.
    m_url = url;
    if (isPicture(url.toLocalFile())) {
        // A picture needs nothing read ahead; a document read earlier goes.
        g_document->discardPreparedOpen();
        askToSave();
        return true;
    }
    // The document tells the user why it cannot be opened.
    QString reason;
    if (!runTold([&url] { return g_document->prepareOpen(url); },
                 QStringLiteral("文件无法打开：%1").arg(url.toLocalFile()), &reason)) {
        emit finished(false, reason);
        return false;
    }
    const QString damage = g_document->preparedOpenDamageSummary(url);
    if (!damage.isEmpty()) {
        // The stage is set before the signal, so a slot that calls answer() directly finds the
        // question waiting.
        m_stage = Stage::DamageQuestion;
        emit needsDamageConfirmation(damage);
        return true;
    }
    askToSave();
    return true;
}

// Agreeing to open a damaged file may lead to the save question, so one request can need two
// answers.
bool ZDocumentOpener::answer(bool goOn)
{
    if (m_stage != Stage::DamageQuestion && m_stage != Stage::SaveQuestion)
        return false;
    if (!goOn) {
        giveUp();
        return true;
    }
    if (m_stage == Stage::DamageQuestion) {
        // The user was told of the damage: the open does not tell it again.
        if (g_document)
            g_document->confirmPreparedOpen(m_url);
        askToSave();
    } else {
        queue();
    }
    return true;
}

void ZDocumentOpener::openLater(const QUrl &url)
{
    giveUp();
    m_url = url;
    queue();
}

void ZDocumentOpener::askToSave()
{
    // Without a history there is nothing to save, and the open is queued directly.
    if (g_history && !g_history->isSaved()) {
        m_stage = Stage::SaveQuestion;
        emit needsSaveDecision();
        return;
    }
    queue();
}

void ZDocumentOpener::queue()
{
    m_stage = Stage::Waiting;
    emit openQueued();
}

QUrl ZDocumentOpener::takeWaitingOpen()
{
    if (m_stage != Stage::Waiting)
        return QUrl();
    // The stage returns to Idle but m_url keeps its value, so it is returned directly; url() would
    // now be empty.
    m_stage = Stage::Idle;
    return m_url;
}

// Changes no state: takeWaitingOpen() has already made the opener idle.
void ZDocumentOpener::finish(bool ok, const QString &message)
{
    emit finished(ok, message);
}

void ZDocumentOpener::giveUp()
{
    if (m_stage == Stage::Idle)
        return;
    // Idle comes first, so a slot of finished() that starts a new request finds no old one to give
    // up, and the old one does not end twice.
    m_stage = Stage::Idle;
    if (g_document)
        g_document->discardPreparedOpen();
    emit finished(false, QString());
}
