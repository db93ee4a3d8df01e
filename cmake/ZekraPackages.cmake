# The Debian packages, made by CPack from the install rules (`cpack -G DEB` in the build tree, or
# `cmake --build build --target package`):
#   zekra               the desktop program with its thumbnailer (components app, thumbnailer)
#   zekra-store-server  the store's server with its demo catalogue, unit and account (store)
# Dependencies are computed by dpkg-shlibdeps from the binaries; the program's private libraries
# in lib/zekra are named to it so it does not look for them in other packages.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zekra)
set(CPACK_PACKAGE_VENDOR "Zekra")
set(CPACK_PACKAGE_CONTACT "Zekra developers <developers@zekra.example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
set(CPACK_COMPONENTS_ALL app thumbnailer store)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://zekra.example.org/")

set(CPACK_DEBIAN_ZEKRA_PACKAGE_NAME zekra)
set(CPACK_DEBIAN_ZEKRA_PACKAGE_SECTION graphics)
# What the program loads at run time rather than links: the QML modules and plugins of its
# interface, Qt's image and media plugins, the fonts its documents fall back to.
set(CPACK_DEBIAN_ZEKRA_PACKAGE_DEPENDS
    "qml-module-qtquick2, qml-module-qtquick-window2, qml-module-qtquick-layouts, qml-module-qtquick-controls, qml-module-qtquick-dialogs, qml-module-qtgraphicaleffects, qml-module-qtmultimedia, qml-module-qt-labs-settings, libqt5multimedia5-plugins, libqt5svg5, qt5-image-formats-plugins, fonts-noto-cjk, fonts-dejavu-core")
set(CPACK_DEBIAN_ZEKRA_DESCRIPTION
    "authoring tool for illustrated documents and maps
Zekra makes posters, infographics, slide-like pages, thematic maps and
military situation sketches. A document is a sequence of pages holding
shapes, pictures, text, map sheets, marks, charts, 3D, video and audio,
saved as one .zis file; it exports to PDF, SVG and pictures, also from
the command line. The package includes the thumbnailer that shows .zis
documents in file managers.")

set(CPACK_DEBIAN_ZEKRA-STORE-SERVER_PACKAGE_NAME zekra-store-server)
set(CPACK_DEBIAN_ZEKRA-STORE-SERVER_PACKAGE_SECTION web)
set(CPACK_DEBIAN_ZEKRA-STORE-SERVER_PACKAGE_DEPENDS "libqt5sql5-sqlite, libqt5sql5-psql, systemd")
set(CPACK_DEBIAN_ZEKRA-STORE-SERVER_PACKAGE_SUGGESTS "postgresql, nginx")
set(CPACK_DEBIAN_ZEKRA-STORE-SERVER_DESCRIPTION
    "server of the Zekra resource store
The store's own HTTP server: the catalogue of resource packages, accounts,
credits, downloads, publishing and review, on SQLite or PostgreSQL. The
package includes a demo catalogue, a systemd unit (one process per port),
the service's account and folders, and the nginx site for it.")
set(CPACK_DEBIAN_ZEKRA-STORE-SERVER_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/deb/zekra-store-server/postinst)
set(CPACK_DEBIAN_ZEKRA-STORE-SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
cpack_add_component_group(zekra)
cpack_add_component_group(zekra-store-server)
cpack_add_component(app GROUP zekra)
cpack_add_component(thumbnailer GROUP zekra)
cpack_add_component(store GROUP zekra-store-server)
