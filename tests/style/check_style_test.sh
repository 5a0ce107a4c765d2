#!/usr/bin/env bash
# scripts/check-style.sh on small git trees that carry the repository's .clang-format: it must
# fail on a tracked file that does not follow the style, and pass what does or what it must
# not look at.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check="$here/../../scripts/check-style.sh"
style="$here/../../.clang-format"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# expected result | file | its text (printf format) | tracked by git
cases=(
  'pass|dsp/gain.h|#pragma once\n\nnamespace dsp {\n\ninline float twice(float x) { return 2.0f * x; }\n\n}  // namespace dsp\n|yes'
  'fail|dsp/gain.h|#pragma once\n\nnamespace dsp {\n\ninline float twice(float x)\n{\n    return 2.0f * x;\n}\n\n}  // namespace dsp\n|yes'
  'fail|framework/vst3/x.cpp|int f(int a) {\n  if (a > 0) {\n    a = -a;\n    return a;\n  }\n  return 0;\n}\n|yes'
  'fail|tests/vst2/host.c|int main(void) {\n    return 0;   \n}\n|yes'
  'pass|framework/vst3/x.cpp|int f(int a) {\n  return a;\n}\n|no'
  'pass|tools/notes.txt|int f(int a) {\n  return a;\n}\n|yes'
)

failures=0
for row in "${cases[@]}"; do
  IFS='|' read -r want file text tracked <<< "$row"
  tree="$scratch/tree"
  rm -rf "$tree"
  mkdir -p "$tree/$(dirname "$file")"
  cp "$style" "$tree/.clang-format"
  printf '#pragma once\n' > "$tree/keep.h"
  printf "$text" > "$tree/$file"
  git -C "$tree" init -q
  git -C "$tree" add .clang-format keep.h
  [ "$tracked" = no ] || git -C "$tree" add "$file"
  rc=0
  "$check" "$tree" > /dev/null 2>&1 || rc=$?
  case $rc in 0) got=pass ;; 1) got=fail ;; *) got="error $rc" ;; esac
  if [ "$got" != "$want" ]; then
    echo "expected $want, got $got: $file"
    failures=$((failures + 1))
  fi
done
# A tree without .clang-format is an error, not a pass.
rm -rf "$scratch/tree" && mkdir -p "$scratch/tree" && git -C "$scratch/tree" init -q
if "$check" "$scratch/tree" > /dev/null 2>&1; then
  echo "expected an error for a tree without .clang-format"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ]
