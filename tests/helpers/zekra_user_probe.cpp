// Starts the core in a child process the way the program starts, so the account reads the
// saved users file and logs the remembered user in on its own:
//   zekra_user_probe
// Waits until the account is logged in or a reply has arrived, at most 10 s, and prints the
// account's state, one "key=value" line each: logined, loginNEP, passwordEmpty, uid and the
// "statusCode" of the last reply. The password itself is never printed.
#include "Store/StoreExport.h"
#include "Store/ZJsonHelper.h"
#include "Store/ZUser.h"
#include "ZekraCoreFixture.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTest>
#include <QTextStream>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Zekra"));
    QCoreApplication::setApplicationName(QStringLiteral("Kestrow"));
    QStandardPaths::setTestModeEnabled(true);

    ZekraCoreFixture core;
    if (!core.start())
        return 2;
    ZUser *account = userPtr();
    if (!account)
        return 3;
    const bool answered = QTest::qWaitFor(
        [account] { return account->logined() || !account->replyInfo().isEmpty(); }, 10000);

    QTextStream out(stdout);
    out << "answered=" << int(answered) << '\n';
    out << "logined=" << int(account->logined()) << '\n';
    out << "loginNEP=" << account->loginNEP() << '\n';
    out << "passwordEmpty=" << int(account->password().isEmpty()) << '\n';
    out << "uid=" << account->uid() << '\n';
    out << "statusCode=" << ZJsonHelper::statusCodeOf(account->replyInfo().toUtf8()) << '\n';
    out.flush();
    core.stop();
    return 0;
}
