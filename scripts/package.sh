#!/usr/bin/env bash
# Makes the release packages in PACKAGES with CPack: the Debian package from
# the Linux build tree, and one ZIP holding both Windows build trees (x86/,
# x64/).
#
#   scripts/package.sh LINUX_BUILD WIN32_BUILD WIN64_BUILD PACKAGES
set -euo pipefail
linux=$(cd "$1" && pwd) win32=$(cd "$2" && pwd) win64=$(cd "$3" && pwd)
mkdir -p "$4"
out=$(cd "$4" && pwd)
log=$out/cpack.log
: >"$log"
run() { "$@" >>"$log" 2>&1 || { cat "$log" >&2; exit 1; }; }
run cpack -G DEB --config "$linux/CPackConfig.cmake" -B "$out"
run cpack -G ZIP --config "$win64/CPackConfig.cmake" -B "$out" \
  -D "CPACK_INSTALL_CMAKE_PROJECTS=$win32;zavlib;ALL;/x86;$win64;zavlib;ALL;/x64"
rm -rf "$out/_CPack_Packages"
ls "$out"/*.deb "$out"/*.zip | sed 's|^|package: |'
