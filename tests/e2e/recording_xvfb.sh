#!/usr/bin/env bash
# The recording example on the desktop backend, in a real window (run under run-xvfb.sh), with
# SDL's disk audio driver standing in for the microphone: the WAV file it saves holds what the
# input played from its start, two seconds of it.
#   recording_xvfb.sh EXAMPLE
set -u
example=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

head -c 200000 /dev/urandom >"$work/input.raw"  # 22050 Hz 16-bit mono, as the input opens
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILEIN="$work/input.raw" SDL_DISKAUDIOFILE="$work/output.raw"
export TMPDIR="$work"
timeout 30 "$example" --frames 200 >"$work/out.txt" 2>&1 || { cat "$work/out.txt"; fail "the example failed"; }
grep -q "^recording.wav: 22050 Hz, 16 bits, " "$work/out.txt" || { cat "$work/out.txt"; fail "unexpected figures"; }
# Two seconds are 88,200 bytes. The input arrives in blocks of 1024 frames (the capture device's
# callback size) and the example waits 0.2 s past the two seconds for them, so at most the part
# of one block still on its way at the stop may be missing; a whole block short is a fault.
full=88200 block=$((1024 * 2))
saved=$(sed -n 's/^saved as //p' "$work/out.txt")
[[ "$saved" == "$work"/recording-*/recording.wav && -f "$saved" ]] || fail "no recording saved in TMPDIR: '$saved'"
bytes=$(( $(stat -c %s "$saved") - 44 ))
[ "$bytes" -gt $((full - block)) ] && [ "$bytes" -le "$full" ] ||
  fail "recording.wav holds $bytes sample bytes, not $full (nor less than one $block-byte block fewer)"
cmp <(tail -c +45 "$saved") <(head -c "$bytes" "$work/input.raw") ||
  fail "the recording differs from what the input played"
[ "$(stat -c %a "$work/kvldata")" = 700 ] || fail "the temporary folder is not private"
echo "ok: $bytes bytes recorded from the input, saved whole"
