#!/usr/bin/env python3
"""Reads the screenshots of the end-to-end journeys and answers questions about them.

Screenshots are taken as PPM from the X server and kept as PNG for people to look at; every
question is a subcommand that prints one line and exits 0 when the answer is yes, 1 when it is no.
Colours are named by game palette index; the palette (0..63 per channel, as the game sets it)
comes from the file named by E2E_PALETTE. Boxes are written x,y,w,h in screen pixels.
"""
import array
import os
import struct
import sys
import zlib

SCREEN_W, SCREEN_H = 640, 480

# Menu layout: labels at x 160 from y 100, 25 pixels a row; values start at x 410.
MENU_X, MENU_VALUE_X, MENU_FIRST_ROW_Y, MENU_ROW_SPACING, MENU_ROWS = 160, 410, 100, 25, 12
# The minimap: one pixel a cell, 150 x 150, at (490, 325).
MINIMAP_X, MINIMAP_Y, MAP_CELLS = 490, 325, 150
MAP_HEADER = 10


class Picture:
    def __init__(self, width, height, rgb):
        self.w, self.h, self.rgb = width, height, rgb

    def pixel(self, x, y):
        i = (y * self.w + x) * 3
        return self.rgb[i:i + 3]

    def row(self, y, x=0, w=None):
        w = self.w - x if w is None else w
        i = (y * self.w + x) * 3
        return self.rgb[i:i + w * 3]


class Answer(Exception):
    def __init__(self, yes, message):
        super().__init__(message)
        self.yes, self.message = yes, message


def fail(message):
    raise Answer(False, message)


def ok(message):
    raise Answer(True, message)


# ---- files ----------------------------------------------------------------------------------

def read_netpbm(data):
    """Parses a binary PPM (P6) or PGM (P5) with maxval 255: (kind, width, height, pixels)."""
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b'#':
            pos = data.index(b'\n', pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    kind, width, height = fields[0], int(fields[1]), int(fields[2])
    if kind not in (b'P5', b'P6') or int(fields[3]) != 255:
        raise ValueError('not an 8-bit binary PPM or PGM')
    return kind, width, height, data[pos + 1:]


def write_png(path, pic):
    raw = b''.join(b'\x00' + pic.row(y) for y in range(pic.h))

    def chunk(tag, body):
        return struct.pack('>I', len(body)) + tag + body + struct.pack('>I', zlib.crc32(tag + body))

    header = struct.pack('>IIBBBBB', pic.w, pic.h, 8, 2, 0, 0, 0)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw, 6))
                + chunk(b'IEND', b''))


def read_png(path):
    """Reads a screenshot: a PPM as the X server gives it, or a 24-bit PNG this tool wrote (every
    row unfiltered)."""
    with open(path, 'rb') as f:
        data = f.read()
    if data[:2] == b'P6':
        _, width, height, pixels = read_netpbm(data)
        return Picture(width, height, pixels[:width * height * 3])
    pos, idat, width, height = 8, b'', 0, 0
    while pos < len(data):
        length, tag = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if tag == b'IHDR':
            width, height = struct.unpack('>II', body[:8])
        elif tag == b'IDAT':
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 3 + 1
    if any(raw[y * stride] != 0 for y in range(height)):
        raise ValueError(path + ': filtered rows; only screenshots saved by this tool can be read')
    return Picture(width, height, b''.join(raw[y * stride + 1:(y + 1) * stride] for y in range(height)))


PALETTE = []


def load_palette():
    """The game palette as the screen shows it; read once per run."""
    if not PALETTE:
        PALETTE.extend(read_palette())
    return PALETTE


def read_palette():
    """Palette index to the RGB the X server shows.

    Allegro's X11 driver widens each 6-bit channel v to 8 bits by repeating its top bits."""
    colours = []
    with open(os.environ['E2E_PALETTE']) as f:
        for line in f:
            colours.append(bytes((v << 2) | (v >> 4) for v in (int(c) for c in line.split())))
    return colours


REFERENCES = {}


def read_reference(path, palette):
    """A reference scene (palette indices) as the screen shows it; read once per run."""
    if path not in REFERENCES:
        REFERENCES[path] = read_reference_file(path, palette)
    return REFERENCES[path]


def read_reference_file(path, palette):
    with open(path, 'rb') as f:
        kind, width, height, pixels = read_netpbm(f.read())
    if kind != b'P5':
        raise ValueError(path + ': a reference holds palette indices (PGM)')
    return Picture(width, height, b''.join(palette[i] for i in pixels[:width * height]))


