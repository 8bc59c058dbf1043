# An i386 Wine for the 32-bit release exe. This machine's kernel runs no
# 32-bit code itself, so Debian's i386 Wine runs through qemu's user-mode
# emulator, in a root unpacked under build/wine32 (nothing 32-bit is
# installed on the host, and no foreign architecture added to its apt).
# Source it after lib.sh. Needs root: chroot, mounts, binfmt_misc.
W32="$ROOT/build/wine32"
R32="$W32/root"
BINFMT=/proc/sys/fs/binfmt_misc
BINFMT_ENTRY="$BINFMT/ostvane-i386"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

i386_unavailable() {
  echo "FAILED: the route to run 32-bit Windows programs is unavailable here: $*" >&2
  exit 1
}

# The i386 root and qemu 10 (bookworm's qemu 7.2 cannot run Wine), each made
# once and kept under build/wine32.
i386_wine_prepare() {
  local apt="$W32/apt"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/lists64/partial" \
    "$apt/cache64/archives/partial" "$R32" "$W32/qemu"
  : >"$apt/status"
  cat >"$apt/sources.list" <<SRC
deb http://deb.debian.org/debian bookworm main
deb http://deb.debian.org/debian bookworm-backports main
SRC
  local private=(-o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o Dir::State::Status="$apt/status" -o Debug::NoLocking=1 -q)
  if [ ! -x "$R32/usr/lib/wine/wine" ]; then
    say "unpacking an i386 Wine into $R32"
    local i386=("${private[@]}" -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache"
      -o APT::Architecture=i386 -o APT::Architectures=i386)
    apt-get "${i386[@]}" update >/dev/null || i386_unavailable "apt cannot read Debian's i386 lists"
    apt-get "${i386[@]}" install -y --download-only --no-install-recommends wine wine32 fonts-wine \
      >/dev/null || i386_unavailable "apt cannot download the i386 Wine"
    local deb
    for deb in "$apt"/cache/archives/*.deb; do dpkg-deb -x "$deb" "$R32"; done
    rm -f "$apt"/cache/archives/*.deb
    # What libwine's maintainer script would have done: Wine's own zlib1.dll.
    local in out
    in=$(ls "$R32"/usr/i686-w64-mingw32/lib/zlib*.dll)
    out="$R32/usr/lib/i386-linux-gnu/wine/i386-windows/$(basename "$in")"
    { head -c 64 "$in"; printf 'Wine builtin DLL'; head -c 16 /dev/zero; tail -c +97 "$in"; } >"$out"
    ldconfig -r "$R32"
    mkdir -p "$R32/root" "$R32/work" "$R32/proc" "$R32/dev" "$R32/tmp/.X11-unix"
  fi
  echo "127.0.0.1 localhost $(hostname)" >"$R32/etc/hosts"
  if [ ! -x "$W32/qemu/qemu-i386" ]; then
    say "unpacking qemu-i386 from bookworm-backports"
    local amd64=("${private[@]}" -o Dir::State::Lists="$apt/lists64" -o Dir::Cache="$apt/cache64")
    apt-get "${amd64[@]}" update >/dev/null || i386_unavailable "apt cannot read bookworm-backports"
    (cd "$W32/qemu" && apt-get "${amd64[@]}" download qemu-user/bookworm-backports >/dev/null 2>&1) ||
      i386_unavailable "qemu-user is not in bookworm-backports"
    dpkg-deb -x "$W32"/qemu/qemu-user_*.deb "$W32/qemu/unpacked"
    # The package holds an emulator for every architecture; one is needed.
    mv "$W32/qemu/unpacked/usr/bin/qemu-i386" "$W32/qemu/qemu-i386"
    rm -rf "$W32/qemu/unpacked" "$W32"/qemu/qemu-user_*.deb
  fi
}

# While registered, every i386 ELF on the machine runs through qemu-i386;
# the F flag opens the emulator now, so it works inside the chroot too.
i386_register() {
  mountpoint -q "$BINFMT" || $SUDO mount -t binfmt_misc binfmt_misc "$BINFMT" ||
    i386_unavailable "binfmt_misc cannot be mounted"
  [ -e "$BINFMT_ENTRY" ] && i386_unregister
  local magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  local mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  echo ":ostvane-i386:M::$magic:$mask:$W32/qemu/qemu-i386:F" | $SUDO tee "$BINFMT/register" >/dev/null ||
    i386_unavailable "qemu-i386 cannot be registered with binfmt_misc"
  [ -x /usr/sbin/chroot ] && [ -x /usr/bin/unshare ] || i386_unavailable "chroot or unshare is missing"
}

# For an EXIT trap: the emulator's registration and our own Xvfb go.
i386_cleanup() {
  i386_unregister
  [ -z "${XVFB_PID:-}" ] || kill "$XVFB_PID" 2>/dev/null || true
}

i386_unregister() {
  [ -e "$BINFMT_ENTRY" ] && { echo -1 | $SUDO tee "$BINFMT_ENTRY" >/dev/null; } || true
}

# Runs the i386 Wine in a mount namespace of its own: /proc, /dev and the X
# socket folder are bound into the root for that session only and go with it,
# however it ends (a removed build folder never reaches the host's /dev).
#   i386_session boot          a fresh prefix in $R32/root/pfx
#   i386_session run EXE ARGS  runs EXE (a Windows path); its exit status
# OSTVANE_* variables of the caller are passed on to the Windows side.
i386_session() {
  local pass=()
  local name
  for name in $(compgen -e | grep '^OSTVANE_' || true); do pass+=("$name=${!name}"); done
  $SUDO unshare --mount --propagation private \
    env R32="$R32" DISPLAY="$DISPLAY" bash "$ROOT/scripts/i386-session" "$@" -- "${pass[@]}"
}
