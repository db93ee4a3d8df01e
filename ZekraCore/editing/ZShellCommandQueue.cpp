/*
 * Keeps one document command waiting while the user decides about unsaved changes, then runs or
 * drops it. A request comes in through ask() or from the opener's save question and is stored by
 * hold() in m_pending and m_argument, which change together. runPending() and dropPending() both
 * empty that slot through take() before they act, so whatever they trigger finds the queue free.
 * run() passes the command to the designer, or for New emits a signal.
 */
#include "editing/ZShellCommandQueue.h"

#include "document/ZDocument.h"
#include "editing/ZDesigner.h"
#include "editing/ZDocumentOpener.h"
#include "editing/ZHistory.h"
#include "runtime/Globals.h"

#include <QDebug>
#include <QSize>
#include <QUrl>

namespace {
// A QPointer, so installed() gives null by itself once the installed queue is destroyed.
QPointer<ZShellCommandQueue> s_installed;
} // namespace

ZShellCommandQueue::ZShellCommandQueue(ZDesigner *designer, ZHistory *history, QObject *parent)
    : QObject(parent), m_designer(designer), m_history(history)
{
    if (ZDocumentOpener *opener = designer ? designer->opener() : nullptr) {
        // The opener's save question: the open is held here until the reminder answers.
        connect(opener, &ZDocumentOpener::needsSaveDecision, this, [this, opener] {
            // Held before the signal goes out, so that a slot which answers at once finds the open
            // in the slot.
            hold(Open, opener->url());
            emit saveDecisionNeeded();
        });
        // An open that ended elsewhere (replaced by another, failed) is no longer held.
        connect(opener, &ZDocumentOpener::finished, this, [this] {
            // Another command may have replaced the open, or runPending() may have taken it
            // already; neither must be disturbed.
            if (m_pending != Open)
                return;
            QVariant argument;
            // take() rather than dropPending(): the open has ended, so the designer must not be
            // told again to give it up.
            take(&argument);
        });
    }
}

ZShellCommandQueue *ZShellCommandQueue::installed()
{
    return s_installed;
}

void ZShellCommandQueue::install(ZShellCommandQueue *queue)
{
    s_installed = queue;
}

QString ZShellCommandQueue::pendingName() const
{
    switch (m_pending) {
    case None:
        break;
    case Open:
        return QStringLiteral("OpenDocument");
    case New:
        return QStringLiteral("NewDocument");
    case FromTemplate:
        return QStringLiteral("CreateDocument");
    case Canvas:
        // A canvas has two names, chosen by the type of the held argument.
        return isPictureArgument(m_argument) ? QStringLiteral("CreateCanvasFromPicture")
                                             : QStringLiteral("CreateCanvas");
    case Close:
        return QStringLiteral("CloseDocument");
    case Quit:
        return QStringLiteral("Quit");
    }
    return QString();
}

QUrl ZShellCommandQueue::pendingUrl() const
{
    if (m_pending == Open || (m_pending == Canvas && isPictureArgument(m_argument)))
        return m_argument.toUrl();
    return QUrl();
}

QString ZShellCommandQueue::pendingGuid() const
{
    return m_pending == FromTemplate ? m_argument.toString() : QString();
}

bool ZShellCommandQueue::isPictureArgument(const QVariant &argument)
{
    // QML hands a url as QUrl or text, a size as QSizeF.
    return argument.userType() == QMetaType::QUrl || argument.userType() == QMetaType::QString;
}

ZShellCommandQueue::RecentEntry ZShellCommandQueue::judgeRecent(const QString &path)
{
    // The document open is only shown, and the user told so, as every open of it is.
    if (ZDocumentOpener::tellAlreadyOpen(QUrl::fromLocalFile(path)))
        return RecentAlreadyOpen;
    // A file that has gone is not tried: the entry would only fail to open, and the user may
    // take it off the list instead.
    if (!g_document || !g_document->recentDocumentExists(path)) {
        // chinese-texts: begin
        emit recentDocumentGone(path,
                                QStringLiteral("找不到文件：%1\n它可能已被移动或删除。"
                                               "是否将它从最近使用的文档中移除？")
                                    .arg(path));
        // chinese-texts: end
        return RecentGone;
    }
    return RecentOpens;
}

bool ZShellCommandQueue::ask(Command command, const QVariant &argument)
{
    if (command == None || command == Open) {
        qWarning() << "ShellCommands.ask: refused" << command << "(the opener asks for opens)";
        return false;
    }
    // Without a history there is nothing to ask about, so the command runs at once, as in a saved
    // document.
    if (!m_history || m_history->isSaved()) {
        run(command, argument);
        return true;
    }
    hold(command, argument);
    emit saveDecisionNeeded();
    return false;
}

void ZShellCommandQueue::hold(Command command, const QVariant &argument)
{
    // Dropped before the fields are overwritten, since a held open still has to be answered with
    // false. Listeners then see pendingChanged() twice: first with None, then with the new
    // command.
    if (m_pending != None)
        dropPending();
    m_pending = command;
    m_argument = argument;
    emit pendingChanged();
}

bool ZShellCommandQueue::runPending()
{
    QVariant argument;
    // The slot is emptied before run(), so a command held as a result of running this one is not
    // wiped afterwards.
    const Command command = take(&argument);
    if (command == None)
        return false;
    run(command, argument);
    return true;
}

bool ZShellCommandQueue::dropPending()
{
    QVariant argument;
    const Command command = take(&argument);
    if (command == None)
        return false;
    // An open is the one command with something waiting for its answer elsewhere; the others are
    // simply forgotten.
    if (command == Open && m_designer)
        m_designer->answerOpen(false);
    return true;
}

ZShellCommandQueue::Command ZShellCommandQueue::take(QVariant *argument)
{
    const Command command = m_pending;
    *argument = m_argument;
    if (command == None)
        return None;
    // Both fields are cleared before the signal, so that its listeners never read a command with
    // another's argument.
    m_pending = None;
    m_argument = QVariant();
    emit pendingChanged();
    return command;
}

void ZShellCommandQueue::run(Command command, const QVariant &argument)
{
    // Handled ahead of the designer check because it needs no designer.
    if (command == New) {
        emit newDocumentRequested();
        return;
    }
    if (!m_designer)
        return;
    switch (command) {
    case Open:
        m_designer->answerOpen(true);
        break;
    case FromTemplate:
        m_designer->delayCreate(argument.toString());
        break;
    case Canvas:
        if (isPictureArgument(argument)) {
            m_designer->delayCreateByCanvas(argument.toUrl());
        } else {
            // QML's QSizeF is rounded to whole pixels: 800.6 x 600.2 becomes 801 x 600.
            const QSize size = argument.userType() == QMetaType::QSizeF
                ? argument.toSizeF().toSize()
                : argument.toSize();
            // A missing argument gives the invalid size -1 x -1 and so the overload without a
            // size; 0 x 0 counts as valid and is passed on.
            if (size.isValid())
                m_designer->delayCreateByCanvas(size.width(), size.height());
            else
                m_designer->delayCreateByCanvas();
        }
        break;
    case Close:
        m_designer->delayClose();
        break;
    case Quit:
        m_designer->delayQuit();
        break;
    case None:
    case New:
        break;
    }
}
