"""The images of the window library's scroll bar (skinui/art/scroll_bar/): the track and the
thumb's three faces (normal, hot, pushed) side by side.

They are drawn in the hall's palette (games/hall/app/art/art_common.py): a light track parted
from the rows by a hairline, and a rounded thumb in the hall's blue greys that fills out and
darkens under the pointer and turns the hall's blue while it is dragged. The bar stretches the
track over its height and the thumb's middle rows over the thumb's length, keeping the rounded
caps (scroll_bar_art.h: kScrollThumbCap pixels at each end), so the shading runs across the thumb
only. Shapes are drawn four times larger and scaled down, so their edges are smooth. The build
compiles the images into the library (embed_images.cmake). Run with scripts/make-art (Debian's
python3-pil).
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
THUMB_H = 24  # kScrollThumbImageHeight
TRACK_H = 8
TRACK = (0xF0, 0xF4, 0xF8)
HAIRLINE = (0xDD, 0xE5, 0xEF)
# Each face: its colour and how far it stands in from the bar's sides.
FACES = [
    ((0xB9, 0xC6, 0xD6), 3),  # normal: slim, a quiet blue grey
    ((0x8F, 0xA8, 0xC6), 2),  # hot: fuller and darker under the pointer
    (art.BLUE, 2),  # pushed: the hall's blue while dragged
]


def save(image, name):
    os.makedirs(OUT_DIR, exist_ok=True)
    image.save(os.path.join(OUT_DIR, name), optimize=True)


def track():
    image = Image.new("RGBA", (WIDTH, TRACK_H), TRACK + (255,))
    ImageDraw.Draw(image).line([(0, 0), (0, TRACK_H)], fill=HAIRLINE + (255,))
    save(image, "track.png")


def thumb_face(colour, inset):
    """One face: a pill `inset` pixels in from each side, shaded from light on its left to dark on
    its right, with a darker rim and a light line down its left."""
    w, h = WIDTH * SS, THUMB_H * SS
    box = [inset * SS, SS, w - inset * SS - 1, h - SS - 1]
    radius = (box[2] - box[0]) / 2
    mask = Image.new("L", (w, h), 0)
    ImageDraw.Draw(mask).rounded_rectangle(box, radius, fill=255)
    face = art.horizontal_gradient((w, h), art.shade(colour, 1.1), art.shade(colour, 0.9))
    image = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    image.paste(face, (0, 0), mask)
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle(box, radius, outline=art.shade(colour, 0.78) + (255,), width=SS)
    shine = box[0] + 2 * SS
    draw.line([(shine, box[1] + radius), (shine, box[3] - radius)],
              fill=art.shade(colour, 1.25) + (150,), width=SS)
    return image.resize((WIDTH, THUMB_H), Image.LANCZOS)


def thumb():
    strip = Image.new("RGBA", (WIDTH * len(FACES), THUMB_H), (0, 0, 0, 0))
    for i, (colour, inset) in enumerate(FACES):
        face = thumb_face(colour, inset)
        strip.paste(face, (i * WIDTH, 0), face)
    save(strip, "thumb.png")


if __name__ == "__main__":
    track()
    thumb()
