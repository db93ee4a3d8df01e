#include "visuals/CommonGeometry/ZSvgPathData.h"

#include "runtime/ZFinite.h"

#include <QLineF>
#include <QPointF>
#include <QStringRef>
#include <QVector>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

// How many numbers one argument set of a command takes (0 for Z and unknown letters).
int argumentCount(char command)
{
    switch (command) {
    case 'M':
    case 'L':
    case 'T':
        return 2;
    case 'H':
    case 'V':
        return 1;
    case 'C':
        return 6;
    case 'S':
    case 'Q':
        return 4;
    case 'A':
        return 7;
    default:
        return 0;
    }
}

// A cursor over the path data with the lexical rules of the grammar.
class Scanner
{
public:
    explicit Scanner(const QString &data) : m_data(data) { }

    bool atEnd() const { return m_pos >= m_data.size(); }
    QChar peek() const { return atEnd() ? QChar() : m_data.at(m_pos); }
    void advance() { ++m_pos; }

    static bool isWsp(QChar c)
    {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
            c == QLatin1Char('\n') || c == QLatin1Char('\f');
    }

    void skipWsp()
    {
        while (!atEnd() && isWsp(peek()))
            advance();
    }

    // wsp* ","? wsp*: the separator allowed between numbers.
    void skipCommaWsp()
    {
        skipWsp();
        if (peek() == QLatin1Char(',')) {
            advance();
            skipWsp();
        }
    }

    // Whether a number starts at the cursor.
    bool atNumber() const
    {
        const QChar c = peek();
        return c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-') ||
            c == QLatin1Char('.');
    }

    // sign? (digits ("." digits?)? | "." digits) (("e" | "E") sign? digits)?
    // The exponent is taken only when digits follow it. False, with the cursor where it was,
    // when no number starts here or its value is not finite.
    bool number(double *value)
    {
        const int start = m_pos;
        int pos = m_pos;
        const int size = m_data.size();
        auto digitAt = [&](int i) {
            return i < size && m_data.at(i).isDigit() && m_data.at(i).unicode() < 128;
        };
        if (pos < size &&
            (m_data.at(pos) == QLatin1Char('+') || m_data.at(pos) == QLatin1Char('-')))
            ++pos;
        int digits = 0;
        while (digitAt(pos)) {
            ++pos;
            ++digits;
        }
        if (pos < size && m_data.at(pos) == QLatin1Char('.')) {
            int fraction = 0;
            int after = pos + 1;
            while (digitAt(after)) {
                ++after;
                ++fraction;
            }
            // "5." is a number; a lone "." is not.
            if (digits > 0 || fraction > 0) {
                pos = after;
                digits += fraction;
            }
        }
        if (digits == 0)
            return false;
        if (pos < size &&
            (m_data.at(pos) == QLatin1Char('e') || m_data.at(pos) == QLatin1Char('E'))) {
            int after = pos + 1;
            if (after < size &&
                (m_data.at(after) == QLatin1Char('+') || m_data.at(after) == QLatin1Char('-')))
                ++after;
            if (digitAt(after)) {
                while (digitAt(after))
                    ++after;
                pos = after;
            }
        }
        bool ok = false;
        const double v = QStringRef(&m_data, start, pos - start).toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return false;
        m_pos = pos;
        *value = v;
        return true;
    }

    // A flag is the single digit 0 or 1, so flags need no separator.
    bool flag(double *value)
    {
        const QChar c = peek();
        if (c != QLatin1Char('0') && c != QLatin1Char('1'))
            return false;
        *value = c == QLatin1Char('1') ? 1 : 0;
        advance();
        return true;
    }

    int position() const { return m_pos; }
    void setPosition(int pos) { m_pos = pos; }

private:
    const QString &m_data;
    int m_pos = 0;
};

