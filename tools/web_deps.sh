#!/usr/bin/env bash
# Builds the libraries of the browser build (SDL2, Box2D, SQLite, freetype,
# SDL2_image, SDL2_ttf, SDL2_mixer) from their Debian sources with Debian's
# emscripten, into one install prefix that the `web` preset searches.
#
# Emscripten's own ports are fetched at build time, which cannot work here, so
# every compile passes -sUSE_SDL=0 and nothing leaves the Debian archive.
# Emscripten's cache setting is left alone: Debian ships it frozen.
#
# Each library is built once: a stamp in build/web-deps/stamps/ marks it done,
# and the script skips it from then on. Delete the stamp (or the whole
# build/web-deps folder) to rebuild. The time each step took goes to
# build/web-deps/timings.txt.
#
#   tools/web_deps.sh            build what is missing
#   tools/web_deps.sh sdl2 box2d build only these (in this order)
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
DEPS="${HF_WEB_DEPS:-$ROOT/build/web-deps}"
PREFIX="$DEPS/prefix"
SRC="$DEPS/src"
WORK="$DEPS/build"
STAMPS="$DEPS/stamps"
JOBS="${HF_WEB_JOBS:-$(nproc)}"   # HF_WEB_JOBS caps it on a shared machine
mkdir -p "$PREFIX" "$SRC" "$WORK" "$STAMPS"

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

log() { printf '[web_deps] %s\n' "$*"; }

# --- the toolchain --------------------------------------------------------

