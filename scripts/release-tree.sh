# Sourced by the scripts that build the by-hand Release tree, build-release/
# (g++, -O2, the executables a user starts): one configuration for all.
configure_release_tree() {
    quiet_unless_failing cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DTAVLO_BUILD_BENCH=OFF
}
