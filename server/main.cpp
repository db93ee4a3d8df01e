// zekra-store-server: the store's own server. Plain HTTP on the loopback address, an SQLite
// database in its data folder or a PostgreSQL database, mail kept in an outbox and sent to an
// SMTP relay. SIGTERM or SIGINT ends it cleanly. "zekra-store-server admin ..." runs the
// operator's commands (ZStoreAdmin).
#include "ZStoreAdmin.h"
#include "ZStoreConfig.h"
#include "ZStoreDatabase.h"
#include "ZStoreSeed.h"
#include "ZStoreServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUrl>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <curl/curl.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>

namespace {
// The returned 2 lets main write "return fail(...)" for a bad option in one step. Status 2 thus
// means the command line was refused, while main returns 1 when the server itself cannot start or
// ends unasked.
int fail(const QString &text)
{
    // The text goes in as an argument and not as the format, so a percent sign in an option's
    // value is printed as it was typed.
    std::fprintf(stderr, "zekra-store-server: %s\n", qPrintable(text));
    return 2;
}

// Reads the number option into *value when it is given; false, with *error set, when it is
// not a whole number from low to high.
bool readNumberOption(const QCommandLineParser &parser, const QCommandLineOption &option, int low,
                      int high, int *value, QString *error)
{
    // An option that is not given counts as success and leaves *value alone, so whatever the
    // caller put there beforehand stands as the default.
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    // Base 10 is fixed, so "0x10" is refused and "010" is ten. An empty value, or one too large
    // for an int, clears ok and ends in the error below.
    const int number = parser.value(option).trimmed().toInt(&ok, 10);
    // Both ends of the range are allowed, and *value is written only here. With 0 to 65535,
    // "65535" is taken, while "65536" returns false and leaves the old value in place.
    if (ok && number >= low && number <= high) {
        *value = number;
        return true;
    }
    *error = QStringLiteral("--%1 takes a number from %2 to %3")
                 .arg(option.names().constFirst())
                 .arg(low)
                 .arg(high);
    return false;
}
} // namespace

