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
inline constexpr char kZekraMallocTunables[] =
    "glibc.malloc.hugetlb=1:glibc.malloc.top_pad=33554432";
