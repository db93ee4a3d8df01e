#pragma once

#include <QString>
#include <QStringList>

// The vector half of zekra_bench_geodata: imports of generated polygon files onto a map sheet.
namespace ZBenchVectorImport {

// The first argument that runs one measurement in a child process of its own, so that each
// size's resident memory is its own.
constexpr const char *kChildSwitch = "--vector-child";

struct Options
{
    // Point files (imported as point symbols, then with labels) in place of polygon files.
    bool points = false;
    // Feature counts; empty for the defaults (1k, 10k and 50k polygons, 50k points).
    QStringList sizes;
    // Runs of each kind and size.
    int repeats = 1;
};

// Runs the measurements in child processes of program and prints the table, the medians when
// a measurement is repeated, the growth of the time per feature and the goals. ogr2ogr is the
// reference program's path. Returns 0 when every import succeeded.
int run(const QString &program, const QString &ogr2ogr, const Options &options);

// The child's side: argv holds kChildSwitch, the kind ("shapes", "merged", "labels", "points"
// or "plabels"), the number of features and ogr2ogr's path. Makes its own application object;
// prints one result line. Returns 0 on success.
int child(int argc, char **argv);

} // namespace ZBenchVectorImport
