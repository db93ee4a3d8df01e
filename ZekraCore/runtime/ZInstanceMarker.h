#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QString>

// Tells the first running instance of the program from later ones. Every instance holds an
// open-file-description lock on one marker file: the first takes it for writing (possible
// only when no other instance holds it) and then keeps a read lock, as do the later ones.
// The kernel drops the lock of a process that ends, crashed or not, so a crash never makes
// later starts believe another instance runs. The lock lives as long as this object. Every
// program that shares the core's temporary folder holds the same marker, so none of them
// counts as first while another one runs.
class ZEKRACORE_EXPORT ZInstanceMarker
{
public:
    // path: the marker file; by default defaultPath().
    explicit ZInstanceMarker(const QString &path = defaultPath());
    ~ZInstanceMarker();

    ZInstanceMarker(const ZInstanceMarker &) = delete;
    ZInstanceMarker &operator=(const ZInstanceMarker &) = delete;

    // "Kestrow.lock" in the per-user private temporary root; empty when that root is not
    // usable.
    static QString defaultPath();

    // Opens and locks the marker. Returns false when it can be neither opened nor locked;
    // the marker is then not held.
    bool acquire();
    // Releases the lock (also done by the destructor).
    void release();

    bool isHeld() const { return m_fd >= 0; }
    // True when this instance found no other one running.
    bool isFirst() const { return m_first; }
    QString path() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
    bool m_first = false;
};
