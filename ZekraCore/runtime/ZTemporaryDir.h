#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QString>

// A uniquely named scratch folder made from a template ending in "XXXXXX", removed with its
// contents on destruction unless automatic removal is switched off.
class ZEKRACORE_EXPORT ZTemporaryDir
{
public:
    explicit ZTemporaryDir(const QString &templateName);
    ~ZTemporaryDir();

    bool isValid() const;
    // Absolute path without a trailing "/"; empty when creation failed.
    QString path() const;
    bool autoRemove() const;
    void setAutoRemove(bool autoRemove);
    bool remove();

private:
    Q_DISABLE_COPY(ZTemporaryDir)
    QString m_path;
    bool m_autoRemove = true;
};
