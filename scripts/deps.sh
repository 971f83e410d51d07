#!/usr/bin/env bash
# The Debian packages the project needs, in three sets, and their installation when any is
# missing. Sourced by run.sh and test.sh; sets nothing but may exit non-zero.

# What the build of the program and the benchmarks needs.
DRAVELTON_BUILD_PACKAGES=(
    cmake ninja-build g++ lld ccache pkg-config
    libwxgtk3.2-dev libgtk-3-dev libglib2.0-dev
    libssl-dev zlib1g-dev libdeflate-dev
    libxlsxwriter-dev libxml2-dev libuchardet-dev
)
# What the program needs at run time: the office suite with the desktop's registration of
# its applications, the Japanese fonts, locale and toolkit texts, the icons.
DRAVELTON_PROGRAM_PACKAGES=(
    libreoffice-calc libreoffice-writer libreoffice-gtk3 desktop-file-utils
    fonts-ipafont-gothic fonts-ipafont-mincho
    locales wx3.2-i18n adwaita-icon-theme
    xdg-utils file
)
# What only the tests need: their build, the screen tests' virtual display, window manager
# and tools, and the .xls reading's independent reader and the writers whose books it
# reads. None is needed to run the program; the program shows a workbook in the suite
# whichever of them takes workbooks on the desktop.
DRAVELTON_TEST_PACKAGES=(
    libgtest-dev googletest python3
    xvfb xauth x11-utils openbox xdotool imagemagick dbus-daemon
    python3-xlrd python3-xlwt libspreadsheet-writeexcel-perl gnumeric libapache-poi-java default-jdk-headless
)

# The packages of a set-up: `program` (the build and the program; run.sh) or `tests`
# (those and the tests'; test.sh).
dravelton_packages() {
    case "${1:-program}" in
    program) echo "${DRAVELTON_BUILD_PACKAGES[@]}" "${DRAVELTON_PROGRAM_PACKAGES[@]}" ;;
    tests) echo "${DRAVELTON_BUILD_PACKAGES[@]}" "${DRAVELTON_PROGRAM_PACKAGES[@]}" "${DRAVELTON_TEST_PACKAGES[@]}" ;;
    *)
        echo "deps.sh: no set-up \"$1\" (program or tests)" >&2
        return 1
        ;;
    esac
}

# Installs the packages of the set-up `program` (default) or `tests` that are missing.
dravelton_install_deps() {
    local packages
    packages=$(dravelton_packages "${1:-program}") || return 1
    local missing=()
    local p
    for p in $packages; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && { dravelton_japanese_locale; return; }
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages. Install them with:" >&2
        echo "  sudo apt-get install ${missing[*]}" >&2
        return 1
    fi
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq || return 1
    apt-get install -y -qq --no-install-recommends "${missing[@]}" || return 1
    dravelton_japanese_locale
}

# The program's windows speak Japanese: the toolkit's dialogs need the system's
# ja_JP.UTF-8 locale.
dravelton_japanese_locale() {
    locale -a 2>/dev/null | grep -qiE '^ja_JP\.utf-?8$' && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "The ja_JP.UTF-8 locale is missing. Generate it with:" >&2
        echo "  sudo sed -i 's/^# *ja_JP.UTF-8 UTF-8/ja_JP.UTF-8 UTF-8/' /etc/locale.gen && sudo locale-gen" >&2
        return 0
    fi
    if grep -qE '^# *ja_JP\.UTF-8 UTF-8' /etc/locale.gen; then
        sed -i 's/^# *ja_JP\.UTF-8 UTF-8/ja_JP.UTF-8 UTF-8/' /etc/locale.gen
    elif ! grep -qE '^ja_JP\.UTF-8 UTF-8' /etc/locale.gen; then
        echo 'ja_JP.UTF-8 UTF-8' >>/etc/locale.gen
    fi
    locale-gen >/dev/null
}

dravelton_configure() {
    local builddir=$1 type=$2
    shift 2
    local launcher=()
    if command -v ccache >/dev/null; then
        # The GUI's files use a precompiled header, which ccache serves only when told that
        # the header's macros and __DATE__/__TIME__ need not be checked: the build sets
        # that itself, added to any sloppiness the user's configuration has.
        local sloppy
        sloppy=$(ccache -k sloppiness 2>/dev/null | tr -d ' ')
        local s
        for s in pch_defines time_macros; do
            case ",$sloppy," in *",$s,"*) ;; *) sloppy=${sloppy:+$sloppy,}$s ;; esac
        done
        # The header's checksum file (scripts/compile-cached.sh) is hashed instead of the
        # header: a cache hit on a GUI file then costs what one on a core file does.
        local env=("CCACHE_SLOPPINESS=$sloppy" "CCACHE_PCH_EXTSUM=1")
        # Clones side by side share their hits: ccache hashes the paths under its base_dir
        # relative to the build folder. Unless one is set, the clone's parent folder is.
        if [ -z "${CCACHE_BASEDIR:-}" ] && [ -z "$(ccache -k base_dir 2>/dev/null)" ]; then
            local base
            base=$(dirname "$PWD")
            [ "$base" = / ] && base=$PWD
            env+=("CCACHE_BASEDIR=$base")
        fi
        # The launcher takes the settings as its first arguments (no env in between).
        launcher=("-DCMAKE_CXX_COMPILER_LAUNCHER=$PWD/scripts/compile-cached.sh;$(IFS=';'; echo "${env[*]}")")
    fi
    if [ ! -f "$builddir/build.ninja" ]; then
        cmake -S . -B "$builddir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${launcher[@]}" "$@" || return 1
    elif [ ${#launcher[@]} -gt 0 ] &&
        ! grep -qxF "CMAKE_CXX_COMPILER_LAUNCHER:UNINITIALIZED=${launcher[0]#-DCMAKE_CXX_COMPILER_LAUNCHER=}" \
            "$builddir/CMakeCache.txt" 2>/dev/null; then
        # A build folder configured with another launcher (by hand, or by an older copy of
        # this script) takes this one; its compiles come from the cache again.
        cmake -S . -B "$builddir" "${launcher[@]}" >/dev/null || return 1
    fi
}
