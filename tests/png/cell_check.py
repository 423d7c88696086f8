"""Reads back every cell of the PNG pictures of the examples and the real display files:
each cell must be the font's glyph for the character the html-fragment output has there, in
that output's colours. The glyph is found through the font's own table, by the character, so
that the picture and the page are two independent readings of the file.
Usage: cell_check.py CODEWASH FONT SOURCE_DIR"""
import glob
import gzip
import html
import os
import re
import subprocess
import sys
import tempfile

import png

codewash, font_path, source = sys.argv[1:4]


def read_font(path):
    data = open(path, 'rb').read()
    if data[:2] == b'\x1f\x8b':
        data = gzip.decompress(data)
    assert data[:2] == b'\x36\x04', 'a PSF1 font'
    mode, height = data[2], data[3]
    count = 512 if mode & 1 else 256
    glyphs = [data[4 + k * height:4 + (k + 1) * height] for k in range(count)]
    table = {}
    at, glyph, sequences = 4 + count * height, 0, False
    while at + 1 < len(data) and glyph < count:
        value = data[at] | data[at + 1] << 8
        at += 2
        if value == 0xFFFF:
            glyph, sequences = glyph + 1, False
        elif value == 0xFFFE:
            sequences = True
        elif not sequences:
            table.setdefault(chr(value), glyphs[glyph])
    return height, table


HEIGHT, GLYPHS = read_font(font_path)
SPAN = re.compile(r'<span style="color:#([0-9a-f]{6});background:#([0-9a-f]{6})[^"]*">(.*?)</span>'
                  r'|([^<]+)', re.S)


def page_cells(fragment):
    """The rows of the <pre>, as lists of (character, foreground, background)."""
    body = fragment[fragment.index('>\n') + 2:fragment.rindex('</pre>')]
    rows, row = [], []
    for match in SPAN.finditer(body):
        fg, bg = (match.group(1), match.group(2)) if match.group(3) is not None else ('aaaaaa', '000000')
        text = html.unescape(match.group(3) if match.group(3) is not None else match.group(4))
        for ch in text:
            if ch == '\n':
                rows.append(row)
                row = []
            elif ch == '\t':
                row.append((' ', fg, bg))
                while len(row) % 8:
                    row.append((' ', fg, bg))
            else:
                row.append((ch, fg, bg))
    return rows


def check(name, picture, fragment, nine_dot):
    width, height, pixels, info = png.Reader(bytes=picture).read()
    palette = ['%02x%02x%02x' % colour[:3] for colour in info['palette']]
    pixels = [list(row) for row in pixels]
    rows = page_cells(fragment)
    cell_width = 9 if nine_dot else 8
    columns = width // cell_width
    assert height == max(len(rows), 1) * HEIGHT, f'{name}: {height} pixels for {len(rows)} rows'
    cells = 0
    for y, row in enumerate(rows):
        assert len(row) <= columns, f'{name}: row {y} has {len(row)} cells'
        for x in range(columns):
            ch, fg, bg = row[x] if x < len(row) else (' ', '000000', '000000')
            glyph = GLYPHS[' ' if ch == '\u0000' else ch]
            line_drawing = 0xC0 <= (ch.encode('cp437', 'replace')[0]) <= 0xDF
            for dy in range(HEIGHT):
                bits = glyph[dy]
                want = [fg if bits & (0x80 >> k) else bg for k in range(8)]
                if nine_dot:
                    want.append(fg if line_drawing and bits & 1 else bg)
                got = [palette[p] for p in pixels[y * HEIGHT + dy][x * cell_width:(x + 1) * cell_width]]
                assert got == want, f'{name}: cell {x},{y} ({ch!r}) row {dy}: {got} != {want}'
            cells += 1
    return cells, len(picture)


def run(*arguments):
    # The clock stands still, so that both readings fill the same time; a sanitized build
    # takes the preload after its own runtime.
    env = dict(os.environ, TZ='UTC', FAKETIME='1994-12-21 13:05:00',
               ASAN_OPTIONS='verify_asan_link_order=0:' + os.environ.get('ASAN_OPTIONS', ''))
    faketime = glob.glob('/usr/lib/*/faketime/libfaketime.so.1')
    if faketime:
        env['LD_PRELOAD'] = faketime[0]
    return subprocess.run([codewash, *arguments], check=True, capture_output=True, env=env,
                          stdin=subprocess.DEVNULL).stdout


files = sorted(glob.glob(os.path.join(source, 'examples', '*.PCB')) +
               glob.glob(os.path.join(source, '..', 'shared', 'corpus', '*.pcb')))
assert files, 'no display files'
option_sets = [[], ['--ice'], ['--nine-dot'], ['--columns=40']]
total = 0
sizes = []
with tempfile.TemporaryDirectory() as scratch:
    os.chdir(scratch)
    # The shades, lines and blocks whose ninth column the VGA filled or left blank, in a
    # colour that blinks (or, with --ice, has a bright background), and a row that wraps.
    glyphs = os.path.join(scratch, 'GLYPHS.PCB')
    with open(glyphs, 'wb') as fixture:
        fixture.write(b'@XCE' + bytes([0xB0, 0xB1, 0xB2, 0xC4, 0xCD, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF]) +
                      b'@X1F' + b'\xc4' * 75 + b'\r\n')
    files.append(glyphs)
    for path in files:
        for options in option_sets:
            picture = run('--format=png', f'--font={font_path}', *options, '-o', '-', path)
            fragment = run('--format=html-fragment', *[o for o in options if o != '--nine-dot'],
                           '-o', '-', path).decode()
            cells, size = check(f'{os.path.basename(path)} {options}', picture, fragment,
                                '--nine-dot' in options)
            total += cells
            if not options:
                sizes.append(size)
print(f'{len(files)} files, {len(option_sets)} option sets: {total} cells as the page has them; '
      f'PNG sizes {min(sizes)} to {max(sizes)} bytes')
