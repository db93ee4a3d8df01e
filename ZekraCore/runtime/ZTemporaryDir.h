#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QByteArray>
#include <QString>

#include <functional>

// A uniquely named scratch folder made from a template ending in "XXXXXX", removed with its
// contents on destruction unless automatic removal is switched off.
//
// The six "X" are replaced by random letters and digits; the folder is created with mode
// 0700 by a single mkdir that fails when the name exists, so a name planted in advance (a
// folder or a symbolic link) is never taken over and two objects never share a folder.
// Missing parent folders of the template are created. When no folder could be made the
// object is invalid: isValid() is false and path() empty.
class ZEKRACORE_EXPORT ZTemporaryDir
{
public:
    explicit ZTemporaryDir(const QString &templateName);
    ~ZTemporaryDir();

    bool isValid() const;
    // The system's error number of a failed creation (0 when the folder was made).
    int error() const { return m_error; }
    // Absolute path without a trailing "/"; empty when creation failed.
    QString path() const;
    bool autoRemove() const;
    void setAutoRemove(bool autoRemove);
    // Removes the folder with everything in it; symbolic links inside are removed, never
    // followed. False for an invalid object or when something could not be removed.
    bool remove();
    // A path inside the folder, "<random>.<suffix>", that names no existing entry at the
    // time of the call; empty for an invalid object.
    QString uniqueFilePath(const QString &suffix) const;

private:
    Q_DISABLE_COPY(ZTemporaryDir)
    QString m_path;
    bool m_autoRemove = true;
    int m_error = 0;
};

namespace zekra_test {
// Test hook: makes the six-character names come from fill instead of the random generator,
// so tests can plant entries under the names that come up. An empty function turns it off.
ZEKRACORE_EXPORT void setTemporaryNameFill(std::function<QByteArray()> fill);
} // namespace zekra_test
