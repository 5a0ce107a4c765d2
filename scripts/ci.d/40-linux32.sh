# The suites as 32-bit x86 Linux programs with the x86 build's floating-point flags, under qemu.
source "$(dirname "$0")/../lib.sh"
vorlane_build linux32
vorlane_ctest linux32
