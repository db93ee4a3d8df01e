/*
 * Builds and reads the pairing text that carries the desktop's address, port and token, and turns
 * a text into a QR picture. The desktop's address comes from the environment or the network
 * interfaces, pairingText joins it with the port and token, and parsePairingText takes the result
 * apart again. qrModules encodes a text as a square grid of dark and light modules, which
 * drawQrImage scales to pixels. The functions keep no state between calls; failures show as false
 * or as an empty result.
 */
#include "ZTmPairing.h"

#include <algorithm>

#include <QNetworkInterface>
#include <QRegularExpression>

#include <qrencode.h>

namespace ZTmPairing {

namespace {

    const QString kPrefix = QStringLiteral("ZEKRA_TM_ADDRESS");

    bool isHexDigit(QChar c)
    {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
            (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
            (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    }

    // Digits only, 1..65535.
    bool parsePort(const QString &text, quint16 *port)
    {
        // At most five digits reach toInt, so the value cannot overflow; 99999 is still caught by
        // the range check.
        if (text.isEmpty() || text.size() > 5)
            return false;
        for (const QChar c : text) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        }
        const int value = text.toInt();
        if (value < 1 || value > 65535)
            return false;
        *port = static_cast<quint16>(value);
        return true;
    }

} // namespace

QString chooseAddress(const QList<QHostAddress> &addresses)
{
    // The first usable IPv4 address wins, so the order of the list decides; without one the result
    // is empty.
    for (const QHostAddress &address : addresses) {
        if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isNull() ||
            address.isLoopback())
            continue;
        const QString text = address.toString();
        if (text.contains(QLatin1String("127.0.")))
            continue;
        return text;
    }
    return QString();
}

QString localAddress()
{
    // A variable that is set replaces the search altogether, and its value is returned unchecked.
    if (qEnvironmentVariableIsSet("ZEKRA_LINK_ADDRESS"))
        return qEnvironmentVariable("ZEKRA_LINK_ADDRESS");
    return chooseAddress(QNetworkInterface::allAddresses());
}

QString pairingText(const QString &address, quint16 port, const QByteArray &token)
{
    QString text = kPrefix;
    // An address with colons is put in brackets, so that the reader can tell its colons from the
    // one before the port.
    text += address.contains(QLatin1Char(':')) ? QLatin1Char('[') + address + QLatin1Char(']')
                                               : address;
    // The default port is left out and the reader fills it in. Host "desk" with port 9091 gives
    // the prefix, then "desk:9091#" and the token in hex.
    if (port != kDefaultPort)
        text += QLatin1Char(':') + QString::number(port);
    text += QLatin1Char('#') + QString::fromLatin1(token.toHex());
    return text;
}

bool parsePairingText(const QString &text, QString *address, quint16 *port, QByteArray *token)
{
    if (!text.startsWith(kPrefix))
        return false;
    const int hash = text.lastIndexOf(QLatin1Char('#'));
    if (hash < kPrefix.size())
        return false;
    const QString hex = text.mid(hash + 1);
    if (hex.size() != 2 * kTokenBytes || !std::all_of(hex.begin(), hex.end(), isHexDigit))
        return false;
    // For "desk:9091" the prefix takes 16 characters and the hash stands at 25, so the 9
    // characters between them are the location.
    const QString location = text.mid(kPrefix.size(), hash - kPrefix.size());

    QString host;
    QString portText;
    bool hasPort = false;
    if (location.startsWith(QLatin1Char('['))) {
        // [IPv6 address] with an optional :port.
        const int close = location.indexOf(QLatin1Char(']'));
        if (close < 0)
            return false;
        host = location.mid(1, close - 1);
        const QString rest = location.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':')))
                return false;
            portText = rest.mid(1);
            hasPort = true;
        }
        if (QHostAddress(host).protocol() != QAbstractSocket::IPv6Protocol)
            return false;
    } else {
        // Splitting at the first colon refuses an IPv6 address without brackets: the rest still
        // holds a colon, which parsePort rejects. A colon with nothing after it fails too, since
        // hasPort is set and the port text is empty.
        const int colon = location.indexOf(QLatin1Char(':'));
        host = colon < 0 ? location : location.left(colon);
        if (colon >= 0) {
            portText = location.mid(colon + 1);
            hasPort = true;
        }
        static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9._-]*$"));
        if (!hostName.match(host).hasMatch())
            return false;
    }
    quint16 value = kDefaultPort;
    if (hasPort && !parsePort(portText, &value))
        return false;

    // The outputs are written only after all checks have passed, so a refused text leaves them
    // untouched; a null pointer skips that value.
    if (address)
        *address = host;
    if (port)
        *port = value;
    if (token)
        *token = QByteArray::fromHex(hex.toLatin1());
    return true;
}

QVector<QVector<bool>> qrModules(const QString &text)
{
    const QByteArray data = text.toUtf8();
    // The encoder reads a zero-terminated string, so an embedded zero would silently cut the text
    // short.
    if (data.isEmpty() || data.contains('\0'))
        return {};
    // Version 0 lets the library choose the smallest symbol that fits, and the last argument keeps
    // upper and lower case apart.
    QRcode *code = QRcode_encodeString(data.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1);
    if (!code)
        return {};
    const int n = code->width;
    QVector<QVector<bool>> modules(n, QVector<bool>(n, false));
    for (int i = 0; i < n; ++i) {
        // The library stores one byte per module, row by row, and its lowest bit tells whether the
        // module is dark.
        for (int j = 0; j < n; ++j)
            modules[i][j] = (code->data[i * n + j] & 1) != 0;
    }
    QRcode_free(code);
    return modules;
}

QImage drawQrImage(const QVector<QVector<bool>> &modules, int width, int height, const QColor &fg,
                   const QColor &bg)
{
    const int n = modules.size();
    if (n == 0)
        return QImage();
    // One bad dimension replaces both, so the fallback is always square.
    if (width <= 0 || height <= 0)
        width = height = 256;
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        return QImage();
    image.fill(bg);
    // Modules get whole pixels: 29 modules in 256 pixels are 8 pixels each and cover 232, and the
    // remaining 24 at the right and bottom keep the background colour. With fewer pixels than
    // modules only the background is returned.
    const int moduleWidth = width / n;
    const int moduleHeight = height / n;
    if (moduleWidth == 0 || moduleHeight == 0)
        return image;
    const QRgb dark = fg.rgba();
    for (int i = 0; i < n; ++i) {
        const QVector<bool> &row = modules.at(i);
        // A row shorter than the grid leaves its missing modules light, and a longer one is cut at
        // n, which keeps the fill inside the scan line.
        for (int j = 0; j < qMin(n, row.size()); ++j) {
            if (!row.at(j))
                continue;
            for (int y = i * moduleHeight; y < (i + 1) * moduleHeight; ++y) {
                QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
                std::fill(line + j * moduleWidth, line + (j + 1) * moduleWidth, dark);
            }
        }
    }
    return image;
}

} // namespace ZTmPairing
