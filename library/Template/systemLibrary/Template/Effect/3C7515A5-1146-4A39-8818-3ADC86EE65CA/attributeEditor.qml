import QtQuick 2.5
import "../../../common"

PathTileAttributeEditor {}
