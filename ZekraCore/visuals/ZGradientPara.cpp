/*
 * Writes and reads both gradient records through one pair of templates, so the fill and pen
 * overloads keep the same format.
 */
#include "visuals/ZGradientPara.h"

#include "document/storage/ZValueString.h"
#include "runtime/ZTruncatedInt.h"

#include <QVector>

#include <cmath>

namespace {

const QString kGradientPara = QStringLiteral("gradient_para");

template <typename Para> QString toText(const Para &para)
{
    return kGradientPara + QLatin1Char('(') + zss::numberToString(para.locationX) +
        QLatin1Char(',') + zss::numberToString(para.locationY) + QLatin1Char(',') +
        zss::numberToString(para.indent) + QLatin1Char(',') + zss::numberToString(para.angle) +
        QLatin1Char(',') + QString::number(para.type) + QLatin1Char(')');
}

template <typename Para> bool fromText(const QString &text, Para &para)
{
    const int open = text.indexOf(QLatin1Char('('));
    const int close = text.lastIndexOf(QLatin1Char(')'));
    // This also rejects a ")" that stands before the "(": in ")5(" open is 2 and close is 0.
    if (open < 0 || close <= open)
        return false;
    // In "g(1,2)" open is 1 and close is 5, so mid(2, 3) passes on "1,2" without the parentheses.
    const QVector<double> numbers = zss::parseNumberList(text.mid(open + 1, close - open - 1));
    if (numbers.size() != 5)
        return false;
    for (double number : numbers) {
        if (!std::isfinite(number))
            return false;
    }
    // Assignment starts only after the count and all the numbers have passed, so a false return
    // never leaves a half-filled record.
    para.locationX = numbers.at(0);
    para.locationY = numbers.at(1);
    para.indent = numbers.at(2);
    para.angle = numbers.at(3);
    para.type = zTruncatedInt(numbers.at(4));
    return true;
}

} // namespace

namespace zss {

QString gradientParaToString(const ZGradientParaFill &para)
{
    return toText(para);
}

QString gradientParaToString(const ZGradientParaPen &para)
{
    return toText(para);
}

bool gradientParaFromString(const QString &text, ZGradientParaFill &para)
{
    return fromText(text, para);
}

bool gradientParaFromString(const QString &text, ZGradientParaPen &para)
{
    return fromText(text, para);
}

} // namespace zss