def box(text):
    x, y, w, h = (int(v) for v in text.split(','))
    return x, y, w, h


def inside(boxes, x, y):
    return any(bx <= x < bx + bw and by <= y < by + bh for bx, by, bw, bh in boxes)


# ---- measures -------------------------------------------------------------------------------

def differing_pixels(a, b, area=None):
    """(x, y) of every pixel where the two pictures differ, within area (a box) or everywhere."""
    x0, y0, w, h = area or (0, 0, a.w, a.h)
    found = []
    for y in range(y0, y0 + h):
        ra, rb = a.row(y, x0, w), b.row(y, x0, w)
        if ra == rb:
            continue
        found.extend((x0 + i // 3, y) for i in range(0, len(ra), 3) if ra[i:i + 3] != rb[i:i + 3])
    return found


def mask(pic, colour, area):
    """The set of offsets within area whose pixel shows colour."""
    x0, y0, w, h = area
    found = set()
    for y in range(h):
        r = pic.row(y0 + y, x0, w)
        found.update((i // 3, y) for i in range(0, len(r), 3) if r[i:i + 3] == colour)
    return found


def count_colour(pic, colour, area):
    return len(mask(pic, colour, area))


def menu_row_area(row):
    return MENU_X, MENU_FIRST_ROW_Y + MENU_ROW_SPACING * row, MENU_VALUE_X - MENU_X, MENU_ROW_SPACING - 2


def expected_minimap(cells):
    """Palette index (or None for untouched) of each minimap pixel, from the map's cells.

    Cell (c, r) fills the square (c, r) to (c + 1, r + 1), corners included, column by column and
    top to bottom, so pixel (x, y) shows the last drawn of cells (x-1, y-1), (x-1, y), (x, y-1),
    (x, y) that has a colour.
    """
    def colour(code):
        if 1 <= code <= 9:
            return 0
        if 10 <= code <= 13:
            return 5
        if 14 <= code <= 17:
            return 8
        table = {18: 2, 19: 9, 20: 7, 21: 15, 22: 15, 23: 32, 24: 54, 25: 54, 26: 54, 27: 54, 28: 54,
                 29: 255, 30: 255}
        return table.get(code)

    def cell_colour(c, r):
        if c < 0 or r < 0:
            return None
        return colour(cells[c * MAP_CELLS + r])

    pixels = {}
    for x in range(MAP_CELLS):
        for y in range(MAP_CELLS):
            for c, r in ((x, y), (x, y - 1), (x - 1, y), (x - 1, y - 1)):
                index = cell_colour(c, r)
                if index is not None:
                    pixels[(x, y)] = index
                    break
    return pixels


# ---- questions ------------------------------------------------------------------------------

def cmd_save(out):
    """Saves the PPM on standard input as a PNG."""
    kind, width, height, pixels = read_netpbm(sys.stdin.buffer.read())
    if kind != b'P6':
        fail('the screenshot is not a PPM')
    write_png(out, Picture(width, height, pixels[:width * height * 3]))
    ok(out)


def cmd_matches(shot, reference, *except_boxes):
    """Yes when the screenshot equals the reference scene everywhere but inside the given boxes."""
    palette = load_palette()
    pic, ref = read_png(shot), read_reference(reference, palette)
    boxes = [box(b) for b in except_boxes]
    wrong = [p for p in differing_pixels(pic, ref) if not inside(boxes, *p)]
    if wrong:
        x, y = wrong[0]
        fail('%d pixels differ from %s, the first at (%d, %d): %s instead of %s'
             % (len(wrong), os.path.basename(reference), x, y, pic.pixel(x, y).hex(), ref.pixel(x, y).hex()))
    ok('matches ' + os.path.basename(reference))


def cmd_differs_only(shot_a, shot_b, *boxes):
    """Yes when the two screenshots differ, and only inside the given boxes."""
    a, b = read_png(shot_a), read_png(shot_b)
    areas = [box(x) for x in boxes]
    changed = differing_pixels(a, b)
    if not changed:
        fail('the two screenshots are identical')
    outside = [p for p in changed if not inside(areas, *p)]
    if outside:
        fail('%d pixels differ outside the boxes, the first at (%d, %d)' % (len(outside), *outside[0]))
    ok('%d pixels differ, all inside the boxes' % len(changed))


def cmd_changed(shot_a, shot_b, area, least):
    """Yes when at least `least` pixels of the box differ between the two screenshots."""
    n = len(differing_pixels(read_png(shot_a), read_png(shot_b), box(area)))
    if n < int(least):
        fail('only %d pixels of %s changed, expected at least %s' % (n, area, least))
    ok('%d pixels of %s changed' % (n, area))


def cmd_still(shot_a, shot_b, area, most):
    """Yes when at most `most` pixels of the box differ between the two screenshots."""
    n = len(differing_pixels(read_png(shot_a), read_png(shot_b), box(area)))
    if n > int(most):
        fail('%d pixels of %s differ, more than %s' % (n, area, most))
    ok('%d pixels of %s differ' % (n, area))


def cmd_count(shot, index, area, least, most=None):
    """Yes when the box holds between `least` and `most` pixels of palette colour `index`."""
    n = count_colour(read_png(shot), load_palette()[int(index)], box(area))
    if n < int(least) or (most is not None and n > int(most)):
        fail('%d pixels of colour %s in %s, expected %s to %s' % (n, index, area, least, most or 'any'))
    ok('%d pixels of colour %s in %s' % (n, index, area))


def cmd_other_text(shot_a, shot_b, area, index):
    """Yes when the pixels of colour `index` in the box differ between the screenshots (both non-empty)."""
    colour = load_palette()[int(index)]
    ma, mb = mask(read_png(shot_a), colour, box(area)), mask(read_png(shot_b), colour, box(area))
    if not ma or not mb:
        fail('colour %s missing in %s: %d and %d pixels' % (index, area, len(ma), len(mb)))
    if ma == mb:
        fail('colour %s shows the same %d pixels in both' % (index, len(ma)))
    ok('colour %s changed: %d and %d pixels, %d in common' % (index, len(ma), len(mb), len(ma & mb)))


def cmd_menu_row(shot, bright, dim):
    """Prints the highlighted menu row: the one label in the bright colour, all others dim."""
    palette = load_palette()
    pic = read_png(shot)
    lit = []
    for row in range(MENU_ROWS):
        area = menu_row_area(row)
        n_bright = count_colour(pic, palette[int(bright)], area)
        n_dim = count_colour(pic, palette[int(dim)], area)
        if n_bright and not n_dim:
            lit.append(row)
        elif not n_dim:
            fail('row %d shows no label (neither colour %s nor %s)' % (row, bright, dim))
    if len(lit) != 1:
        fail('highlighted rows: %s' % (lit or 'none'))
    ok(str(lit[0]))


def cmd_minimap(shot, map_file):
    """Yes when the minimap at (490, 325) shows that track map, cell for cell."""
    palette = load_palette()
    pic = read_png(shot)
    with open(map_file, 'rb') as f:
        cells = f.read()[MAP_HEADER:MAP_HEADER + MAP_CELLS * MAP_CELLS]
    expected = expected_minimap(cells)
    wrong = []
    for (x, y), index in expected.items():
        if pic.pixel(MINIMAP_X + x, MINIMAP_Y + y) != palette[index]:
            wrong.append((x, y, index))
    for x in range(MAP_CELLS):
        for y in range(MAP_CELLS):
            if (x, y) not in expected and pic.pixel(MINIMAP_X + x, MINIMAP_Y + y) != palette[0]:
                wrong.append((x, y, 0))
    if wrong:
        x, y, index = wrong[0]
        fail('%d minimap pixels do not show %s, the first (%d, %d) should be colour %d, is %s'
             % (len(wrong), os.path.basename(map_file), x, y, index,
                pic.pixel(MINIMAP_X + x, MINIMAP_Y + y).hex()))
    ok('the minimap shows ' + os.path.basename(map_file))


def cmd_rows(shot, index, *rows):
    """Yes when every pixel of the given screen rows has palette colour `index`."""
    colour = load_palette()[int(index)]
    pic = read_png(shot)
    for y in rows:
        line = pic.row(int(y))
        if line != colour * pic.w:
            wrong = next(i // 3 for i in range(0, len(line), 3) if line[i:i + 3] != colour)
            fail('row %s is not all colour %s: x %d shows %s' % (y, index, wrong, line[wrong * 3:wrong * 3 + 3].hex()))
    ok('rows %s are colour %s' % (' '.join(rows), index))


def cmd_shows_text(shot, reference, index, area, mode='exact'):
    """Yes when the pixels of colour `index` in the box are those of the reference text scene.

    In mode 'prefix' the reference's pixels need only all be there (the screen may show more)."""
    palette = load_palette()
    colour = palette[int(index)]
    seen = mask(read_png(shot), colour, box(area))
    wanted = mask(read_reference(reference, palette), colour, box(area))
    if not wanted:
        fail('the reference %s has no pixel of colour %s in %s' % (os.path.basename(reference), index, area))
    missing, extra = wanted - seen, seen - wanted
    if missing or (extra and mode != 'prefix'):
        fail('%s is not shown in %s: %d of its %d pixels missing, %d other pixels of colour %s'
             % (os.path.basename(reference), area, len(missing), len(wanted), len(extra), index))
    ok('%s shown in %s' % (os.path.basename(reference), area))


def cmd_racing(shot, zero_time, bright, time_box, countdown_colour, view):
    """Yes when the race has left its countdown: no pixel of the countdown's colour in the view,
    and the lap time in its box is no longer the zero of the reference text scene.

    The countdown's colour alone cannot tell: between two digits the picture grows with every frame
    drawn and leaves the view for half a second. Nor can the lap time alone, since the growing digit
    can cover it; with no countdown pixel in the view it is uncovered."""
    pic = read_png(shot)
    palette = load_palette()
    n = count_colour(pic, palette[int(countdown_colour)], box(view))
    if n:
        fail('%d pixels of the countdown colour %s in %s' % (n, countdown_colour, view))
    colour = palette[int(bright)]
    if mask(pic, colour, box(time_box)) == mask(read_reference(zero_time, palette), colour, box(time_box)):
        fail('the countdown has gone from %s, but the lap time in %s still stands at zero' % (view, time_box))
    ok('racing: no countdown in %s, the lap time in %s runs' % (view, time_box))


def cmd_countdown(shot, zero_time, bright, time_box, countdown_colour, view, least):
    """Yes when the race shows its countdown: at least `least` pixels of the countdown's colour in
    the view, or the lap time in its box at the zero of the reference text scene.

    The digit alone cannot tell: its zoom grows with every frame drawn, and the more frames a
    machine draws a step the sooner it has left the view. Nor can the lap time alone, since the
    growing digit can cover it; then the digit shows."""
    pic = read_png(shot)
    palette = load_palette()
    n = count_colour(pic, palette[int(countdown_colour)], box(view))
    if n >= int(least):
        ok('counting down: %d pixels of the countdown colour %s in %s' % (n, countdown_colour, view))
    colour = palette[int(bright)]
    wanted = mask(read_reference(zero_time, palette), colour, box(time_box))
    if wanted and mask(pic, colour, box(time_box)) == wanted:
        ok('counting down: the lap time in %s stands at zero' % time_box)
    fail('no countdown: %d pixels of colour %s in %s, and the lap time in %s is not at zero'
         % (n, countdown_colour, view, time_box))


def cmd_which_text(shot, index, area, *references):
    """Prints the position (from 1) of the one reference text scene whose pixels of colour `index`
    are exactly those of the box."""
    palette = load_palette()
    colour = palette[int(index)]
    seen = mask(read_png(shot), colour, box(area))
    for n, reference in enumerate(references, 1):
        if mask(read_reference(reference, palette), colour, box(area)) == seen:
            ok(str(n))
    fail('none of the %d texts is shown in %s (%d pixels of colour %s)' % (len(references), area, len(seen), index))


def cmd_find_text(shot, reference, index, area):
    """Yes when the text of the reference scene (drawn at the top left, colour `index`) stands
    somewhere inside the box of the screenshot, on a plain background."""
    palette = load_palette()
    colour = palette[int(index)]
    ref, pic = read_reference(reference, palette), read_png(shot)
    ref_mask = mask(ref, colour, (0, 0, ref.w, ref.h))
    if not ref_mask:
        fail('the reference has no pixel of colour %s' % index)
    w = max(x for x, _ in ref_mask) + 1
    h = max(y for _, y in ref_mask) + 1
    pattern = [b''.join(b'1' if (x, y) in ref_mask else b'0' for x in range(w)) for y in range(h)]
    x0, y0, bw, bh = box(area)
    rows = []
    for y in range(y0, y0 + bh):
        r = pic.row(y, x0, bw)
        rows.append(b''.join(b'1' if r[i:i + 3] == colour else b'0' for i in range(0, len(r), 3)))
    for y in range(bh - h + 1):
        start = rows[y].find(pattern[0])
        while start >= 0:
            if all(rows[y + k][start:start + w] == pattern[k] for k in range(1, h)):
                ok('%s found at (%d, %d)' % (os.path.basename(reference), x0 + start, y0 + y))
            start = rows[y].find(pattern[0], start + 1)
    fail('%s is nowhere in %s' % (os.path.basename(reference), area))


def cmd_dropping(shot, *pieces):
    """Yes when the screen shows one title piece alone on black at one of the heights it drops
    through (y = -100, -92, ... 36). Each piece is given as REFERENCE.pgm (drawn at y 0)."""
    palette = load_palette()
    pic = read_png(shot)
    black_row = bytes(3) * pic.w
    for reference in pieces:
        ref = read_reference(reference, palette)
        lit_rows = [y for y in range(ref.h) if ref.row(y) != black_row]
        for top in range(-100, 40, 8):
            # A black screen proves nothing: the piece must be at least partly in view.
            if not lit_rows or top + lit_rows[-1] < 8:
                continue
            if all(pic.row(y) == (ref.row(y - top) if 0 <= y - top < ref.h else black_row)
                   for y in range(pic.h)):
                ok('%s dropping at y %d' % (os.path.basename(reference), top))
    fail('no title piece is dropping in alone on black')


def loud_samples(wav, offset, enough=None):
    """(length of the WAV's sample data, bytes after byte `offset` of it, loud 16-bit samples
    among them, counted up to `enough`)."""
    with open(wav, 'rb') as f:
        data = f.read()
    at = data.find(b'data')
    if data[:4] != b'RIFF' or at < 0:
        fail('%s is not a WAV capture (%d bytes)' % (wav, len(data)))
    samples = data[at + 8:]
    tail = samples[int(offset):]
    values = array.array('h', tail[:len(tail) // 2 * 2])
    if sys.byteorder != 'little':
        values.byteswap()
    loud = 0
    # Quieter than 64 in 32768 is the hiss of nothing at all.
    for v in values:
        if v > 64 or v < -64:
            loud += 1
            if enough and loud >= enough:
                break
    return len(samples), len(tail), loud


def cmd_wav_sound(wav, offset='0'):
    """Yes when the captured WAV holds audible samples after byte `offset` of its data.

    Prints the data length, so that a later question can look only at what came after it."""
    length, tail, loud = loud_samples(wav, offset, 100)
    if loud < 100:
        fail('%d bytes captured after %s, %d of them loud samples' % (tail, offset, loud))
    ok(str(length))


def cmd_wav_silent(wav, offset):
    """Yes when the captured WAV holds something after byte `offset`, all of it silent; prints
    the data length."""
    length, tail, loud = loud_samples(wav, offset)
    if tail == 0 or loud:
        fail('%d bytes captured after %s, %d of them loud samples' % (tail, offset, loud))
    ok(str(length))


def cmd_first(frames, out, question, *args):
    """Yes when one of the PPM frames in the folder `frames` (in name order) answers `question`
    with yes; that frame is saved as the PNG `out`."""
    names = sorted(n for n in os.listdir(frames) if n.endswith('.ppm'))
    last = 'no frames were recorded'
    for name in names:
        try:
            COMMANDS[question](os.path.join(frames, name), *args)
        except Answer as answer:
            if answer.yes:
                write_png(out, read_png(os.path.join(frames, name)))
                ok('frame %s of %d: %s' % (name, len(names), answer.message))
            last = answer.message
    fail('none of %d frames: %s' % (len(names), last))


COMMANDS = {
    'save': cmd_save, 'matches': cmd_matches,
    'differs_only': cmd_differs_only, 'changed': cmd_changed, 'still': cmd_still, 'count': cmd_count,
    'other_text': cmd_other_text, 'menu_row': cmd_menu_row,
    'minimap': cmd_minimap, 'rows': cmd_rows, 'shows_text': cmd_shows_text,
    'find_text': cmd_find_text, 'racing': cmd_racing, 'countdown': cmd_countdown, 'which_text': cmd_which_text,
    'dropping': cmd_dropping,
    'wav_sound': cmd_wav_sound, 'wav_silent': cmd_wav_silent, 'first': cmd_first,
}

if __name__ == '__main__':
    if len(sys.argv) < 2 or sys.argv[1] not in COMMANDS:
        print('usage: picture.py %s ARGS...' % '|'.join(COMMANDS))
        sys.exit(2)
    try:
        COMMANDS[sys.argv[1]](*sys.argv[2:])
        fail('%s gave no answer' % sys.argv[1])
    except Answer as answer:
        print(answer.message)
        sys.exit(0 if answer.yes else 1)
    except (OSError, ValueError, TypeError, KeyError, IndexError) as e:
        print('cannot answer %s: %s' % (sys.argv[1], e))
        sys.exit(1)
