#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// Package files (.zpk) written byte by byte for tests, as the library's packer lays them out:
// a version field of 0, then per entry the length and the compressed bytes of its path, the
// length and the compressed bytes of its content.
namespace ZTestPackageFile {

// A package file of the entries (path, content), in the order given.
QByteArray container(const QList<QPair<QByteArray, QByteArray>> &entries);
// A package holding one symbol picture, made different for each seed: its index, its icon,
// the symbols' folder index and the picture.
QByteArray withContent(const QByteArray &seed);
// A package with only its own index and icon, as a new package with only a cover is packed.
QByteArray withoutContent(const QByteArray &seed = QByteArray());

} // namespace ZTestPackageFile
