/*
 * Writes a painter path as one line of text, element by element.
 */
#include "ZTestPaths.h"

#include <QPainterPath>
#include <QStringList>

QString describePath(const QPainterPath &path)
{
    QStringList parts;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        // A cubic curve takes three elements, one C and two D. A move to (0, 0) and a line to (10,
        // 5) give "M0,0 L10,5".
        const char *tag = e.isMoveTo() ? "M" : e.isLineTo() ? "L" : e.isCurveTo() ? "C" : "D";
        parts << QStringLiteral("%1%2,%3")
                     .arg(QLatin1String(tag))
                     .arg(e.x, 0, 'g', 7)
                     .arg(e.y, 0, 'g', 7);
    }
    return parts.join(QLatin1Char(' '));
}