// Runs in a fixed order: process-wide settings, the admin branch, options into config, server
// start, seeding, then the listener thread, with this thread waiting for a signal. Returns 0 after
// a requested stop, 1 when starting, seeding or listening fails, 2 for a bad option, or what the
// admin command returns.
int main(int argc, char **argv)
{
    // Everything the server writes (database, mail, log) is owner-only.
    ::umask(077);
    // Requests are served by worker threads, each allocating from an arena of its own. With the
    // allocator's default, an arena gives every freed block at its top above 128 KB back to the
    // system at once, and the next request faults the same pages in again: a login's read of
    // the accounts table frees and takes back SQLite's page cache each time, which cost more
    // processor time in page faults and cross-core TLB flushes than the request itself. Up to
    // 64 MB of free memory stays with an arena for the next request.
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    // The stop signals are blocked in every thread; the main thread takes them with
    // sigtimedwait. A peer that closes early must not end the process.
    sigset_t stopSignals;
    // This has to come before any thread is started, because a new thread inherits the signal mask
    // of the one that creates it. A stop signal that arrives during start or seeding stays pending
    // and is picked up by the first sigtimedwait in the loop at the end.
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // With SIGPIPE ignored, writing to a closed connection fails with EPIPE in the thread that
    // writes.
    std::signal(SIGPIPE, SIG_IGN);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zekra-store-server"));
    // Tested before the option parser exists, so the operator's commands can have arguments the
    // parser would refuse. The word must come first; value(1) gives an empty string when there are
    // no arguments. mid(2) drops the program name and the word itself.
    if (app.arguments().value(1) == QLatin1String("admin"))
        return ZStoreAdmin::run(app.arguments().mid(2));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The store's own server (plain HTTP on the "
                                                    "loopback address, for clients on the same "
                                                    "computer)."));
    // Registers the help option only. As parse() is used below and not process(), main has to act
    // on it itself.
    parser.addHelpOption();
    const QCommandLineOption dataOption(QStringLiteral("data"),
                                        QStringLiteral("Folder of the store's database."),
                                        QStringLiteral("DIR"));
    const QCommandLineOption databaseOption(
        QStringLiteral("database"),
        QStringLiteral("PostgreSQL database shared by any number of server processes, as "
                       "postgresql://USER@HOST:PORT/NAME or postgresql://USER@/NAME?host=/SOCKET/"
                       "FOLDER (the password from ~/.pgpass or PGPASSWORD). Default: the SQLite "
                       "file in the data folder."),
        QStringLiteral("URL"));
    // The defaults named in these help texts are plain words and are not given to the parser. The
    // values in force come from ZStoreConfig's own initial values, so a changed default has to be
    // changed in both places.
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port on 127.0.0.1; 0 picks a free one. "
                                                       "Default 51018."),
                                        QStringLiteral("N"));
    const QCommandLineOption mailOption(QStringLiteral("mail-dir"),
                                        QStringLiteral("Also write each outgoing message into "
                                                       "a file of this folder."),
                                        QStringLiteral("DIR"));
    const QCommandLineOption logOption(QStringLiteral("request-log"),
                                       QStringLiteral("Append one JSON line per request."),
                                       QStringLiteral("FILE"));
    const QCommandLineOption kdfOption(QStringLiteral("kdf-iterations"),
                                       QStringLiteral("PBKDF2 rounds for new accounts. Default "
                                                      "100000."),
                                       QStringLiteral("N"));
    const QCommandLineOption seedOption(QStringLiteral("seed"),
                                        QStringLiteral("Fill an empty database with the demo "
                                                       "catalogue installed with the program "
                                                       "(share/zekra-store/store-seed)."));
    // When both this and --seed are given, this folder is used.
    const QCommandLineOption seedDirOption(QStringLiteral("seed-dir"),
                                           QStringLiteral("Fill an empty database with the "
                                                          "demo catalogue in this folder."),
                                           QStringLiteral("DIR"));
    const QCommandLineOption reviewerOption(QStringLiteral("reviewer"),
                                            QStringLiteral("Account name of the reviewer of "
                                                           "uploaded packages."),
                                            QStringLiteral("NAME"));
    const QCommandLineOption decodeOption(
        QStringLiteral("picture-decode-seconds"),
        QStringLiteral("Seconds the pictures of one upload have to be decoded before the upload "
                       "is refused. Default 10."),
        QStringLiteral("S"));
    const QCommandLineOption requestTimeoutOption(
        QStringLiteral("request-timeout"),
        QStringLiteral("Seconds a client has to send a whole request. Default 30."),
        QStringLiteral("S"));
    const QCommandLineOption writeTimeoutOption(
        QStringLiteral("write-timeout"),
        QStringLiteral("Seconds a reply may wait for a client that does not read. Default 10."),
        QStringLiteral("S"));
    const QCommandLineOption proxyOption(
        QStringLiteral("trusted-proxy"),
        QStringLiteral("Address of the proxy in front of the server; its requests count against "
                       "the client address it adds to X-Forwarded-For."),
        QStringLiteral("ADDR"));
    const QCommandLineOption addressLimitOption(
        QStringLiteral("address-hourly-limit"),
        QStringLiteral("Registrations, activation mails and feedback posts one client address "
                       "may make in an hour. Default 60."),
        QStringLiteral("N"));
    const QCommandLineOption replyRateOption(
        QStringLiteral("min-reply-rate"),
        QStringLiteral("Bytes per second a client must take a reply at, on average, before "
                       "it is dropped. Default 65536."),
        QStringLiteral("N"));
    const QCommandLineOption publicUrlOption(
        QStringLiteral("public-url"),
        QStringLiteral("The address clients reach the store at through the proxy in front, "
                       "such as https://store.example.org; used in links and redirects."),
        QStringLiteral("URL"));
    const QCommandLineOption accelOption(
        QStringLiteral("accel-redirect"),
        QStringLiteral("Leave sending package files to the proxy in front: a permitted download "
                       "is answered with an X-Accel-Redirect header naming this location and "
                       "the file's name in the packages folder."),
        QStringLiteral("PREFIX"));
    const QCommandLineOption sharedChangeOption(
        QStringLiteral("shared-change-ms"),
        QStringLiteral("With --database: how often, at most, in milliseconds, this process asks "
                       "the database whether other processes changed the catalogue before it "
                       "answers a list it keeps; its own changes show at once. 0: before every "
                       "list. Default 100."),
        QStringLiteral("MS"));
    const QCommandLineOption keepAliveOption(
        QStringLiteral("keep-alive"),
        QStringLiteral("Seconds a connection may wait for a further request after a reply; "
                       "0: one request per connection. Default 15."),
        QStringLiteral("S"));
    const QCommandLineOption workersOption(
        QStringLiteral("workers"),
        QStringLiteral("Threads that run whole requests (password hashing has threads of its "
                       "own). Default 48."),
        QStringLiteral("N"));
    const QCommandLineOption maxConnectionsOption(
        QStringLiteral("max-connections"),
        QStringLiteral("Client connections open at once; one client address may hold a quarter "
                       "of them. Default 4096."),
        QStringLiteral("N"));
    const QCommandLineOption connectionsOption(
        QStringLiteral("db-connections"),
        QStringLiteral("Database connections this process opens at its start and shares "
                       "between its threads. Default 16."),
        QStringLiteral("N"));
    const QCommandLineOption smtpOption(
        QStringLiteral("smtp"),
        QStringLiteral("Send mail to this SMTP relay, smtp://HOST:PORT (STARTTLS where it is "
                       "offered) or smtps://HOST:PORT."),
        QStringLiteral("URL"));
    const QCommandLineOption smtpCredentialsOption(
        QStringLiteral("smtp-credentials"),
        QStringLiteral("File with the relay's USER:PASSWORD, readable by the server's user "
                       "alone; the login then needs TLS."),
        QStringLiteral("FILE"));
    const QCommandLineOption mailFromOption(
        QStringLiteral("mail-from"),
        QStringLiteral("Sender address of the store's mail. Default zekra-store@HOSTNAME."),
        QStringLiteral("ADDRESS"));
    const QCommandLineOption feedbackToOption(
        QStringLiteral("feedback-to"), QStringLiteral("Mail each feedback post to this address."),
        QStringLiteral("ADDRESS"));
    // An option declared above but missing from these two lists would be unknown to parse() and
    // refused as an error. The order here is also the order in the help text.
    parser.addOptions(
        { connectionsOption, smtpOption, smtpCredentialsOption, mailFromOption, feedbackToOption });
    parser.addOptions({ keepAliveOption,      workersOption,      maxConnectionsOption,
                        dataOption,           databaseOption,     portOption,
                        mailOption,           logOption,          kdfOption,
                        seedOption,           seedDirOption,      reviewerOption,
                        requestTimeoutOption, writeTimeoutOption, proxyOption,
                        addressLimitOption,   replyRateOption,    publicUrlOption,
                        accelOption,          decodeOption,       sharedChangeOption });
    // parse() returns false on an error where process() would print it and exit by itself, so an
    // unknown option or a missing value ends with the same prefix and status as the checks below.
    if (!parser.parse(app.arguments()))
        return fail(parser.errorText());
    // showHelp() prints the text and exits, so nothing after it runs. It comes after the parse
    // check, so a wrong option beside --help is reported instead of the help.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    // A stray word, such as "port 8080" typed without its dashes, stops the start and is not
    // silently passed over.
    if (!parser.positionalArguments().isEmpty())
        return fail(
            QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()));

    // Starts with the defaults; each option that is given replaces its field. It has to be
    // complete before the server is constructed from it.
    ZStoreConfig config;
    // An empty value is refused as well as a missing one, because QDir takes an empty path as the
    // current directory and the database would land there.
    if (!parser.isSet(dataOption) || parser.value(dataOption).isEmpty())
        return fail(QStringLiteral("--data DIR is needed"));
    // Relative paths are resolved against the working directory once, here, so a later change of
    // directory cannot move the data. The mail folder, the log and the seed folder are treated
    // alike.
    config.dataDir = QDir(parser.value(dataOption)).absolutePath();
    if (parser.isSet(databaseOption)) {
        // Filled only to check the address: a URL that cannot be read stops the start here, and
        // config keeps the text itself, not these parts.
        ZStoreDatabase::Postgres postgres;
        QString error;
        if (!ZStoreDatabase::readUrl(parser.value(databaseOption), &postgres, &error))
            return fail(error);
        config.databaseUrl = parser.value(databaseOption);
    }
    // Shared by the checks from here on, and later by the server's start and the seeding, which
    // put their reason for failing in it.
    QString error;
    if (!readNumberOption(parser, portOption, 0, 65535, &config.port, &error))
        return fail(error);
    if (parser.isSet(mailOption))
        config.mailDir = QDir(parser.value(mailOption)).absolutePath();
    if (parser.isSet(logOption))
        config.requestLogPath = QDir(parser.value(logOption)).absolutePath();
    if (!readNumberOption(parser, kdfOption, 1000, 10000000, &config.kdfIterations, &error))
        return fail(error);

    // The tests run in this order and stop at the first failure, so error names the first bad
    // option of the group. The lower end is 0 only where the help text gives 0 a meaning of its
    // own; the others start at 1.
    if (!readNumberOption(parser, requestTimeoutOption, 1, 3600, &config.limits.requestSeconds,
                          &error) ||
        !readNumberOption(parser, writeTimeoutOption, 1, 3600, &config.limits.writeSeconds,
                          &error) ||
        !readNumberOption(parser, decodeOption, 1, 600, &config.pictureDecodeSeconds, &error) ||
        !readNumberOption(parser, sharedChangeOption, 0, 60000, &config.sharedChangeMs, &error) ||
        !readNumberOption(parser, keepAliveOption, 0, 3600, &config.limits.keepAliveSeconds,
                          &error))
        return fail(error);
    // The limit is a size_t and readNumberOption writes an int, so the value passes through a
    // local that starts from the default. Left out, the option changes nothing; given, its range
    // keeps the number positive for the conversion back.
    int workers = int(config.limits.workers);
    if (!readNumberOption(parser, workersOption, 1, 1024, &workers, &error))
        return fail(error);
    config.limits.workers = size_t(workers);
    // maxWaiting is the field behind --max-connections; it takes the same way through an int as
    // the workers.
    int maxConnections = int(config.limits.maxWaiting);
    if (!readNumberOption(parser, maxConnectionsOption, 16, 1000000, &maxConnections, &error))
        return fail(error);
    config.limits.maxWaiting = size_t(maxConnections);
    // Set even when the option is left out, so the share follows the total. Whole division drops
    // the rest: 4096 gives 1024, 18 gives 4, and the smallest total allowed, 16, still leaves 4
    // for an address.
    config.limits.maxConnectionsPerAddress = size_t(maxConnections) / 4;
    if (!readNumberOption(parser, connectionsOption, 1, 1000, &config.dbConnections, &error))
        return fail(error);

    if (parser.isSet(smtpOption)) {
        // Strict mode makes a malformed address invalid where the tolerant default would try to
        // repair it.
        const QUrl url(parser.value(smtpOption).trimmed(), QUrl::StrictMode);
        // Leaves only a scheme, a host and an optional port. A single "/" as path is let through
        // and cut off below. A user name or password in the URL is refused, since the login is
        // read from its own file.
        if (!url.isValid() ||
            (url.scheme() != QLatin1String("smtp") && url.scheme() != QLatin1String("smtps")) ||
            url.host().isEmpty() || !url.userInfo().isEmpty() ||
            (!url.path().isEmpty() && url.path() != QLatin1String("/")) || url.hasQuery() ||
            url.hasFragment())
            return fail(QStringLiteral("--smtp takes smtp://HOST:PORT or smtps://HOST:PORT (the "
                                       "login goes in --smtp-credentials)"));
        config.relay.url = url.toString(QUrl::RemovePath | QUrl::FullyEncoded);
        // The default is built from this machine's host name and goes through the same check as an
        // address given by the operator.
        config.relay.from = parser.isSet(mailFromOption)
            ? parser.value(mailFromOption).trimmed()
            : QStringLiteral("zekra-store@") + QSysInfo::machineHostName();
        // mailText serves as the address check here: the address fills both of the first two
        // arguments, and only whether the result is empty matters. The text itself is thrown away.
        if (ZStoreOutbox::mailText(config.relay.from, config.relay.from, QString(), QString())
                .isEmpty())
            return fail(QStringLiteral("--mail-from takes a plain mail address"));
        if (parser.isSet(smtpCredentialsOption) &&
            !config.relay.readCredentials(parser.value(smtpCredentialsOption), &error))
            return fail(error);
    } else if (parser.isSet(smtpCredentialsOption) || parser.isSet(mailFromOption)) {
        // Without a relay these two options would have no effect, so giving one alone is an error
        // and the operator learns that no relay was set.
        return fail(QStringLiteral("--smtp-credentials and --mail-from go with --smtp"));
    }
    if (parser.isSet(feedbackToOption)) {
        // Checked the same way as the sender, but outside the --smtp branch, so this option is
        // accepted without a relay.
        config.feedbackTo = parser.value(feedbackToOption).trimmed();
        if (ZStoreOutbox::mailText(config.feedbackTo, config.feedbackTo, QString(), QString())
                .isEmpty())
            return fail(QStringLiteral("--feedback-to takes a plain mail address"));
    }

    if (parser.isSet(proxyOption)) {
        // Reads IPv4 or IPv6 text and looks up no names, so a host name gives a null address and
        // is refused.
        const QHostAddress proxy(parser.value(proxyOption).trimmed());
        if (proxy.isNull())
            return fail(QStringLiteral("--trusted-proxy takes an IP address"));
        // Stored in Qt's own spelling, not as typed: 0:0:0:0:0:0:0:1 becomes ::1.
        config.trustedProxy = proxy.toString();
    }
    if (!readNumberOption(parser, addressLimitOption, 1, 1000000, &config.addressHourlyLimit,
                          &error))
        return fail(error);
    // The upper end, 1 << 30, is 1073741824 and still fits the int used here; the lower end of
    // 1024 rules out a rate of zero.
    int replyRate = int(config.limits.minReplyBytesPerSecond);
    if (!readNumberOption(parser, replyRateOption, 1024, 1 << 30, &replyRate, &error))
        return fail(error);
    config.limits.minReplyBytesPerSecond = size_t(replyRate);

    if (parser.isSet(publicUrlOption)) {
        // Only a scheme, a host and a port: the routes' paths are added to it.
        const QUrl url(parser.value(publicUrlOption).trimmed(), QUrl::StrictMode);
        const QString scheme = url.scheme();
        if (!url.isValid() ||
            (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
            url.host().isEmpty() || !url.userInfo().isEmpty() ||
            (!url.path().isEmpty() && url.path() != QLatin1String("/")) || url.hasQuery() ||
            url.hasFragment())
            return fail(QStringLiteral("--public-url takes an address such as "
                                       "https://store.example.org"));
        config.publicUrl = url.toString(QUrl::RemovePath | QUrl::FullyEncoded);
    }
    if (parser.isSet(accelOption)) {
        // A location of the proxy's own: a path between slashes of letters, digits, "-", "_"
        // and ".", without "." or ".." segments.
        const QString prefix = parser.value(accelOption).trimmed();
        // Each segment must have at least one character and end in a slash, so
        // "/internal-packages" and "/a//b/" both fail. The final slash lets a file name follow
        // directly.
        static const QRegularExpression shape(QStringLiteral("^/([A-Za-z0-9_.-]+/)+$"));
        // The shape allows dots, so "/a/../b/" matches it; the two searches after it are what
        // refuse "." and ".." segments. The length is tested first, which spares the expression an
        // overlong value.
        if (prefix.size() > 200 || !shape.match(prefix).hasMatch() ||
            prefix.contains(QLatin1String("/./")) || prefix.contains(QLatin1String("/../")))
            return fail(QStringLiteral("--accel-redirect takes a location such as "
                                       "/internal-packages/"));
        config.accelRedirect = prefix;
    }

    if (parser.isSet(reviewerOption)) {
        // Trimmed before the test, so a name of blanks alone is refused. Whether such an account
        // exists is not looked up here.
        config.reviewer = parser.value(reviewerOption).trimmed();
        if (config.reviewer.isEmpty())
            return fail(QStringLiteral("--reviewer takes an account name"));
    }

    // Stays empty when neither seed option is given, and the seeding step below is then skipped.
    QString seedDir;
    if (parser.isSet(seedDirOption))
        seedDir = QDir(parser.value(seedDirOption)).absolutePath();
    else if (parser.isSet(seedOption))
        seedDir = ZStoreAdmin::defaultSeedDir();

    // libcurl's global setup belongs before other threads can use the library, so it comes ahead
    // of the server and its threads.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    ZStoreServer server(config);
    // Gives the port really in use, which differs from config.port when that is 0. A negative
    // number means failure, with the reason in error.
    const int port = server.start(&error);
    if (port < 0) {
        std::fprintf(stderr, "zekra-store-server: %s\n", qPrintable(error));
        return 1;
    }
    // The catalogue is in place before the first line tells clients where to connect.
    if (!seedDir.isEmpty()) {
        // Held to the end of this block, so it covers the whole seeding and is given back before
        // the listener thread starts.
        ZStoreDatabase::Lease lease;
        // Seeding is tried only with a ready lease. Of its results only Failed ends the process;
        // with the others the start goes on. Returning here needs no join, as the listener thread
        // does not exist yet.
        if (!lease.ready() ||
            ZStoreSeed::seed(seedDir, config.dataDir, &error) == ZStoreSeed::Result::Failed) {
            std::fprintf(stderr, "zekra-store-server: seed: %s\n", qPrintable(error));
            return 1;
        }
    }
    std::printf("listening on %s:%d\n", qPrintable(config.host), port);
    // Standard output to a pipe or file is buffered in blocks, so without the flush a program
    // waiting for this line to learn the port might not see it while the server runs.
    std::fflush(stdout);

    // Written by the listener thread and read by this one, hence atomic. It is declared before the
    // thread, which holds it by reference, and the join below comes before it goes out of scope.
    std::atomic<bool> finished { false };
    std::thread listener([&] {
        server.run();
        finished = true;
    });
    // Remembers that a signal asked for the end. It outlives the loop because it also decides the
    // exit status.
    bool stopping = false;
    // Keeps the loop from calling stop() again on each turn while the listener is still finishing.
    bool stopSent = false;
    while (!finished) {
        // 100 million nanoseconds, a tenth of a second: the longest the loop sleeps before it
        // looks again at finished and at whether a pending stop can be sent.
        const timespec tick { 0, 100 * 1000 * 1000 };
        // Returns the signal's number, or -1 when the time runs out. A further signal only sets
        // the flag again, so repeating it does not cut the shutdown short.
        if (sigtimedwait(&stopSignals, nullptr, &tick) > 0)
            stopping = true;
        // The listener may not have started accepting when the signal comes; stop() takes
        // effect only once it has.
        if (stopping && !stopSent && server.isRunning()) {
            // The loop goes on after this until run() has returned and finished is set.
            server.stop();
            stopSent = true;
        }
    }
    // Setting finished is the thread's last step, so this wait is short. It cannot be left out:
    // destroying a std::thread that was not joined ends the program.
    listener.join();
    // Needed when the listener ended by itself, as the loop then never called stop(). After a
    // signal this is the second call, so stop() must stand being called again once the server has
    // stopped.
    server.stop();
    // A listener that ends with no signal taken is a failure, and status 1 lets whatever started
    // the server tell it from a requested stop.
    if (!stopping) {
        std::fprintf(stderr, "zekra-store-server: the listener ended\n");
        return 1;
    }
    return 0;
}
