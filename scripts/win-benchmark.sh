#!/usr/bin/env bash
# Builds Google Benchmark for a Windows build tree (Debian ships no mingw-w64
# build of it) from Debian's source package, installs it into
# BUILD/benchmark, and builds the tree's benchmark program bin/zav_bench.exe
# with it. The source comes through `apt-get source`, with the system's own
# Debian entries read as source entries in a private apt state under
# BUILD/benchmark-apt: the system's apt setup is left as it is. Once built,
# later runs only build zav_bench.exe.
#
#   scripts/win-benchmark.sh BUILD_DIR      (build-win32 or build-win64)
set -euo pipefail
build=$(cd "${1:?usage: win-benchmark.sh BUILD_DIR}" && pwd)
jobs=${JOBS:-4}
toolchain=$(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
if [ -z "$toolchain" ]; then
  echo "win-benchmark: $build is no Windows build tree (make build-win32 build-win64)" >&2
  exit 2
fi
# The Makefile names the toolchain file relative to the sources; the
# benchmark's own build needs its full path.
case $toolchain in
  /*) ;;
  *) toolchain=$(sed -n 's/^CMAKE_HOME_DIRECTORY:[A-Z]*=//p' "$build/CMakeCache.txt")/$toolchain ;;
esac
prefix=$build/benchmark
apt=$build/benchmark-apt
log=$build/benchmark.log

if [ ! -f "$prefix/lib/cmake/benchmark/benchmarkConfig.cmake" ]; then
  : >"$log"
  run() { "$@" >>"$log" 2>&1 || { tail -n 30 "$log" >&2; exit 1; }; }
  rm -rf "$apt" && mkdir -p "$apt/parts" "$apt/lists/partial" "$apt/source"
  : >"$apt/none.list"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt/parts/$(basename "$f")"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && sed -n 's/^deb[[:space:]]/deb-src /p' "$f" >"$apt/parts/$(basename "$f")"
  done
  opts=(-q -o "Dir::Etc::SourceList=$apt/none.list" -o "Dir::Etc::SourceParts=$apt/parts"
        -o "Dir::State::Lists=$apt/lists")
  echo "win-benchmark: Google Benchmark from Debian's source package, for $(basename "$build")"
  run apt-get "${opts[@]}" update
  (cd "$apt/source" && run apt-get "${opts[@]}" source benchmark)
  src=$(find "$apt/source" -mindepth 1 -maxdepth 1 -type d -name 'benchmark-*' | head -n 1)
  [ -n "$src" ] || { echo "win-benchmark: no source unpacked (see $log)" >&2; exit 1; }
  # Its version would come from git; the source package has none.
  run cmake -S "$src" -B "$apt/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DGIT_VERSION=0.0.0 -DBUILD_SHARED_LIBS=OFF \
    -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
    -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_INSTALL_DOCS=OFF -DCMAKE_INSTALL_PREFIX="$prefix"
  run cmake --build "$apt/build" -j "$jobs"
  run cmake --install "$apt/build"
fi
cmake "$build" -Dbenchmark_DIR="$prefix/lib/cmake/benchmark" >/dev/null
cmake --build "$build" -j "$jobs" --target zav_bench -- --quiet
echo "win-benchmark: $build/bin/zav_bench.exe"
