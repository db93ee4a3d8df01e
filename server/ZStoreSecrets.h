#pragma once

#include <QByteArray>
#include <QString>

// The server's key: 32 random bytes in the file "server.key" of the data folder (owner-only,
// made at the first start), never in the database. Verification codes and tokens are kept in
// the database only as HMAC-SHA256 under this key, so the database alone, copied or leaked,
// gives no code and no token: a six-digit code's million values cannot be tried against it.
class ZStoreSecrets
{
public:
    static constexpr int kKeyBytes = 32;
    static const char *const kFileName;

    // Reads the key of the data folder, or makes it when the folder has none. False, with an
    // error text, for a key file that cannot be read or made, has the wrong size, or can be
    // read by others.
    static bool load(const QString &dataDir, QString *error);

    // HMAC-SHA256 of the message under the server key.
    static QByteArray mac(const QByteArray &message);
};
