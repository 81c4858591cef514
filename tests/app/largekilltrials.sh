#!/bin/bash
# Kill trials on a generated repository of 30 components with multi-MiB
# archives: SIGKILL at a random moment of an install, of an update from v1 to
# v2 (half of the components change, with new file names) or of a removal of
# a third of the components. After each kill the next run must complete, and
# then components.xml, the files on disk and the maintenance tool must agree:
# every listed component in its expected version with all its files, no file
# of a component that is not listed, and purge removes everything.
#
#   largekilltrials.sh <sample dir> <make-repository>
#       TRIALS=<n> (default 3), SEED=<n>, PHASES="install update remove",
#       COMPONENTS=30, FILES=16 (per archive), KIB=192 (per file, a multiple of 3),
#       ARCHIVE=content.tar (its suffix picks the format, e.g. content.tar.xz)
#   INTERRUPTS=1 ... sends signals at the phases of the table at the end
#       instead; ROWS=<regular expression> picks rows of it.
#   SIGNALS=1 ... sends SIGINT, SIGTERM or SIGHUP (at random, twice) at a
#       random moment instead of SIGKILL: each run completes or is canceled
#       and leaves the installation as it was.
#
# Prints one line per trial and "N passed, N failed"; exits 1 when a trial
# left a broken installation, or when the stopped run left a components.xml
# that lists a component with files missing (an entry marked pending is not
# counted so). Also counts the stopped states with a pending entry.
set -u

sample=${1:?sample directory}
makerepository=${2:?make-repository program}
trials=${TRIALS:-3}
seed=${SEED:-$$}
RANDOM=$seed
phases=(${PHASES:-install update remove})
components=${COMPONENTS:-30}
files=${FILES:-16}
kib=${KIB:-192}
archive=${ARCHIVE:-content.tar}
[ $((kib % 3)) -eq 0 ] || { echo "KIB must be a multiple of 3"; exit 2; }
installer="$sample/sample-installer"
work=$(mktemp -d "${TMPDIR:-/tmp}/largekilltrials-XXXXXX")
[ -n "${KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
export TMPDIR="$work"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
v1="file://$work/repo-v1"
v2="file://$work/repo-v2"
root="$work/SDK"

passed=0
failed=0
killed=0
dirty=0
pending=0

# Each helper sets REPLY instead of printing: the checks call them thousands
# of times, and a subshell each would dominate a trial.
name_of() { printf -v REPLY 'big.p%02d' "$1"; }
# Every second component changes in v2, and its files get new names.
changes() { [ $(($1 % 2)) -eq 1 ]; }
file_of() { # <component index> <version 1|2> <file index>
    local prefix=a
    [ "$2" = 2 ] && changes "$1" && prefix=b
    printf -v REPLY 'data/p%02d/%s-%02d.bin' "$1" "$prefix" "$3"
}
version_of() { # <component index> <version 1|2>
    if [ "$2" = 2 ] && changes "$1"; then REPLY=2.0.0; else REPLY=1.0.0; fi
}

# The JSON description of repository version 1 or 2; file contents are
# pseudo-random (they do not compress) and depend on the seed and the name.
describe() {
    local v=$1 c f first=1
    printf '{ "applicationName": "Sample SDK", "applicationVersion": "1.0.0", "packages": [\n'
    for ((c = 1; c <= components; c++)); do
        local version
        version_of "$c" "$v"
        version=$REPLY
        [ $first = 1 ] || printf ',\n'
        first=0
        printf '{ "name": "%s", "version": "%s", "displayName": "Part %d", "releaseDate": "2026-01-10",' \
            "big.p$(printf %02d "$c")" "$version" "$c"
        printf ' "default": true, "archives": [ { "name": "%s", "files": [\n' "$archive"
        # A file's size is a multiple of 3, so each line of the encoded
        # stream is one file.
        local prefix
        file_of "$c" "$v" 1
        prefix=${REPLY%01.bin}
        openssl enc -aes-128-ctr -nosalt -pbkdf2 -pass "pass:$seed-$c-$version" </dev/zero 2>/dev/null \
            | head -c $((files * kib * 1024)) | base64 -w $((kib * 1024 / 3 * 4)) \
            | awk -v prefix="$prefix" '{ if (NR > 1) printf(",\n");
                                         printf("{ \"path\": \"%s%02d.bin\", \"base64\": \"%s\" }", prefix, NR, $0) }'
        printf ' ] } ] }'
    done
    printf '\n] }\n'
}

