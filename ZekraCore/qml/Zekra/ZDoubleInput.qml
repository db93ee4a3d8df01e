import QtQuick 2.5

// A number field for decimal values: a ZIntInput whose values keep fixedCount decimals.
ZIntInput {
    property int fixedCount: 2
    decimals: Math.max(0, fixedCount)
}
