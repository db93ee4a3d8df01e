# three.js revision 71 for the 3D visual: the stock three@0.71.0 that scripts/install-deps.sh
# fetches into node_modules/, copied into the core's resources with the visual's QML.
set(ZEKRA_THREE_JS ${PROJECT_SOURCE_DIR}/node_modules/three/three.js)
if(NOT EXISTS ${ZEKRA_THREE_JS})
    message(FATAL_ERROR "three.js is missing (${ZEKRA_THREE_JS}): run scripts/install-deps.sh")
endif()
set(ZEKRA_3D_DIR ${CMAKE_CURRENT_SOURCE_DIR}/visuals/3DVisual)
set(ZEKRA_3D_QRC_DIR ${CMAKE_CURRENT_BINARY_DIR}/3DVisual)
configure_file(${ZEKRA_THREE_JS} ${ZEKRA_3D_QRC_DIR}/three.js COPYONLY)
configure_file(${ZEKRA_3D_DIR}/ZCanvas3DInternal.qml ${ZEKRA_3D_QRC_DIR}/ZCanvas3DInternal.qml COPYONLY)
configure_file(${ZEKRA_3D_DIR}/ZThreeJS.qml ${ZEKRA_3D_QRC_DIR}/ZThreeJS.qml COPYONLY)
configure_file(${ZEKRA_3D_DIR}/wait.png ${ZEKRA_3D_QRC_DIR}/wait.png COPYONLY)
file(WRITE ${ZEKRA_3D_QRC_DIR}/3dvisual.qrc.in [=[<RCC>
    <qresource prefix="/">
        <file alias="qml/ZCanvas3DInternal.qml">ZCanvas3DInternal.qml</file>
        <file alias="qml/ZThreeJS.qml">ZThreeJS.qml</file>
        <file alias="qml/three.js">three.js</file>
        <file alias="images/wait.png">wait.png</file>
    </qresource>
</RCC>
]=])
configure_file(${ZEKRA_3D_QRC_DIR}/3dvisual.qrc.in ${ZEKRA_3D_QRC_DIR}/3dvisual.qrc COPYONLY)
target_sources(ZekraCore PRIVATE ${ZEKRA_3D_QRC_DIR}/3dvisual.qrc)
