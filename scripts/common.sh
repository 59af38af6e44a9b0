# What scripts/run and scripts/test share: the Debian packages and the CMake build.
# Sourced, not run.

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

build_packages=(build-essential cmake ninja-build pkg-config qt6-base-dev libgl-dev
                libgtest-dev libgmock-dev libbenchmark-dev)
# scripts/run and the screenshot: fonts drawn to the widths of the window's own families.
desktop_packages=(fonts-liberation2)
# scripts/fuzz: clang and its fuzzer runtime (libFuzzer and the sanitizers).
fuzz_packages=(clang libclang-rt-14-dev)

# Installs the packages that are missing, through sudo when not root.
ensure_packages() {
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
}

# build_config DIR [cmake options...]: configures once, then builds.
build_config() {
    local dir=$1
    shift
    cmake -S "$repo" -B "$dir" -G Ninja "$@"
    cmake --build "$dir" -j "$(nproc)"
}
