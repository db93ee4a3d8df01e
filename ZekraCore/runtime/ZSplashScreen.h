#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QDialog>
#include <QString>

// A frameless start-up picture with one line of status text. One instance, reached
// through splashScreenPtr().
class ZEKRACORE_EXPORT ZSplashScreen : public QDialog
{
    Q_OBJECT
public:
    ZSplashScreen();
    ~ZSplashScreen() override;

    void showMessage(const QString &message);
    QString message() const { return m_message; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_message;
};
