#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks the game's pictures and button icons without any drawing library.

SVG sources: exact page size, nothing the metafile export would turn into a
bitmap (gradients, filters, images, clip paths, masks, opacity), no text, and
one outline width. WMF outputs: a placeable header for a 440 x 268 px page at
96 dpi, a well-formed record list and no bitmap records, so the game draws
plain polygons at any size.

Usage: check_pictures.py [--pictures DIR] [--art DIR]
Exits non-zero and names every problem found.
"""

import argparse
import os
import re
import struct
import sys
import xml.etree.ElementTree as ET

SVG_NS = "{http://www.w3.org/2000/svg}"

LETTERS = [chr(c) for c in range(ord("a"), ord("z") + 1)]
PICTURES = LETTERS + ["quirlano"]
# Drawn by the same rules but shown as a JPEG of their own size (make_jpeg.sh),
# so they have no metafile.
JPEG_PICTURES = {"parole": (415, 243)}
ICONS = ["lettera", "aiuto", "parola", "esci", "quirlano", "nuova", "torna"]

PAGE_W, PAGE_H = 440, 268
OUTLINE = "4"            # the one stroke width of the pictures
MAX_RECORDS = 4000       # keeps the game's playback cheap

# Inkscape writes the placeable bounding box as the last unit inside the page.
WMF_UNITS_PER_INCH = 1200
WMF_RIGHT = PAGE_W * WMF_UNITS_PER_INCH // 96 - 1
WMF_BOTTOM = PAGE_H * WMF_UNITS_PER_INCH // 96 - 1

# Record functions that carry a bitmap or copy pixels.
BITMAP_RECORDS = {
    0x0F43: "STRETCHDIB",
    0x0B41: "DIBSTRETCHBLT",
    0x0940: "DIBBITBLT",
    0x0922: "BITBLT",
    0x0B23: "STRETCHBLT",
    0x0D33: "SETDIBTODEV",
    0x0142: "DIBCREATEPATTERNBRUSH",
    0x01F9: "CREATEPATTERNBRUSH",
}

FORBIDDEN_ELEMENTS = {
    "linearGradient", "radialGradient", "pattern", "filter", "image",
    "clipPath", "mask", "text", "tspan", "textPath", "style", "foreignObject",
}
FORBIDDEN_ATTRIBUTES = {
    "opacity", "fill-opacity", "stroke-opacity", "filter", "clip-path",
    "mask", "style", "class",
}


def local(tag):
    return tag[len(SVG_NS):] if tag.startswith(SVG_NS) else tag


def check_svg(path, square, problems, page=(PAGE_W, PAGE_H)):
    name = os.path.basename(path)
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as e:
        problems.append(f"{name}: not well-formed XML: {e}")
        return
    if local(root.tag) != "svg":
        problems.append(f"{name}: root element is not <svg>")
        return
    view = root.get("viewBox", "").split()
    if square:
        if len(view) != 4 or view[:2] != ["0", "0"] or view[2] != view[3]:
            problems.append(f"{name}: viewBox {view} is not a square from 0 0")
    else:
        want = {"width": str(page[0]), "height": str(page[1]),
                "viewBox": f"0 0 {page[0]} {page[1]}"}
        for attr, value in want.items():
            if root.get(attr) != value:
                problems.append(f"{name}: {attr}={root.get(attr)!r}, want {value!r}")
    for el in root.iter():
        tag = local(el.tag)
        if tag in FORBIDDEN_ELEMENTS:
            problems.append(f"{name}: <{tag}> element")
        for attr, value in el.attrib.items():
            attr = local(attr)
            if attr in FORBIDDEN_ATTRIBUTES:
                problems.append(f"{name}: {attr} attribute on <{tag}>")
            if "url(" in value:
                problems.append(f"{name}: paint server {value!r} on <{tag}>")
            if attr == "stroke-width" and not square and value != OUTLINE:
                problems.append(f"{name}: stroke-width {value} on <{tag}>, want {OUTLINE}")
            # SVG Tiny has no elliptical arcs in path data; Qt's icon renderer
            # follows it, so icons keep to lines and curves.
            if attr == "d" and square and re.search(r"[Aa]", value):
                problems.append(f"{name}: arc command in path data")


def check_wmf(path, problems):
    """Returns the record count, or None when the file is unusable."""
    name = os.path.basename(path)
    data = open(path, "rb").read()
    if len(data) < 22 + 18:
        problems.append(f"{name}: only {len(data)} bytes")
        return None
    key, hmf, left, top, right, bottom, inch, reserved, checksum = \
        struct.unpack_from("<IHhhhhHIH", data, 0)
    if key != 0x9AC6CDD7:
        problems.append(f"{name}: no placeable header (key {key:#x})")
        return None
    words = struct.unpack_from("<10H", data, 0)
    xor = 0
    for w in words:
        xor ^= w
    if xor != checksum:
        problems.append(f"{name}: placeable header checksum {checksum:#x}, want {xor:#x}")
    if (left, top, right, bottom, inch) != (0, 0, WMF_RIGHT, WMF_BOTTOM, WMF_UNITS_PER_INCH):
        problems.append(f"{name}: bounds {left},{top}-{right},{bottom} at {inch} units per inch, "
                        f"want 0,0-{WMF_RIGHT},{WMF_BOTTOM} at {WMF_UNITS_PER_INCH}")
    px_w = round((right - left) * 96 / inch) if inch else 0
    px_h = round((bottom - top) * 96 / inch) if inch else 0
    if (px_w, px_h) != (PAGE_W, PAGE_H):
        problems.append(f"{name}: {px_w} x {px_h} px at 96 dpi, want {PAGE_W} x {PAGE_H}")

    mtype, header_words, version, size_words, objects, max_record, params = \
        struct.unpack_from("<HHHIHIH", data, 22)
    if mtype not in (1, 2) or header_words != 9 or version not in (0x100, 0x300):
        problems.append(f"{name}: bad metafile header ({mtype}, {header_words}, {version:#x})")
        return None
    # Inkscape counts the placeable header in the metafile's size; the records
    # alone are the other common reading.
    if size_words * 2 not in (len(data), len(data) - 22):
        problems.append(f"{name}: header says {size_words * 2} bytes, file has {len(data)}")

    pos, count, ended = 22 + 18, 0, False
    while pos + 6 <= len(data):
        size, function = struct.unpack_from("<IH", data, pos)
        if size < 3 or pos + size * 2 > len(data):
            problems.append(f"{name}: record at byte {pos} of {size} words runs past the end")
            return None
        if size > max_record:
            problems.append(f"{name}: record at byte {pos} is larger than the header's maximum")
        count += 1
        if function in BITMAP_RECORDS:
            problems.append(f"{name}: bitmap record {BITMAP_RECORDS[function]} at byte {pos}")
        pos += size * 2
        if function == 0x0000:
            ended = True
            break
    if not ended:
        problems.append(f"{name}: no end-of-file record")
    elif pos != len(data):
        problems.append(f"{name}: {len(data) - pos} bytes after the end-of-file record")
    if count > MAX_RECORDS:
        problems.append(f"{name}: {count} records, more than {MAX_RECORDS}")
    return count


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.normpath(os.path.join(here, "..", ".."))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--pictures", default=os.path.join(root, "data", "pictures"),
                    help="folder with svg/ and the WMF files")
    ap.add_argument("--art", default=os.path.join(root, "src", "quirlano", "art"),
                    help="folder with the button icons")
    args = ap.parse_args()

    problems = []
    svg_dir = os.path.join(args.pictures, "svg")
    sources = sorted(f[:-4] for f in os.listdir(svg_dir) if f.endswith(".svg"))
    outputs = sorted(f[:-4] for f in os.listdir(args.pictures) if f.endswith(".wmf"))
    for want in PICTURES:
        if want not in sources:
            problems.append(f"svg/{want}.svg is missing")
        if want not in outputs:
            problems.append(f"{want}.wmf is missing")
    for extra in sorted(set(sources + outputs) - set(PICTURES) - set(JPEG_PICTURES)):
        problems.append(f"{extra}: not one of the game's pictures")

    for name in sources:
        check_svg(os.path.join(svg_dir, name + ".svg"), False, problems,
                  JPEG_PICTURES.get(name, (PAGE_W, PAGE_H)))
    for name in outputs:
        path = os.path.join(args.pictures, name + ".wmf")
        count = check_wmf(path, problems)
        if count is not None:
            print(f"{name}.wmf: {os.path.getsize(path)} bytes, {count} records")

    for name in ICONS:
        path = os.path.join(args.art, name + ".svg")
        if not os.path.exists(path):
            problems.append(f"art/{name}.svg is missing")
        else:
            check_svg(path, True, problems)

    for p in problems:
        print("ERROR: " + p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
