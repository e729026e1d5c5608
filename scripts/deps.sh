#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
# As root it runs apt-get; otherwise it prints the commands to run.
#
# The Windows builds need the mingw-w64 cross compilers (the -posix thread
# model: std::mutex and std::thread), GoogleTest's sources to build it with
# them, Wine to run the tests, and for 32-bit programs Wine of the i386
# architecture, which has to be enabled first.
set -euo pipefail
packages=(cmake ninja-build make gcc g++ clang libclang-rt-14-dev pkg-config
          libgtest-dev libbenchmark-dev libcairo2-dev fonts-dejavu-core libexpat1-dev binutils
          libtsan2 llvm  # libtsan2: make test-tsan; llvm: llvm-symbolizer, for readable reports
          googletest g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
          binutils-mingw-w64-i686 binutils-mingw-w64-x86-64 wine wine64 wine32:i386
          zip unzip dpkg-dev file util-linux)  # file: CPack's .deb
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
need_i386=0
dpkg --print-foreign-architectures | grep -qx i386 || need_i386=1
if [ "$(id -u)" -eq 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  [ "$need_i386" -eq 1 ] && dpkg --add-architecture i386
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
else
  {
    echo "missing packages; run:"
    [ "$need_i386" -eq 1 ] && echo "  sudo dpkg --add-architecture i386 && sudo apt-get update"
    echo "  sudo apt-get install -y ${missing[*]}"
  } >&2
  exit 1
fi
