#pragma once

#include <QString>
#include <QStringList>

// The vector half of zekra_bench_geodata: imports of generated polygon files onto a map sheet.
namespace ZBenchVectorImport {

// The first argument that runs one measurement in a child process of its own, so that each
// size's resident memory is its own.
constexpr const char *kChildSwitch = "--vector-child";

// Runs the measurements of the given sizes (1k, 10k and 50k features when empty) in child
// processes of program and prints the table and the growth of the time per feature. ogr2ogr is
// the reference program's path. Returns 0 when every import succeeded.
int run(const QString &program, const QString &ogr2ogr, const QStringList &sizes);

// The child's side: argv holds kChildSwitch, the kind ("shapes", "merged" or "labels"), the
// number of features and ogr2ogr's path. Makes its own application object; prints one result
// line. Returns 0 on success.
int child(int argc, char **argv);

} // namespace ZBenchVectorImport
