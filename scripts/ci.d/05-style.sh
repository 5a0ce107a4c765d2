# The code style: every tracked C and C++ file as clang-format leaves it under .clang-format.
source "$(dirname "$0")/../lib.sh"
"$ROOT/scripts/check-style.sh"
