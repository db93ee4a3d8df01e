/*
 * Checks names before they become paths and decides whether a path lies inside a root folder. The
 * free path checks build a ZFolderContainment for a single question; the class resolves its root
 * once and then compares resolved paths as text. Its path queries end in place(), which sorts a
 * resolved path into outside, root or strictly inside.
 */
#include "resource/ZLibraryPaths.h"

#include <QChar>
#include <QFileInfo>

bool zekraIsPlainFolderName(const QString &text)
{
    if (text.isEmpty() || text == QLatin1String(".") || text == QLatin1String(".."))
        return false;
    for (const QChar c : text) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.isNull())
            return false;
    }
    return true;
}

QString zekraJoinChild(const QString &folder, const QString &name)
{
    if (folder.isEmpty() || !zekraIsPlainFolderName(name))
        return QString();
    // Keeps a folder such as "/" from producing a double slash.
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

bool zekraPathInsideFolder(const QString &path, const QString &root)
{
    return ZFolderContainment(root).contains(path);
}

bool zekraPathStrictlyInsideFolder(const QString &path, const QString &root)
{
    return ZFolderContainment(root).strictlyContains(path);
}

ZFolderContainment::ZFolderContainment(const QString &root) : m_given(root)
{
    // canonicalFilePath() is empty for a missing root, and every later query then refuses.
    setCanonicalRoot(QFileInfo(root).canonicalFilePath());
}

ZFolderContainment ZFolderContainment::ofResolved(const QString &canonicalRoot)
{
    ZFolderContainment containment;
    containment.m_given = canonicalRoot;
    containment.setCanonicalRoot(canonicalRoot);
    return containment;
}

void ZFolderContainment::setCanonicalRoot(const QString &canonicalRoot)
{
    m_root = canonicalRoot;
    // The closing slash keeps siblings out: with root "/lib", "/lib/a" matches but "/library" does
    // not. A root of "/" already ends in one.
    if (!m_root.isEmpty())
        m_prefix = m_root.endsWith(QLatin1Char('/')) ? m_root : m_root + QLatin1Char('/');
}

// Expects a path with its links already resolved, because the test is purely textual; an
// unresolved ".." or link would be placed by its spelling.
int ZFolderContainment::place(const QString &canonical) const
{
    if (m_root.isEmpty() || canonical.isEmpty())
        return 0;
    if (canonical == m_root)
        return 1;
    return canonical.startsWith(m_prefix) ? 2 : 0;
}

QString ZFolderContainment::canonicalInside(const QString &path) const
{
    if (m_root.isEmpty())
        return QString();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return place(canonical) != 0 ? canonical : QString();
}

bool ZFolderContainment::contains(const QString &path) const
{
    return !canonicalInside(path).isEmpty();
}

bool ZFolderContainment::strictlyContains(const QString &path) const
{
    return m_root.isEmpty() ? false : place(QFileInfo(path).canonicalFilePath()) == 2;
}

QString ZFolderContainment::canonicalEntry(const QString &canonicalFolder,
                                           const QString &name) const
{
    // The entry of a missing folder is missing too.
    if (m_root.isEmpty() || canonicalFolder.isEmpty())
        return QString();
    const QString path = canonicalFolder.endsWith(QLatin1Char('/'))
        ? canonicalFolder + name
        : canonicalFolder + QLatin1Char('/') + name;
    // A name that is no single entry ("..", "a/b") is resolved in full.
    if (!zekraIsPlainFolderName(name))
        return canonicalInside(path);
    const QFileInfo info(path);
    // Tested before exists(), which follows links. A link may lead out of the root, so its target
    // has to be resolved; a dangling one resolves to nothing and is refused.
    if (info.isSymLink())
        return canonicalInside(path);
    // Not a link: the entry's resolved path is the resolved folder and its name.
    if (!info.exists())
        return QString();
    // The folder itself may lie outside the root, so the entry still has to be placed. With root
    // "/lib/a", the entry "a" of "/lib" is the root itself and passes, while "b" gives an empty
    // text.
    return place(path) != 0 ? path : QString();
}

bool ZFolderContainment::containsEntry(const QString &canonicalFolder, const QString &name) const
{
    return !canonicalEntry(canonicalFolder, name).isEmpty();
}
