#!/usr/bin/env python3
"""Builds the compiled glyph tables of the screen layer, src/screen/glyph_data.cpp.

Sources (Debian packages):
  unifont              /usr/share/unifont/unifont_jp.hex  16x16 JIS X 0208 glyphs, Japanese style
                       /usr/share/unifont/unifont.hex     everything else, 8x16 and 16x16
  console-setup-linux  /usr/share/consolefonts/Lat15-VGA8.psf.gz  8x8 ASCII

What is built:
  8x8   single-byte Shift-JIS: ASCII from the VGA 8x8 font; half-width katakana, which that font
        lacks, reduced from Unifont's 8x16 half-width forms (U+FF61-U+FF9F).
  8x16  single-byte Shift-JIS for the console: ASCII and half-width katakana from Unifont.
  16x16 double-byte Shift-JIS: every code Python's 'cp932' codec decodes to one character outside
        the private use area (JIS X 0208 plus the NEC and IBM extensions of CP932); Unifont's 8-wide
        glyphs (Latin, Greek, Cyrillic, some symbols) are centred in the 16-wide cell.

Standard library only. Usage:
  python3 tools/fonts/make_glyphs.py [--out src/screen/glyph_data.cpp]
      [--unifont DIR] [--vga8 FILE.psf.gz]
"""

import argparse
import gzip
import os
import struct
import sys
import unicodedata

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# Double-byte Shift-JIS: lead bytes 0x81-0x9F and 0xE0-0xFC, trail bytes 0x40-0x7E and 0x80-0xFC.
# The generated lookup indexes a lead-by-trail table with these slot numbers.
LEADS = list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD))
TRAILS = list(range(0x40, 0x7F)) + list(range(0x80, 0xFD))

SINGLE_CODES = list(range(0x20, 0x7F)) + list(range(0xA1, 0xE0))


def read_hex(path):
    """Unifont .hex: 'XXXX:hexbits', 32 hex digits for 8x16, 64 for 16x16."""
    glyphs = {}
    with open(path, encoding="ascii") as f:
        for line in f:
            line = line.strip()
            if not line:
                continue
            cp, bits = line.split(":")
            glyphs[int(cp, 16)] = bytes.fromhex(bits)
    return glyphs


def read_psf(path):
    """PSF1 or PSF2 console font -> {code point: glyph bytes}, from its Unicode table."""
    with gzip.open(path, "rb") if path.endswith(".gz") else open(path, "rb") as f:
        data = f.read()
    if data[:2] == b"\x36\x04":
        mode, height = data[2], data[3]
        count = 512 if mode & 0x01 else 256
        size, width, offset = height, 8, 4
        if not mode & 0x06:
            raise SystemExit(f"{path}: PSF1 font without a Unicode table")
        table = data[offset + count * size:]
        glyphs = [data[offset + i * size: offset + (i + 1) * size] for i in range(count)]
        result = {}
        pos = 0
        for i in range(count):
            in_sequence = False
            while True:
                (u,) = struct.unpack_from("<H", table, pos)
                pos += 2
                if u == 0xFFFF:
                    break
                if u == 0xFFFE:
                    in_sequence = True  # combining sequences are of no use here
                elif not in_sequence:
                    result.setdefault(u, glyphs[i])
        return result, width, height
    if data[:4] == b"\x72\xb5\x4a\x86":
        _, hsize, flags, count, size, height, width = struct.unpack_from("<7I", data, 4)
        if not flags & 1:
            raise SystemExit(f"{path}: PSF2 font without a Unicode table")
        glyphs = [data[hsize + i * size: hsize + (i + 1) * size] for i in range(count)]
        table = data[hsize + count * size:]
        result = {}
        pos = 0
        for i in range(count):
            end = table.index(b"\xff", pos)
            entry = table[pos:end]
            pos = end + 1
            single = entry.split(b"\xfe")[0]
            for ch in single.decode("utf-8"):
                result.setdefault(ord(ch), glyphs[i])
        return result, width, height
    raise SystemExit(f"{path}: not a PSF1 or PSF2 font")


def shift_jis_char(code):
    """The one character CP932 gives for a code, or None (invalid code or user-defined area)."""
    raw = bytes([code]) if code < 0x100 else code.to_bytes(2, "big")
    try:
        text = raw.decode("cp932")
    except UnicodeDecodeError:
        return None
    if len(text) != 1 or 0xE000 <= ord(text) <= 0xF8FF:
        return None
    return text


