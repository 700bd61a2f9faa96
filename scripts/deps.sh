# Sourced by run.sh, test.sh and the Windows build scripts: installs the Debian packages that are
# missing, and fetches Debian source packages.
# Usage: install_missing package...

install_missing() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo=(sudo)
        else
            echo "Missing packages and no root or sudo to install them: ${missing[*]}" >&2
            return 1
        fi
    fi
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq </dev/null || return 1
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" </dev/null || return 1
}

# Runs a command as root: directly when root, else through sudo.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Fetches Debian source packages into a folder, through a deb-src entry beside the machine's own
# sources (same archive and suites) that is there only while they are fetched.
# Usage: fetch_debian_sources TAG FOLDER name=version...
# TAG names the entry, one per caller, so that two builds at once never remove each other's. A
# caller's EXIT trap calls drop_debian_sources, for a fetch that was interrupted.
debian_sources_entry=
drop_debian_sources() {
    [ -n "$debian_sources_entry" ] || return 0
    as_root rm -f "$debian_sources_entry"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 update -qq </dev/null || true
    debian_sources_entry=
}
fetch_debian_sources() {
    local tag=$1 folder=$2 package reachable=1
    shift 2
    for package in "$@"; do
        apt-get source --print-uris "$package" >/dev/null 2>&1 || reachable=0
    done
    if [ "$reachable" -eq 0 ]; then
        local system_sources=/etc/apt/sources.list.d/debian.sources
        if [ ! -f "$system_sources" ]; then
            echo "no $system_sources to take the archive from; add a deb-src entry for $* by hand" >&2
            return 1
        fi
        debian_sources_entry=/etc/apt/sources.list.d/qirnwosk-$tag-source.sources
        sed 's/^Types:.*/Types: deb-src/' "$system_sources" | as_root tee "$debian_sources_entry" >/dev/null &&
            as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 update -qq </dev/null ||
            { drop_debian_sources; return 1; }
    fi
    if ! (cd "$folder" && apt-get source -qq "$@" >"$folder/source.log" 2>&1); then
        cat "$folder/source.log" >&2
        drop_debian_sources
        return 1
    fi
    drop_debian_sources
}

# What building and running the program needs, and building its Debian package (cpack -G DEB
# runs dpkg-shlibdeps, from dpkg-dev).
BUILD_PACKAGES=(
    cmake g++ ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libsndfile1-dev libpulse-dev libfontconfig-dev libx11-dev libx11-xcb-dev libxkbfile-dev libxdamage-dev libxtst-dev
    fonts-liberation dpkg-dev libsodium-dev libxlsxwriter-dev
)

# What the tests need on top: a virtual display, window managers and panels (and the Xfce, MATE,
# KDE Plasma, Cinnamon and GNOME desktops' own parts, with their keyboard tools), sound servers,
# tools to drive and watch the program from outside, wine with mingw for the Win32 layer,
# msitools (wixl) for the Windows installer, and a second reader of the report's spreadsheet
# (openpyxl, LibreOffice Calc).
TEST_PACKAGES=(
    xvfb xauth xdotool openbox tint2 xfce4-panel x11-utils x11-xkb-utils xkb-data procps
    xfwm4 xfce4-settings xfce4-xkb-plugin marco mate-panel mate-settings-daemon
    kwin-x11 plasma-workspace kded5 plasma-desktop cinnamon cinnamon-settings-daemon muffin
    gnome-shell mutter gnome-settings-daemon libglib2.0-bin dconf-service cage xwayland
    pulseaudio pulseaudio-utils pipewire pipewire-pulse wireplumber sox imagemagick strace poppler-utils
    wine wine64 g++-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix unzip autoconf automake libtool make
    wixl msitools
    debootstrap lintian desktop-file-utils dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0
    orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng locales
    python3-openpyxl libreoffice-calc-nogui
)

# Configures and builds into build/ (or $BUILD_DIR).
build_program() {
    local top build
    top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    build=${BUILD_DIR:-$top/build}
    cmake -S "$top" -B "$build" -G Ninja "$@" || return 1
    cmake --build "$build" --parallel || return 1
}
