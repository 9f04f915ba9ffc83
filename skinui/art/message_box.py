"""The images of the window library's own message box (skinui/art/message_box/): the four icons
(information, warning, error, question), the title band and the two button faces.

They are drawn in the hall's palette with the hall's drawing helpers (games/hall/app/art/), so the
box looks like the hall's own windows; the build compiles them into the library
(embed_images.cmake). Shapes are drawn four times larger and scaled down, so their edges are
smooth. Run with scripts/make-art (Debian's python3-pil).
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "games", "hall", "app", "art"))

from PIL import Image, ImageDraw, ImageFilter  # noqa: E402

import art_common as art  # noqa: E402

OUT_DIR = os.path.join(HERE, "message_box")
SS = 4  # supersampling factor
ICON = 36
RED = (0xD6, 0x3A, 0x2F)
BUTTON = (88, 30)
TITLE_H = 32


def save(image, name):
    os.makedirs(OUT_DIR, exist_ok=True)
    image.save(os.path.join(OUT_DIR, name), optimize=True)


def badge(shape, colour):
    """An icon's body at SS times its size: `shape` ("circle" or "triangle") in `colour`, shaded
    from light at the top to dark at the bottom, with a thin darker rim, a gloss on its upper half
    and a soft shadow below it. Returns the picture and the body's box."""
    s = ICON * SS
    m = 2 * SS  # room for the shadow
    box = [m, m - SS, s - m, s - m - SS]
    mask = Image.new("L", (s, s), 0)
    d = ImageDraw.Draw(mask)
    if shape == "circle":
        d.ellipse(box, fill=255)
    else:
        left, top, right, bottom = box
        d.polygon([((left + right) / 2, top), (right, bottom), (left, bottom)], fill=255)
        # Round the corners: blur the sharp triangle a little and cut it again.
        mask = mask.filter(ImageFilter.GaussianBlur(SS * 1.2)).point(lambda v: 255 if v > 150 else 0)
    image = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    shadow = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    shadow.paste((0x10, 0x2C, 0x55, 90), (0, 0, s, s), mask)
    shadow = shadow.filter(ImageFilter.GaussianBlur(SS * 1.2))
    image.alpha_composite(shadow, (0, SS))
    face = art.vertical_gradient((s, s), art.shade(colour, 1.22), art.shade(colour, 0.86))
    image.paste(face, (0, 0), mask)
    rim = Image.new("RGBA", (s, s), art.shade(colour, 0.7) + (255,))
    inner = mask.filter(ImageFilter.MinFilter(2 * (SS // 2) + 1))
    edge = Image.new("L", (s, s), 0)
    edge.paste(mask, (0, 0))
    edge.paste(0, (0, 0), inner)
    image.paste(rim, (0, 0), edge)
    gloss = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    left, top, right, bottom = box
    ImageDraw.Draw(gloss).ellipse([left + 3 * SS, top + SS, right - 3 * SS, (top + bottom) / 2],
                                  fill=(255, 255, 255, 60))
    clipped = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    clipped.paste(gloss, (0, 0), inner)
    image.alpha_composite(clipped)
    return image, box


def finish(image):
    return image.resize((ICON, ICON), Image.LANCZOS)


def information():
    image, (left, top, right, bottom) = badge("circle", art.BLUE)
    d = ImageDraw.Draw(image)
    cx = (left + right) / 2
    r = 2.4 * SS
    d.ellipse([cx - r, top + 6.5 * SS - r, cx + r, top + 6.5 * SS + r], fill=art.WHITE)
    d.rounded_rectangle([cx - 2.1 * SS, top + 11 * SS, cx + 2.1 * SS, bottom - 6 * SS], 1.2 * SS,
                        fill=art.WHITE)
    save(finish(image), "information.png")


def warning():
    image, (left, top, right, bottom) = badge("triangle", art.ORANGE)
    d = ImageDraw.Draw(image)
    cx = (left + right) / 2
    d.rounded_rectangle([cx - 2 * SS, top + 10 * SS, cx + 2 * SS, bottom - 9.5 * SS], 1.5 * SS,
                        fill=art.WHITE)
    r = 2.2 * SS
    cy = bottom - 5.2 * SS
    d.ellipse([cx - r, cy - r, cx + r, cy + r], fill=art.WHITE)
    save(finish(image), "warning.png")


def error():
    image, (left, top, right, bottom) = badge("circle", RED)
    d = ImageDraw.Draw(image)
    cx, cy = (left + right) / 2, (top + bottom) / 2
    a = 6 * SS
    w = int(3.4 * SS)
    for (x0, y0, x1, y1) in ((cx - a, cy - a, cx + a, cy + a), (cx + a, cy - a, cx - a, cy + a)):
        d.line([(x0, y0), (x1, y1)], fill=art.WHITE, width=w)
        for x, y in ((x0, y0), (x1, y1)):  # round ends
            d.ellipse([x - w / 2, y - w / 2, x + w / 2, y + w / 2], fill=art.WHITE)
    save(finish(image), "error.png")


def question():
    image, (left, top, right, bottom) = badge("circle", art.GREEN)
    d = ImageDraw.Draw(image)
    f = art.font(22 * SS)
    mark = "?"
    box = d.textbbox((0, 0), mark, font=f, stroke_width=SS)
    w, h = box[2] - box[0], box[3] - box[1]
    x = (left + right) / 2 - w / 2 - box[0]
    y = (top + bottom) / 2 - h / 2 - box[1]
    d.text((x, y), mark, font=f, fill=art.WHITE, stroke_width=SS, stroke_fill=art.WHITE)
    save(finish(image), "question.png")


def title():
    """The title band: it stretches across the box, so it is shaded top to bottom only."""
    band = art.vertical_gradient((4, TITLE_H), (0x4A, 0x86, 0xCC), (0x2F, 0x63, 0xA6))
    ImageDraw.Draw(band).line([(0, TITLE_H - 1), (4, TITLE_H - 1)], fill=(0x25, 0x50, 0x88, 255))
    save(band, "title.png")


def buttons():
    """The answer that goes on (OK, Yes) in the hall's blue, the one that holds back (No) light,
    each as normal, hot, pushed and disabled faces; the box writes the words over them."""
    save(art.button_strip(BUTTON, art.BLUE, art.BLUE_HOT, art.BLUE_PUSHED), "button_ok.png")
    light = (0xE2, 0xE8, 0xF0)
    save(art.button_strip(BUTTON, light, (0xEE, 0xF3, 0xF9), (0xCC, 0xD5, 0xE0)), "button_no.png")


if __name__ == "__main__":
    information()
    warning()
    error()
    question()
    title()
    buttons()
