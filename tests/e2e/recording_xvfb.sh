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
# Two seconds when the input keeps pace (88,200 bytes); a starved audio thread on a loaded
# machine may deliver less before the stop, but never other samples than the input played.
bytes=$(( $(stat -c %s "$work/recording.wav") - 44 ))
[ "$bytes" -ge 44100 ] && [ "$bytes" -le 88200 ] || fail "recording.wav holds $bytes sample bytes"
cmp <(tail -c +45 "$work/recording.wav") <(head -c "$bytes" "$work/input.raw") ||
  fail "the recording differs from what the input played"
[ "$(stat -c %a "$work/kvldata")" = 700 ] || fail "the temporary folder is not private"
echo "ok: $bytes bytes recorded from the input, saved whole"
