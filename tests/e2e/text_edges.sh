# How sharp the game's text is in a capture, for the scripts that compare a scaled window with a
# plain one. Sourced after harness.sh.
# shellcheck shell=bash

# The "Jouer" button's label at scale 1, inside the button's fill: x y w h in points.
# shellcheck disable=SC2034  # read by the scripts
JOUER_LABEL=(26 510 50 21)

# Prints the mean width, in pixels, of the ramps from background to ink across the glyph edges of
# a region holding text on a plain fill: text_edge_width <image> <x> <y> <w> <h>. A ramp is a run
# of pixels between 20 % and 80 % of the way from the region's darkest to its lightest, counted
# along rows and along columns. Text rasterised at the window's pixel size keeps ramps of a pixel
# or two at any scale; a smaller picture blown up widens them by the factor it was blown up by.
text_edge_width() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -depth 8 rgb:- | od -An -v -tu1 -w3 |
    awk -v w="$4" -v h="$5" '
      { level[NR - 1] = $1 + $2 + $3 }
      END {
        low = level[0]; high = level[0]
        for (i = 0; i < NR; i++) { if (level[i] < low) low = level[i]; if (level[i] > high) high = level[i] }
        if (high - low < 150) { print "none"; exit }
        for (i = 0; i < NR; i++) { t = (level[i] - low) / (high - low); ramp[i] = t >= 0.2 && t <= 0.8 }
        for (y = 0; y < h; y++) { run = 0
          for (x = 0; x <= w; x++) {
            if (x < w && ramp[y * w + x]) { run++ } else if (run) { runs++; total += run; run = 0 } } }
        for (x = 0; x < w; x++) { run = 0
          for (y = 0; y <= h; y++) {
            if (y < h && ramp[y * w + x]) { run++ } else if (run) { runs++; total += run; run = 0 } } }
        if (runs == 0) { print "none"; exit }
        printf "%.2f\n", total / runs
      }'
}

# Whether text measured at a scale is as sharp as at scale 1: its ramps at most a quarter wider.
# as_sharp <width at the scale> <width at scale 1>.
as_sharp() {
  awk -v scaled="$1" -v plain="$2" 'BEGIN { exit !(scaled + 0 > 0 && scaled <= plain * 1.25) }'
}
