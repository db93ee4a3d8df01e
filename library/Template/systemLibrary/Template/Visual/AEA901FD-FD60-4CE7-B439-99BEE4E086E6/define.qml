import QtQuick 2.5
import Zekra 1.0

// A lit cube drawn with three.js on the visual's canvas, turned to show three of its faces.
// Attributes:
//   "texture"    a picture laid on every face (url); empty: the faces take "color". The
//                texture mode of blending sets it when a picture is dropped on the symbol.
//   "color"      the colour of the faces without texture
//   "rotationX", "rotationY"  the cube's turn about the horizontal and vertical axes (radians)
//
// Creation arguments: a rectangle, or a map whose "rect" is one, gives the place (in the
// symbol's coordinates, which for a new symbol are the page's) and the size of the view; a
// rectangle without area gives a view of 200 x 200 there.
Z3DVisual {
    id: root

    property var renderer: null
    property var scene: null
    property var camera: null
    property var cube: null
    property var material: null

    function getName() {
        return "三维立方体"
    }

    function finite(value) {
        return typeof value === "number" && isFinite(value)
    }

    function onSetArgs(args) {
        if (args === undefined || args === null || typeof args !== "object")
            return
        var r = args.rect !== undefined ? args.rect : args
        if (r === undefined || r === null || !finite(r.x) || !finite(r.y) || !finite(r.width) ||
                !finite(r.height))
            return
        // The view lies at its place inside the visual, which stays where its symbol (or a
        // frame) puts it.
        var x = Math.min(r.x, r.x + r.width)
        var y = Math.min(r.y, r.y + r.height)
        var w = Math.abs(r.width)
        var h = Math.abs(r.height)
        setContentRect(w > 0 && h > 0 ? Qt.rect(x, y, w, h) : Qt.rect(x, y, 200, 200))
    }

    // The faces: the texture when one is set, else the plain colour.
    function applyMaterial() {
        if (!material)
            return
        var url = attr.texture.toString()
        if (url === "") {
            material.map = null
            material.color.set(attr.color.toString())
            material.needsUpdate = true
            return
        }
        var image = THREE.TextureImageFactory.newTexImage()
        var texture = new THREE.Texture(image)
        image.imageLoaded.connect(function () {
            texture.needsUpdate = true
        })
        image.src = url
        material.color.set(0xffffff)
        material.map = texture
        material.needsUpdate = true
    }

    function applyRotation() {
        if (!cube)
            return
        cube.rotation.x = attr.rotationX
        cube.rotation.y = attr.rotationY
    }

    Component.onCompleted: {
        // A cube made without a place still shows (loading a document sets its own).
        if (contentRect.width === 0 || contentRect.height === 0)
            setContentRect(Qt.rect(0, 0, 200, 200))
    }

    onInitializeGL: {
        var T = THREE
        renderer = new T.WebGLRenderer({ canvas: canvas, antialias: true, alpha: true })
        renderer.setPixelRatio(canvas.devicePixelRatio)
        renderer.setSize(canvas.width, canvas.height)
        renderer.setClearColor(0x000000, 0)
        scene = new T.Scene()
        camera = new T.PerspectiveCamera(45, canvas.width / Math.max(1, canvas.height), 0.1, 100)
        camera.position.z = 2.6
        material = new T.MeshLambertMaterial({ color: 0xffffff })
        cube = new T.Mesh(new T.BoxGeometry(1, 1, 1), material)
        scene.add(cube)
        scene.add(new T.AmbientLight(0x404040))
        var light = new T.DirectionalLight(0xffffff, 1)
        light.position.set(-0.3, 0.4, 1)
        scene.add(light)
        applyRotation()
        applyMaterial()
    }

    onResizeGL: {
        if (!renderer)
            return
        renderer.setPixelRatio(canvas.devicePixelRatio)
        renderer.setSize(canvas.width, canvas.height)
        camera.aspect = canvas.width / Math.max(1, canvas.height)
        camera.updateProjectionMatrix()
    }

    onPaintGL: {
        if (renderer)
            renderer.render(scene, camera)
    }

    ZAttribute {
        id: attr

        property url texture
        property color color: "#4a7fc1"
        property real rotationX: 0.5
        property real rotationY: -0.6

        onTextureChanged: root.applyMaterial()
        onColorChanged: root.applyMaterial()
        onRotationXChanged: root.applyRotation()
        onRotationYChanged: root.applyRotation()
    }
}
