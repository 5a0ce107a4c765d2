#!/usr/bin/env bash
# scripts/check-layers.sh on small trees of one file each: it must fail on every way a lower
# layer can reach the plug-in, and pass what only looks like it.
set -euo pipefail
check=$(cd "$(dirname "$0")/../../scripts" && pwd)/check-layers.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# expected result | file | its one line
cases=(
  'fail|framework/vst3/binding.cpp|#include "plugin/vorlane.h"'
  'fail|client/preset_view.h|#include <gui/vorlane_gui.h>'
  'fail|dsp/filter/meter.h|  #  include "brdgui/box.h"'
  'fail|framework/core/client.cpp|#include "../../plugin/vorlane.h"'
  'fail|framework/vst2/CMakeLists.txt|target_link_libraries(vorlane_vst2_entry PUBLIC vorlane_plugin)'
  'fail|client/CMakeLists.txt|if(EXISTS ${PROJECT_SOURCE_DIR}/gui/assets.h)'
  'pass|framework/ui/widgets.cpp|#include "framework/ui/graphics.h"'
  'pass|framework/vst3/binding.cpp|// the client is made where plugin/vorlane.h is known'
  'pass|framework/win32/CMakeLists.txt|target_link_libraries(vorlane_win32 PUBLIC vorlane_ui)'
  'pass|plugin/vorlane.cpp|#include "gui/vorlane_gui.h"'
)

failures=0
for row in "${cases[@]}"; do
  IFS='|' read -r want file line <<< "$row"
  tree="$scratch/tree"
  rm -rf "$tree"
  mkdir -p "$tree/framework" "$tree/client" "$tree/dsp" "$tree/$(dirname "$file")"
  printf '%s\n' "$line" > "$tree/$file"
  if "$check" "$tree" > /dev/null 2>&1; then got=pass; else got=fail; fi
  if [ "$got" != "$want" ]; then
    echo "expected $want, got $got: $file: $line"
    failures=$((failures + 1))
  fi
done

# A tree without the layers is an error, not a pass.
rm -rf "$scratch/tree" && mkdir -p "$scratch/tree"
if "$check" "$scratch/tree" > /dev/null 2>&1; then
  echo "expected a failure for a tree without framework/, client/ or dsp/"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ]
