#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QJsonObject>
#include <QObject>

// The arrow heads at the two ends of an open line: a kind and a size for the begin and the
// end. Every geometry owns one as a QObject child and publishes its values through its own
// arrow properties, which also emit the change signals; this object only stores them.
class ZEKRACORE_EXPORT ZLineArrow : public QObject
{
    Q_OBJECT
public:
    explicit ZLineArrow(QObject *parent = nullptr);
    ~ZLineArrow() override;

    int beginType() const { return m_beginType; }
    void setBeginType(int type) { m_beginType = type; }
    int endType() const { return m_endType; }
    void setEndType(int type) { m_endType = type; }
    int beginSize() const { return m_beginSize; }
    void setBeginSize(int size) { m_beginSize = size; }
    int endSize() const { return m_endSize; }
    void setEndSize(int size) { m_endSize = size; }

    // Saving inserts "lineArrow", an object with the integer members "beginType", "endType",
    // "beginSize" and "endSize". Loading reads "lineArrow" when it is an object and takes
    // each member only when it is a JSON number (truncated towards zero and limited to the
    // int range), leaving the others as they are. Always true.
    bool onSerialize(QJsonObject &json, bool load);

private:
    int m_beginType = 0;
    int m_endType = 0;
    int m_beginSize = 5;
    int m_endSize = 5;
};
