#!/usr/bin/env bash
# Builds the NSIS peer of the wizard, 32- and 64-bit, into the folder given.
set -euo pipefail
out=$(realpath -m "$1")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
mkdir -p "$out"
# The wizard's own artwork as the welcome page's picture.
python3 - "$root/resources/artwork.dib.deflate" "$out/artwork.bmp" <<'PY'
import struct, sys, zlib
dib = zlib.decompress(open(sys.argv[1], "rb").read(), -15)
header, bits, used = struct.unpack_from("<I", dib)[0], struct.unpack_from("<H", dib, 14)[0], struct.unpack_from("<I", dib, 32)[0]
colours = used or (1 << bits if bits <= 8 else 0)
offset = 14 + header + 4 * colours
open(sys.argv[2], "wb").write(b"BM" + struct.pack("<IHHI", 14 + len(dib), 0, 0, offset) + dib)
PY
makensis -V2 -DOUTFILE="$out/OstvanePeer32.exe" -DARTWORK="$out/artwork.bmp" "$here/ostvane_peer.nsi"
makensis -V2 -DAMD64 -DOUTFILE="$out/OstvanePeer64.exe" -DARTWORK="$out/artwork.bmp" "$here/ostvane_peer.nsi"
