#!/usr/bin/env python3
"""Draws the pictures of the seed template catalogue with ImageMagick.

One JPEG per seed template, named as the template, into
data/data/Files/ChequeImage/. The sizes and places follow the seed designs
(src/data/catalogueseed.cpp): one pixel per 15 twips.
Run from the repository root: python3 scripts/draw-catalogue.py
"""
import os
import subprocess

SERIES = [
    ("#eef5ee", [("PERSONAL 152 X 70 MM", 152, 70), ("BUSINESS 203 X 89 MM", 203, 89)]),
    ("#eef1f8", [("EURO 175 X 80 MM", 175, 80), ("VOUCHER 210 X 99 MM", 210, 99)]),
    ("#f8f3e8", [("CONTINUOUS 229 X 89 MM", 229, 89), ("WALLET 160 X 76 MM", 160, 76)]),
]
OUT = os.path.join("data", "data", "Files", "ChequeImage")
FONT = "DejaVu-Sans"
MONO = "DejaVu-Sans-Mono"


def twips(mm):
    return round(mm * 1440.0 / 25.4)


def px(t):
    return int(round(t / 15.0))


def draw(name, wmm, hmm, tint):
    w, h = twips(wmm), twips(hmm)
    at = lambda share: round(h * share)
    ref = (3000, 300, 600, at(0.78))
    date = (2000, 300, w - 2400, 300)
    pay = (w - 2400, 300, 900, at(0.30))
    words = (w - 3600, 300, 1500, at(0.43))
    amt = (2300, 400, w - 2700, at(0.52))
    words2 = (w - 4200, 300, 400, at(0.55))
    logo = (1500, 600, 300, 120)

    def line_under(f):
        fw, fh, fl, ft = f
        y = px(ft + fh)
        return ["-draw", f"line {px(fl)},{y} {px(fl + fw)},{y}"]

    def label(x, y, text, size=11, font=FONT, colour="#555555"):
        return ["-font", font, "-pointsize", str(size), "-fill", colour, "-stroke", "none",
                "-annotate", f"+{px(x)}+{px(y)}", text, "-stroke", "#777777", "-fill", "none"]

    W, H = px(w), px(h)
    cmd = ["convert", "-size", f"{W}x{H}", f"xc:{tint}",
           "-fill", "none", "-stroke", "#446644" if tint == "#eef5ee" else "#445566", "-strokewidth", "2",
           "-draw", f"rectangle 1,1 {W - 2},{H - 2}", "-strokewidth", "1", "-stroke", "#777777"]
    lw, lh, ll, lt = logo
    cmd += ["-fill", "#dddddd", "-draw", f"roundrectangle {px(ll)},{px(lt)} {px(ll + lw)},{px(lt + lh)} 6,6",
            "-fill", "none"]
    cmd += label(ll + 150, lt + 420, "SAMPLE BANK", 12, colour="#333333")
    # Crossing stamp lines.
    cmd += ["-draw", f"line {px(2100)},{px(700)} {px(2500)},{px(200)}",
            "-draw", f"line {px(2300)},{px(700)} {px(2700)},{px(200)}"]
    dw, dh, dl, dt = date
    for i in range(8):
        x0 = px(dl + i * dw / 8)
        cmd += ["-draw", f"rectangle {x0},{px(dt)} {x0 + px(dw / 8) - 2},{px(dt + dh)}"]
    cmd += label(dl - 700, dt + 240, "Date")
    cmd += line_under(pay) + label(pay[2] - 600, pay[3] + 240, "Pay")
    cmd += line_under(words) + label(400, words[3] + 240, "The sum of")
    cmd += line_under(words2)
    aw, ah, al, at_ = amt
    cmd += ["-draw", f"rectangle {px(al)},{px(at_)} {px(al + aw)},{px(at_ + ah)}"]
    cmd += label(al + 80, at_ + 300, "#", 12)
    cmd += line_under(ref) + label(ref[2], ref[3] - 20, "Memo", 9)
    cmd += ["-draw", f"line {px(w - 3600)},{px(at(0.80))} {px(w - 400)},{px(at(0.80))}"]
    cmd += label(w - 3000, at(0.80) + 220, "Authorised signature", 9)
    cmd += label(600, h - 180, "000001  0000 0000  000000000000", 11, MONO, "#222222")
    cmd += ["-quality", "85", os.path.join(OUT, name + ".jpg")]
    subprocess.run(cmd, check=True)


os.makedirs(OUT, exist_ok=True)
for tint, templates in SERIES:
    for name, wmm, hmm in templates:
        draw(name, wmm, hmm, tint)
