# Where `cmake --install` puts things, after Debian's layout (GNUInstallDirs): the launchers in
# bin/, the program with its core library and modules in a private folder lib/zekra/ (found
# from each other through RUNPATH $ORIGIN), the shipped read-only data in share/zekra/. The
# program finds its data from its own folder, so any prefix or staging root (DESTDIR) works.
include(GNUInstallDirs)
set(ZEKRA_INSTALL_PRIVATE_DIR lib/zekra CACHE STRING
    "Folder, relative to the install prefix, of the program, its core library and modules")
set(ZEKRA_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/zekra CACHE STRING
    "Folder, relative to the install prefix, of the shipped Template, Resource and config folders")
set(ZEKRA_INSTALL_STORE_DATA_DIR ${CMAKE_INSTALL_DATADIR}/zekra-store CACHE STRING
    "Folder, relative to the install prefix, of the store server's shipped data (demo catalogue)")

# The paths between them, as the programs compute them from their own folders.
file(RELATIVE_PATH ZEKRA_RELATIVE_DATA_DIR /prefix/${ZEKRA_INSTALL_PRIVATE_DIR}
    /prefix/${ZEKRA_INSTALL_DATA_DIR})
file(RELATIVE_PATH ZEKRA_LAUNCHER_PROGRAM_DIR /prefix/${CMAKE_INSTALL_BINDIR}
    /prefix/${ZEKRA_INSTALL_PRIVATE_DIR})
file(RELATIVE_PATH ZEKRA_RELATIVE_STORE_DATA_DIR /prefix/${CMAKE_INSTALL_BINDIR}
    /prefix/${ZEKRA_INSTALL_STORE_DATA_DIR})
