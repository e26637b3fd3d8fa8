#!/usr/bin/env python3
"""Writes samples/house.vkp, a small picture file: a house (walls, roof, a door and a window as
sub-objects), a sun made of two arcs, a cloud drawn as a fillet, and a caption text.

The bytes are laid out here directly from the stored forms (little-endian, every object
behind its class id and the marker 0xAAAA), independently of the library that reads them.

    python3 samples/make_picture.py OUT.vkp
"""
import argparse
import os
import struct
import sys

MARK = 0xAAAA
SLIST, STRING, GOBJECT, GELEMENT, GTEXT, TEXTURE = 4103, 4112, 4610, 4615, 4658, 4632
POLYLINE, ARC, FILLET, FONT = 4618, 4620, 4622, 5123
SOLID, DIAG1, HATCH = 16, 11, 18


def header(cls):
    return struct.pack('<II', cls, MARK)


def i32(*v):
    return struct.pack('<%di' % len(v), *v)


def string(text):
    b = text.encode('cp866')
    return header(STRING) + struct.pack('<I', len(b)) + b


def bbox(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return [min(xs), min(ys), max(xs), max(ys)]


def grow(r, s):
    return [min(r[0], s[0]), min(r[1], s[1]), max(r[2], s[2]), max(r[3], s[3])]


def polyline(points, cls=POLYLINE):
    return (header(cls) + i32(*bbox(points)) + struct.pack('<I', len(points)) +
            b''.join(i32(x, y) for x, y in points)), bbox(points)


def arc(middle, end):
    return header(ARC) + i32(*bbox([middle, end])) + i32(*middle) + i32(*end), bbox([middle, end])


def texture(fore, back, mode=3, width=1, pattern=SOLID):
    return (header(TEXTURE) + struct.pack('<IIiiii', fore, back, mode, width, 0, 0) +
            struct.pack('<BBH', 1, 0, pattern))


def element(first, edges, tex, name=''):
    cover = [first[0], first[1], first[0], first[1]]
    body = b''
    for data, inside in edges:
        body += data
        cover = grow(cover, inside)
    return (header(GELEMENT) + struct.pack('<I', len(edges)) + body + i32(*first) + i32(*cover) + tex +
            string(name)), cover


def text(rect, caption, tex):
    """A caption laid into rect, its layout as a fitting would leave it (upright, no shear)."""
    x1, y1, x2, y2 = rect
    w, h, n = x2 - x1 + 1, y2 - y1 + 1, len(caption)
    descent = h // 5
    first = (x1, y1 + descent)
    box = [(x1, y2), (x1, y1), (x2, y2), (x2, y1), (x2 + 1, first[1])]  # TL BL TR BR concat
    font = header(FONT) + struct.pack('<H', 5) + b'\0' * 32
    body = (header(GTEXT) + struct.pack('<I', 0) + i32(*first) + i32(*rect) + tex + string(caption) +
            i32(x2, first[1]) + i32((w << 16) // n, h << 16) + i32(w, 0) + i32(0, 0) + font +
            b''.join(i32(*p) for p in box))
    return body, list(rect), first


def gobject(elements, subs=(), name=''):
    cover = None
    anchor = None
    body = b''
    for data, c, first in elements:
        body += data
        cover = c if cover is None else grow(cover, c)
        if anchor is None:
            anchor = first
    if anchor is None:
        anchor = (0, 0)
    cover = grow(cover or [anchor[0], anchor[1]] * 2, [anchor[0], anchor[1]] * 2)
    sub = header(SLIST) + struct.pack('<I', len(subs)) + b''.join(subs)
    return (header(GOBJECT) + struct.pack('<I', len(elements)) + body + sub + string(name) + i32(*cover) +
            i32(*anchor))


def rect_element(x1, y1, x2, y2, tex, name=''):
    first = (x1, y1)
    data, cover = element(first, [polyline([(x2, y1), (x2, y2), (x1, y2), (x1, y1)])], tex, name)
    return data, cover, first


def picture():
    walls = rect_element(500, 300, 1500, 1100, texture(0x000000, 0xE0C080), 'walls')
    first = (400, 1100)
    roof_data, roof_cover = element(first, [polyline([(1600, 1100), (1000, 1600), (400, 1100)])],
                                    texture(0x800000, 0xFFFFFF, pattern=DIAG1, width=3), 'roof')
    roof = (roof_data, roof_cover, first)
    door = gobject([rect_element(650, 300, 850, 700, texture(0x000000, 0x804000), 'door')], name='door')
    window = gobject([rect_element(1100, 650, 1350, 900, texture(0x000000, 0x80C0FF), 'pane'),
                      rect_element(1080, 630, 1370, 920, texture(0x000000, 0xFFFFFF), 'frame')], name='window')
    house = gobject([roof, walls], subs=[door, window], name='house')

    sun_first = (1850, 1800)
    sun_data, sun_cover = element(sun_first, [arc((2000, 1950), (2150, 1800)), arc((2000, 1650), (1850, 1800))],
                                  texture(0xFF8000, 0xFFFF00), 'sun')
    cloud_first = (200, 1700)
    cloud_pts = [(250, 1850), (400, 1900), (550, 1850), (600, 1700), (200, 1700)]
    cloud_data, cloud_cover = element(cloud_first, [polyline(cloud_pts, FILLET)],
                                      texture(0x808080, 0xFFFFFF, pattern=HATCH), 'cloud')
    sky = gobject([(sun_data, sun_cover, sun_first), (cloud_data, cloud_cover, cloud_first)], name='sky')

    caption = gobject([text([700, 1900, 1500, 2060], 'Sample', texture(0x000080, 0x000080, mode=1))],
                      name='caption')

    objects = [house, sky, caption]
    return header(SLIST) + struct.pack('<I', len(objects)) + b''.join(objects)


def main():
    parser = argparse.ArgumentParser(
        usage='%(prog)s [-h] OUT.vkp',
        description='Writes a small picture file (the house of samples/house.vkp) to OUT.vkp.')
    parser.add_argument('out', metavar='OUT.vkp', nargs='?', help='the picture file to write')
    args, unknown = parser.parse_known_args()
    if unknown:
        parser.error(('unknown option ' if unknown[0].startswith('-') else 'unexpected argument ') + unknown[0])
    out = args.out
    if out is None:
        parser.error('no output file given')
    if out.startswith('-'):
        parser.error('refusing to write a file named like an option: ' + out)
    if not out.lower().endswith('.vkp'):
        parser.error('the output ' + out + ' must end in .vkp')
    if os.path.isdir(out):
        parser.error('cannot write ' + out + ': it is a directory')
    try:
        with open(out, 'wb') as f:
            f.write(picture())
    except OSError as e:
        print('make_picture.py: cannot write %s: %s' % (out, e.strerror), file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
