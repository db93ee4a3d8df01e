#pragma once

// What the launcher (ZekraLauncher.cpp) and the program it starts share: the variable glibc
// reads its tunables from, the marker the launcher sets beside it when the tunables are its
// own, so that the program knows it may remove both (zekraForgetLauncherSettings), and the
// tunables themselves.
inline constexpr char kZekraTunablesVariable[] = "GLIBC_TUNABLES";
inline constexpr char kZekraLauncherMarker[] = "ZEKRA_LAUNCHER_TUNABLES";

// The malloc tuning the program starts with, in GLIBC_TUNABLES' form:
// - glibc.malloc.hugetlb=1: malloc advises the kernel (madvise) to back its heap and its large
//   mapped chunks with transparent huge pages. With huge pages in "madvise" mode the memory the
//   start-up allocates then faults in 2 MiB at a time instead of 4 KiB, and the start-up
//   otherwise spends a large share of its time in those page faults.
// - glibc.malloc.top_pad=33554432: the main heap grows 32 MiB at a time instead of 128 KiB, so
//   it grows in few steps, each large enough for huge pages.
// - glibc.malloc.arena_max=4: the threads share at most four heaps (arenas) instead of one of
//   their own each. With the two settings above every arena starts as 32 MiB advised for huge
//   pages, so each of the start's two dozen threads (the renderers' threads, the QML loader, the
//   warm-up threads) had the kernel zero at least one 2 MiB page for its first few small
//   allocations: the largest single cost of a start with a kept user folder. Four arenas keep
//   the program's own worker threads (the container's, the rendering) from queueing on one.
inline constexpr char kZekraMallocTunables[] =
    "glibc.malloc.hugetlb=1:glibc.malloc.top_pad=33554432:glibc.malloc.arena_max=4";
