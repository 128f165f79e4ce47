#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into corpus/<target>/. Run it again after a
change; it gives the same files."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("latin-1"))


def bmp(width, height, bpp, pixels_rows, palette=None, header_size=40, top_down=False):
    """pixels_rows: rows top first, each a bytes object of packed pixel data (unpadded)."""
    row_bytes = ((width * bpp + 31) // 32) * 4
    rows = [r.ljust(row_bytes, b"\0") for r in pixels_rows]
    if not top_down:
        rows = rows[::-1]
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in (palette or []))
    offset = 14 + header_size + len(table)
    info = struct.pack("<IiiHHIIiiII", header_size, width, -height if top_down else height, 1,
                       bpp, 0, row_bytes * height, 2835, 2835, len(palette or []), 0)
    info = info.ljust(header_size, b"\0")
    data = b"".join(rows)
    return b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + info + table + data


def png(width, height, colour_type, bit_depth, raw_rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(
            ">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    ihdr = struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 0)
    data = zlib.compress(b"".join(b"\0" + r for r in raw_rows))
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", data) + chunk(b"IEND", b"")


def bmp_seeds():
    bw = [(0, 0, 0), (255, 255, 255)]
    grey16 = [(i * 17, i * 17, i * 17) for i in range(16)]
    grey256 = [(i, i, i) for i in range(256)]
    return {
        "mono_3x2.bmp": bmp(3, 2, 1, [bytes([0b10100000]), bytes([0b01000000])], bw),
        "mono_top_down_9x2.bmp": bmp(9, 2, 1, [b"\xff\x80", b"\x00\x00"], bw, top_down=True),
        "grey4_5x3.bmp": bmp(5, 3, 4, [b"\x01\x23\x40", b"\xfe\xdc\xb0", b"\x00\x00\x00"],
                             grey16),
        "grey8_4x4.bmp": bmp(4, 4, 8, [bytes(range(i * 4, i * 4 + 4)) for i in range(4)],
                             grey256),
        "few_colours_8bit_2x2.bmp": bmp(2, 2, 8, [b"\x00\x01", b"\x01\x00"], bw),
        "rgb24_3x3.bmp": bmp(3, 3, 24, [bytes(range(9)), bytes(range(9, 18)),
                                        bytes(range(18, 27))]),
        "rgb24_v5_header_2x1.bmp": bmp(2, 1, 24, [b"\x10\x20\x30\x40\x50\x60"],
                                       header_size=124),
        "truncated.bmp": bmp(4, 4, 24, [b"\x7f" * 12] * 4)[:70],
    }


def main():
    for name, data in bmp_seeds().items():
        write("bmp_decoder", name, data)

    for i, text in enumerate(["0", "1", "2", "20", "200", "-1", "32767", "-32768", "32768",
                              "-32769", "", "-", "abc", " 5", "5 ", "05", "-0", "1e3", "+5",
                              "0x10", "99999999999999999999"]):
        write("setting_value", "value_%02d" % i, text)

    # Input: the value (ended by a lone backslash), the text, and the two choice bytes last.
    ini_files = [
        "[Option]\nmouse mode=0\ntiko speed=20\nkage mode=0\n",
        "[Option]\r\nmouse mode=1\r\ntiko speed=35\r\nkage mode=2\r\n",
        "; comment\n[Other]\nx=1\n\n[ option ]\n  Tiko Speed = 7  \n[Option]\nkage mode=1",
        "junk without a section\n=5\n[Option\nmouse mode\n",
        "",
    ]
    for i, text in enumerate(ini_files):
        write("ini_reader", "file_%d" % i, "35\\x" + text + "\x01\x00")

    # Input lines: arguments, mouse mode, speed, background mode, flags and numbers.
    command_lines = [
        "/s", "/S", "  /s", "/Sxyz", "-s", "s", "/x", "/", "", "   ", "/c", "/c:1234",
        "/p 1234\n0\n20\n0\nw 0 0 152 112", "/p:1234\n\n\n\nw 10 10 162 122",
        "/p  1234\n\n\n\nw 0 0 152 112", "/p1234", "/p", " /p 1234\n\n\n\nw 0 0 152 112",
        "  /p 1234", "/p 0", "/p 99999999999999999999", "/p -5\n\n\n\nw 0 0 -10 -10",
        "/p 7\n\n\n2\nw -2147483648 -2147483648 2147483647 2147483647",
        "/a", "/a 1234", "/s\n1\n35\n2", "/s\nx\n-7\n9\nr", "/s\n0\n0\n1\nc 0 0 0 0 99999",
        "/s\n\n\n\nc 0 0 0 0 -40000", "/p 1.5\n\n\n\nw 0 0 1 1",
    ]
    for i, text in enumerate(command_lines):
        write("command_line", "args_%02d" % i, text)

    render_lines = [
        "--size\n640x480\n--mode\n2\n--ticks\n900\n--gif\nout.gif",
        "--size=1x1\n--preview\n--png\np.png", "--size\n16384x16384", "--size\n16385x2",
        "--mode\n-1", "--ticks\n4294967296", "--seed\n18446744073709551615", "--trace",
        "--speed\n0", "--desktop\nd.png\n--mode\n1\n--png-dir\nframes", "--help", "--bogus",
        "--size", "",
    ]
    for i, text in enumerate(render_lines):
        write("render_options", "args_%02d" % i, text)

    pictures = {
        "grey_2x2.png": png(2, 2, 0, 8, [b"\x00\xff", b"\x80\x40"]),
        "rgb_2x1.png": png(2, 1, 2, 8, [b"\xff\x00\x00\x00\xff\x00"]),
        "rgba_1x2.png": png(1, 2, 6, 8, [b"\x10\x20\x30\x80", b"\xff\xff\xff\x00"]),
        "mono_8x1.png": png(8, 1, 0, 1, [b"\xa5"]),
        "rgb16_1x1.png": png(1, 1, 2, 16, [b"\x12\x34\x56\x78\x9a\xbc"]),
        "truncated.png": png(4, 4, 2, 8, [b"\x33" * 12] * 4)[:45],
        "rgb24_3x3.bmp": bmp_seeds()["rgb24_3x3.bmp"],
        "grey8_4x4.bmp": bmp_seeds()["grey8_4x4.bmp"],
    }
    for name, data in pictures.items():
        write("desktop_picture", name, data)


if __name__ == "__main__":
    main()
