#!/usr/bin/env bash
# Installs the Debian packages that Ombrelis needs, only when some are missing.
# Usage: tools/install-packages.sh run|test|bench
set -euo pipefail

run_packages=(build-essential cmake qt6-base-dev libgl-dev fonts-liberation2)
bench_packages=("${run_packages[@]}" libbenchmark-dev libvectorscan-dev hyperfine time xvfb python3 grep)
test_packages=("${run_packages[@]}" libbenchmark-dev libvectorscan-dev libgtest-dev clang libclang-rt-14-dev fp-compiler lazarus-ide-2.2 lcl-2.2 lcl-gtk2-2.2 xvfb xdotool xclip strace acl x11-xserver-utils x11-utils openbox dbus-daemon xfce4-clipman at-spi2-core gir1.2-atspi-2.0 python3-gi desktop-file-utils dpkg-dev groff-base wine64 fpc-source xxd)

case "${1:-}" in
    run) wanted=("${run_packages[@]}") ;;
    test) wanted=("${test_packages[@]}") ;;
    bench) wanted=("${bench_packages[@]}") ;;
    *) echo "usage: $0 run|test|bench" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
echo "Installation de : ${missing[*]}"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
