# Native build: every suite, the tools and the benchmarks (built, not run). First, the layers:
# nothing under framework/, client/ or dsp/ may use the plug-in, its editor or its widgets.
source "$(dirname "$0")/../lib.sh"
"$ROOT/scripts/check-layers.sh"
vorlane_build native
vorlane_ctest native
