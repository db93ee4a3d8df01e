#pragma once

// QTRY_VERIFY, QTRY_VERIFY2 and QTRY_COMPARE wait up to the suite's default deadline
// (kWaitTimeout: 10 s on an idle machine, scaled for this one) instead of Qt's fixed five
// seconds, which a machine running many tests at once can use up on a thumbnail or a frame. A
// condition that holds returns at once, so a passing test takes no longer. Part of the tests'
// precompiled header, so every test source sees these after Qt's own definitions.

#include <QtTest/qtestcase.h>

#include "ZTestWaits.h"

#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT((expr), kWaitTimeout)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression)                                                      \
    QTRY_VERIFY2_WITH_TIMEOUT((expr), (messageExpression), kWaitTimeout)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT((expr), expected, kWaitTimeout)
