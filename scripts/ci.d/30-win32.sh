# Windows x86: the build and, where this machine runs 32-bit programs, every suite under 32-bit
# Wine (the stages 70-vst3 and 80-vst2 run its plug-ins there too). Elsewhere the x86 build is
# checked statically and its code runs as 32-bit Linux programs under qemu (40-linux32).
source "$(dirname "$0")/../lib.sh"
vorlane_build win32
if vorlane_x86_under_wine "win32 suites"; then
  "$ROOT/scripts/wine-run" cmd /c exit 0 > /dev/null 2>&1 || true   # make the prefix once, before CTest runs in parallel
  vorlane_ctest win32
fi
