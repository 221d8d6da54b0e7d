#!/usr/bin/env bash
# Makes the test sound of the sample-rate converter and the normaliser with FFmpeg's lavfi and sox.
#   make_test_audio.sh OUTDIR
# Raw files are signed 16-bit little-endian, interleaved.
set -euo pipefail
out=${1:?usage: make_test_audio.sh OUTDIR}
stamp="$(sha1sum "$0" | cut -c1-40)"
ff=(ffmpeg -nostdin -hide_banner -loglevel error -y)

# The integrated loudness of a raw 48 kHz stereo file, in LUFS.
loudness() {
  ffmpeg -nostdin -hide_banner -f s16le -ar 48000 -ac 2 -i "$1" -af ebur128 -f null - 2>&1 |
    awk '/Integrated loudness:/ {f=1} f && /I:/ {print $2; exit}'
}

# Pink noise brought to a loudness of $2 LUFS.
pink_at() {
  local d=$1 target=$2 name=$3
  "${ff[@]}" -f lavfi -i "anoisesrc=color=pink:sample_rate=48000:amplitude=0.1:duration=12:seed=7" -ac 2 \
    -f s16le "$d/$name.tmp"
  local level
  level=$(loudness "$d/$name.tmp")
  "${ff[@]}" -f s16le -ar 48000 -ac 2 -i "$d/$name.tmp" -af "volume=$(awk -v t="$target" -v l="$level" \
    'BEGIN {print t - l}')dB" -f s16le "$d/$name.raw"
  rm -f "$d/$name.tmp"
}

make_set() {
  local d=$1
  # 5.1 at 48 kHz, one tone per channel (L R C LFE SL SR), 0.1 of full scale each, 5 seconds.
  "${ff[@]}" -f lavfi -i "aevalsrc=0.1*sin(2*PI*400*t)|0.1*sin(2*PI*600*t)|0.1*sin(2*PI*800*t)|0.1*sin(2*PI*1000*t)|0.1*sin(2*PI*1200*t)|0.1*sin(2*PI*1400*t):s=48000:d=5:c=5.1" \
    -c:a pcm_s16le "$d/tones_51.wav"
  "${ff[@]}" -i "$d/tones_51.wav" -f s16le "$d/tones_51.raw"
  # A -6 dBFS 1 kHz tone, 48 kHz stereo, without dither.
  sox -D -n -r 48000 -c 2 -b 16 -e signed-integer -t raw "$d/tone_1k.raw" synth 3 sine 1000 vol 0.5
  # Pink noise at -30 and -10 LUFS, 48 kHz stereo.
  pink_at "$d" -30 pink_quiet
  pink_at "$d" -10 pink_loud
}

mkdir -p "$(dirname "$out")"
# Concurrent callers wait for the first one; a set made by this same script is kept.
exec 9> "$out.lock"
flock 9
if [ "$(cat "$out/stamp" 2>/dev/null || true)" != "$stamp" ]; then
  rm -rf "$out"
  mkdir -p "$out"
  make_set "$out"
  echo "$stamp" > "$out/stamp"
fi
