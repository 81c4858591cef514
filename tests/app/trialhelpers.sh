# Sourced by the kill trials: timing a run, killing or signalling one at a
# random moment, and counting a trial.

# Wall time of a command in milliseconds, to spread the kills over it.
duration_ms() {
    local start end
    start=$(date +%s%N)
    "$@"
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}

# signal_child <signal> <pid>: signals the process only while it is still a
# child of this shell. Once bash has reaped a finished child its number is
# free, and a process of another test (an X server, a web server) may have
# it by the time a trial's signal goes out.
signal_child() {
    local stat fields
    read -r stat 2>/dev/null <"/proc/$2/stat" || return 1
    # The name in the second field may hold spaces; the parent follows the state.
    read -r -a fields <<<"${stat##*) }"
    [ "${fields[1]}" = "$BASHPID" ] || return 1
    kill -"$1" "$2" 2>/dev/null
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
    signal_child KILL "$pid" && hit=1
    wait "$pid" 2>/dev/null
    echo "$delay $hit"
}

# start_and_signal <max ms> <log> <command...>: the same with one of SIGINT,
# SIGTERM and SIGHUP at random, and the same signal again shortly after;
# prints the delay, 1 when the process was still running at the first
# signal, the signal and the exit status.
start_and_signal() {
    local max=$1 log=$2
    shift 2
    local delay=$((RANDOM * 32768 + RANDOM))
    delay=$((delay % (max + 1)))
    local names=(INT TERM HUP)
    local signal=${names[RANDOM % 3]}
    "$@" </dev/null >"$log" 2>&1 &
    local pid=$! hit=0
    sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
    signal_child "$signal" "$pid" && hit=1
    sleep 0.05
    signal_child "$signal" "$pid"
    wait "$pid"
    echo "$delay $hit $signal $?"
}

# tally_trial <dir> <lines> [root]: counts the trial as passed or failed by
# $verdict. A passed trial's folder goes; a failed one keeps its logs, whose
# last <lines> lines are printed, and the installation at root as "SDK".
tally_trial() {
    local dir=$1 lines=$2 root=${3:-}
    if [ "$verdict" = whole ]; then
        passed=$((passed + 1))
        rm -rf "$dir"
        return
    fi
    failed=$((failed + 1))
    for log in "$dir"/*.log; do
        echo "--- $log"
        tail -n "$lines" "$log"
    done
    [ -z "$root" ] || mv "$root" "$dir/SDK" 2>/dev/null
}
