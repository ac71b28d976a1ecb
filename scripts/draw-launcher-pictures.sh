#!/usr/bin/env bash
# Draws the launcher bar's pictures into data/Pictures/Launcher with
# ImageMagick: for each tile a normal and a highlighted picture (144 x 144,
# shown at 1080 twips and stretched in the horizontal layout), the title
# picture (1875 x 435 twips) and the right panel's picture.
set -euo pipefail
cd "$(dirname "$0")/../data/Pictures/Launcher"

INK='#1f4e79'
tile() {   # name, glyph drawing commands
  local name=$1 glyph=$2
  convert -size 144x144 xc:none \
    -fill '#f4f7fb' -stroke '#9fb6cd' -strokewidth 3 -draw 'roundrectangle 4,4 139,139 22,22' \
    -fill none -stroke "$INK" -strokewidth 7 -draw "$glyph" \
    "${name}_normal.png"
  convert -size 144x144 xc:none \
    -fill '#ffe9a8' -stroke '#e0a100' -strokewidth 4 -draw 'roundrectangle 4,4 139,139 22,22' \
    -fill none -stroke '#b34700' -strokewidth 8 -draw "$glyph" \
    "${name}_highlight.png"
}

# Select Bank: a bank front with columns
tile bank 'polygon 24,58 72,26 120,58  line 36,66 36,104 line 60,66 60,104 line 84,66 84,104 line 108,66 108,104  line 24,114 120,114'
# Batch Print: a stack of cheques
tile batch 'rectangle 22,34 106,84  rectangle 32,48 116,98  rectangle 42,62 126,112  line 56,84 110,84 line 56,96 92,96'
# Settings: a cog
tile settings 'circle 72,72 72,46  circle 72,72 72,62  line 72,20 72,34 line 72,110 72,124 line 20,72 34,72 line 110,72 124,72 line 35,35 45,45 line 99,99 109,109 line 35,109 45,99 line 99,45 109,35'
# Design Cheque: a cheque leaf and a pencil
tile design 'rectangle 16,40 112,100  line 28,60 70,60 line 28,80 60,80  line 78,104 124,58 line 124,58 130,66 line 130,66 84,112 line 84,112 74,114 line 74,114 78,104'
# Account List: a list
tile accounts 'rectangle 26,24 118,120  line 42,50 102,50 line 42,72 102,72 line 42,94 102,94'
# Add Payee: a person and a plus
tile payee 'circle 60,48 60,28  arc 24,76 96,148 180,360  line 112,44 112,80 line 94,62 130,62'
# Date Format: a calendar
tile date 'rectangle 24,32 120,118  line 24,56 120,56  line 48,22 48,42 line 96,22 96,42  line 44,76 56,76 line 66,76 78,76 line 88,76 100,76 line 44,96 56,96 line 66,96 78,96'
# Reports: a bar chart
tile reports 'line 24,120 124,120 line 24,120 24,20  rectangle 40,80 56,118 rectangle 68,54 84,118 rectangle 96,34 112,118'
# Users: two persons
tile users 'circle 50,50 50,34  arc 20,74 80,134 180,360  circle 96,46 96,30  arc 66,70 126,130 180,360'
# Exit: a door and an arrow
tile exit 'rectangle 30,22 84,122  line 70,72 128,72 line 128,72 110,54 line 128,72 110,90'

# Title picture: 125 x 29 pixels.
convert -size 250x58 xc:'#1f4e79' -fill white -font DejaVu-Sans-Bold -pointsize 34 -gravity center \
  -annotate +0+0 'Plumavex' -resize 125x29 title.png

# Right panel picture: a cheque leaf on a soft background, 480 x 320 pixels.
convert -size 480x320 gradient:'#ffffff'-'#dde8f3' \
  -fill '#fffdf4' -stroke '#9fb6cd' -strokewidth 2 -draw 'roundrectangle 40,70 440,250 8,8' \
  -stroke '#1f4e79' -strokewidth 2 -draw 'line 70,140 330,140 line 70,175 410,175 line 70,205 300,205' \
  -fill none -draw 'rectangle 340,190 420,225' \
  -stroke none -fill '#1f4e79' -font DejaVu-Sans -pointsize 16 -annotate +70+110 'Pay' \
  -annotate +300+110 'Date' panel.png