// Appends the elliptical arc from `from` to `to` as cubic curves, following the conversion
// from endpoint to centre parameters of SVG 1.1. Angles are the ellipse's parameter in the
// item's y-down frame; QLineF measures them counter-clockwise on screen, so its angles are
// negated. False when a computed value is not finite (nothing is appended then).
bool appendArc(QPainterPath &path, const QPointF &from, double rx, double ry, double rotation,
               bool largeArc, bool sweep, const QPointF &to)
{
    if (from == to)
        return true;
    rx = std::abs(rx);
    ry = std::abs(ry);
    if (rx == 0 || ry == 0) {
        path.lineTo(to);
        return true;
    }

    const double phi = qDegreesToRadians(rotation);
    const double cosPhi = std::cos(phi);
    const double sinPhi = std::sin(phi);
    const double dx = (from.x() - to.x()) / 2;
    const double dy = (from.y() - to.y()) / 2;
    const double x1 = cosPhi * dx + sinPhi * dy;
    const double y1 = -sinPhi * dx + cosPhi * dy;

    // Radii too small to span the two points grow just enough to do so.
    const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    if (lambda > 1) {
        const double grow = std::sqrt(lambda);
        rx *= grow;
        ry *= grow;
    }

    const double rx2 = rx * rx;
    const double ry2 = ry * ry;
    const double denominator = rx2 * y1 * y1 + ry2 * x1 * x1;
    double root = denominator > 0 ? (rx2 * ry2 - denominator) / denominator : 0;
    root = root > 0 ? std::sqrt(root) : 0;
    if (largeArc == sweep)
        root = -root;
    const double cx1 = root * rx * y1 / ry;
    const double cy1 = -root * ry * x1 / rx;
    const double cx = cosPhi * cx1 - sinPhi * cy1 + (from.x() + to.x()) / 2;
    const double cy = sinPhi * cx1 + cosPhi * cy1 + (from.y() + to.y()) / 2;

    const QLineF startRay(0, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
    const QLineF endRay(0, 0, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
    const double start = -startRay.angle();
    // angleTo runs counter-clockwise on screen, in 0..360: the parameter decreases by it.
    double delta = -startRay.angleTo(endRay);
    if (sweep && delta < 0)
        delta += 360;
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(start) || !std::isfinite(delta))
        return false;
    if (delta == 0) {
        path.lineTo(to);
        return true;
    }

    // Segments of at most 90 degrees; the small allowance keeps a quarter arc whole.
    const int segments = std::max(1, int(std::ceil(std::abs(delta) / 90.0 - 1e-9)));
    const double step = qDegreesToRadians(delta / segments);
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    auto point = [&](double t) {
        return QPointF(cx + rx * cosPhi * std::cos(t) - ry * sinPhi * std::sin(t),
                       cy + rx * sinPhi * std::cos(t) + ry * cosPhi * std::sin(t));
    };
    auto tangent = [&](double t) {
        return QPointF(-rx * cosPhi * std::sin(t) - ry * sinPhi * std::cos(t),
                       -rx * sinPhi * std::sin(t) + ry * cosPhi * std::cos(t));
    };

    // Built aside first, so that a segment that is not finite leaves the path untouched.
    QVector<QPointF> curves;
    curves.reserve(3 * segments);
    double t = qDegreesToRadians(start);
    QPointF p0 = from;
    for (int i = 0; i < segments; ++i) {
        const double next = t + step;
        const QPointF p3 = i == segments - 1 ? to : point(next);
        const QPointF c1 = p0 + k * tangent(t);
        const QPointF c2 = p3 - k * tangent(next);
        if (!zIsFinite(c1) || !zIsFinite(c2) || !zIsFinite(p3))
            return false;
        curves << c1 << c2 << p3;
        p0 = p3;
        t = next;
    }
    for (int i = 0; i + 2 < curves.size(); i += 3)
        path.cubicTo(curves.at(i), curves.at(i + 1), curves.at(i + 2));
    return true;
}

} // namespace