# Marks that follow a number ("12.5°"): an 8-wide glyph of theirs stays at the left of the cell
# instead of floating in the middle of it, and at its top.
FOLLOW_NUMBER = {0x00B0, 0x2032, 0x2033}


def joins_neighbours(u):
    """Box drawing and the horizontal bar must reach the cell edges to join up."""
    return 0x2500 <= u <= 0x257F or u == 0x2015


def to_16x16(u, bits):
    """A Unifont glyph as 32 bytes of a 16x16 cell. An 8-wide glyph is centred, except that marks
    after numbers stay left and lines meant to join are extended to both edges."""
    if len(bits) == 32:
        return bits
    if len(bits) != 16:
        raise ValueError("unexpected glyph size")
    out = bytearray()
    if u in FOLLOW_NUMBER:
        # Raised to the top of the cell: beside the 8x8 digits of graphics text (drawn from
        # the same top line) the mark then stands where a degree sign belongs, not at the
        # foot of the number like a full stop.
        first = next((i for i, row in enumerate(bits) if row), 0)
        bits = bytes(bits[first:]) + bytes(first)
    for row in bits:
        if u in FOLLOW_NUMBER:
            wide = row << 8
        else:
            wide = row << 4
            if joins_neighbours(u):
                if row & 0x80:
                    wide |= 0xF000
                if row & 0x01:
                    wide |= 0x000F
        out += bytes([wide >> 8, wide & 0xFF])
    return bytes(out)


# Half-width dakuten drawn for 8x8: Unifont's two 4-row ticks do not survive halving (they
# fuse into a star), so they are given as two 2-row ticks before the strokes are thickened.
KANA_8X8_BY_HAND = {
    0xFF9E: bytes([0x48, 0x24, 0, 0, 0, 0, 0, 0]),
}


def reduce_8x16_to_8x8(u, bits):
    """An 8x8 half-width katakana from Unifont's 8x16 one.

    Unifont draws them in rows 1-14 (the brackets and small circle touch rows 0 and 15). Rows are
    OR-ed in pairs (0-2, 3-4, ..., 13-14) into rows 0-6, standing on the base line of the VGA
    capitals, and row 15 goes to row 7. The VGA font has two-pixel vertical strokes, so the result
    is thickened to the right the same way to match it in a line of text."""
    thin = KANA_8X8_BY_HAND.get(u)
    if thin is None:
        rows = list(bits)
        out = [rows[0] | rows[1] | rows[2]]
        for t in range(1, 7):
            out.append(rows[1 + 2 * t] | rows[2 + 2 * t])
        out.append(rows[15])
        thin = bytes(out)
    return bytes(r | (r >> 1) for r in thin)


def c_string(data):
    # Every byte is escaped, so each \x escape ends at the next backslash or quote and the
    # shortest form is safe.
    return '"' + "".join("\\x%x" % b for b in data) + '"'


def comment_char(ch):
    if ch is None:
        return ""
    if ch == " ":
        return " SPACE"
    if ch == "\\" or ch.isspace() or unicodedata.category(ch)[0] in "CZ":
        return " U+%04X" % ord(ch)
    return " " + ch


REPLACEMENT_8X8 = bytes([0x7E, 0x42, 0x42, 0x42, 0x42, 0x42, 0x7E, 0x00])
REPLACEMENT_8X16 = bytes([0x00, 0x00] + [0x7E] + [0x42] * 10 + [0x7E] + [0x00, 0x00])
REPLACEMENT_16X16 = bytes([0x00, 0x00, 0x3F, 0xFC] + [0x20, 0x04] * 12 + [0x3F, 0xFC, 0x00, 0x00])