make_repositories() {
    local v
    for v in 1 2; do
        describe "$v" >"$work/repo-v$v.json" || return 1
        "$makerepository" "$work/repo-v$v.json" "$work/repo-v$v" || return 1
        rm -f "$work/repo-v$v.json"
    done
}

run() { # <log> <command...>: runs to the end, no input.
    local log=$1
    shift
    "$@" </dev/null >"$log" 2>&1
}

install_all() { # <log> [options...]
    local log=$1
    shift
    run "$log" "$installer" install --root "$root" --cache-path "$work/cache" \
        --set-temp-repository "$v1" --accept-licenses --confirm-command "$@"
}

tool() {
    "$root/maintenancetool" "$@" --cache-path "$work/cache" --accept-licenses --confirm-command </dev/null
}

. "$(dirname "${BASH_SOURCE[0]}")/trialhelpers.sh"

# listed_versions: "name version" lines of what the maintenance tool lists.
listed_versions() {
    tool list 2>/dev/null | sed -n 's/.* name="\([^"]*\)".* version="\([^"]*\)".*/\1 \2/p' | sort
}

# A listed component whose files are missing, read from components.xml
# itself (the killed state, before any further run). An entry marked pending
# says its files are being changed and is not counted; such states are.
registry_lists_missing_files() {
    grep -q '<Pending>true</Pending>' "$root/components.xml" 2>/dev/null && pending=$((pending + 1))
    [ -f "$root/components.xml" ] || return 1
    local name version c v f
    while read -r name version; do
        [[ $name == big.p* ]] || continue
        c=$((10#${name#big.p}))
        v=1
        [ "$version" = 2.0.0 ] && v=2
        for ((f = 1; f <= files; f++)); do
            file_of "$c" "$v" "$f"
            [ -f "$root/$REPLY" ] || return 0
        done
    done < <(awk '/<Name>/ { gsub(/.*<Name>|<\/Name>.*/, ""); name = $0 }
                  /<Version/ { gsub(/.*<Version[^>]*>|<\/Version>.*/, ""); version = $0 }
                  /<Pending>true</ { pending = 1 }
                  /<\/Package>/ { if (!pending) print name, version; pending = 0 }' \
                 "$root/components.xml")
    return 1
}

# Counts a killed state whose components.xml lists a component with files
# missing; the trial then counts as broken.
killed_state_listed_missing() {
    listed_missing=0
    registry_lists_missing_files && dirty=$((dirty + 1)) && listed_missing=1
}

# whole <v> <removed...>: the installation lists every component in the
# versions of repository v except the removed ones, each with all its files,
# and holds no file of another version or of a removed component.
whole() {
    local v=$1
    shift
    local removed=" $* " expected="" c f other name
    for ((c = 1; c <= components; c++)); do
        name_of "$c"
        name=$REPLY
        [[ $removed == *" $name "* ]] && continue
        version_of "$c" "$v"
        expected+="$name $REPLY"$'\n'
    done
    local listed count expected_count=0
    listed=$(listed_versions) || return 1
    for ((c = 1; c <= components; c++)); do
        name_of "$c"
        [[ $removed == *" $REPLY "* ]] || expected_count=$((expected_count + files))
    done
    # Nothing else under data/: no backups, no files of killed runs.
    count=$(find "$root/data" -type f 2>/dev/null | wc -l)
    [ "$count" = "$expected_count" ] || { echo "$count files under data/, $expected_count expected"; return 1; }
    # ... and every one of them whole.
    count=$(find "$root/data" -type f -size "$((kib * 1024))c" 2>/dev/null | wc -l)
    [ "$count" = "$expected_count" ] || { echo "$((expected_count - count)) files cut short"; return 1; }
    [ "$listed" = "$(printf '%s' "$expected" | sort)" ] || { echo "listing differs"; return 1; }
    other=$((3 - v))
    for ((c = 1; c <= components; c++)); do
        local present=1 file stale
        name_of "$c"
        [[ $removed == *" $REPLY "* ]] && present=0
        for ((f = 1; f <= files; f++)); do
            file_of "$c" "$v" "$f"
            file="$root/$REPLY"
            if [ $present = 1 ]; then
                [ -f "$file" ] || { echo "missing $file"; return 1; }
            else
                [ ! -e "$file" ] || { echo "left $file"; return 1; }
            fi
            file_of "$c" "$other" "$f"
            stale="$root/$REPLY"
            [ "$stale" = "$file" ] && continue
            [ ! -e "$stale" ] || { echo "stale $stale"; return 1; }
        done
    done
    return 0
}

removed_set=""
for ((c = 1; c <= components; c += 3)); do
    name_of "$c"
    removed_set+="$REPLY "
done

calibrate() {
    local wanted=" ${phases[*]} "
    # The first install also fills the cache; it is the reference
    # installation that each update and removal trial starts from, at the
    # same path, since stored operations name absolute paths.
    install_ms=$(duration_ms install_all "$work/install.log")
    whole 1 >/dev/null || { echo "calibration install is not whole"; tail -n 20 "$work/install.log"; return 1; }
    cp -a "$root" "$work/reference"
    update_ms=0
    if [[ $wanted == *" update "* || -n ${INTERRUPTS:-} ]]; then
        update_ms=$(duration_ms run "$work/update.log" tool update --set-temp-repository "$v2")
        whole 2 || { echo "calibration update is not whole"; tail -n 20 "$work/update.log"; return 1; }
        rm -rf "$root" && cp -a "$work/reference" "$root"
    fi
    remove_ms=0
    if [[ $wanted == *" remove "* ]]; then
        # shellcheck disable=SC2086
        remove_ms=$(duration_ms run "$work/remove.log" tool remove $removed_set)
        whole 1 $removed_set || { echo "calibration removal is not whole"; tail -n 20 "$work/remove.log"; return 1; }
    fi
    rm -rf "$root" "$work"/*.log
}

purge_completely() {
    [ -e "$root/maintenancetool" ] || return 1
    run "$1" tool purge || return 1
    [ ! -e "$root" ] || [ -z "$(find "$root" -mindepth 1 -print -quit)" ]
}

trial() {
    local n=$1 phase=$2 dir="$work/t$n"
    mkdir -p "$dir"
    local delay hit verdict=broken reason=""
    rm -rf "$root"
    case $phase in
    install)
        read -r delay hit < <(start_and_kill "$install_ms" "$dir/killed.log" "$installer" install --root "$root" \
            --cache-path "$work/cache" --set-temp-repository "$v1" --accept-licenses --confirm-command)
        killed_state_listed_missing
        if [ ! -e "$root/maintenancetool" ] || [ ! -e "$root/components.xml" ]; then
            install_all "$dir/again.log" --auto-answer OverwriteTargetDirectory=Yes
        fi
        reason=$(whole 1) && verdict=whole
        ;;
    update)
        cp -a "$work/reference" "$root"
        read -r delay hit < <(start_and_kill "$update_ms" "$dir/killed.log" "$root/maintenancetool" update \
            --set-temp-repository "$v2" --cache-path "$work/cache" --accept-licenses --confirm-command)
        killed_state_listed_missing
        run "$dir/again.log" tool update --set-temp-repository "$v2"
        local status=$?
        if [ $status -eq 0 ] || [ $status -eq 3 ]; then
            reason=$(whole 2) && verdict=whole
        else
            reason="next update ended with $status"
        fi
        ;;
    remove)
        cp -a "$work/reference" "$root"
        # shellcheck disable=SC2086
        read -r delay hit < <(start_and_kill "$remove_ms" "$dir/killed.log" "$root/maintenancetool" remove \
            $removed_set --cache-path "$work/cache" --accept-licenses --confirm-command)
        killed_state_listed_missing
        local still="" name listing
        listing=$(listed_versions)
        for name in $removed_set; do
            grep -q "^$name " <<<"$listing" && still+="$name "
        done
        # shellcheck disable=SC2086
        [ -z "$still" ] || run "$dir/again.log" tool remove $still
        # shellcheck disable=SC2086
        reason=$(whole 1 $removed_set) && verdict=whole
        ;;
    esac
    if [ $verdict = whole ]; then
        purge_completely "$dir/purge.log" || { verdict=broken; reason="purge left files"; }
    fi
    [ $listed_missing = 0 ] || { verdict=broken; reason="the killed state listed a component with files missing"; }
    killed=$((killed + hit))
    local when="killed after ${delay}ms"
    [ "$hit" = 1 ] || when="ended before ${delay}ms"
    echo "trial $n: $phase $when: $verdict${reason:+ ($reason)}"
    tally_trial "$dir" 15 "$root"
}

# signal_at <signal> <text> <log> <command...>: starts the command, sends the
# signal when the text appears in its output, a second one shortly after,
# and prints the exit status and 1 when the first signal reached it.
signal_at() {
    local signal=$1 text=$2 log=$3
    shift 3
    "$@" </dev/null >"$log" 2>&1 &
    local pid=$! hit=0 i
    for ((i = 0; i < 6000; i++)); do
        grep -qF -- "$text" "$log" 2>/dev/null && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.01
    done
    signal_child "$signal" "$pid" && hit=1
    sleep 0.05
    signal_child "$signal" "$pid"
    wait "$pid"
    echo "$? $hit"
}

# The same through a terminal: Ctrl-C typed on a pty reaches the process
# group as SIGINT.
ctrl_c_at() {
    local text=$1 log=$2
    shift 2
    local command fifo="$log.tty"
    command=$(printf '%q ' "$@")
    mkfifo "$fifo"
    script -qfec "$command" "$log" <"$fifo" >/dev/null 2>&1 &
    local pid=$! i
    exec 9>"$fifo"
    for ((i = 0; i < 6000; i++)); do
        grep -qF -- "$text" "$log" 2>/dev/null && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.01
    done
    # A run that stopped at the first Ctrl-C may be gone before the second:
    # writing to the terminal then fails, and must not end this function
    # before it reports the run's status.
    trap '' PIPE
    printf '\003' >&9 2>/dev/null
    sleep 0.05
    printf '\003' >&9 2>/dev/null
    wait "$pid"
    local status=$?
    exec 9>&-
    rm -f "$fifo"
    echo "$status 1"
}

# Signals at each phase: the run ends as canceled (3) with the cancel text,
# or completes when the signal came after it could stop. Afterwards an
# interrupted install leaves the folder as it was (absent or empty), and so
# does an interrupted update or removal (the previous installation intact);
# a run stopped while it writes the maintenance tool leaves one that the next
# run completes.
interrupt_trial() {
    local n=$1 command=$2 text=$3 signal=$4 expect=$5 dir="$work/t$n"
    mkdir -p "$dir"
    rm -rf "$root"
    local status hit verdict=broken reason="" sender=signal_at
    [ "$signal" = pty ] && sender=ctrl_c_at
    local send=("$signal")
    [ "$signal" = pty ] && send=()
    case $command in
    install)
        read -r status hit < <($sender "${send[@]}" "$text" "$dir/run.log" "$installer" install --root "$root" \
            --cache-path "$work/cache" --set-temp-repository "$v1" --accept-licenses --confirm-command)
        ;;
    update)
        cp -a "$work/reference" "$root"
        read -r status hit < <($sender "${send[@]}" "$text" "$dir/run.log" "$root/maintenancetool" update \
            --set-temp-repository "$v2" --cache-path "$work/cache" --accept-licenses --confirm-command)
        ;;
    remove)
        cp -a "$work/reference" "$root"
        # shellcheck disable=SC2086
        read -r status hit < <($sender "${send[@]}" "$text" "$dir/run.log" "$root/maintenancetool" remove \
            $removed_set --cache-path "$work/cache" --accept-licenses --confirm-command)
        ;;
    esac
    killed_state_listed_missing
    local canceled=0
    grep -qF "Installation canceled by user." "$dir/run.log" && canceled=1
    if [ "$status" = 3 ] && [ $canceled = 1 ]; then
        case $command in
        install)
            if [ ! -e "$root" ] || [ -z "$(find "$root" -mindepth 1 -print -quit)" ]; then
                verdict=whole
            else
                reason="left $(find "$root" -mindepth 1 | wc -l) entries"
            fi
            ;;
        update)
            if whole 1 >/dev/null; then
                verdict=whole
                reason="as before"
            elif [ "$expect" = before ]; then
                reason="not as before: $(whole 1)"
            elif listed_versions >/dev/null && run "$dir/again.log" tool update --set-temp-repository "$v2" \
                && reason=$(whole 2); then
                verdict=whole
                reason="mended by the next update"
            fi
            ;;
        remove)
            # shellcheck disable=SC2086
            if whole 1 >/dev/null; then
                verdict=whole
                reason="as before"
            elif [ "$expect" = before ]; then
                reason="not as before: $(whole 1)"
            else
                local still="" name listing
                listing=$(listed_versions)
                for name in $removed_set; do
                    grep -q "^$name " <<<"$listing" && still+="$name "
                done
                # shellcheck disable=SC2086
                { [ -z "$still" ] || run "$dir/again.log" tool remove $still; } \
                    && reason=$(whole 1 $removed_set) && verdict=whole && reason="mended by the next removal"
            fi
            ;;
        esac
    elif [ "$status" = 0 ]; then
        case $command in
        install) reason=$(whole 1) && verdict=whole ;;
        update) reason=$(whole 2) && verdict=whole ;;
        remove) reason=$(whole 1 $removed_set) && verdict=whole ;;
        esac
        [ $verdict = whole ] && reason="completed before the signal could stop it"
    else
        reason="exit $status, cancel text $canceled"
    fi
    if [ $verdict = whole ] && [ -e "$root/maintenancetool" ]; then
        purge_completely "$dir/purge.log" || { verdict=broken; reason="purge left files"; }
    fi
    [ $listed_missing = 0 ] || { verdict=broken; reason="the stopped run listed a component with files missing"; }
    echo "trial $n: $signal during $command at \"$text\": $verdict${reason:+ ($reason)}"
    tally_trial "$dir" 15 "$root"
}

# A signal at a random moment: the run either completes (0) or is canceled
# (3, with the cancel text) and leaves the folder as it was; never does a
# signal end the process. Then the same command completes what is left.
signal_trial() {
    local n=$1 phase=$2 dir="$work/t$n"
    mkdir -p "$dir"
    rm -rf "$root"
    local delay hit signal status verdict=broken reason="" outcome
    case $phase in
    install)
        read -r delay hit signal status < <(start_and_signal "$install_ms" "$dir/run.log" "$installer" install \
            --root "$root" --cache-path "$work/cache" --set-temp-repository "$v1" --accept-licenses --confirm-command)
        ;;
    update)
        cp -a "$work/reference" "$root"
        read -r delay hit signal status < <(start_and_signal "$update_ms" "$dir/run.log" "$root/maintenancetool" update \
            --set-temp-repository "$v2" --cache-path "$work/cache" --accept-licenses --confirm-command)
        ;;
    remove)
        cp -a "$work/reference" "$root"
        # shellcheck disable=SC2086
        read -r delay hit signal status < <(start_and_signal "$remove_ms" "$dir/run.log" "$root/maintenancetool" remove \
            $removed_set --cache-path "$work/cache" --accept-licenses --confirm-command)
        ;;
    esac
    killed_state_listed_missing
    local canceled=0
    grep -qF "Installation canceled by user." "$dir/run.log" && canceled=1
    grep -qF "finishing; the run can no longer be canceled" "$dir/run.log" && finishing=$((finishing + 1))
    if [ "$status" = 0 ]; then
        outcome=completed
        case $phase in
        install) reason=$(whole 1) && verdict=whole ;;
        update) reason=$(whole 2) && verdict=whole ;;
        remove) reason=$(whole 1 $removed_set) && verdict=whole ;;
        esac
        completed=$((completed + 1))
    elif [ "$status" = 3 ] && [ $canceled = 1 ]; then
        outcome=canceled
        canceled_runs=$((canceled_runs + 1))
        if [ "$phase" = install ]; then
            if [ ! -e "$root" ] || [ -z "$(find "$root" -mindepth 1 -print -quit)" ]; then
                verdict=whole
            else
                reason="left $(find "$root" -mindepth 1 | wc -l) entries"
            fi
        else
            reason=$(whole 1) && verdict=whole
        fi
    elif [ "$status" -gt 128 ] && [ ! -s "$dir/run.log" ]; then
        # The signal met the shell that starts the program, or the program
        # before its first line: nothing ran, nothing changed.
        outcome="signal before the program ran"
        before_start=$((before_start + 1))
        if [ "$phase" = install ]; then
            [ ! -e "$root" ] && verdict=whole
        else
            reason=$(whole 1) && verdict=whole
        fi
    else
        outcome="exit $status"
        reason="exit $status, cancel text $canceled"
        [ "$status" -gt 128 ] && by_signal=$((by_signal + 1))
    fi
    # The same command again completes what the signal left.
    if [ $verdict = whole ]; then
        case $phase in
        install)
            [ -e "$root/maintenancetool" ] || install_all "$dir/again.log" --auto-answer OverwriteTargetDirectory=Yes
            reason=$(whole 1) || verdict=broken
            ;;
        update)
            run "$dir/again.log" tool update --set-temp-repository "$v2"
            reason=$(whole 2) || verdict=broken
            ;;
        remove)
            # shellcheck disable=SC2086
            run "$dir/again.log" tool remove $removed_set
            reason=$(whole 1 $removed_set) || verdict=broken
            ;;
        esac
    fi
    if [ $verdict = whole ]; then
        purge_completely "$dir/purge.log" || { verdict=broken; reason="purge left files"; }
    fi
    [ $listed_missing = 0 ] || { verdict=broken; reason="the stopped run listed a component with files missing"; }
    killed=$((killed + hit))
    echo "trial $n: $phase SIG$signal after ${delay}ms ($([ "$hit" = 1 ] || echo "after the end, ")$outcome): $verdict${reason:+ ($reason)}"
    tally_trial "$dir" 15 "$root"
}

make_repositories || { echo "cannot write the repositories"; exit 1; }
calibrate || exit 1
echo "runs take: install ${install_ms}ms, update ${update_ms}ms, remove ${remove_ms}ms"
if [ -n "${INTERRUPTS:-}" ]; then
    # One row a phase: command, the text that starts the phase, the signal,
    # and for updates and removals whether a canceled run must leave the
    # installation as before or may leave it to the next run to complete.
    n=0
    while IFS='|' read -r command text signal expect; do
        [ -n "$command" ] || continue
        [[ "$command|$text|$signal" =~ ${ROWS:-.} ]] || continue
        interrupt_trial "$n" "$command" "$text" "$signal" "$expect"
        n=$((n + 1))
    done <<'ROWS'
install|Fetching latest update information|INT
install|Downloading packages|TERM
install|Unpacking components|HUP
install|Installing component|INT
install|Writing maintenance tool|TERM
install|Unpacking components|pty
update|Fetching latest update information|HUP|before
update|Downloading packages|INT|before
update|Removing deselected components|TERM|before
update|Unpacking components|INT|before
update|Installing component|HUP|before
update|Unpacking components|pty|before
update|Writing maintenance tool|INT|mended
remove|Removing deselected components|INT|before
remove|rolled back|TERM|before
ROWS
    trials=$n
elif [ -n "${SIGNALS:-}" ]; then
    completed=0
    canceled_runs=0
    finishing=0
    by_signal=0
    before_start=0
    for ((n = 0; n < trials; n++)); do
        signal_trial "$n" "${phases[n % ${#phases[@]}]}"
    done
    echo "signalled runs that completed: $completed, that were canceled: $canceled_runs, that ended by the signal: $by_signal"
    echo "signals before the program's first line (no output, nothing changed): $before_start"
    echo "runs that said they were finishing instead of canceling: $finishing"
else
    for ((n = 0; n < trials; n++)); do
        trial "$n" "${phases[n % ${#phases[@]}]}"
    done
fi
echo "killed before the end: $killed of $trials"
echo "stopped states whose components.xml listed a component with files missing: $dirty"
echo "stopped states whose components.xml marked a component pending: $pending"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
