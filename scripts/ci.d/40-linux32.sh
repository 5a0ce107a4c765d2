# The suites as 32-bit x86 Linux programs with the x86 build's floating-point flags, under qemu:
# the x86 code paths and numerics on machines where the x86 Windows build itself cannot run.
# Where it runs under 32-bit Wine (30-win32), that proves the same of the build that ships, and
# this stage is left out.
source "$(dirname "$0")/../lib.sh"
if vorlane_runs_32bit && [ -x /usr/lib/wine/wine ]; then
  echo "linux32: left out: the x86 Windows build's suites ran under 32-bit Wine (30-win32)"
  exit 0
fi
vorlane_build linux32
vorlane_ctest linux32
