# Sourced by the kill trials: timing a run and killing one at a random moment.

# Wall time of a command in milliseconds, to spread the kills over it.
duration_ms() {
    local start end
    start=$(date +%s%N)
    "$@"
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}

# start_and_kill <max ms> <log> <command...>: prints the delay and 1 when the
# process was still running at the kill.
start_and_kill() {
    local max=$1 log=$2
    shift 2
    local delay=$((RANDOM * 32768 + RANDOM))
    delay=$((delay % (max + 1)))
    "$@" </dev/null >"$log" 2>&1 &
    local pid=$! hit=0
    sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
    kill -KILL "$pid" 2>/dev/null && hit=1
    wait "$pid" 2>/dev/null
    echo "$delay $hit"
}
