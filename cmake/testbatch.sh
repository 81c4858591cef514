#!/bin/sh
# Compiler launcher of the test executables (tavlo_add_tests). A batch of
# test programs fails to compile when two of them declare the same name of
# file scope; the programs its errors name then compile apart and the others
# together again, and their objects are joined, so that a test added beside
# the others never breaks the build (the batch only costs more). Any other
# source compiles as given.
set -u
quote() {
    for argument in "$@"; do
        printf " '%s'" "$(printf '%s' "$argument" | sed "s/'/'\\\\''/g")"
    done
}
command=$(quote "$@")
source="" object="" depfile="" previous=""
for argument in "$@"; do
    case "$previous" in
        -c) source=$argument ;;
        -o) object=$argument ;;
        -MF) depfile=$argument ;;
    esac
    previous=$argument
done
case "$source" in
    *_batch_*.cpp) ;;
    *) exec "$@" ;;
esac
errors=$object.errors
"$@" 2>"$errors" && { cat "$errors" >&2; rm -f "$errors"; exit 0; }
programs=$(grep -c '^// program ' "$source")
if [ "$programs" -le 1 ]; then
    cat "$errors" >&2
    rm -f "$errors"
    exit 1
fi

# compile_part <name> <program numbers...>: the batch's heading and the
# given programs, compiled as the batch would be, to <object>.<name>.o.
parts=""
compile_part() {
    part=$object.$1
    shift
    awk -v want=" $* " '/^\/\/ program / { n++ } n == 0 || index(want, " " n " ")' "$source" >"$part.cpp"
    eval "set -- $command"
    previous=""
    for argument in "$@"; do
        shift
        case "$previous" in
            -c) argument=$part.cpp ;;
            -o) argument=$part.o ;;
            -MF) argument=$part.d ;;
        esac
        set -- "$@" "$argument"
        previous=$argument
    done
    "$@" 2>"$part.errors"
    status=$?
    [ "$status" -eq 0 ] && parts="$parts $part"
    return "$status"
}

# The programs whose own file holds an error; the rest may share a batch.
clashing=""
together=""
index=0
for file in $(sed -n 's/^#include "\(.*\)"$/\1/p' "$source" | grep -v '^testprogram\.h$'); do
    index=$((index + 1))
    if grep -q "^$file:[0-9]*:[0-9]*: error" "$errors"; then
        clashing="$clashing $index"
    else
        together="$together $index"
    fi
done
echo "note: programs of $source clash; compiling$clashing apart" >&2
if [ -z "$clashing" ] || ! { [ -z "$together" ] || compile_part together $together; }; then
    clashing=$(seq "$programs")
    parts=""
fi
rm -f "$errors"
for index in $clashing; do
    compile_part "apart$index" "$index" || { cat "$part.errors" >&2; exit 1; }
done

set --
for part in $parts; do
    set -- "$@" "$part.o"
done
"${LD:-ld}" -r -o "$object" "$@" || exit 1
if [ -n "$depfile" ]; then
    {
        printf '%s: %s' "$object" "$source"
        for part in $parts; do
            sed -e '1s/^[^:]*://' -e 's/\\$//' "$part.d"
        done | tr ' ' '\n' | grep -v -e '^$' -e "^$object\." | sort -u | sed 's/^/ /' | tr -d '\n'
        echo
    } >"$depfile"
fi
for part in $parts; do
    rm -f "$part.o" "$part.d" "$part.errors"
done
