# Shared by bench/peers.sh and the scripts in bench/peers/ (sourced, not run).
#
#   need_packages PKG...   installs the Debian packages that are missing
#                          (apt-get as root; otherwise prints the command)
#   zav_build              builds the Release tree once; sets ZAV and
#                          ZAV_GENTABLE unless they are set already
#   bench_table ROWS       prints the path of the generated table of ROWS
#                          rows (bench/table.h, LF line ends), made once
#   sales_table ROWS       prints the path of the sales table of ROWS rows
#                          (LF line ends), made once; its CR LF twin, which
#                          zav reads, is the same path with .crlf added
#   ratio A B              prints A / B with two decimals
#   time_against_peers     times zav (also with one thread) and its peers in
#                          one hyperfine run
#   duckdb_ms SQL          DuckDB's in-process time of SQL, in ms
#   peak_mib CMD           the peak resident memory of CMD, in MiB
#   peer_row ...           one row of the table that bench/peers.sh prints

ZAV_ROOT=${ZAV_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
ZAV_BUILD=${ZAV_BUILD:-$ZAV_ROOT/build}
ZAV_BENCH_DATA=${ZAV_BENCH_DATA:-$ZAV_BUILD/bench-data}
# DuckDB's node package lives outside the tree, installed on first use.
ZAV_PEERS_CACHE=${ZAV_PEERS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zavlib-peers}
ZAV_DUCKDB_PACKAGE=${ZAV_DUCKDB_PACKAGE:-@duckdb/node-api@1.5.6-r.1}
export LC_ALL=C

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

# region, month, product, units 0-999, revenue with two decimals, rep; the
# same bytes on every run (gawk with a fixed seed).
sales_table() {
  local file=$ZAV_BENCH_DATA/sales-$1.tsv
  if [ ! -s "$file" ] || [ ! -s "$file.crlf" ]; then
    mkdir -p "$ZAV_BENCH_DATA"
    gawk -v rows="$1" 'BEGIN {
      srand(4242); split("North East West South", reg, " ")
      split("Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec", mon, " ")
      split("Widget Gadget Gizmo Doohickey Sprocket Flange Grommet Bracket", pro, " ")
      split("Ann Bob Cid Dee Eve Fay Gus Hal", rep, " ")
      for (r = 0; r < rows; r++)
        printf "%s\t%s\t%s\t%d\t%d.%02d\t%s\n", reg[int(rand() * 4) + 1], mon[int(rand() * 12) + 1],
          pro[int(rand() * 8) + 1], int(rand() * 1000), int(rand() * 100000) + 1, int(rand() * 100),
          rep[int(rand() * 8) + 1]
    }' >"$file.tmp" && mv "$file.tmp" "$file"
    sed 's/$/\r/' "$file" >"$file.crlf.tmp" && mv "$file.crlf.tmp" "$file.crlf"
  fi
  echo "$file"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

# zav's command "$ZAV NAME ARGS..." with one thread: "$ZAV NAME --threads 1
# ARGS...".
one_thread() {
  local rest=${1#"$ZAV "}
  [ "$rest" != "$1" ] || { echo "peers: not a zav command: $1" >&2; exit 1; }
  case $rest in
    *" "*) echo "$ZAV ${rest%% *} --threads 1 ${rest#* }" ;;
    *) echo "$ZAV $rest --threads 1" ;;
  esac
}

