"""The mark of the control that has the keys (skinui/art/focus_mark/ring.png): a rounded ring,
the hall's dark blue outside and white inside, so that it shows on the light panels, on the white
fields and on the blue and orange button faces alike.

The library draws it in nine pieces around a button, a check box or a link (focus_mark.h): the
corners as they are, the edges stretched, the middle left out. Drawn four times larger and scaled
down, so the corners are smooth. Run with scripts/make-art (Debian's python3-pil).
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "games", "hall", "app", "art"))

from PIL import Image, ImageDraw  # noqa: E402

import art_common as art  # noqa: E402

OUT_DIR = os.path.join(HERE, "focus_mark")
SS = 4  # supersampling factor
SIDE = 12  # the picture; its corners are CORNER pixels square (kFocusMarkCorner)
CORNER = 5
RADIUS = 4
OUTER = 1.5  # the dark ring's width, in pixels
INNER = 1.5  # the white ring's width inside it


def ring():
    s = SIDE * SS
    image = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    dark = art.BLUE_PUSHED + (255,)
    d.rounded_rectangle([0, 0, s - 1, s - 1], RADIUS * SS, fill=dark)
    o = OUTER * SS
    d.rounded_rectangle([o, o, s - 1 - o, s - 1 - o], (RADIUS - OUTER) * SS,
                        fill=art.WHITE + (235,))
    i = (OUTER + INNER) * SS
    d.rounded_rectangle([i, i, s - 1 - i, s - 1 - i], max(1, (RADIUS - OUTER - INNER) * SS),
                        fill=(0, 0, 0, 0))
    # Averaged, not filtered: a sharper filter rings into the clear middle.
    return image.resize((SIDE, SIDE), Image.BOX)


if __name__ == "__main__":
    os.makedirs(OUT_DIR, exist_ok=True)
    ring().save(os.path.join(OUT_DIR, "ring.png"), optimize=True)
