#!/usr/bin/env bash
# Installs the Debian packages Zekra needs to build, run and test, and only those missing.
# Further package names given as arguments are installed too (the fuzz build adds clang).
set -euo pipefail

PACKAGES=(
    cmake ninja-build ccache g++ pkg-config
    qtbase5-dev qtbase5-private-dev qtdeclarative5-dev qtquickcontrols2-5-dev qtmultimedia5-dev libqt5svg5-dev
    qml-module-qtquick2 qml-module-qtquick-window2 qml-module-qtquick-layouts
    qml-module-qtquick-controls qml-module-qtquick-dialogs qml-module-qtgraphicaleffects
    qml-module-qttest qml-module-qtmultimedia libqt5multimedia5-plugins qml-module-qt-labs-settings
    qt5-image-formats-plugins
    qttools5-dev qttools5-dev-tools qttranslations5-l10n
    libgdal-dev libopencv-core-dev libopencv-imgproc-dev libquazip1-qt5-dev libzxing-dev
    libqrencode-dev libpotrace-dev
    xvfb xauth libgl1-mesa-dri x11-utils xdotool python3-xlib imagemagick
    fonts-dejavu-core fonts-noto-cjk fonts-liberation
    zlib1g-dev clang-format
    libcpp-httplib-dev libssl-dev libsqlite3-dev libqt5sql5-sqlite libqt5sql5-psql postgresql
    shared-mime-info
    poppler-utils librsvg2-bin libcairo2-dev
    nginx-light systemd
    python3-aiosmtpd libcurl4-openssl-dev
    lintian desktop-file-utils appstream dpkg-dev fakeroot file
    clang libclang-rt-14-dev
    "$@"
)

missing=()
for p in "${PACKAGES[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    if [ "$status" != "install ok installed" ]; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "install-deps: installing ${missing[*]}"
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then
        SUDO="sudo"
    fi
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update
    $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# three.js for the 3D visual: the exact build pinned by package.json and package-lock.json,
# fetched into node_modules/ only when missing. `npm ci` refuses a tarball whose checksum
# differs from the lock file. Debian's npm is installed only when no npm command exists.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
three_version=""
if [ -f "$ROOT/node_modules/three/package.json" ] && [ -f "$ROOT/node_modules/three/three.js" ]; then
    three_version=$(sed -n 's/^[[:space:]]*"version"[[:space:]]*:[[:space:]]*"\([^"]*\)".*/\1/p' \
        "$ROOT/node_modules/three/package.json" | head -n 1)
fi
if [ "$three_version" != "0.71.0" ]; then
    if ! command -v npm >/dev/null 2>&1; then
        echo "install-deps: installing npm"
        SUDO=""
        if [ "$(id -u)" -ne 0 ]; then
            SUDO="sudo"
        fi
        export DEBIAN_FRONTEND=noninteractive
        $SUDO apt-get update
        $SUDO apt-get install -y --no-install-recommends npm
    fi
    echo "install-deps: installing three.js from npm"
    (cd "$ROOT" && npm ci --ignore-scripts --no-audit --no-fund)
fi
