#!/usr/bin/env python3
"""StripPixels.py FILE.png: exits 0 when a screenshot of the host shows the
ticker: 16 rows, the strip's stripes (a column of several colours left of the
text, just right of the grip) and the text's orange. Reads the pixels through
ImageMagick's convert."""
import re
import subprocess
import sys

GRIP_WIDTH = 8
TEXT_COLOUR = "FF8000"

listing = subprocess.run(["convert", sys.argv[1], "-depth", "8", "txt:-"], check=True, capture_output=True,
                         text=True).stdout
pixels = {}
for line in listing.splitlines():
    m = re.match(r"(\d+),(\d+): .*#([0-9A-Fa-f]{6})", line)
    if m:
        pixels[int(m[1]), int(m[2])] = m[3].upper()
width = max(x for x, _ in pixels) + 1
height = max(y for _, y in pixels) + 1
stripes = {pixels[GRIP_WIDTH + 1, y] for y in range(height)}
orange = sum(1 for colour in pixels.values() if colour == TEXT_COLOUR)
print(f"{sys.argv[1]}: {width}x{height}, {len(stripes)} row colours, {orange} orange pixels")
sys.exit(0 if height == 16 and len(stripes) >= 3 and orange > 20 else 1)
