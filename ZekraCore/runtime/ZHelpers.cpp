#include "runtime/ZHelpers.h"

void reportOpenProgress(int, int, int) { }