# Times "-n NAME COMMAND" pairs, zav's among them, with hyperfine in one run;
# prints each mean and its ratio to zav's, then the fastest peer's ratio.
# zav's command also runs with one thread ("zav 1 thread"), its output
# first compared byte for byte with the default run's (which the script
# has compared with the peers'); a command without --threads runs on one
# thread anyway, and its time counts for both. PEERS_ONE_THREAD=0 leaves
# the one-thread run out.
# Leaves zav's mean in ZAV_MEAN, its one-thread mean in ZAV1_MEAN (empty
# when left out) and the fastest peer in FASTEST_NAME and FASTEST_MEAN
# (seconds).
#   time_against_peers LABEL -n zav CMD -n PEER CMD ...
time_against_peers() {
  local label=$1 csv name mean zav_cmd= args=() single sub
  shift
  args=("$@")
  while [ $# -gt 0 ]; do
    [ "$1" = -n ] && [ "${2:-}" = zav ] && zav_cmd=${3:-}
    shift
  done
  if [ -n "$zav_cmd" ] && [ "${PEERS_ONE_THREAD:-1}" != 0 ]; then
    single=$(one_thread "$zav_cmd")
    sub=${zav_cmd#"$ZAV "}
    # A command without --threads always runs on one thread. The outputs
    # are read whole (their digests compared), so neither writer meets a
    # closed pipe.
    if ! "$ZAV" "${sub%% *}" --help 2>&1 | grep -q -- --threads; then
      single=
    elif ! cmp -s <(bash -c "$zav_cmd" | md5sum) <(bash -c "$single" | md5sum); then
      echo "$label: zav's output with one thread differs from its default run's" >&2
      exit 1
    fi
    [ -z "$single" ] || args+=(-n "zav 1 thread" "$single")
  fi
  csv=$(mktemp)
  hyperfine --style basic --warmup 1 --min-runs "${RUNS:-5}" --export-csv "$csv" "${args[@]}" >"$csv.log" 2>&1 ||
    { cat "$csv.log" >&2; rm -f "$csv" "$csv.log"; exit 1; }
  # command,mean,stddev,median,user,system,min,max
  ZAV_MEAN=$(awk -F, '$1 == "zav" { print $2 }' "$csv")
  ZAV1_MEAN=$(awk -F, '$1 == "zav 1 thread" { print $2 }' "$csv")
  [ -n "$ZAV1_MEAN" ] || [ "${PEERS_ONE_THREAD:-1}" = 0 ] || ZAV1_MEAN=$ZAV_MEAN
  FASTEST_NAME= FASTEST_MEAN=
  printf '%-18s %10s %14s\n' "$label" "mean (ms)" "time / zav's"
  while IFS=, read -r name mean _; do
    [ "$name" = command ] && continue
    printf '%-18s %10.1f %14s\n' "$name" "$(awk -v m="$mean" 'BEGIN { print m * 1000 }')" \
      "$(ratio "$mean" "$ZAV_MEAN")"
    if [ "$name" != zav ] && [ "$name" != "zav 1 thread" ] && { [ -z "$FASTEST_MEAN" ] || awk -v a="$mean" -v b="$FASTEST_MEAN" 'BEGIN { exit !(a < b) }'; }; then
      FASTEST_MEAN=$mean FASTEST_NAME=$name
    fi
  done <"$csv"
  rm -f "$csv" "$csv.log"
  [ -z "$FASTEST_NAME" ] ||
    echo "$label: fastest peer $FASTEST_NAME, $(ratio "$FASTEST_MEAN" "$ZAV_MEAN") x zav's time"
}

# Installs DuckDB's node package into the cache folder when it is missing;
# false (DuckDB left out) without node and npm.
need_duckdb() {
  [ -d "$ZAV_PEERS_CACHE/node_modules/@duckdb/node-api" ] && return 0
  command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1 ||
    { echo "DuckDB left out: node and npm are missing" >&2; return 1; }
  mkdir -p "$ZAV_PEERS_CACHE"
  echo "installing $ZAV_DUCKDB_PACKAGE into $ZAV_PEERS_CACHE" >&2
  npm install --prefix "$ZAV_PEERS_CACHE" --no-audit --no-fund --silent "$ZAV_DUCKDB_PACKAGE" >&2
}

# DuckDB's median time in ms of SQL (which writes its own result), run in one
# node process: RUNS (default 5) after a first run.
duckdb_ms() {
  node "$ZAV_ROOT/bench/peers/duckdb.mjs" "$ZAV_PEERS_CACHE" "${RUNS:-5}" "$1"
}

# DuckDB's reader for the sales table, the columns named c1..c6; revenue as
# a decimal, so that it prints as the file writes it.
duckdb_sales() {
  printf "read_csv('%s', delim='\\\\t', header=false, columns={'c1':'VARCHAR','c2':'VARCHAR','c3':'VARCHAR','c4':'INTEGER','c5':'DECIMAL(12,2)','c6':'VARCHAR'})" "$1"
}

peak_mib() {
  local log
  log=$(mktemp)
  /usr/bin/time -v bash -c "$1 >/dev/null" 2>"$log"
  awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); printf "%d", $2 / 1024 }' "$log"
  rm -f "$log"
}

# Appends one row of the summary table when bench/peers.sh asked for it
# (PEERS_ROWS names the file): task, zav's seconds, the fastest file tool and
# its seconds, DuckDB's milliseconds (or -), zav's peak memory in MiB; then
# zav's one-thread seconds of the last time_against_peers (or -).
peer_row() {
  [ -n "${PEERS_ROWS:-}" ] || return 0
  printf '%s|%s|%s|%s|%s|%s|%s\n' "$@" "${ZAV1_MEAN:--}" >>"$PEERS_ROWS"
}
