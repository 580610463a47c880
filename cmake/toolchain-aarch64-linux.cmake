# Cross build for 64-bit ARM Linux with Debian's cross compiler (package
# g++-aarch64-linux-gnu, with the aarch64 C library from libc6-dev-arm64-cross).
# Test programs run under user-mode emulation (package qemu-user), which
# finds the aarch64 loader and libraries under the cross tree.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(OSTREL_AARCH64_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${OSTREL_AARCH64_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${OSTREL_AARCH64_TRIPLE}-g++)
set(CMAKE_OBJDUMP ${OSTREL_AARCH64_TRIPLE}-objdump)
set(CMAKE_STRIP ${OSTREL_AARCH64_TRIPLE}-strip)

# Headers and libraries come from the cross tree only, never from the build
# machine's; programs (code generators, tools) from the build machine.
set(OSTREL_AARCH64_SYSROOT /usr/${OSTREL_AARCH64_TRIPLE})
set(CMAKE_FIND_ROOT_PATH ${OSTREL_AARCH64_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test discovery and the tests themselves run the programs through the
# emulator; -L names the tree that holds ld-linux-aarch64.so.1 and libc.
# The loader then looks for libraries in /lib/aarch64-linux-gnu, which the
# emulator finds on the build machine itself when arm64 packages are
# installed there (a cross-built Debian package needs them): their libc,
# of another build than the cross one, hangs the loader's libc in its first
# thread. The library path keeps every program on the cross tree.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L ${OSTREL_AARCH64_SYSROOT}
    -E LD_LIBRARY_PATH=${OSTREL_AARCH64_SYSROOT}/lib)
