# Shared by bench/peers.sh and the scripts in bench/peers/ (sourced, not run).
#
#   need_packages PKG...   installs the Debian packages that are missing
#                          (apt-get as root; otherwise prints the command)
#   zav_build              builds the Release tree once; sets ZAV and
#                          ZAV_GENTABLE unless they are set already
#   bench_table ROWS       prints the path of the generated table of ROWS
#                          rows (bench/table.h, LF line ends), made once
#   ratio A B              prints A / B with two decimals

ZAV_ROOT=${ZAV_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
ZAV_BUILD=${ZAV_BUILD:-$ZAV_ROOT/build}
ZAV_BENCH_DATA=${ZAV_BENCH_DATA:-$ZAV_BUILD/bench-data}

need_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "installing: ${missing[*]}" >&2
    DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "missing packages; run: sudo apt-get install -y ${missing[*]}" >&2
    return 1
  fi
}

zav_build() {
  if [ -z "${ZAV:-}" ] || [ -z "${ZAV_GENTABLE:-}" ]; then
    "$ZAV_ROOT/scripts/deps.sh"
    cmake -S "$ZAV_ROOT" -B "$ZAV_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$ZAV_BUILD" -- --quiet
    export ZAV=${ZAV:-$ZAV_BUILD/tools/zav/zav}
    export ZAV_GENTABLE=${ZAV_GENTABLE:-$ZAV_BUILD/bench/zav_gentable}
  fi
}

bench_table() {
  local file=$ZAV_BENCH_DATA/table-$1.tsv
  if [ ! -s "$file" ]; then
    mkdir -p "$ZAV_BENCH_DATA"
    "$ZAV_GENTABLE" "$1" >"$file.tmp" && mv "$file.tmp" "$file"
  fi
  echo "$file"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# Times "-n NAME COMMAND" pairs, zav's among them, with hyperfine in one run;
# prints each mean and its ratio to zav's, then the fastest peer's ratio.
#   time_against_peers LABEL -n zav CMD -n PEER CMD ...
time_against_peers() {
  local label=$1 csv name mean zav_mean fastest= fastest_name=
  shift
  csv=$(mktemp)
  hyperfine --style basic --warmup 1 --min-runs 5 --export-csv "$csv" "$@" >"$csv.log" 2>&1 ||
    { cat "$csv.log" >&2; rm -f "$csv" "$csv.log"; exit 1; }
  # command,mean,stddev,median,user,system,min,max
  zav_mean=$(awk -F, '$1 == "zav" { print $2 }' "$csv")
  printf '%-10s %10s %14s\n' "$label" "mean (s)" "time / zav's"
  while IFS=, read -r name mean _; do
    [ "$name" = command ] && continue
    printf '%-10s %10.4f %14s\n' "$name" "$mean" "$(ratio "$mean" "$zav_mean")"
    if [ "$name" != zav ] && { [ -z "$fastest" ] || awk -v a="$mean" -v b="$fastest" 'BEGIN { exit !(a < b) }'; }; then
      fastest=$mean fastest_name=$name
    fi
  done <"$csv"
  rm -f "$csv" "$csv.log"
  echo "$label: fastest peer $fastest_name, $(ratio "$fastest" "$zav_mean") x zav's time (target: 2 or more)"
}
