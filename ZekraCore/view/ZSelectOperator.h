#pragma once

#include "view/ZTool.h"

// A tool that applies an operation to the symbols the user picks: mode 0 copies formats
// (QML singleton "FormatBrush"), mode 1 turns symbols into outline shapes ("SymbolOutline").
class ZEKRACORE_EXPORT ZSelectOperator : public ZTool
{
    Q_OBJECT
    Q_PROPERTY(int mode READ mode WRITE setMode NOTIFY modeChanged)
public:
    explicit ZSelectOperator(QQuickItem *parent = nullptr);
    ~ZSelectOperator() override;

    int mode() const { return m_mode; }
    void setMode(int mode);

signals:
    void modeChanged();

private:
    int m_mode = 0;
};
