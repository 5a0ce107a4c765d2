# Windows x86: built and checked statically (32-bit Windows programs cannot run here).
source "$(dirname "$0")/../lib.sh"
vorlane_build win32
