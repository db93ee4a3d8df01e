#pragma once

#include <QByteArray>
#include <QString>

#include <QtGlobal>

// Raw writers of container bytes for the tests of the container readers: hostile entries and
// damaged blocks are built with these, since the codec's own writers never produce them.
namespace zcontainer_test {

// data as one compressed block (qCompress).
QByteArray block(const QByteArray &data);
// A compressed block whose size prefix is replaced by declared.
QByteArray blockDeclaring(quint32 declared, const QByteArray &data);
// One entry from a path block and a content block, each behind its 16-digit length field.
QByteArray rawEntry(const QByteArray &pathBlock, const QByteArray &contentBlock);
// One entry storing content under path, whatever the path says.
QByteArray entry(const QString &path, const QByteArray &content);
// A plain container: the header number 0 followed by entries.
QByteArray plain(const QByteArray &entries);

} // namespace zcontainer_test
