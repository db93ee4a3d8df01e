#include "mobile/ZTmTerminal.h"

ZTmTerminal::ZTmTerminal(QObject *parent) : QObject(parent) { }
ZTmTerminal::~ZTmTerminal() = default;

void ZTmTerminal::start(const QString &) { }

void ZTmTerminal::start()
{
    start(QString());
}

void ZTmTerminal::stop()
{
    if (!m_remoteName.isEmpty()) {
        m_remoteName.clear();
        emit remoteNameChanged();
    }
    if (m_state != Idle) {
        m_state = Idle;
        emit stateChanged();
    }
}