namespace zss {

QPainterPath svgPathDataToPainterPath(const QString &data)
{
    QPainterPath path;
    Scanner scanner(data);

    QPointF current;
    QPointF subpathStart;
    // The last control point of the previous command, for the reflections of S and T.
    QPointF lastControl;
    char previous = 0;
    bool first = true;

    scanner.skipWsp();
    while (!scanner.atEnd()) {
        const QChar letter = scanner.peek();
        if (letter.unicode() > 127)
            break;
        const char command = char(letter.unicode());
        const char upper = command >= 'a' && command <= 'z' ? char(command - 32) : command;
        const bool relative = command != upper;
        if (first && upper != 'M')
            break;
        first = false;

        if (upper == 'Z') {
            scanner.advance();
            path.closeSubpath();
            current = subpathStart;
            previous = 'Z';
            scanner.skipWsp();
            if (scanner.peek() == QLatin1Char(','))
                scanner.advance();
            scanner.skipWsp();
            continue;
        }
        const int count = argumentCount(upper);
        if (count == 0)
            break;
        scanner.advance();
        scanner.skipWsp();

        bool moveDone = false;
        bool failed = false;
        int sets = 0;
        while (true) {
            // One argument set; the cursor goes back to its start when it is incomplete.
            const int setStart = scanner.position();
            double a[7] = {};
            bool ok = true;
            for (int i = 0; i < count && ok; ++i) {
                if (i > 0)
                    scanner.skipCommaWsp();
                if (upper == 'A' && (i == 3 || i == 4))
                    ok = scanner.flag(&a[i]);
                else
                    ok = scanner.number(&a[i]);
            }
            if (!ok) {
                scanner.setPosition(setStart);
                failed = true;
                break;
            }
            ++sets;

            const QPointF origin = relative ? current : QPointF();
            QPointF end;
            char kind = upper;
            switch (upper) {
            case 'M':
                end = origin + QPointF(a[0], a[1]);
                if (!zIsFinite(end)) {
                    ok = false;
                    break;
                }
                if (!moveDone) {
                    path.moveTo(end);
                    subpathStart = end;
                    moveDone = true;
                } else {
                    path.lineTo(end);
                    kind = 'L';
                }
                break;
            case 'L':
                end = origin + QPointF(a[0], a[1]);
                if (!(ok = zIsFinite(end)))
                    break;
                path.lineTo(end);
                break;
            case 'H':
                end = QPointF((relative ? current.x() : 0) + a[0], current.y());
                if (!(ok = zIsFinite(end)))
                    break;
                path.lineTo(end);
                break;
            case 'V':
                end = QPointF(current.x(), (relative ? current.y() : 0) + a[0]);
                if (!(ok = zIsFinite(end)))
                    break;
                path.lineTo(end);
                break;
            case 'C': {
                const QPointF c1 = origin + QPointF(a[0], a[1]);
                const QPointF c2 = origin + QPointF(a[2], a[3]);
                end = origin + QPointF(a[4], a[5]);
                if (!(ok = zIsFinite(c1) && zIsFinite(c2) && zIsFinite(end)))
                    break;
                path.cubicTo(c1, c2, end);
                lastControl = c2;
                break;
            }
            case 'S': {
                const QPointF c1 =
                    previous == 'C' || previous == 'S' ? 2 * current - lastControl : current;
                const QPointF c2 = origin + QPointF(a[0], a[1]);
                end = origin + QPointF(a[2], a[3]);
                if (!(ok = zIsFinite(c1) && zIsFinite(c2) && zIsFinite(end)))
                    break;
                path.cubicTo(c1, c2, end);
                lastControl = c2;
                break;
            }
            case 'Q': {
                const QPointF q = origin + QPointF(a[0], a[1]);
                end = origin + QPointF(a[2], a[3]);
                if (!(ok = zIsFinite(q) && zIsFinite(end)))
                    break;
                path.quadTo(q, end);
                lastControl = q;
                break;
            }
            case 'T': {
                const QPointF q =
                    previous == 'Q' || previous == 'T' ? 2 * current - lastControl : current;
                end = origin + QPointF(a[0], a[1]);
                if (!(ok = zIsFinite(q) && zIsFinite(end)))
                    break;
                path.quadTo(q, end);
                lastControl = q;
                break;
            }
            case 'A':
                end = origin + QPointF(a[5], a[6]);
                ok = zIsFinite(end) &&
                    appendArc(path, current, a[0], a[1], a[2], a[3] != 0, a[4] != 0, end);
                break;
            default:
                break;
            }
            if (!ok) {
                failed = true;
                break;
            }
            current = end;
            previous = kind;

            // Another set follows when a number does, after an optional separator. A comma
            // before the next command letter is tolerated; anything else ends the parse in the
            // command loop.
            scanner.skipCommaWsp();
            if (!scanner.atNumber())
                break;
        }
        if (failed || sets == 0)
            break;
        scanner.skipWsp();
    }
    return path;
}
} // namespace zss
