#!/usr/bin/env bash
# Installs the Debian packages the project needs when any is missing.
# Sourced by run.sh and test.sh; sets nothing but may exit non-zero.
DRAVELTON_PACKAGES=(
    cmake ninja-build g++ ccache pkg-config
    libwxgtk3.2-dev
    libssl-dev zlib1g-dev
    libgtest-dev googletest
    xvfb xauth x11-utils
    fonts-ipafont-gothic fonts-ipafont-mincho
    libxlsxwriter-dev libreoffice-calc-nogui libreoffice-writer-nogui
)

dravelton_install_deps() {
    local missing=()
    local p
    for p in "${DRAVELTON_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages. Install them with:" >&2
        echo "  sudo apt-get install ${missing[*]}" >&2
        return 1
    fi
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq || return 1
    apt-get install -y -qq --no-install-recommends "${missing[@]}" || return 1
}

dravelton_configure() {
    local builddir=$1 type=$2
    shift 2
    local launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    if [ ! -f "$builddir/build.ninja" ]; then
        cmake -S . -B "$builddir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${launcher[@]}" "$@" || return 1
    fi
}
