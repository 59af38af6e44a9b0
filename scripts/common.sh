# What the scripts share: the Debian packages, the job count and the builds by preset
# (CMakePresets.json). Sourced, not run.
#   JOBS  how many compile and test jobs run at once (the number of processors)

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${JOBS:-$(nproc)}

build_packages=(build-essential cmake ninja-build pkg-config qt6-base-dev libgl-dev
                libgtest-dev libgmock-dev libbenchmark-dev
                libfuse3-dev fuse3) # the tests' share that stops answering (tests/support/held_fs)
# scripts/run and the screenshot: fonts drawn to the widths of the window's own families.
desktop_packages=(fonts-liberation2)

# Installs the packages that are missing: with apt-get as root, through sudo otherwise. Where
# neither can, names them and fails.
ensure_packages() {
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null; then
            echo "Missing Debian packages; install them as root with:" >&2
            echo "    apt-get install ${missing[*]}" >&2
            return 1
        fi
        sudo=(sudo)
    fi
    if ! command -v apt-get >/dev/null; then
        echo "Missing packages (no apt-get here to install them): ${missing[*]}" >&2
        return 1
    fi
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    # through env, as sudo drops the caller's environment
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
        -o DPkg::Lock::Timeout=900 --no-install-recommends "${missing[@]}"
}

# The fuzzer and sanitizer runtime of the clang that is installed, else of the one apt would
# install.
clang_runtime_package() {
    local major=""
    if command -v clang >/dev/null; then
        major=$(clang -dumpversion | cut -d. -f1)
    elif command -v apt-cache >/dev/null; then
        major=$(apt-cache depends clang 2>/dev/null |
            sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n1)
    fi
    if [ -n "$major" ]; then
        echo "libclang-rt-$major-dev"
    else
        echo libclang-rt-dev # Debian's default clang
    fi
}

# check WHAT COMMAND...: runs the command and says whether it held; failures counts those that
# did not (the trials of the packages).
failures=0
check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
    else
        echo "FAILED: $what"
        failures=$((failures + 1))
    fi
}

# build_preset NAME: configures with the preset NAME once, then builds it.
build_preset() {
    (cd "$repo" && cmake --preset "$1" && cmake --build --preset "$1" -j "$jobs")
}
