#!/usr/bin/env python3
"""Independent computation of RotateSprite3D's corners, for the expectations in sprite3d_test.cpp.

t = (angle mod 360 - 90) * 0.017452 rounded to single precision; per corner c = cos t and
s = sin t rounded to single; x = hw*c + hh*s + hw, y = hw*s - hh*c + hh in double, truncated;
then t = t + 1.57068 rounded to single. Corners in order top-left, top-right, bottom-right,
bottom-left.
"""
import math
import struct


def single(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def corners(width, height, angle):
    hw, hh = int(width / 2), int(height / 2)
    t = single((int(math.fmod(angle, 360)) - 90) * 0.017452)
    result = []
    for _ in range(4):
        c, s = single(math.cos(t)), single(math.sin(t))
        result.append((math.trunc(hw * c + hh * s + hw), math.trunc(hw * s - hh * c + hh)))
        t = single(t + 1.57068)
    return result


if __name__ == "__main__":
    for size, angle in [((640, 640), 0), ((640, 640), 45), ((640, 640), 405), ((640, 640), -30),
                        ((100, 100), 30), ((200, 100), 0), ((640, 640), 10)]:
        print(size, angle, corners(*size, angle))
