#!/usr/bin/env bash
# The code style: every C and C++ file git tracks (*.c, *.cpp, *.h) must be as clang-format
# leaves it under the repository's .clang-format. Prints what differs and exits 1 when a file
# does not follow it. To reformat a file: clang-format -i FILE.
# Usage: check-style.sh [ROOT] (default: this repository; ROOT must be a git checkout).
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

[ -f .clang-format ] || { echo "no .clang-format in $root" >&2; exit 2; }
mapfile -d '' files < <(git ls-files -z -- '*.c' '*.cpp' '*.h')
[ ${#files[@]} -gt 0 ] || { echo "no C or C++ files tracked in $root" >&2; exit 2; }
clang-format --style=file --dry-run --Werror "${files[@]}"
