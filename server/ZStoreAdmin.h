#pragma once

#include <QString>
#include <QStringList>

// The operator's commands, "zekra-store-server admin COMMAND ... --data DIR [--database URL]":
//
//   grant-reviewer EMAIL        the account of the e-mail address reviews uploaded packages
//   revoke-reviewer EMAIL       it no longer does
//   seed [DIR]                  fills an empty catalogue from a seed folder (ZStoreSeed; the
//                               installed demo catalogue without DIR)
//   migrate --from-sqlite DATA_DIR --database URL
//                               copies every table of the SQLite store in DATA_DIR into an
//                               empty PostgreSQL database, checks the rows' counts and keeps
//                               the SQLite file as store.sqlite.migrated
//   backup DIR                  a consistent copy of the database (pg_dump, or SQLite's own
//                               copy) and an archive of the data folder, owner-only files
//   restore DIR                 puts a backup into an empty database and data folder
//
// Each works on either database, through the same transactions as the server, so it is safe
// while servers run on the store; their effects show at the servers' next request.
class ZStoreAdmin
{
public:
    // Runs the command given by the arguments after "admin"; returns the exit code and prints
    // what it did, or why it failed, to the standard output or error.
    static int run(const QStringList &arguments);

    // The demo catalogue installed with the program: share/zekra-store/store-seed of the
    // program's own prefix, else store-seed/ beside the program (the build tree).
    static QString defaultSeedDir();

    // False, with the command that moves them, when the data folder's SQLite file holds
    // accounts: a server on PostgreSQL would start without them.
    static bool sqliteStoreMoved(const QString &dataDir, QString *error);
};
