#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QByteArray>
#include <QColor>
#include <QHostAddress>
#include <QImage>
#include <QList>
#include <QString>
#include <QVector>

// The pairing code of the mobile link: the text the desktop shows as a QR code (its address,
// the listening port when it is not the default one, and the link session's token), reading
// that text back, and drawing the code's modules into a picture.
namespace ZTmPairing {

// The port a pairing text implies when it names none.
constexpr quint16 kDefaultPort = 9090;
// Length of the link session's token in bytes (written as 32 lower-case hex digits).
constexpr int kTokenBytes = 16;

// The first address of the list that is IPv4, not null, not loopback and whose text does not
// contain "127.0."; empty when none qualifies.
ZEKRACORE_EXPORT QString chooseAddress(const QList<QHostAddress> &addresses);
// The address put into the pairing text: the environment variable ZEKRA_LINK_ADDRESS when it
// is set, else the choice among all addresses of all network interfaces.
ZEKRACORE_EXPORT QString localAddress();

// "ZEKRA_TM_ADDRESS" + address [+ ":" + port when not 9090] + "#" + token in lower-case hex.
// An IPv6 address is written in brackets so that its colons are not read as the port's.
ZEKRACORE_EXPORT QString pairingText(const QString &address, quint16 port, const QByteArray &token);
// Reads a pairing text. Without a port the port is 9090. False (and the outputs untouched)
// for any other text: another prefix, no token, a token that is not 16 bytes of hex, a port
// outside 1..65535 or with other characters than digits, an address with characters no host
// name or address has.
ZEKRACORE_EXPORT bool parsePairingText(const QString &text, QString *address, quint16 *port,
                                       QByteArray *token);

// The modules of the QR code of the text (UTF-8, 8-bit mode, error correction level L, the
// smallest version that holds it); modules[row][column] is true for a dark module. Empty when
// the text cannot be encoded.
ZEKRACORE_EXPORT QVector<QVector<bool>> qrModules(const QString &text);
// Draws the modules into a width x height ARGB32 image (a width or height of 0 makes both
// 256): the image is filled with bg, each module is width / n by height / n pixels (integer
// division) from the top left corner, dark modules are filled with fg. The pixels right of
// and below the modules stay bg; no quiet zone is added. Null when there are no modules.
ZEKRACORE_EXPORT QImage drawQrImage(const QVector<QVector<bool>> &modules, int width, int height,
                                    const QColor &fg, const QColor &bg);

} // namespace ZTmPairing
