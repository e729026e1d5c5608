# Shared by the peer comparisons: tools, the zav binary, generated records.
# Sourced, not run.

peers_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
zav=${ZAV:-$peers_root/build/tools/zav/zav}

# Installs the Debian packages named, when their command is missing.
need() {
  local missing=() pair
  for pair in "$@"; do
    command -v "${pair%%:*}" >/dev/null 2>&1 || missing+=("${pair#*:}")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "missing packages; run: sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
}

# records FILE N: N tab-separated records "H00..H49  T00..T11  value  item",
# the same for the same N.
records() {
  mawk -v n="$2" 'BEGIN {
    srand(42)
    for (i = 0; i < n; i++)
      printf "H%02d\tT%02d\t%d\titem%06d\n", int(rand() * 50), int(rand() * 12),
             int(rand() * 10000), int(rand() * 1000000)
  }' > "$1"
}

[ -x "$zav" ] || { echo "build zav first (make build): $zav" >&2; exit 1; }
