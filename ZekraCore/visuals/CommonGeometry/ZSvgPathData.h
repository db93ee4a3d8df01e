#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QPainterPath>
#include <QString>

// Reading SVG 1.1 path data (the "d" attribute of a "path" element) into a painter path.
namespace zss {

// The painter path drawn by the path data: the commands M, L, H, V, C, S, Q, T, A and Z, each
// in its absolute (upper-case) and relative (lower-case) form, with implicit repetition (the
// pairs after the first one of a moveto are line-tos). Numbers may carry a sign, a fraction
// and an exponent, and need no separator where the grammar does not (for example "1-2.5.5");
// the two flags of an arc are single digits, so "a1 1 0 00 1 1" holds both flags in "00".
//
// S and T reflect the previous command's last control point about the current point when
// that command was C or S (Q or T for T), and use the current point otherwise. Arcs become
// cubic curves of at most 90 degrees each; an arc with a zero radius is a straight line, one
// that ends where it starts is dropped, and radii too small to reach the end are scaled up
// until they do. After Z the current point is the start of the closed sub-path.
//
// Malformed data is drawn up to the last command that was complete, as SVG renderers do: the
// first character that does not fit the grammar ends the parse, and the incomplete command is
// dropped. Data that does not begin with a moveto draws nothing. A number or a computed point
// that is not finite ends the parse as well, so the path never holds one. A comma before a
// command letter is tolerated.
ZEKRACORE_EXPORT QPainterPath svgPathDataToPainterPath(const QString &data);

} // namespace zss
