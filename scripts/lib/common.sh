# Shared by the scripts: the packages the project needs and one configure-build step.
# shellcheck shell=bash

RCTERM_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# Debian 12 packages: toolchain and the formatter, test and benchmark libraries, Qt 6 Widgets,
# libftdi1 with pkg-config that finds it, and the X server, window manager and window tool of
# the tests that run under a window manager; ser2net, the serial-over-network server that the
# remote-station tests reach the simulator through.
RCTERM_PACKAGES=(
    cmake ninja-build g++ clang libclang-rt-14-dev clang-format git
    libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev qt6-qpa-plugins libgl-dev libftdi1-dev pkg-config
    xvfb openbox wmctrl
    groff-base desktop-file-utils appstream librsvg2-bin x11-utils
    dpkg-dev file lintian ser2net
)

# Installs what is missing when run as root; otherwise names the command and stops.
ensure_packages() {
    local missing=() pkg
    for pkg in "${RCTERM_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages: ${missing[*]}" >&2
        echo "Install them with:  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# configure_and_build DIR [cmake options...]
configure_and_build() {
    local dir=$1
    shift
    cmake -S "$RCTERM_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    cmake --build "$dir" -j "$(nproc)"
}
