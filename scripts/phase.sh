# Helpers the scripts source: phase labels, their times, and output that shows
# where it matters.

# Each phase's wall time and the CPU time (user + system) of the commands it
# ran go to the file PHASE_TIMES names, one line each; a script that calls
# another exports it, so that both scripts' phases end up in one table.
PHASE_NAME=""

# Sets PHASE_CPU_NOW to the seconds of CPU that this shell's finished
# children have used so far. It must run in this shell, not in a command
# substitution: `times` counts the children of the shell that runs it.
phase_cpu() {
    times >"${PHASE_TIMES}.cpu"
    PHASE_CPU_NOW=$(awk 'NR == 2 {
        total = 0
        for (i = 1; i <= 2; i++) {
            split($i, part, "m"); sub(/s$/, "", part[2]); total += part[1] * 60 + part[2]
        }
        printf "%d\n", total
    }' "${PHASE_TIMES}.cpu")
}

phase_end() {
    [ -n "$PHASE_NAME" ] && [ -n "${PHASE_TIMES:-}" ] || return 0
    phase_cpu
    printf '%s\t%s\t%s\n' "$(( $(date +%s) - PHASE_START ))" "$(( PHASE_CPU_NOW - PHASE_CPU ))" \
        "$PHASE_NAME" >>"$PHASE_TIMES"
    PHASE_NAME=""
}

phase() {
    phase_end
    echo
    echo "== $*"
    PHASE_NAME=$*
    PHASE_START=$(date +%s)
    if [ -n "${PHASE_TIMES:-}" ]; then
        phase_cpu
        PHASE_CPU=$PHASE_CPU_NOW
    fi
}

# Prints the table of phase times gathered so far.
phase_times() {
    phase_end
    [ -n "${PHASE_TIMES:-}" ] && [ -s "$PHASE_TIMES" ] || return 0
    echo "== phase times (wall s, CPU s, phase)"
    awk -F '\t' '{ printf "%7d %7d  %s\n", $1, $2, $3; wall += $1; cpu += $2 }
        END { printf "%7d %7d  in all\n", wall, cpu }' "$PHASE_TIMES"
}

# Runs a command with its standard output held back (its errors and warnings
# still show); prints the held output too when the command fails.
quiet_unless_failing() {
    held=$(mktemp)
    rc=0
    "$@" >"$held" || rc=$?
    [ "$rc" -eq 0 ] || cat "$held"
    rm -f "$held"
    return "$rc"
}

# Runs a command, copying its output into the file $1; returns its status.
run_logged() {
    log=$1
    shift
    rc_file=$(mktemp)
    { rc=0; "$@" || rc=$?; echo "$rc" >"$rc_file"; } 2>&1 | tee "$log"
    rc=$(cat "$rc_file")
    rm -f "$rc_file"
    return "$rc"
}
