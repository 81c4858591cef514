# Helpers the scripts source: phase labels and output that shows where it matters.

phase() {
    echo
    echo "== $*"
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
