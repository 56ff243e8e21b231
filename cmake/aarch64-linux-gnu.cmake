# Cross build for the console (glibc on aarch64) with Debian's cross compiler
# and the arm64 development packages installed beside the amd64 ones
# (multiarch, see tools/install-cross-deps):
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Multiarch keeps the arm64 libraries in /usr/lib/aarch64-linux-gnu and shares
# /usr/include; there is no separate sysroot, so the search stays on / and the
# library architecture keeps it out of the amd64 folders.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# The triplet-named pkg-config only looks at the arm64 .pc files.
set(PKG_CONFIG_EXECUTABLE /usr/bin/aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for the arm64 packages")
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
unset(ENV{PKG_CONFIG_PATH})

# Lets CTest (and anything that runs a built program) go through user-mode qemu.
# The programs run with the arm64 loader and libc of the multiarch packages,
# which the arm64 libraries depend on anyway: the cross toolchain's own loader
# in /usr/aarch64-linux-gnu comes from another revision of glibc than
# libc6:arm64, and a process mixing the two hangs in fork().
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-aarch64-static -L /)
