# Native build: every suite, the tools and the benchmarks (built, not run).
source "$(dirname "$0")/../lib.sh"
vorlane_build native
vorlane_ctest native
