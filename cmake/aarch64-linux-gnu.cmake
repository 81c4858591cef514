# Cross-builds for 64-bit Arm Linux with Debian's cross tool chain and the
# :arm64 libraries installed beside the host's (scripts/install-deps with
# ARCH=arm64):
#
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
#
# Qt's code generators (moc, rcc, uic) are the host's; the programs built
# run under qemu-aarch64-static, or as any program once it is registered
# with binfmt_misc (the tests start the installer and their own helpers
# that way).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config of the target")

set(QT_HOST_PATH /usr CACHE PATH "Prefix of the host's Qt tools")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "CMake packages of the host's Qt tools")

# The loader and libraries of the target are found in their multiarch
# folders, so -L / is all the emulator needs.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static;-L;/ CACHE STRING "Runs the target's programs")
