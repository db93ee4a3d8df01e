// Forced into every source of the core when scripts/fuzz.sh builds it with clang: Qt 5's
// constexpr QLatin1String(const char *) counts with strlen, which gcc folds in a constant
// expression and clang does not. The core's constexpr string tables then build with clang too.
#pragma once

#include <cstddef>
#include <cstring>

constexpr std::size_t zekraConstexprStrlen(const char *s)
{
    return __builtin_strlen(s);
}
namespace std {
constexpr std::size_t zekraConstexprStrlen(const char *s)
{
    return __builtin_strlen(s);
}
} // namespace std

#define strlen zekraConstexprStrlen
