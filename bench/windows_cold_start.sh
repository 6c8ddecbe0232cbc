#!/usr/bin/env bash
# The Windows reader's start under Wine: the program (build-windows/bin, or the folder given)
# started RUNS times (default 5) in a fresh Wine prefix on a private X server, each time from
# the launch of `wine` to the splash screen's first painted frame and to the home screen's, as
# the start-up probe (DUSAR_STARTUP_PROBE) reports them. The first start in the new prefix is
# the cold one; Wine's own preparation of the prefix (wineboot) is not counted.
set -euo pipefail
bin=${1:-build-windows/bin}
runs=${RUNS:-5}
program=$(cd "$bin" && pwd)/windows_dusarkalvora.exe
[ -f "$program" ] || { echo "windows_cold_start: no $program (scripts/build-windows)" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=
cleanup() {
    WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
read -r number <"$work/display"
export DISPLAY=:$number
# What the Linux benchmarks set is not for this program.
unset QT_QPA_PLATFORM DUSAR_ASSETS_ROOT DUSAR_BENCH_DATA
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$HOME"
# No publisher here: the catalogue request fails at once and the home screen shows the cache.
export DUSAR_API_BASE_URL=http://127.0.0.1:9/ DUSAR_SITE_URL=http://127.0.0.1:9/
wineboot -i >/dev/null 2>&1
wineserver -w

splash=()
home=()
for i in $(seq 1 "$runs"); do
    out=$(DUSAR_STARTUP_PROBE=$(date +%s%N) wine "$program" 2>&1 >/dev/null | tr -d '\r' || true)
    s=$(printf '%s\n' "$out" | sed -n 's/^startup-probe: splash-painted \([0-9.]*\).*/\1/p')
    h=$(printf '%s\n' "$out" | sed -n 's/^startup-probe: home-painted \([0-9.]*\).*/\1/p')
    rss=$(printf '%s\n' "$out" | sed -n 's/^startup-probe: home-painted .* rss-kb \([0-9-]*\).*/\1/p')
    if [ -z "$s" ] || [ -z "$h" ]; then
        echo "windows_cold_start: run $i reported no frames:" >&2
        printf '%s\n' "$out" | tail -n 20 >&2
        exit 1
    fi
    label=warm
    [ "$i" -eq 1 ] && label=cold
    printf 'windows %-4s run %d: splash %8.1f ms  home %8.1f ms  working set %s kB\n' \
        "$label" "$i" "$s" "$h" "$rss"
    splash+=("$s")
    home+=("$h")
    wineserver -w
done
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
echo "windows under Wine: splash median $(median "${splash[@]}") ms, home median $(median "${home[@]}") ms (of $runs)"
