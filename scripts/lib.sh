# Shared by scripts/run, scripts/test and scripts/bench. Source it, don't run it.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

say() { printf '\033[1m==> %s\033[0m\n' "$*"; }

# Installs the Debian packages that are missing, saying which.
ensure_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  say "installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

BUILD_PACKAGES=(cmake ninja-build g++ libgtest-dev googletest zlib1g-dev g++-mingw-w64-x86-64 g++-mingw-w64-i686 binutils-mingw-w64-x86-64 binutils-mingw-w64-i686)
# fuse3 and python3-fusepy: a folder that answers late (start_late_folder).
# fonts-wqy-microhei: a face with CJK letters, as every Windows has one, for
# the folder names drawn in a face that has their letters.
WINE_PACKAGES=(wine wine64 fonts-wine fonts-wqy-microhei fuse3 python3-fusepy xvfb xauth xdotool imagemagick liblnk-utils)
# The release: signing (Authenticode), its throwaway test certificate, the size report.
RELEASE_PACKAGES=(osslsigncode openssl python3)

# Where a build needs a date (__DATE__), the commit's, never the clock's: the
# same commit builds to the same bytes at any time.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$ROOT" log -1 --format=%ct 2>/dev/null || echo 0)
  export SOURCE_DATE_EPOCH
fi

configure_and_build() {
  for preset in "$@"; do
    say "building $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
  done
}

# A throwaway Wine prefix and home, so nothing of the user's own is touched.
make_sandbox() {
  SANDBOX=$(mktemp -d /tmp/ostvane-sandbox.XXXXXX)
  export WINEPREFIX="$SANDBOX/prefix" HOME="$SANDBOX/home" WINEDEBUG=-all
  # No desktop menu entries for the shortcuts the wizard writes.
  export WINEDLLOVERRIDES="winemenubuilder.exe=d"
  mkdir -p "$HOME"
  say "preparing a Wine prefix in $WINEPREFIX"
  wine wineboot -i >/dev/null 2>&1 || true
  wineserver -w
  install_wine_fonts
}

# The prefix maps "MS Sans Serif", Tahoma and the other faces Windows has to
# files in C:\windows\Fonts, but leaves that folder empty: Debian's Wine does
# not find its own font folder, and every face falls back to DejaVu Sans.
install_wine_fonts() {
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  mkdir -p "$fonts"
  cp -n /usr/share/wine/fonts/* "$fonts/"
  wineserver -k 2>/dev/null || true
}

# Uses the display there is, or starts Xvfb when there is none (or in CI).
ensure_display() {
  if [ -n "${DISPLAY:-}" ] && [ -z "${CI:-}" ] && [ -z "${OSTVANE_XVFB:-}" ]; then return 0; fi
  local n
  for n in $(seq 90 130); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
  done
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
  say "no display to use: started Xvfb on $DISPLAY"
}

# A folder inside C: that answers every look inside it after half a minute,
# as a share whose server is gone (FUSE). Wine lists no drive letter whose
# root stalls, hence a folder of C:. The tests end the wait early by making
# the release file.
start_late_folder() {
  LATE_MOUNT="$WINEPREFIX/drive_c/Net"
  LATE_RELEASE="$SANDBOX/late-folder-release"
  mkdir -p "$LATE_MOUNT"
  /usr/bin/python3 "$ROOT/tests/windows/late_folder/late_folder.py" "$LATE_MOUNT" "$LATE_RELEASE" 30 &
  LATE_PID=$!
  disown "$LATE_PID" 2>/dev/null || true
  for _ in $(seq 50); do mountpoint -q "$LATE_MOUNT" && break; sleep 0.1; done
  # Without FUSE (no /dev/fuse) the test says so and is left out.
  mountpoint -q "$LATE_MOUNT" || { say "no FUSE mount here: the late folder's test is left out"; return 0; }
  export OSTVANE_LATE_FOLDER='C:\Net'
  OSTVANE_LATE_RELEASE=$(winpath "$LATE_RELEASE")
  export OSTVANE_LATE_RELEASE
}

# A process that waits on the folder cannot be killed until it answers: its
# FUSE process goes first, then the mount, lazily.
stop_late_folder() {
  if [ -n "${LATE_PID:-}" ]; then kill -9 "$LATE_PID" 2>/dev/null || true; LATE_PID=""; fi
  if [ -n "${LATE_MOUNT:-}" ]; then umount -l "$LATE_MOUNT" 2>/dev/null || true; fi
}

cleanup_sandbox() {
  stop_late_folder
  if [ -n "${WINEPREFIX:-}" ]; then wineserver -k 2>/dev/null || true; fi
  if [ -n "${XVFB_PID:-}" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
  if [ -n "${SANDBOX:-}" ] && [ -z "${OSTVANE_KEEP_SANDBOX:-}" ]; then rm -rf "$SANDBOX"; fi
}

# A Unix path as the Wine prefix sees it.
winpath() { printf 'Z:%s' "$(realpath -m "$1" | tr '/' '\\')"; }
