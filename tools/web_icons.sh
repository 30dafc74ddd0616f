#!/usr/bin/env bash
# Makes the installed page's icons (web/icons/) from the game's own skull
# emblem on the splash's colour, with the margin that phones' round and
# squircle masks cut away. Run again when the emblem changes; the PNGs are
# kept in the tree so the browser build needs no image tools.
#
#   tools/web_icons.sh        (needs ImageMagick)
set -euo pipefail
cd "$(dirname "$0")/.."
for size in 192 512; do
  emblem=$((size * 60 / 100))
  convert -background none -density 600 content/art/icon_skull.svg -resize "${emblem}x${emblem}" \
    -gravity center -background '#120c0a' -extent "${size}x${size}" -strip "web/icons/icon-${size}.png"
done
ls -l web/icons
