/*
 * Turns a raw httplib request into the decoded values that routes read, and refuses a malformed
 * path or field. parse() takes the metadata and cookies first, then the path, the query, a form
 * body and the multipart parts, and stops at the first failure, so its result is complete only on
 * Parse::Ok. Path segments and fields pass through decode(), which ends in the strict utf8()
 * check; multipart names go to utf8() directly. The lookups at the end scan the stored lists in
 * order.
 */
#include "ZStoreRequest.h"

#include <QTextCodec>

#include <httplib.h>

namespace {
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Splits "a=1&b=2" into decoded pairs; empty pieces are skipped.
bool parseFields(const QByteArray &text, QList<QPair<QString, QString>> *out)
{
    // Splitting comes before decoding, so an encoded "%26" or "%3D" stays inside its key or value.
    const QList<QByteArray> pieces = text.split('&');
    for (const QByteArray &piece : pieces) {
        if (piece.isEmpty())
            continue;
        // Checked before appending, so exactly kMaxFields pairs pass and one more fails the whole
        // text. The query and the form body are counted separately.
        if (out->size() >= ZStoreRequest::kMaxFields)
            return false;
        // Only the first equals sign separates: "a=1=2" gives "a" and "1=2", while "a" and "a="
        // both give an empty value.
        const int equals = piece.indexOf('=');
        QString key;
        QString value;
        if (!ZStoreRequest::decode(equals < 0 ? piece : piece.left(equals), true, &key))
            return false;
        if (equals >= 0 && !ZStoreRequest::decode(piece.mid(equals + 1), true, &value))
            return false;
        out->append(qMakePair(key, value));
    }
    return true;
}

// Lenient, unlike utf8(): invalid bytes become replacement characters and do not fail the request.
QString fromStd(const std::string &text)
{
    return QString::fromUtf8(text.data(), int(text.size()));
}
} // namespace

bool ZStoreRequest::decode(const QByteArray &text, bool plusIsSpace, QString *out)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '%') {
            // Both digits must be present: "%41" has size 3 and passes with i at 0, "%4" has size
            // 2 and fails.
            if (i + 2 >= text.size())
                return false;
            const int high = hexValue(text.at(i + 1));
            const int low = hexValue(text.at(i + 2));
            if (high < 0 || low < 0)
                return false;
            // Appends a byte, not a character, since one character may span several escapes;
            // "%C3%A9" becomes a single letter only in utf8() below.
            bytes.append(char(high * 16 + low));
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            bytes.append(' ');
        } else {
            bytes.append(c);
        }
    }
    return utf8(bytes, out);
}

// Writes out only on success. A zero byte is refused, which also covers a decoded "%00".
bool ZStoreRequest::utf8(const QByteArray &bytes, QString *out)
{
    if (bytes.contains('\0'))
        return false;
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    const QString decoded =
        QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    // remainingChars catches a sequence cut off at the end of the text, which the converter holds
    // back as unfinished and does not count as invalid.
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return false;
    *out = decoded;
    return true;
}

// Empty pieces are dropped, so "//a///b/" gives "a" and "b", and "/" succeeds with no segments.
// The segments stay encoded.
bool ZStoreRequest::splitPath(const QByteArray &rawPath, QList<QByteArray> *segments)
{
    if (!rawPath.startsWith('/'))
        return false;
    segments->clear();
    const QList<QByteArray> pieces = rawPath.split('/');
    for (const QByteArray &piece : pieces) {
        if (!piece.isEmpty())
            segments->append(piece);
    }
    return true;
}

// Leaves value untouched on failure, including empty text and numbers beyond 64 bits.
bool ZStoreRequest::readInt(const QString &text, qint64 *value)
{
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok, 10);
    if (ok)
        *value = number;
    return ok;
}

