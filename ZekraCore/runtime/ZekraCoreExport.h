/*
 * Marks symbols as exported while ZEKRACORE_LIBRARY is defined, imported otherwise.
 */
#pragma once

#include <QtGlobal>

#if defined(ZEKRACORE_LIBRARY)
#define ZEKRACORE_EXPORT Q_DECL_EXPORT
#else
#define ZEKRACORE_EXPORT Q_DECL_IMPORT
#endif
