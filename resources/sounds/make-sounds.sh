#!/bin/sh
# Makes the program's two sounds with sox: a rising two-tone chime at the start of the program
# and a falling one when the test is finished. Run it again after changing a note; the WAV files
# beside this script are the ones the program embeds.
#
#   ID_START.wav   mono 22,050 Hz IMA ADPCM, about 2.1 s
#   ID_FINISH.wav  mono 22,050 Hz 8-bit unsigned PCM, about 1.9 s
#
# Each note is a sine with a soft octave above it, a 5 ms attack and a long quarter-sine decay;
# the second note starts while the first still rings. The clips stay audible to their last few
# milliseconds, so a player that drops the end of a clip can be caught from a recording.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rate=22050

# note OUT FREQ LENGTH DELAY: one note of LENGTH seconds that starts after DELAY seconds.
note() {
    sox -D -n -r "$rate" -c 1 -b 16 "$work/fund.wav" synth "$3" sine "$2"
    sox -D -n -r "$rate" -c 1 -b 16 "$work/oct.wav" synth "$3" sine "$(echo "$2 * 2" | bc -l)"
    sox -D -m -v 0.8 "$work/fund.wav" -v 0.2 "$work/oct.wav" "$1" \
        fade q 0.005 -0 "$(echo "$3 * 0.6" | bc -l)" pad "$4" 0
}

# chime OUT ENCODING...: two notes mixed, written with the given sox output options.
chime() {
    out=$1
    shift
    sox -D -m -v 0.5 "$work/n1.wav" -v 0.5 "$work/n2.wav" -r "$rate" -c 1 "$@" "$out"
}

# Start: E5 then B5, 2.1 s in all.
note "$work/n1.wav" 659.26 1.0 0
note "$work/n2.wav" 987.77 1.5 0.6
chime "$here/ID_START.wav" -e ima-adpcm

# Finish: B5 then E5, 1.9 s in all.
note "$work/n1.wav" 987.77 0.9 0
note "$work/n2.wav" 659.26 1.35 0.55
chime "$here/ID_FINISH.wav" -e unsigned-integer -b 8