// Appends to the lists of out without clearing them, so each request needs a fresh object.
ZStoreRequest::Parse ZStoreRequest::parse(const httplib::Request &raw, ZStoreRequest *out)
{
    out->method = fromStd(raw.method);
    out->userAgent = fromStd(raw.get_header_value("User-Agent"));
    out->remoteAddress = fromStd(raw.remote_addr);
    const std::string declared = raw.get_header_value("Content-Length");
    qint64 length = -1;
    // -1 stands for a length that is absent, unreadable or negative, which keeps it apart from a
    // declared 0.
    out->declaredLength =
        !declared.empty() && readInt(fromStd(declared), &length) && length >= 0 ? length : -1;
    out->receivedLength = qint64(raw.body.size());
    // Counts the parts' contents only, without boundaries and part headers, so a multipart total
    // falls short of the declared length.
    for (const auto &file : raw.files)
        out->receivedLength += qint64(file.second.content.size());

    const size_t cookieCount = raw.get_header_value_count("Cookie");
    for (size_t i = 0; i < cookieCount; ++i) {
        const QList<QByteArray> pieces =
            QByteArray::fromStdString(raw.get_header_value("Cookie", i)).split(';');
        for (const QByteArray &piece : pieces) {
            const int equals = piece.indexOf('=');
            // Skips pieces with no equals sign or nothing before it. "a=b=c" gives the name "a"
            // and the value "b=c".
            if (equals <= 0)
                continue;
            out->cookies.append(qMakePair(QString::fromLatin1(piece.left(equals).trimmed()),
                                          piece.mid(equals + 1).trimmed()));
        }
    }

    const QByteArray target = QByteArray::fromStdString(raw.target);
    const int question = target.indexOf('?');
    out->rawPath = question < 0 ? target : target.left(question);
    QList<QByteArray> encoded;
    if (!splitPath(out->rawPath, &encoded))
        return Parse::BadPath;
    // Decoding after the split keeps "a%2Fb" one segment, which then contains a slash. The dot
    // checks need the decoded text, so that "%2e%2e" is refused like "..". A plus sign stays a
    // plus here.
    for (const QByteArray &segment : qAsConst(encoded)) {
        QString decoded;
        if (!decode(segment, false, &decoded) || decoded == QLatin1String(".") ||
            decoded == QLatin1String(".."))
            return Parse::BadPath;
        out->segments.append(decoded);
    }

    if (question >= 0 && !parseFields(target.mid(question + 1), &out->query))
        return Parse::BadFields;
    const std::string contentType = raw.get_header_value("Content-Type");
    // A prefix test, so parameters such as "; charset=utf-8" may follow the type.
    if (contentType.rfind("application/x-www-form-urlencoded", 0) == 0 &&
        !parseFields(QByteArray::fromStdString(raw.body), &out->form))
        return Parse::BadFields;
    if (raw.files.size() > size_t(kMaxFields))
        return Parse::BadFields;
    for (const auto &file : raw.files) {
        ZStoreMultipartField field;
        const QByteArray name = QByteArray::fromStdString(file.second.name);
        const QByteArray fileName = QByteArray::fromStdString(file.second.filename);
        // Multipart names arrive unescaped.
        if (!utf8(name, &field.name) || !utf8(fileName, &field.fileName))
            return Parse::BadFields;
        field.contentType = fromStd(file.second.content_type);
        field.content = QByteArray::fromStdString(file.second.content);
        out->multipart.append(field);
    }
    return Parse::Ok;
}

// A form value wins over a query value of the same name, and the first of several duplicates is
// taken. Multipart fields are not searched. An absent field and an empty one both give an empty
// string; hasField() tells them apart.
QString ZStoreRequest::field(const QString &name) const
{
    for (const auto &pair : form) {
        if (pair.first == name)
            return pair.second;
    }
    for (const auto &pair : query) {
        if (pair.first == name)
            return pair.second;
    }
    return QString();
}

bool ZStoreRequest::hasField(const QString &name) const
{
    for (const auto &pair : form) {
        if (pair.first == name)
            return true;
    }
    for (const auto &pair : query) {
        if (pair.first == name)
            return true;
    }
    return false;
}

// Returns the first match as raw bytes, trimmed but not percent-decoded; empty when there is none.
QByteArray ZStoreRequest::cookie(const QString &name) const
{
    for (const auto &pair : cookies) {
        if (pair.first == name)
            return pair.second;
    }
    return QByteArray();
}
