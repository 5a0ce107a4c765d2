# The render tool's editor picture: an 800 x 450 PNG after processing, and no picture when the
# render fails.
source "$(dirname "$0")/../lib.sh"
vorlane_build native vorlane-render
render="$ROOT/build/native/tools/render/vorlane-render"
work="$ROOT/build/native/editor-png"
rm -rf "$work"; mkdir -p "$work"
"$render" -o "$work/demo.wav" --preset 2 --editor-png "$work/editor.png" >/dev/null
# PNG signature, then the IHDR chunk's width and height (big-endian) at bytes 16 to 23.
[ "$(head -c 8 "$work/editor.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ]
[ "$(od -An -tu1 -j16 -N8 "$work/editor.png" | tr -s ' ' | sed 's/^ //;s/ $//')" = "0 0 3 32 0 0 1 194" ]
if "$render" -o "$work/bad.wav" --preset Nope --editor-png "$work/bad.png" 2>/dev/null; then
  echo "accepted a bad preset"; exit 1
fi
[ ! -e "$work/bad.png" ] || { echo "picture after a failed render"; exit 1; }
echo "editor picture passed"
