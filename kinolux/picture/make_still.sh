#!/usr/bin/env bash
# Draws Kinolux's still picture (shown while a sound file plays) as a JPEG:
# a night-blue stage with a spotlight, a film strip and a note, the suite's
# name and the program's. Run at build time: make_still.sh out.jpg
set -euo pipefail
out=$1
font=$(fc-match -f '%{file}' 'DejaVu Sans:bold' 2>/dev/null || true)
fontarg=()
[ -n "$font" ] && fontarg=(-font "$font")
convert -size 1280x720 radial-gradient:'#2b3d8f'-'#05060f' \
    \( -size 1280x720 xc:none -fill 'rgba(255,236,170,0.18)' \
       -draw 'polygon 560,0 720,0 1010,720 270,720' -blur 0x30 \) -composite \
    -fill '#11131f' -draw 'rectangle 0,560 1280,720' \
    -fill '#1d2038' -draw 'rectangle 340,190 940,430' \
    -fill '#05060f' -draw 'rectangle 360,210 920,410' \
    -fill '#e8e8f0' \
    -draw 'rectangle 352,198 364,206' -draw 'rectangle 392,198 404,206' -draw 'rectangle 432,198 444,206' \
    -draw 'rectangle 472,198 484,206' -draw 'rectangle 512,198 524,206' -draw 'rectangle 552,198 564,206' \
    -draw 'rectangle 592,198 604,206' -draw 'rectangle 632,198 644,206' -draw 'rectangle 672,198 684,206' \
    -draw 'rectangle 712,198 724,206' -draw 'rectangle 752,198 764,206' -draw 'rectangle 792,198 804,206' \
    -draw 'rectangle 832,198 844,206' -draw 'rectangle 872,198 884,206' -draw 'rectangle 912,198 924,206' \
    -draw 'rectangle 352,414 364,422' -draw 'rectangle 392,414 404,422' -draw 'rectangle 432,414 444,422' \
    -draw 'rectangle 472,414 484,422' -draw 'rectangle 512,414 524,422' -draw 'rectangle 552,414 564,422' \
    -draw 'rectangle 592,414 604,422' -draw 'rectangle 632,414 644,422' -draw 'rectangle 672,414 684,422' \
    -draw 'rectangle 712,414 724,422' -draw 'rectangle 752,414 764,422' -draw 'rectangle 792,414 804,422' \
    -draw 'rectangle 832,414 844,422' -draw 'rectangle 872,414 884,422' -draw 'rectangle 912,414 924,422' \
    -fill '#ffcf4a' -draw 'ellipse 600,350 34,24 0,360' -draw 'rectangle 628,250 638,350' \
    -draw 'polygon 638,250 690,272 690,296 638,274' \
    -fill '#ffcf4a' -draw 'ellipse 700,330 26,18 0,360' -draw 'rectangle 720,262 728,330' \
    "${fontarg[@]}" -fill '#f4f4ff' -pointsize 72 -gravity north -annotate +0+60 'Kinolux' \
    -fill '#9fb0ff' -pointsize 30 -gravity south -annotate +0+70 'Quillbrook' \
    -quality 88 "$out"
