#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

// Values that the credit routes share: amounts, which are whole credits (one credit is one fen,
// a hundredth of a yuan), and times, which travel as local "yyyy-MM-dd hh:mm:ss" text and are
// stored as epoch seconds.
class ZCreditValues
{
public:
    // Reads a whole non-negative number written in decimal, optionally with a fraction of
    // zeros and an exponent ("10000", "1000.0", "1e+07"). False for anything else, a fraction
    // that is not whole ("1000.5"), or a value past 2^53.
    static bool readWholeAmount(const QString &text, qint64 *value);

    static QString timeText(qint64 epochSeconds);
    // Reads "yyyy-MM-dd hh:mm:ss" as local time; false when it is not such a time.
    static bool readTime(const QString &text, qint64 *epochSeconds);

    // The first column of the first row of a query; false on a database error or no row.
    static bool scalar(QSqlDatabase &db, const QString &sql, const QVariantList &values,
                       QVariant *value);
};
