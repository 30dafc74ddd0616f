#!/usr/bin/env bash
# Writes content/manifest.txt, the content's list of its own files: the
# loading screen names any listed file that is missing (a sprite's settings
# file, say, whose absence would otherwise only change how big it is drawn).
# Run it after adding or removing a content file; a test checks the list.
set -euo pipefail
cd "$(dirname "$0")/../content"
list="$(mktemp)"
{
  echo "# The files of the game's content; written by tools/content_manifest.sh"
  find . -type f ! -name manifest.txt | sed 's|^\./||' | LC_ALL=C sort
} > "$list"
mv "$list" manifest.txt
chmod 644 manifest.txt
