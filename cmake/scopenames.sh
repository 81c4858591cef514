#!/bin/sh
# Prints "<file> <name>" for the names of file scope that each given source
# declares at the start of a line (helper functions, types, constants,
# metatype declarations; a member defined outside its class is none), so
# that sources or test programs that share a name go to different batches
# (tavlo_unity_apart, tavlo_add_tests). A name it misses in a test program
# only costs the batch a second compilation (testbatch.sh).
for file in "$@"; do
    sed -n -E \
        -e 's/^using [A-Za-z_][A-Za-z0-9_:]*::([A-Za-z_][A-Za-z0-9_]*);.*/\1/p' -e 't' \
        -e '/^[^(]*::~?[A-Za-z_][A-Za-z0-9_]* *\(/d' \
        -e '/^(namespace|using|#|\}|\{|QTEST_|int main|template|class tst_|\/\/|\/\*| \*|private|public|protected)/d' \
        -e 's/^(struct|class|enum|union)( class)? ([A-Za-z_][A-Za-z0-9_]*).*/\3/p' -e 't' \
        -e 's/^(Q_DECLARE_METATYPE\(.*\)).*/\1/p' -e 't' \
        -e 's/^[A-Za-z_][^(=;{]*[^A-Za-z0-9_]([A-Za-z_][A-Za-z0-9_]*) *(\(|\[|=|\{).*/\1/p' "$file" |
        sed "s|^|$file |"
done
