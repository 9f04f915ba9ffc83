"""The images of the window library's scroll bar (skinui/art/scroll_bar/): the track's three faces
(the room kept with nothing to scroll, the groove, the groove pressed) and the thumb's three faces
(normal, hot, pushed), each strip's faces side by side.

They are drawn in the hall's palette (games/hall/app/art/art_common.py). While everything fits,
the bar's room is the light panel parted from the rows by a hairline; while there is something to
scroll, a rounded groove runs down it, a shade darker and sunken (darker along its left side, its
rim parting it from the rows), and the part of it that a held press on the track pages over turns
a light blue. The thumb is a rounded pill that
fills the groove but for a pixel of its rim all round: a blue grey, darker under the pointer and
the hall's blue while it is dragged. The bar stretches each face's middle rows over its length and
draws the rounded caps as they are (scroll_bar_art.h: kScrollTrackCap and kScrollThumbCap pixels
at each end), so the shading runs across the bar only. Shapes are drawn four times larger and
scaled down, so their edges are smooth. The build compiles the images into the library
(embed_images.cmake). Run with scripts/make-art (Debian's python3-pil).
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "games", "hall", "app", "art"))

from PIL import Image, ImageDraw  # noqa: E402

import art_common as art  # noqa: E402

OUT_DIR = os.path.join(HERE, "scroll_bar")
SS = 4  # supersampling factor
WIDTH = 14  # kScrollBarWidth
TRACK_H = 24  # kScrollTrackImageHeight
THUMB_H = 24  # kScrollThumbImageHeight
ROOM = art.PANEL
HAIRLINE = (0xDD, 0xE5, 0xEF)
# The groove stands GROOVE_INSET pixels in from the bar's sides and ends; the thumb one more.
GROOVE_INSET = 1
THUMB_INSET = 2
# Each groove face: its left (shadowed) and right colours and its rim.
GROOVES = [
    ((0xD3, 0xDB, 0xE6), (0xE4, 0xE9, 0xF0), (0xB9, 0xC6, 0xD6)),  # normal: a light groove
    ((0xB7, 0xCC, 0xE8), (0xCB, 0xDB, 0xEF), (0x93, 0xAF, 0xD3)),  # pressed: a light blue
]
# Each thumb face's colour.
THUMBS = [
    (0xA3, 0xB5, 0xCB),  # normal: a quiet blue grey
    (0x7F, 0x9B, 0xBF),  # hot: darker under the pointer
    art.BLUE,  # pushed: the hall's blue while dragged
]


def save(image, name):
    os.makedirs(OUT_DIR, exist_ok=True)
    image.save(os.path.join(OUT_DIR, name), optimize=True)


def pill(size, inset, left, right, rim, shine=None):
    """A rounded bar `inset` pixels in from each side of `size`, shaded from `left` to `right`
    across, with a rim, and with a light line down its left when `shine` is given."""
    w, h = size[0] * SS, size[1] * SS
    box = [inset * SS, inset * SS, w - inset * SS - 1, h - inset * SS - 1]
    radius = (box[2] - box[0]) / 2
    mask = Image.new("L", (w, h), 0)
    ImageDraw.Draw(mask).rounded_rectangle(box, radius, fill=255)
    image = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    image.paste(art.horizontal_gradient((w, h), left, right), (0, 0), mask)
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle(box, radius, outline=rim + (255,), width=SS)
    if shine is not None:
        x = box[0] + 2 * SS
        draw.line([(x, box[1] + radius), (x, box[3] - radius)], fill=shine + (150,), width=SS)
    return image.resize(size, Image.LANCZOS)


def room(hairline):
    """The bar's room: the panel, with the hairline that parts it from the rows where no groove
    does."""
    image = Image.new("RGBA", (WIDTH, TRACK_H), ROOM + (255,))
    if hairline:
        ImageDraw.Draw(image).line([(0, 0), (0, TRACK_H)], fill=HAIRLINE + (255,))
    return image


def track():
    faces = [room(hairline=True)]
    for left, right, rim in GROOVES:
        face = room(hairline=False)
        groove = pill((WIDTH, TRACK_H), GROOVE_INSET, left, right, rim)
        face.alpha_composite(groove)
        faces.append(face)
    save(art.side_by_side(faces), "track.png")


def thumb():
    faces = [
        pill((WIDTH, THUMB_H), THUMB_INSET, art.shade(colour, 1.1), art.shade(colour, 0.92),
             art.shade(colour, 0.78), shine=art.shade(colour, 1.25))
        for colour in THUMBS
    ]
    save(art.side_by_side(faces), "thumb.png")


if __name__ == "__main__":
    track()
    thumb()
