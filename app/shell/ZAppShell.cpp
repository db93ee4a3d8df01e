#include "ZAppShell.h"

#include <QQmlContext>
#include <QQmlEngine>

namespace {

const QString kContextName = QStringLiteral("appShell");

} // namespace

ZAppShell *ZAppShell::attach(QQmlEngine *engine)
{
    // One shell per engine: a second one would leave the windows made so far bound to the
    // first, and the core would talk to only one of them.
    auto *shell = engine->findChild<ZAppShell *>(QString(), Qt::FindDirectChildrenOnly);
    if (!shell) {
        shell = new ZAppShell(engine);
        engine->rootContext()->setContextProperty(kContextName, shell);
    }
    ZShellHost::install(shell);
    return shell;
}

ZAppShell::ZAppShell(QQmlEngine *engine) : QObject(engine) { }

ZAppShell::~ZAppShell()
{
    // The engine that owns the shell is already past its own destructor here: only the
    // installation is undone.
    if (ZShellHost::installed() == this)
        ZShellHost::install(nullptr);
}

void ZAppShell::showProgress()
{
    emit progressShown();
}

void ZAppShell::hideProgress()
{
    emit progressHidden();
}

void ZAppShell::showFontWarning(const QStringList &fonts)
{
    QVariantList names;
    names.reserve(fonts.size());
    for (const QString &font : fonts)
        names.append(font);
    emit fontWarningRequested(QVariant(names));
}

void ZAppShell::openContextMenu()
{
    emit contextMenuRequested();
}

void ZAppShell::showMessage(const QString &text, int durationMs)
{
    emit messageRequested(text, durationMs);
}

double ZAppShell::uiScale() const
{
    return 1.0;
}
