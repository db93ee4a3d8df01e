#pragma once

// The names the launcher (ZekraLauncher.cpp) and the program it starts share: the variable
// glibc reads its tunables from, and the marker the launcher sets beside it when the tunables
// are its own, so that the program knows it may remove both (zekraForgetLauncherSettings).
inline constexpr char kZekraTunablesVariable[] = "GLIBC_TUNABLES";
inline constexpr char kZekraLauncherMarker[] = "ZEKRA_LAUNCHER_TUNABLES";
