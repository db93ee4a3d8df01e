#include "runtime/ZTemporaryDir.h"

#include <QDir>
#include <QTemporaryDir>

ZTemporaryDir::ZTemporaryDir(const QString &templateName)
{
    QTemporaryDir dir(templateName);
    if (dir.isValid()) {
        dir.setAutoRemove(false);
        m_path = dir.path();
    }
}

ZTemporaryDir::~ZTemporaryDir()
{
    if (m_autoRemove)
        remove();
}

bool ZTemporaryDir::isValid() const { return !m_path.isEmpty(); }
QString ZTemporaryDir::path() const { return m_path; }
bool ZTemporaryDir::autoRemove() const { return m_autoRemove; }
void ZTemporaryDir::setAutoRemove(bool autoRemove) { m_autoRemove = autoRemove; }

bool ZTemporaryDir::remove()
{
    if (m_path.isEmpty())
        return false;
    return QDir(m_path).removeRecursively();
}
