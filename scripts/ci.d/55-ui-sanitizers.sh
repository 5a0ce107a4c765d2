# The editor toolkit's tests with AddressSanitizer and UndefinedBehaviorSanitizer: pixel loops,
# views, text rasterising and the element tree must stay inside their memory. The VST 3
# adapter's tests too: its editor view's size arithmetic with extreme rectangles.
source "$(dirname "$0")/../lib.sh"
dir="$ROOT/build/ui-sanitizers"
cmake --preset native -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORLANE_BUILD_BENCH=OFF -DVORLANE_BUILD_TOOLS=OFF -DVORLANE_BUILD_PLUGINS=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all" \
  -DCMAKE_C_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
tests=(ui_blend_test ui_text_test ui_editor_test ui_widgets_test ui_paramlabel_test ui_bitmap_test ui_stress_test
       vst3_adapter_test)
cmake --build "$dir" -j "$JOBS" --target "${tests[@]}"
# The allocation-counting test replaces operator new, which the sanitizer runtime owns.
(cd "$dir" && ctest --output-on-failure --no-tests=error -j "$JOBS" -R '^(ui_|vst3_adapter_test$)' -E 'ui_noalloc_test')