def build(args):
    unifont = read_hex(os.path.join(args.unifont, "unifont.hex"))
    unifont_jp = read_hex(os.path.join(args.unifont, "unifont_jp.hex"))
    vga8, w, h = read_psf(args.vga8)
    if (w, h) != (8, 8):
        raise SystemExit(f"{args.vga8}: expected an 8x8 font, got {w}x{h}")

    # Single bytes.
    single8, single16 = {}, {}
    for code in SINGLE_CODES:
        ch = shift_jis_char(code)
        if ch is None:
            raise SystemExit(f"cp932 has no character for single byte {code:#04x}")
        u = ord(ch)
        g16 = unifont.get(u)
        if g16 is None or len(g16) != 16:
            raise SystemExit(f"unifont.hex has no 8x16 glyph for U+{u:04X}")
        single16[code] = g16
        if u < 0x80:
            g8 = vga8.get(u)
            if g8 is None:
                raise SystemExit(f"{args.vga8} has no glyph for U+{u:04X}")
        else:
            g8 = reduce_8x16_to_8x8(u, g16)
        single8[code] = g8

    # Double bytes.
    double = {}
    chars = {}
    missing = []
    from_jp = from_main = 0
    for lead in LEADS:
        for trail in TRAILS:
            code = lead << 8 | trail
            ch = shift_jis_char(code)
            if ch is None:
                continue
            u = ord(ch)
            bits = unifont_jp.get(u)
            if bits is not None:
                from_jp += 1
            else:
                bits = unifont.get(u)
                if bits is None:
                    missing.append(code)
                    continue
                from_main += 1
            double[code] = to_16x16(u, bits)
            chars[code] = ch

    return single8, single16, double, chars, missing, (from_jp, from_main)


def pooled(glyphs, replacement):
    """Identical bitmaps share one pool entry; entry 0 is the replacement glyph, index 0 = none."""
    # Every entry must have the glyph's size: the pool is one string of bytes, so a short
    # entry would shift every glyph after it.
    sizes = {len(g) for g in glyphs.values()} | {len(replacement)}
    assert len(sizes) == 1, f"glyphs of different sizes in one pool: {sorted(sizes)}"
    pool = [replacement]
    where = {replacement: 0}
    index = {}
    for code in sorted(glyphs):
        bits = glyphs[code]
        if bits not in where:
            where[bits] = len(pool)
            pool.append(bits)
        index[code] = where[bits]
    return pool, index


def emit_pool(out, name, pool, size, labels):
    out.append(f"// {len(pool)} glyphs of {size} bytes; entry 0 is the replacement glyph.")
    out.append(f"const uint8_t {name}[{len(pool)} * {size} + 1] =")
    for i, bits in enumerate(pool):
        label = labels.get(i, "replacement" if i == 0 else "")
        out.append(f"    /* {i:4d} {label} */ {c_string(bits)}")
    out[-1] += ";"
    out.append("")


def emit_index(out, name, ctype, values, per_line):
    out.append(f"const {ctype} {name}[{len(values)}] = {{")
    for i in range(0, len(values), per_line):
        out.append("    " + ",".join(str(v) for v in values[i:i + per_line]) + ",")
    out.append("};")
    out.append("")


