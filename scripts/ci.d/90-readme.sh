# The README's section for users says what the build really delivers: every plug-in path it
# names exists in dist/ for the architecture its row names, and every name it quotes for what a
# host shows (plug-in, vendor, category, presets, program list) is in the plug-ins it applies to.
source "$(dirname "$0")/../lib.sh"
fail() { echo "readme: $*" >&2; exit 1; }

vorlane_build win64 vorlane_vst3 vorlane_vst2_dll
vorlane_build win32 vorlane_vst3 vorlane_vst2_dll
"$ROOT/scripts/dist.sh" > /dev/null

section=$(awk '/^## Installing and using the plug-ins/ {on=1; next} /^## / {on=0} on' "$ROOT/README.md")
[ -n "$section" ] || fail "no section for users"

# The table: | host loads | 64-bit or 32-bit | the folder or file `dist/...` | where it goes |
rows=$(printf '%s\n' "$section" | grep -E '^\| .*`dist/')
[ "$(printf '%s\n' "$rows" | wc -l)" -eq 4 ] || fail "expected four plug-in rows"
declare -A named
while IFS= read -r row; do
  path=$(printf '%s' "$row" | grep -o '`dist/[^`]*`' | tr -d '`')
  bits=$(printf '%s' "$row" | grep -oE '(64|32)-bit' | head -1)
  case "$bits" in 64-bit) want=pei-x86-64 arch=x86_64-win ;; 32-bit) want=pei-i386 arch=x86-win ;; *) fail "no architecture in: $row" ;; esac
  if [[ "$path" == *.vst3 ]]; then
    module="$ROOT/$path/Contents/$arch/$(basename "$path")"
    [ -d "$ROOT/$path" ] || fail "$path is not a folder"
  else
    module="$ROOT/$path"
  fi
  [ -f "$module" ] || fail "$path: no module at $module"
  objdump -f "$module" | grep -q "file format $want" || fail "$path is not $want"
  named[$path]=$module
done <<< "$rows"

# Texts a host shows, as quoted in the section, in every plug-in.
# A text is there when its bytes, with the terminating zero, are in the module.
has_text() { python3 -c 'import sys; sys.exit(0 if sys.argv[2].encode() + b"\0" in open(sys.argv[1], "rb").read() else 1)' "$1" "$2"; }
# ("Default" is made at run time, not kept as a text: wintest-vst2 and wintest-vst3 read it from
# the running x64 modules, with the other program names.)
printf '%s\n' "$section" | grep -qF '"Default"' || fail 'the section does not quote "Default"'
for text in "Vantor Multiband Compressor" "BRD" "Soft Master" "4-Band Limit" "Low-End Control"; do
  printf '%s\n' "$section" | grep -qF "\"$text\"" || fail "the section does not quote \"$text\""
  for path in "${!named[@]}"; do has_text "${named[$path]}" "$text" || fail "$path lacks \"$text\""; done
done
# VST 3 only: the category and the program list.
for text in "Fx|Dynamics" "Factory Presets"; do
  printf '%s\n' "$section" | grep -qF "\"$text\"" || fail "the section does not quote \"$text\""
  for path in "${!named[@]}"; do
    [[ "$path" == *.vst3 ]] || continue
    has_text "${named[$path]}" "$text" || fail "$path lacks \"$text\""
  done
done
echo "readme: four plug-ins where the README says, with the names it quotes"
