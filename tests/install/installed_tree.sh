#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs both programs from it;
# checks the desktop entry, the manual page and the Debian package.
# Usage: installed_tree.sh BUILD_DIR
set -euo pipefail
build="$1"
source "$(dirname "$0")/../support/private_display.sh"

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/ombrelis bin/ombrelis-cli share/applications/ombrelis.desktop \
            share/icons/hicolor/scalable/apps/ombrelis.svg share/man/man1/ombrelis-cli.1; do
    [ -f "$prefix/$file" ] || fail "$file is not installed"
done

validation="$(desktop-file-validate "$prefix/share/applications/ombrelis.desktop" 2>&1)"
[ -z "$validation" ] || fail "the desktop entry does not validate: $validation"
warnings="$(groff -k -man -Tutf8 -ww -z "$prefix/share/man/man1/ombrelis-cli.1" 2>&1)"
[ -z "$warnings" ] || fail "the manual page has warnings: $warnings"

mkdir -p "$work/run" && cd "$work/run"
"$prefix/bin/ombrelis-cli" --key "clé" "l'été" "" "x" >/dev/null
"$prefix/bin/ombrelis-cli" --verify >/dev/null || fail "the installed ombrelis-cli made a listing it cannot verify"

start_window "$prefix/bin/ombrelis"
close_window

package_dir="$work/package"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$package_dir" >/dev/null 2>&1 || fail "cpack failed"
package="$(ls "$package_dir"/*.deb)"
depends="$(dpkg-deb -f "$package" Depends)"
for needed in libqt6widgets6 libqt6core6 fonts-liberation2; do
    [[ "$depends" == *"$needed"* ]] || fail "the package does not depend on $needed: $depends"
done
dpkg-deb -c "$package" >"$work/contents"
grep -q '\./usr/bin/ombrelis$' "$work/contents" || fail "the package holds no /usr/bin/ombrelis"
dpkg-deb -x "$package" "$work/unpacked"
"$work/unpacked/usr/bin/ombrelis-cli" --version | grep -q '^ombrelis-cli ' || fail "the packaged ombrelis-cli does not run"
if [ "$(id -u)" -eq 0 ]; then
    apt-get install --simulate --no-install-recommends "$package" >"$work/apt.log" 2>&1 \
        || { cat "$work/apt.log"; fail "the package cannot be installed on this system"; }
fi
echo "PASS: installed tree and Debian package"