need_debs=()
for p in emscripten dpkg-dev cmake ninja-build tcl nlohmann-json3-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need_debs+=("$p")
done
apt_updated=0
apt_update() {
  if [ "$apt_updated" -eq 0 ]; then $SUDO apt-get update; apt_updated=1; fi
}
if [ ${#need_debs[@]} -gt 0 ]; then
  log "Installing ${need_debs[*]}"
  apt_update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${need_debs[@]}"
fi

# `apt-get source` needs a deb-src line for the release the machine runs.
ensure_deb_src() {
  if grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null; then
    return
  fi
  local codename
  # shellcheck source=/dev/null
  codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"
  log "Adding a deb-src entry for $codename"
  $SUDO tee /etc/apt/sources.list.d/hordefall-deb-src.sources >/dev/null <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  apt_updated=0
  apt_update
}

# Unpacks a Debian source package under $SRC once; prints its folder.
fetch_source() {
  local pkg="$1"
  local dir
  dir="$(find "$SRC/$pkg" -mindepth 1 -maxdepth 1 -type d 2>/dev/null | head -n1 || true)"
  if [ -z "$dir" ]; then
    ensure_deb_src >&2
    mkdir -p "$SRC/$pkg"
    (cd "$SRC/$pkg" && apt-get source --download-only "$pkg" >&2 &&
      dpkg-source --no-check -x ./*.dsc >&2)
    dir="$(find "$SRC/$pkg" -mindepth 1 -maxdepth 1 -type d | head -n1)"
  fi
  echo "$dir"
}

# Emscripten's JavaScript optimizer needs Debian's node-acorn, which a node
# that does not search Debian's module folder misses: every link then fails,
# and so does every configure check that links.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

EMFLAGS="-sUSE_SDL=0 -O2"
# Every CMake build sees the prefix as part of its sysroot: Emscripten's
# toolchain only searches below its find roots.
emcmake_build() {
  local name="$1" src="$2"
  shift 2
  rm -rf "${WORK:?}/$name"
  emcmake cmake -S "$src" -B "$WORK/$name" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DCMAKE_PREFIX_PATH="$PREFIX" \
    -DCMAKE_FIND_ROOT_PATH="$PREFIX" \
    -DCMAKE_C_FLAGS="$EMFLAGS" -DCMAKE_CXX_FLAGS="$EMFLAGS" \
    -DBUILD_SHARED_LIBS=OFF \
    "$@"
  cmake --build "$WORK/$name" -j "$JOBS"
  cmake --install "$WORK/$name"
}

# --- the libraries --------------------------------------------------------

build_sdl2() {
  local src
  src="$(fetch_source libsdl2)"
  emcmake_build sdl2 "$src" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF \
    -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
}

build_box2d() {
  local src
  src="$(fetch_source box2d)"
  emcmake_build box2d "$src" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
}

# SQLite's Debian source is the full tree: its amalgamation is generated with
# the host's tools (tclsh), then compiled with emcc into a static library.
build_sqlite() {
  local src
  src="$(fetch_source sqlite3)"
  local work="$WORK/sqlite"
  rm -rf "$work"
  mkdir -p "$work"
  (cd "$work" && "$src/configure" --disable-tcl >/dev/null && make -j "$JOBS" sqlite3.c sqlite3.h >/dev/null)
  # One page, one connection: exclusive locking keeps the WAL index in memory,
  # so no shared-memory file (which the browser cannot map) is ever made.
  local defs="-DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_DEFAULT_LOCKING_MODE=1"
  # shellcheck disable=SC2086
  emcc $EMFLAGS $defs -c "$work/sqlite3.c" -o "$work/sqlite3.o"
  emar rcs "$work/libsqlite3.a" "$work/sqlite3.o"
  install -D -m644 "$work/libsqlite3.a" "$PREFIX/lib/libsqlite3.a"
  install -D -m644 "$work/sqlite3.h" "$PREFIX/include/sqlite3.h"
  install -D -m644 "$src/src/sqlite3ext.h" "$PREFIX/include/sqlite3ext.h" 2>/dev/null ||
    install -D -m644 "$work/sqlite3ext.h" "$PREFIX/include/sqlite3ext.h" 2>/dev/null || true
}

# Header-only: Debian's package is the same on every architecture.
build_json() {
  mkdir -p "$PREFIX/include" "$PREFIX/share/cmake"
  cp -r /usr/include/nlohmann "$PREFIX/include/"
  cp -r /usr/share/cmake/nlohmann_json "$PREFIX/share/cmake/"
}

build_freetype() {
  local src
  src="$(fetch_source freetype)"
  emcmake_build freetype "$src" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

# PNG and JPEG through the built-in stb decoder, SVG through the built-in one.
build_sdl2_image() {
  local src
  src="$(fetch_source libsdl2-image)"
  emcmake_build sdl2_image "$src" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_SVG=ON \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
    -DSDL2_DIR="$PREFIX/lib/cmake/SDL2"
}

build_sdl2_ttf() {
  local src
  src="$(fetch_source libsdl2-ttf)"
  emcmake_build sdl2_ttf "$src" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
    -DSDL2_DIR="$PREFIX/lib/cmake/SDL2" -DFREETYPE_INCLUDE_DIRS="$PREFIX/include/freetype2" \
    -DFREETYPE_LIBRARY="$PREFIX/lib/libfreetype.a"
}

# WAV built in, OGG through the built-in stb_vorbis; nothing that needs a
# library of its own.
build_sdl2_mixer() {
  local src
  src="$(fetch_source libsdl2-mixer)"
  emcmake_build sdl2_mixer "$src" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_WAVE=ON -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF \
    -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_CMD=OFF \
    -DSDL2MIXER_WAVPACK=OFF -DSDL2_DIR="$PREFIX/lib/cmake/SDL2"
}

# --- driver ---------------------------------------------------------------

ALL=(sdl2 box2d sqlite json freetype sdl2_image sdl2_ttf sdl2_mixer)
wanted=("$@")
[ ${#wanted[@]} -eq 0 ] && wanted=("${ALL[@]}")

for name in "${wanted[@]}"; do
  if [ -f "$STAMPS/$name.done" ]; then
    log "$name: cached"
    continue
  fi
  log "$name: building"
  start=$(date +%s)
  "build_$name" >"$DEPS/$name.log" 2>&1 || {
    log "$name: FAILED, see $DEPS/$name.log"
    tail -n 30 "$DEPS/$name.log" >&2
    exit 1
  }
  secs=$(($(date +%s) - start))
  echo "$name ${secs}s" >>"$DEPS/timings.txt"
  touch "$STAMPS/$name.done"
  log "$name: built in ${secs}s"
done
