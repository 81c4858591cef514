#!/bin/bash
# SIGTERM or SIGINT a few milliseconds after the first output line of the
# maintenance tool's update of the sample SDK to the newer repository over
# file://: the signal lands while the metadata is fetched and the cache is
# updated. Each trial installs into a folder and a cache of its own, so that
# the update brings new cache items. A trial passes when the run was not
# killed by a signal of its own (a crash: SIGSEGV, SIGABRT, ...), ended
# canceled (3, saying nothing of updates) or done (0), the installation still
# reads back, and the cache is whole: no cache.lock left, and its item folders
# are the ones its manifest.json lists.
#
#   earlysignaltrials.sh <sample dir>
#       TRIALS=<n> (default 100), SEED=<n>, MIN_MS=3, MAX_MS=12,
#       SIGNALS="TERM INT"
#
# Prints one line per trial that failed, then the counts; exits 1 when a
# trial failed.
set -u

sample=$(cd "${1:?sample directory}" && pwd)
trials=${TRIALS:-100}
RANDOM=${SEED:-$$}
min_ms=${MIN_MS:-3}
max_ms=${MAX_MS:-12}
signals=(${SIGNALS:-TERM INT})
installer="$sample/sample-installer"
v2="file://$sample/repository-v2"
work=$(mktemp -d "${TMPDIR:-/tmp}/earlysignaltrials-XXXXXX")
[ -n "${KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
export TMPDIR="$work"

passed=0
failed=0
deaths=0
canceled=0
finished=0

. "$(dirname "${BASH_SOURCE[0]}")/trialhelpers.sh"

# The folders beside the manifest are the items it lists; nobody holds the lock.
cache_whole() {
    local cache=$1
    [ ! -e "$cache/cache.lock" ] || { echo "cache.lock left"; return 1; }
    [ -f "$cache/manifest.json" ] || return 0
    local listed folders
    listed=$(python3 -c 'import json,sys; print("\n".join(sorted(json.load(open(sys.argv[1]))["items"])))' \
        "$cache/manifest.json") || { echo "unreadable manifest"; return 1; }
    folders=$(find "$cache" -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort)
    [ "$listed" = "$folders" ] || { echo "manifest lists [$listed], folders are [$folders]"; return 1; }
}

trial() {
    local n=$1
    local dir="$work/t$n" root="$work/t$n/SampleSDK" cache="$work/t$n/cache"
    mkdir -p "$dir"
    if ! "$installer" install --root "$root" --cache-path "$cache" --accept-licenses \
            --confirm-command </dev/null >"$dir/install.log" 2>&1; then
        echo "trial $n: setup failed"
        failed=$((failed + 1))
        return
    fi
    local delay=$((min_ms + RANDOM % (max_ms - min_ms + 1)))
    local signal=${signals[RANDOM % ${#signals[@]}]}
    mkfifo "$dir/out"
    "$root/maintenancetool" update --set-temp-repository "$v2" --cache-path "$cache" \
        --accept-licenses --confirm-command </dev/null >"$dir/out" 2>&1 &
    local pid=$!
    exec 3<"$dir/out"
    local first=""
    IFS= read -r first <&3
    sleep "0.$(printf '%03d' "$delay")"
    signal_child "$signal" "$pid"
    { printf '%s\n' "$first"; cat <&3; } >"$dir/update.log"
    exec 3<&-
    wait "$pid"
    local status=$?
    local verdict=whole reason=""
    if [ "$status" -gt 128 ]; then
        deaths=$((deaths + 1))
        verdict=broken
        reason="killed by signal $((status - 128))"
    elif [ "$status" -eq 3 ]; then
        canceled=$((canceled + 1))
    elif [ "$status" -eq 0 ]; then
        finished=$((finished + 1))
    else
        verdict=broken
        reason="exit status $status"
    fi
    # Updates were there: a canceled fetch says only that it was canceled.
    if [ "$status" -eq 3 ] && grep -q "No updates available" "$dir/update.log"; then
        verdict=broken
        reason="$reason; canceled, yet said no updates were available"
    fi
    if grep -q "destroying locked mutex" "$dir/update.log"; then
        verdict=broken
        reason="$reason; a mutex destroyed while locked"
    fi
    local broken_cache
    if ! broken_cache=$(cache_whole "$cache"); then
        verdict=broken
        reason="$reason; $broken_cache"
    fi
    if ! "$root/maintenancetool" list --cache-path "$cache" </dev/null >"$dir/list.log" 2>&1 \
            || ! grep -q 'name="sample.tools"' "$dir/list.log"; then
        verdict=broken
        reason="$reason; the installation does not read back"
    fi
    [ $verdict = whole ] || echo "trial $n: SIG$signal ${delay}ms after the first line: ${reason#; }"
    tally_trial "$dir" 20
}

for ((n = 0; n < trials; n++)); do
    trial "$n"
done
echo "signals ${min_ms}-${max_ms}ms after the first output line: $trials runs," \
    "$canceled canceled, $finished finished first, $deaths killed by a signal"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
