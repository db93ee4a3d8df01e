#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QString>

class ZGeometry;
class ZSymbol;

// A visual whose outline is a geometry and whose line ends may be attached to anchor points of
// other symbols on the same page. The page resolves the anchor names a loaded line read once
// all its symbols are loaded, and a symbol finds the lines attached to it, through this
// interface; the visual that implements it (a shape) lives in a later room. Reached from a
// symbol's visual with dynamic_cast.
class ZEKRACORE_EXPORT ZAnchoredLine
{
public:
    // The geometry, or null while the visual has none.
    virtual ZGeometry *geometry() const = 0;

    // The symbol the begin (end) end of the line is attached to, or null; index, when given,
    // receives its anchor point index (-1 when the end is free).
    virtual ZSymbol *beginAnchor(int *index = nullptr) const = 0;
    virtual ZSymbol *endAnchor(int *index = nullptr) const = 0;
    // Attaches the begin (end) end to anchor point index of symbol's visual; null frees it
    // (true). False, with the previous anchor kept, when the anchor is refused.
    virtual bool setBeginAnchor(ZSymbol *symbol, int index) = 0;
    virtual bool setEndAnchor(ZSymbol *symbol, int index) = 0;
    // The name of the begin (end) anchor symbol that loading read, waiting for the page to
    // resolve it; empty when none is pending.
    virtual QString beginAnchorName() const = 0;
    virtual QString endAnchorName() const = 0;
    // The begin (end) anchor point index, -1 when the end is free.
    virtual int beginAnchorIndex() const = 0;
    virtual int endAnchorIndex() const = 0;

protected:
    ZAnchoredLine() = default;
    ZAnchoredLine(const ZAnchoredLine &) = default;
    ZAnchoredLine &operator=(const ZAnchoredLine &) = default;
    // Never deleted through the interface.
    ~ZAnchoredLine() = default;
};
