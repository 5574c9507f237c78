# Shared by the project's commands: installs what is missing from Debian's
# packages and fetches the pinned JUCE tree. Sourced, not run.

repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

build_packages=(
    cmake ninja-build pkg-config dpkg-dev g++ gpgv
    libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libxcomposite-dev
    libfreetype-dev libfontconfig1-dev libpng-dev libjpeg-dev zlib1g-dev
)
test_packages=(
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth openbox x11-utils fonts-dejavu-core
)

as_root() {
    if [[ "$(id -u)" -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

ensure_packages() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if (( ${#missing[@]} )); then
        echo "installing: ${missing[*]}" >&2
        as_root apt-get update -q >&2 || true
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
    fi
}

juce_dir() {
    if [[ -n "${VESK_JUCE_DIR:-}" ]]; then
        echo "$VESK_JUCE_DIR"
    else
        "$repo_root/cmake/fetch-juce.sh"
    fi
}

jobs_count() {
    nproc 2>/dev/null || echo 2
}

compiler_launcher_args() {
    if command -v ccache >/dev/null 2>&1; then
        echo "-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
    fi
}
