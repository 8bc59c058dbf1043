#!/usr/bin/env python3
"""Packs the translations (resources/texts/<code>.txt) and the English texts
(base/texts/english.cpp, as written there) into base/texts/packed.cpp: each
language's texts in TextId order, NUL-separated, as one raw deflate stream,
which base/inflate.cpp unpacks when the language is first used; each
language but English is packed with the English texts as its dictionary.
Russian and Greek are packed in their Windows code page (one byte a letter,
half of UTF-8's two), with the code page's upper half to turn them back.

    python3 tools/pack_texts.py          # writes base/texts/packed.cpp
    python3 tools/pack_texts.py --check  # fails when it is not up to date
"""
import pathlib
import re
import sys
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
# The order of the table: base/language.h's.
LANGUAGES = [("en", "English"), ("de", "German"), ("fr", "French"), ("it", "Italian"), ("es", "Spanish"),
             ("pt", "Portuguese"), ("ru", "Russian"), ("nl", "Dutch"), ("ca", "Catalan"),
             ("el", "Greek")]
CODE_PAGES = {"ru": "cp1251", "el": "cp1253"}


def text_ids():
    header = (ROOT / "base/texts.h").read_text(encoding="utf-8")
    body = header[header.index("enum class TextId"):header.index("  Count")]
    return [n for n in re.findall(r"^  (\w+),", body, re.M) if n != "None"]


def read_texts(path, names):
    entries = []
    for line in path.read_text(encoding="utf-8").split("\n"):
        if line.startswith("@"):
            entries.append([line[1:], []])
        elif entries:
            entries[-1][1].append(line)
        elif line and not line.startswith("#"):
            sys.exit(f"{path}: text before the first name: {line!r}")
    found = [name for name, _ in entries]
    if found != names:
        missing = [n for n in names if n not in found]
        extra = [n for n in found if n not in names]
        sys.exit(f"{path}: the names are not TextId's, in its order "
                 f"(missing {missing}, unknown {extra})")
    texts = []
    for name, lines in entries:
        while lines and lines[-1] == "":
            lines.pop()
        texts.append("\n".join(lines))
    return texts


def english_texts():
    """The texts of base/texts/english.cpp's literal, its escapes undone."""
    source = (ROOT / "base/texts/english.cpp").read_text(encoding="ascii")
    body = source[source.index("kTexts[] ="):]
    body = body[:body.index('";') + 2]
    escapes = {"0": "\0", "n": "\n", "r": "\r", '"': '"', "\\": "\\"}
    text = []
    for literal in re.findall(r'"((?:[^"\\]|\\.)*)"', body):
        text.append(re.sub(r"\\(.)", lambda m: escapes[m.group(1)], literal))
    return "".join(text).split("\0")


def packed_source():
    names = text_ids()
    out = ["// Written by tools/pack_texts.py from base/texts/english.cpp and "
           "resources/texts/*.txt: do not edit.",
           '#include "base/texts/tables.h"', "", "namespace base::texts {", ""]
    sizes = []
    for page in sorted(set(CODE_PAGES.values())):
        upper = []
        for byte in range(0x80, 0x100):
            try:
                upper.append(ord(bytes([byte]).decode(page)))
            except UnicodeDecodeError:
                upper.append(0xFFFD)  # never written: the packer refuses such a letter
        out.append(f"const char16_t k{page.capitalize()}Upper[128] = {{")
        for i in range(0, 128, 8):
            out.append("    " + ", ".join(f"0x{u:04x}" for u in upper[i:i + 8]) + ",")
        out.append("};")
        out.append("")
    for code, name in LANGUAGES:
        if code == "en":
            texts = english_texts()
            if len(texts) != len(names):
                sys.exit(f"base/texts/english.cpp: {len(texts)} texts, TextId has {len(names)}")
        else:
            texts = read_texts(ROOT / "resources/texts" / f"{code}.txt", names)
        text = "\0".join(texts)
        page = CODE_PAGES.get(code)
        try:
            raw = text.encode(page or "utf-8")
        except UnicodeEncodeError as error:
            sys.exit(f"resources/texts/{code}.txt: {error.object[error.start:error.end]!r} "
                     f"has no place in {page}")
        # English first, unpacked first: the others are packed with it as their
        # preset dictionary (the names, switches and blanks they share with it).
        if code == "en":
            english = raw
            packer = zlib.compressobj(9, zlib.DEFLATED, -15, 9)
        else:
            packer = zlib.compressobj(9, zlib.DEFLATED, -15, 9, zdict=english)
        data = packer.compress(raw) + packer.flush()
        sizes.append((code, len(text.encode("utf-8")), len(data) + (256 if page else 0)))
        out.append(f"const unsigned char k{name}Packed[] = {{")
        for i in range(0, len(data), 16):
            out.append("    " + ", ".join(f"0x{b:02x}" for b in data[i:i + 16]) + ",")
        out.append("};")
        upper = f"k{page.capitalize()}Upper" if page else "nullptr"
        # kEnglish is the table as written, which the native tests compare with.
        table = "kPackedEnglish" if code == "en" else f"k{name}"
        out.append(f"extern const PackedTable {table}{{k{name}Packed, sizeof k{name}Packed, "
                   f"{len(raw)}, {upper}}};")
        out.append("")
    out += ["}  // namespace base::texts", ""]
    return "\n".join(out), sizes


def main():
    source, sizes = packed_source()
    target = ROOT / "base/texts/packed.cpp"
    if "--check" in sys.argv[1:]:
        if target.read_text(encoding="utf-8") != source:
            sys.exit("base/texts/packed.cpp is not up to date: run python3 tools/pack_texts.py")
        return
    target.write_text(source, encoding="utf-8")
    for code, raw, packed in sizes:
        print(f"{code}: {raw} bytes of text, {packed} packed (with its code page)")


if __name__ == "__main__":
    main()
