#!/bin/sh
# Prints "<file> <name>" for the names of file scope that each given test
# program declares at the start of a line (helper functions, types,
# constants, metatype declarations), and "<file> <name>@<header>" for those
# of the fixture headers beside it that it includes, so that tavlo_add_tests
# puts programs that share a name in different batches (programs that take a
# name from the same header may share one). A name it misses only costs the
# batch a second compilation (testbatch.sh).
names() {
    sed -n -E \
        -e 's/^using [A-Za-z_][A-Za-z0-9_:]*::([A-Za-z_][A-Za-z0-9_]*);.*/\1/p' -e 't' \
        -e '/^(namespace|using|#|\}|\{|QTEST_|int main|template|class tst_|\/\/|\/\*| \*|private|public|protected)/d' \
        -e 's/^(struct|class|enum|union)( class)? ([A-Za-z_][A-Za-z0-9_]*).*/\3/p' -e 't' \
        -e 's/^(Q_DECLARE_METATYPE\(.*\)).*/\1/p' -e 't' \
        -e 's/^[A-Za-z_][^(=;{]*[^A-Za-z0-9_]([A-Za-z_][A-Za-z0-9_]*) *(\(|\[|=|\{).*/\1/p' "$1"
}
for file in "$@"; do
    names "$file" | sed "s|^|$file |"
    for header in $(sed -n 's/^#include "\([^"/]*\.h\)"$/\1/p' "$file"); do
        header=$(dirname "$file")/$header
        [ -f "$header" ] || continue
        names "$header" | sed "s|^|$file |; s|\$|@$header|"
    done
done
