#!/usr/bin/python3
"""Reads a GIF animation with Pillow, as an independent reader: writes its loop count, frame
count, size and then, frame by frame, the frame's duration in milliseconds and its pixels as RGB,
to the file named second.

    gif_frames.py animation.gif frames.out

The numbers are 32-bit little-endian words; every frame is the whole canvas as a viewer shows it.
"""

import struct
import sys

from PIL import Image, ImageSequence


def main():
    source, target = sys.argv[1], sys.argv[2]
    with Image.open(source) as gif, open(target, "wb") as out:
        if gif.format != "GIF":
            sys.exit(f"{source} is {gif.format}, not a GIF")
        out.write(struct.pack("<4i", gif.info.get("loop", -1), gif.n_frames, *gif.size))
        for frame in ImageSequence.Iterator(gif):
            out.write(struct.pack("<i", frame.info.get("duration", -1)))
            extent = getattr(frame, "dispose_extent", (0, 0) + gif.size)
            out.write(struct.pack("<4i", *extent))
            out.write(frame.convert("RGB").tobytes())


if __name__ == "__main__":
    main()
