#!/usr/bin/env python3
"""Writes a package in the game's format (.umod): the contents of all files,
then a directory, then a 20-byte trailer (magic, directory offset, size,
version 1, CRC over every byte before it).

  make_umod.py OUT.umod [--filler-mb N]

writes the demo's package: the mod's code, a map, its settings file, a
Manifest.ini asking for them (and for an ini line and a registry line, which
the wizard does not carry out) and a Manifest.int; --filler-mb adds a large
music file so that copying it takes a while."""
import argparse
import os
import struct
import zlib

MAGIC = 0x9FE3C5A3
REVERSED = bytes(int(f"{b:08b}"[::-1], 2) for b in range(256))


def crc_bzip2(data: bytes) -> int:
    """CRC-32 with polynomial 0x04C11DB7, most significant bit first, start
    0xFFFFFFFF, final complement: the reflected CRC of the bit-reversed bytes,
    bit-reversed."""
    reflected = zlib.crc32(data.translate(REVERSED))
    return int(f"{reflected:032b}"[::-1], 2)


def compact(value: int) -> bytes:
    v = abs(value)
    first = (0x80 if value < 0 else 0) | (v & 0x3F)
    v >>= 6
    out = bytearray([first | (0x40 if v else 0)])
    while v:
        b = v & 0x7F
        v >>= 7
        out.append(b | (0x80 if v else 0))
    return bytes(out)


def write_umod(path: str, files):
    """files: (name, content, flags) in order."""
    content = bytearray()
    directory = bytearray(compact(len(files)))
    for name, data, flags in files:
        raw = name.encode("cp1252") + b"\0"
        directory += compact(len(raw)) + raw
        directory += struct.pack("<III", len(content), len(data), flags)
        content += data
    body = bytes(content + directory)
    size = len(body) + 20
    trailer = struct.pack("<IIIII", MAGIC, len(content), size, 1, crc_bzip2(body))
    with open(path, "wb") as f:
        f.write(body + trailer)


def demo_files(filler_mb: int):
    code = b"Quellfront:Ostvane demo code " + bytes(range(256)) * 8
    level = os.urandom(200_000)
    settings = b"[URL]\r\nMap=OST-Kallomere.unr\r\n"
    files = [
        ("System\\OstvaneDemo.u", code, 0),
        ("Maps\\OST-Kallomere.unr", level, 0),
        ("System\\Kallomere.ini", settings, 0),
    ]
    group = [
        f"File=(Src=System\\OstvaneDemo.u,Size={len(code)})",
        f"File=(Src=Maps\\OST-Kallomere.unr,Size={len(level)})",
        f"File=(Src=System\\Kallomere.ini,Size={len(settings)})",
    ]
    if filler_mb:
        music = os.urandom(filler_mb << 20)
        files.append(("Music\\Kallomere.umx", music, 0))
        group.append(f"File=(Src=Music\\Kallomere.umx,Size={len(music)})")
    group += [
        "Folder=Ostvane\\Saves",
        "AddIni=System\\UnrealTournament.ini,Engine.GameEngine.ServerPackages=OstvaneDemo",
        "WinRegistry=HKEY_LOCAL_MACHINE\\Software\\Ostvane\\Folder=%DestPath%",
    ]
    manifest = "\r\n".join([
        "[Setup]", "Product=OstvaneDemo", "Version=100", "Archive=OstvaneDemo.umod",
        "Requires=OstvaneRequiresUT", "Group=OstvaneGroup", "",
        "[OstvaneRequiresUT]", "Product=UnrealTournament", "Version=400", "",
        "[OstvaneGroup]", *group, ""]).encode("cp1252")
    localized = b"[Setup]\r\nLocalProduct=Quellfront:Ostvane Demo\r\nDeveloper=Ostvane team\r\n"
    files += [("System\\Manifest.ini", manifest, 3), ("System\\Manifest.int", localized, 3)]
    return files


def main():
    assert crc_bzip2(b"123456789") == 0xFC891918
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--filler-mb", type=int, default=0)
    args = parser.parse_args()
    write_umod(args.out, demo_files(args.filler_mb))


if __name__ == "__main__":
    main()
