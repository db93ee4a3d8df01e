/*
 * Turns a QJsonObject into UTF-8 JSON text, either compact or indented by four spaces a level.
 * jsonText() makes one TextWriter per call, lets topObject() write the whole tree and then takes
 * the buffer out. Containers recurse: value() hands an object or array to objectContent() or
 * arrayContent(), which call value() again for each member with the depth of that level. All
 * output ends up in one growing buffer, and room must be reserved with ensure() before bytes are
 * stored through the raw pointer.
 */
#include "document/storage/ZJsonText.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Spaces for the deepest indentation written in one copy; deeper levels take several.
constexpr char kSpaces[] = "                                                                "
                           "                                                                ";
// Without the terminating zero that sizeof counts, so that no zero byte gets into the text.
constexpr int kSpaceCount = int(sizeof(kSpaces)) - 1;

// Expects 0 to 15 and gives a lower-case digit: 11 becomes 'a' + 11 - 10 = 'b'. Callers shift or
// mask down to four bits first.
inline char hexDigit(unsigned value)
{
    return char(value < 10 ? '0' + value : 'a' + value - 10);
}

// Appends into one buffer whose length it keeps itself, so that a piece costs a copy and no
// allocation; the buffer doubles when it runs out.
class TextWriter
{
public:
    explicit TextWriter(bool compact) : m_compact(compact)
    {
        m_out.resize(64 * 1024);
        m_data = m_out.data();
        m_capacity = m_out.size();
    }

    // Cuts the buffer from its capacity down to the bytes written and moves it out. This must be
    // the last call on a writer, because m_data, m_size and m_capacity still describe the buffer
    // that was given away.
    QByteArray take()
    {
        m_out.resize(int(m_size));
        return std::move(m_out);
    }

    void topObject(const QJsonObject &object)
    {
        put(m_compact ? "{" : "{\n");
        objectContent(object, 1);
        put(m_compact ? "}" : "}\n");
    }

private:
    // Makes room for more bytes after m_size. The resize may move the storage, so m_data is
    // fetched again and a pointer derived from it earlier is no longer valid.
    void ensure(qsizetype more)
    {
        if (m_size + more <= m_capacity)
            return;
        qsizetype capacity = m_capacity * 2;
        // One doubling may not be enough for a long string: with 65536 bytes full and 200000 more
        // needed, the capacity goes from 131072 to 262144 and then to 524288.
        while (capacity < m_size + more)
            capacity *= 2;
        m_out.resize(int(capacity));
        m_data = m_out.data();
        m_capacity = m_out.size();
    }

    void put(const char *text, qsizetype length)
    {
        ensure(length);
        std::memcpy(m_data + m_size, text, size_t(length));
        m_size += length;
    }
    void put(const char *text) { put(text, qsizetype(std::strlen(text))); }
    void put(char c)
    {
        ensure(1);
        m_data[m_size++] = c;
    }

    void indent(int depth)
    {
        if (m_compact)
            return;
        // Depth 1 gives 4 spaces. When more are needed than kSpaces holds, each round writes a
        // full run and the last one the remainder.
        for (int spaces = 4 * depth; spaces > 0; spaces -= kSpaceCount)
            put(kSpaces, std::min(spaces, kSpaceCount));
    }

    // A string in quotes: UTF-8, with the quote, the backslash and control characters escaped,
    // and a surrogate that is not half of a pair as \uXXXX.
    void quoted(const QString &text)
    {
        const qsizetype length = text.size();
        // At most six bytes for each UTF-16 unit (an escape), and the quotes.
        ensure(6 * length + 2);
        // The bytes below go straight through this pointer without further checks, relying on the
        // reservation above. Nothing in the loop may call put() or ensure(), as m_size is only
        // brought up to date at the end.
        char *out = m_data + m_size;
        *out++ = '"';
        const char16_t *src = reinterpret_cast<const char16_t *>(text.constData());
        const char16_t *const end = src + length;
        while (src != end) {
            const char16_t u = *src++;
            if (u < 0x80) {
                if (u >= 0x20 && u != '"' && u != '\\') {
                    *out++ = char(u);
                    continue;
                }
                *out++ = '\\';
                switch (u) {
                case '"':
                    *out++ = '"';
                    break;
                case '\\':
                    *out++ = '\\';
                    break;
                case 0x8:
                    *out++ = 'b';
                    break;
                case 0xc:
                    *out++ = 'f';
                    break;
                case 0xa:
                    *out++ = 'n';
                    break;
                case 0xd:
                    *out++ = 'r';
                    break;
                case 0x9:
                    *out++ = 't';
                    break;
                default:
                    *out++ = 'u';
                    *out++ = '0';
                    *out++ = '0';
                    *out++ = hexDigit(u >> 4);
                    *out++ = hexDigit(u & 0xf);
                }
            } else if (u < 0x800) {
                *out++ = char(0xc0 | (u >> 6));
                *out++ = char(0x80 | (u & 0x3f));
            } else if (u < 0xd800 || u > 0xdfff) {
                *out++ = char(0xe0 | (u >> 12));
                *out++ = char(0x80 | ((u >> 6) & 0x3f));
                *out++ = char(0x80 | (u & 0x3f));
            } else if (u < 0xdc00 && src != end && *src >= 0xdc00 && *src <= 0xdfff) {
                // Each half carries ten bits. For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200
                // = 0x1F600, written as four bytes. The second half is consumed here, so the loop
                // does not meet it again as a lone surrogate.
                const char32_t c = 0x10000 + ((char32_t(u) - 0xd800) << 10) + (*src++ - 0xdc00);
                *out++ = char(0xf0 | (c >> 18));
                *out++ = char(0x80 | ((c >> 12) & 0x3f));
                *out++ = char(0x80 | ((c >> 6) & 0x3f));
                *out++ = char(0x80 | (c & 0x3f));
            } else {
                *out++ = '\\';
                *out++ = 'u';
                *out++ = hexDigit((u >> 12) & 0xf);
                *out++ = hexDigit((u >> 8) & 0xf);
                *out++ = hexDigit((u >> 4) & 0xf);
                *out++ = hexDigit(u & 0xf);
            }
        }
        *out++ = '"';
        m_size = out - m_data;
    }

