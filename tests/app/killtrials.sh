#!/bin/bash
# Kills the installer or the maintenance tool with SIGKILL at a random moment
# of an install, an update or a removal of the sample, then checks that the
# installation is whole: the maintenance tool reads components.xml and its
# .dat back, and the next run completes.
#
#   killtrials.sh <sample dir>      TRIALS=<n> (default 3), SEED=<n>
#
# Prints one line per trial and "N passed, N failed"; exits 1 when a trial
# left a broken installation.
set -u

sample=${1:?sample directory}
trials=${TRIALS:-3}
RANDOM=${SEED:-$$}
installer="$sample/sample-installer"
v2="file://$sample/repository-v2"
work=$(mktemp -d "${TMPDIR:-/tmp}/killtrials-XXXXXX")
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work"

passed=0
failed=0
killed=0

# run <log> <command...>: runs to the end, no input.
run() {
    local log=$1
    shift
    "$@" </dev/null >"$log" 2>&1
}

install_sample() {
    run "$1" "$installer" install --root "$2" --cache-path "$work/cache" \
        --accept-licenses --confirm-command
}

tool() {
    local root=$1
    shift
    "$root/maintenancetool" "$@" --cache-path "$work/cache" --accept-licenses --confirm-command </dev/null
}

. "$(dirname "${BASH_SOURCE[0]}")/trialhelpers.sh"

# The installation in root reads back: listed packages in the given versions.
reads_back() {
    local root=$1
    shift
    local listing
    listing=$(tool "$root" list 2>/dev/null) || return 1
    local expected
    for expected in "$@"; do
        grep -q -- "$expected" <<<"$listing" || return 1
    done
    return 0
}

calibrate() {
    local root="$work/calibrate/SampleSDK"
    mkdir -p "$work/calibrate"
    install_ms=$(duration_ms install_sample "$work/calibrate/install.log" "$root")
    update_ms=$(duration_ms run "$work/calibrate/update.log" tool "$root" update --set-temp-repository "$v2")
    remove_ms=$(duration_ms run "$work/calibrate/remove.log" tool "$root" remove sample.tools)
    rm -rf "$work/calibrate"
}

trial() {
    local n=$1 phase=$2
    local dir="$work/t$n" root="$work/t$n/SampleSDK"
    mkdir -p "$dir"
    local delay hit verdict=broken
    case $phase in
    install)
        read -r delay hit < <(start_and_kill "$install_ms" "$dir/killed.log" "$installer" install --root "$root" \
            --cache-path "$work/cache" --accept-licenses --confirm-command)
        if [ -e "$root/maintenancetool" ]; then
            # Killed after the tool was written: the tool works, and a
            # further install is told what is installed already.
            reads_back "$root" 'name="sample.base"' 'name="sample.tools"' && verdict=whole
        else
            # Killed before: the installer runs again over what is left.
            run "$dir/again.log" "$installer" install --root "$root" --cache-path "$work/cache" \
                --accept-licenses --confirm-command --auto-answer OverwriteTargetDirectory=Yes \
                && reads_back "$root" 'name="sample.base"' 'name="sample.tools"' && verdict=whole
        fi
        ;;
    update)
        install_sample "$dir/install.log" "$root" || { echo "trial $n: setup failed"; return 1; }
        read -r delay hit < <(start_and_kill "$update_ms" "$dir/killed.log" "$root/maintenancetool" update \
            --set-temp-repository "$v2" --cache-path "$work/cache" --accept-licenses --confirm-command)
        if reads_back "$root" 'name="sample.tools"'; then
            run "$dir/again.log" tool "$root" update --set-temp-repository "$v2"
            local status=$?
            if { [ $status -eq 0 ] || [ $status -eq 3 ]; } \
                && reads_back "$root" 'name="sample.tools" displayname="Sample tools" version="1.1.0"' \
                && [ -f "$root/lib/libsample.so.1.1.0" ] && [ -x "$root/bin/sample-helper" ] \
                && [ ! -e "$root/lib/libsample.so.1.0.0" ] && [ -f "$root/bin/hello" ]; then
                verdict=whole
            fi
        fi
        ;;
    remove)
        install_sample "$dir/install.log" "$root" || { echo "trial $n: setup failed"; return 1; }
        read -r delay hit < <(start_and_kill "$remove_ms" "$dir/killed.log" "$root/maintenancetool" remove sample.tools \
            --cache-path "$work/cache" --accept-licenses --confirm-command)
        if reads_back "$root" 'name="sample.base"'; then
            if tool "$root" list 2>/dev/null | grep -q 'name="sample.tools"'; then
                run "$dir/again.log" tool "$root" remove sample.tools
            fi
            if reads_back "$root" 'name="sample.base"' \
                && ! tool "$root" list 2>/dev/null | grep -q 'name="sample.tools"' \
                && [ ! -e "$root/lib/libsample.so.1.0.0" ] && [ -f "$root/bin/hello" ]; then
                verdict=whole
            fi
        fi
        ;;
    esac
    # Whatever happened, the installation can still be removed completely.
    if [ $verdict = whole ] && [ -e "$root/maintenancetool" ]; then
        run "$dir/purge.log" tool "$root" purge && [ ! -e "$root/maintenancetool" ] || verdict=broken
    fi
    killed=$((killed + hit))
    local when="killed after ${delay}ms"
    [ "$hit" = 1 ] || when="ended before ${delay}ms"
    echo "trial $n: $phase $when: $verdict"
    tally_trial "$dir" 20
}

calibrate
echo "runs take: install ${install_ms}ms, update ${update_ms}ms, remove ${remove_ms}ms"
phases=(install update remove)
for ((n = 0; n < trials; n++)); do
    trial "$n" "${phases[n % 3]}"
done
echo "killed before the end: $killed of $trials"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
