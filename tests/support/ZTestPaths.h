#pragma once

#include <QString>

class QPainterPath;

// The elements of a path as text, for readable comparisons: "M x,y" for a move-to, "L" for a
// line-to, "C" for a curve-to and "D" for its data points, to 7 significant digits, separated
// by spaces.
QString describePath(const QPainterPath &path);
