#!/usr/bin/env python3
"""Independent derivation of the stage picture's physics steps for one picture.

Speed is a 32-bit float; integer-and-float sums are rounded half to even (Python's round).
Writes choreography_steps.csv: step, x, y, size, angle after each step, the last row being
the burst step with the values before the reset (x - 32 is the burst point's x)."""
import os
import struct


def f32(value):
    return struct.unpack("f", struct.pack("f", value))[0]


def steps():
    speed, x, y, size, angle = f32(1.0), 80, -320, 640, 0
    step = 0
    while True:
        step += 1
        y = round(f32(y + speed))
        speed = f32(speed + f32(0.2))
        if y > 270:
            y = 270
            size = round(f32(size - f32(2 * speed)))
            x = round(f32(x + speed))
            speed = f32(speed - f32(0.1))
            angle = 0 if angle + 5 > 320 else angle + 5
        yield step, x, y, size, angle
        if size < 15:
            return


if __name__ == "__main__":
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "choreography_steps.csv")
    with open(out, "w") as f:
        f.write("step,x,y,size,angle\n")
        for row in steps():
            f.write(",".join(str(v) for v in row) + "\n")
