#pragma once

#include <QByteArray>
#include <QString>

// A small file system of the test's own: a tmpfs mounted on a folder the test made, so that a
// write can run out of room for real (tests run as root; where mounting is not permitted,
// mount() says why and the test skips). Unmounted (lazily) on destruction.
class ZTestSmallDisk
{
public:
    ZTestSmallDisk() = default;
    ~ZTestSmallDisk();
    ZTestSmallDisk(const ZTestSmallDisk &) = delete;
    ZTestSmallDisk &operator=(const ZTestSmallDisk &) = delete;

    // Mounts a tmpfs of kilobytes KB on folder (made when missing). False, with why, when it
    // cannot be mounted.
    bool mount(const QString &folder, int kilobytes, QString *why);
    QString path() const { return m_folder; }
    // Fills the disk with a file "filler" until at most leave bytes are free (tmpfs counts in
    // pages, so a little less may remain). False when the filler cannot be written at all.
    bool fill(qint64 leave = 0);
    // Removes the filler: the room is free again.
    void empty();
    // The bytes still free.
    qint64 freeBytes() const;

private:
    QString m_folder;
};

// Makes a character device node at path that reads and writes like the null device (the
// test's own node, in its own folder: never an entry of the system's /dev). False when mknod
// is not permitted.
bool makeNullDeviceNode(const QString &path);
// True when path (not followed) is still the character device node makeNullDeviceNode made.
bool isNullDeviceNode(const QString &path);
