#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
# As root it runs apt-get; otherwise it prints the one command to run.
set -euo pipefail
packages=(cmake ninja-build make gcc g++ clang libclang-rt-14-dev pkg-config
          libgtest-dev libbenchmark-dev libcairo2-dev fonts-dejavu-core libexpat1-dev binutils
          libtsan2 llvm)  # libtsan2: make test-tsan; llvm: llvm-symbolizer, for readable reports
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
else
  echo "missing packages; run: sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