def generate(args):
    single8, single16, double, chars, missing, (from_jp, from_main) = build(args)
    single_chars = {c: shift_jis_char(c) for c in SINGLE_CODES}

    pool8, index8 = pooled(single8, REPLACEMENT_8X8)
    pool816, index816 = pooled(single16, REPLACEMENT_8X16)
    pool16, index16 = pooled(double, REPLACEMENT_16X16)
    if len(pool16) > 0xFFFF:
        raise SystemExit("too many 16x16 glyphs for 16-bit indices")

    def labels(index, names):
        lab = {}
        for code in sorted(index):
            i = index[code]
            lab.setdefault(i, f"{code:#06x}{comment_char(names[code])}" if code > 0xFF
                           else f"{code:#04x}{comment_char(names[code])}")
        return lab

    sources = ("unifont_jp.hex and unifont.hex (GNU Unifont, Debian package unifont) and "
               f"{os.path.basename(args.vga8)} (Debian package console-setup-linux)")
    out = []
    out.append(f"// Generated by tools/fonts/make_glyphs.py from {sources}; do not edit.")
    out.append("// Regenerate: python3 tools/fonts/make_glyphs.py")
    out.append("// GNU Unifont: GPL-2.0-or-later with the GNU font embedding exception, or OFL-1.1.")
    out.append("// console-setup console fonts: public domain.")
    out.append("")
    out.append('#include "screen/glyphs.h"')
    out.append("")
    out.append("namespace saku::glyphs {")
    out.append("namespace {")
    out.append("")
    out.append(f"// Coverage: {len(single8)} single-byte codes; {len(double)} double-byte codes "
               f"({from_jp} from unifont_jp.hex, {from_main} from unifont.hex), "
               f"{len(missing)} without a glyph.")
    out.append("")
    emit_pool(out, "kPool8x8", pool8, 8, labels(index8, single_chars))
    emit_pool(out, "kPool8x16", pool816, 16, labels(index816, single_chars))
    emit_pool(out, "kPool16x16", pool16, 32, labels(index16, chars))

    out.append("// Pool entry of each single byte; 0 = no glyph.")
    emit_index(out, "kSingle8x8", "uint8_t", [index8.get(c, 0) for c in range(256)], 32)
    emit_index(out, "kSingle8x16", "uint8_t", [index816.get(c, 0) for c in range(256)], 32)

    out.append(f"// Pool entry of each double-byte code, {len(LEADS)} lead slots (0x81-0x9F, "
               f"0xE0-0xFC) by {len(TRAILS)} trail slots (0x40-0x7E, 0x80-0xFC); 0 = no glyph.")
    values = [index16.get(lead << 8 | trail, 0) for lead in LEADS for trail in TRAILS]
    emit_index(out, "kDouble16x16", "uint16_t", values, 24)

    out.append(LOOKUP_CODE)
    text = "\n".join(out) + "\n"
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    with open(args.out, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)

    print(f"wrote {args.out} ({len(text)} bytes)")
    print(f"single-byte: {len(single8)} codes (8x8 pool {len(pool8)}, 8x16 pool {len(pool816)})")
    print(f"double-byte: {len(double)} codes, {len(pool16)} distinct glyphs, "
          f"{from_jp} from unifont_jp.hex, {from_main} from unifont.hex")
    jis0208 = sum(1 for code in double if is_jis_x_0208(code))
    print(f"  of which JIS X 0208: {jis0208}; NEC/IBM extensions: {len(double) - jis0208}")
    if missing:
        print("  no glyph for: " + " ".join(f"{c:#06x}" for c in missing))


def is_jis_x_0208(code):
    """True for a double-byte code in the JIS X 0208 rows 1-84 (lead 0x81-0x9F, 0xE0-0xEA),
    excluding NEC row 13 (lead 0x87)."""
    lead = code >> 8
    return (0x81 <= lead <= 0x9F or 0xE0 <= lead <= 0xEA) and lead != 0x87


LOOKUP_CODE = r"""const uint8_t* fromPool(const uint8_t* pool, int size, int entry) {
  return entry == 0 ? nullptr : pool + entry * size;
}

int leadSlot(int lead) {
  if (lead >= 0x81 && lead <= 0x9F) return lead - 0x81;
  if (lead >= 0xE0 && lead <= 0xFC) return lead - 0xE0 + 31;
  return -1;
}

int trailSlot(int trail) {
  if (trail >= 0x40 && trail <= 0x7E) return trail - 0x40;
  if (trail >= 0x80 && trail <= 0xFC) return trail - 0x80 + 63;
  return -1;
}

}  // namespace

const uint8_t* glyph8x8(uint8_t code) { return fromPool(kPool8x8, 8, kSingle8x8[code]); }

const uint8_t* glyph8x16(uint8_t code) { return fromPool(kPool8x16, 16, kSingle8x16[code]); }

const uint8_t* glyph16x16(uint16_t code) {
  const int lead = leadSlot(code >> 8);
  const int trail = trailSlot(code & 0xFF);
  if (lead < 0 || trail < 0) return nullptr;
  return fromPool(kPool16x16, 32, kDouble16x16[lead * 188 + trail]);
}

const uint8_t* replacement8x8() { return kPool8x8; }
const uint8_t* replacement8x16() { return kPool8x16; }
const uint8_t* replacement16x16() { return kPool16x16; }

}  // namespace saku::glyphs"""


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--out", default=os.path.join(REPO, "src", "screen", "glyph_data.cpp"))
    p.add_argument("--unifont", default="/usr/share/unifont")
    p.add_argument("--vga8", default="/usr/share/consolefonts/Lat15-VGA8.psf.gz")
    generate(p.parse_args())


if __name__ == "__main__":
    sys.exit(main())