    void number(double value)
    {
        // JSON has no notation for infinity or NaN.
        if (!std::isfinite(value)) {
            put("null");
            return;
        }
        const double magnitude = std::abs(value);
        const bool integral = magnitude == std::floor(magnitude);
        if (integral && magnitude < 9007199254740992.0) {
            // Below 2^53 an integral value's shortest form is all its digits (-0 is 0).
            char digits[24];
            char *end = digits + sizeof(digits);
            // Digits are produced from the lowest up, so the buffer is filled backwards from its
            // end: for -120 it takes 0, 2, 1 and then the minus sign. The do loop runs at least
            // once, which gives zero its digit.
            char *p = end;
            unsigned long long n = static_cast<unsigned long long>(magnitude);
            do {
                *--p = char('0' + n % 10);
                n /= 10;
            } while (n);
            if (value < 0)
                *--p = '-';
            put(p, end - p);
            return;
        }
        // Integral values up to 2^64 without exponent, the rest in the shorter of both forms.
        const QByteArray text =
            QByteArray::number(value, integral && magnitude <= 18446744073709551616.0 ? 'f' : 'g',
                               QLocale::FloatingPointShortest);
        put(text.constData(), text.size());
    }

    // The caller has already written the indentation or key in front of the value. depth is the
    // level of the line it stands on, so the content of a container goes one level deeper and its
    // closing bracket returns to depth.
    void value(const QJsonValue &value, int depth)
    {
        switch (value.type()) {
        case QJsonValue::Bool:
            if (value.toBool())
                put("true");
            else
                put("false");
            break;
        case QJsonValue::Double:
            number(value.toDouble());
            break;
        case QJsonValue::String:
            quoted(value.toString());
            break;
        case QJsonValue::Array:
            put(m_compact ? "[" : "[\n");
            arrayContent(value.toArray(), depth + 1);
            indent(depth);
            put(']');
            break;
        case QJsonValue::Object:
            put(m_compact ? "{" : "{\n");
            objectContent(value.toObject(), depth + 1);
            indent(depth);
            put('}');
            break;
        // Null and undefined values both end up here.
        default:
            put("null");
            break;
        }
    }

    void objectContent(const QJsonObject &object, int depth)
    {
        bool first = true;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (!first)
                put(m_compact ? "," : ",\n");
            first = false;
            indent(depth);
            quoted(it.key());
            put(m_compact ? ":" : ": ");
            value(it.value(), depth);
        }
        // The separator goes before each member but the first, so the last line still needs its
        // line break. An empty object gets none here, since the break after its opening brace
        // already puts the closing brace on a new line.
        if (!first && !m_compact)
            put('\n');
    }

    void arrayContent(const QJsonArray &array, int depth)
    {
        bool first = true;
        for (const QJsonValue &element : array) {
            if (!first)
                put(m_compact ? "," : ",\n");
            first = false;
            indent(depth);
            value(element, depth);
        }
        if (!first && !m_compact)
            put('\n');
    }

    const bool m_compact;
    QByteArray m_out;
    char *m_data = nullptr;
    // Bytes written so far; m_out.size() is the capacity until take() trims it.
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
};

} // namespace

namespace zss {

// For an object with a = [1] the compact text is {"a":[1]}, with no line break at the end; the
// indented text ends with one after the last brace.
QByteArray jsonText(const QJsonObject &object, bool compact)
{
    TextWriter writer(compact);
    writer.topObject(object);
    return writer.take();
}

} // namespace zss
