#!/usr/bin/env bash
# Makes the media client's test clips, songs and photos with FFmpeg's lavfi sources.
#   make_test_clips.sh OUTDIR          the small set the tests use (a few seconds of work)
#   make_test_clips.sh OUTDIR bench    also the 30-second 1080p H.264 clip of the benchmarks
#   make_test_clips.sh OUTDIR fuzz     tiny clips of every kind, the seeds of the decoding fuzz target
#   make_test_clips.sh OUTDIR sound-seeds   raw 5.1 DTS and TrueHD, kept in kmf2/fuzz/seeds/ffmpeg
# The set is made in a temporary folder and moved into place whole, so concurrent callers are safe;
# an existing set made by this same script is kept.
set -euo pipefail
out=${1:?usage: make_test_clips.sh OUTDIR [bench]}
want_bench=${2:-}
stamp="$(sha1sum "$0" | cut -c1-40)"
ff=(ffmpeg -nostdin -hide_banner -loglevel error -y)

make_set() {
  local d=$1
  # Video: 6 s at 25 frames per second, so a frame at 5 s and one a second before the end exist.
  "${ff[@]}" -f lavfi -i "testsrc2=size=1920x1080:rate=25:duration=6" \
    -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=6" -ac 2 \
    -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -c:a aac -b:a 96k "$d/h264_1080p.mp4"
  "${ff[@]}" -f lavfi -i "testsrc2=size=1920x1080:rate=25:duration=6" \
    -c:v mpeg2video -q:v 4 -g 12 -bf 2 "$d/mpeg2_1080p.mpg"
  "${ff[@]}" -f lavfi -i "testsrc2=size=1920x1080:rate=25:duration=6" \
    -c:v mjpeg -q:v 6 -pix_fmt yuvj420p "$d/mjpeg_1080p.avi"
  # Odd sizes come out as RGB pictures.
  "${ff[@]}" -f lavfi -i "testsrc2=size=320x240:rate=25:duration=2" -vf scale=321:241 -c:v ffv1 -pix_fmt yuv420p \
    "$d/odd_321x241.mkv"
  # PAL 16:9: pixel aspect 64/45, with AC-3 sound.
  "${ff[@]}" -f lavfi -i "testsrc2=size=720x576:rate=25:duration=2" \
    -f lavfi -i "sine=frequency=660:sample_rate=48000:duration=2" -ac 2 \
    -c:v mpeg2video -q:v 4 -aspect 16:9 -c:a ac3 -b:a 192k "$d/pal_720x576.mpg"
  # Sound only: 48 kHz 5.1 AC-3 and stereo AAC.
  "${ff[@]}" -f lavfi -i "sine=frequency=330:sample_rate=48000:duration=3" \
    -af "pan=5.1|FL=c0|FR=c0|FC=c0|LFE=c0|BL=c0|BR=c0" -c:a ac3 -b:a 384k "$d/surround_51.ac3"
  "${ff[@]}" -f lavfi -i "sine=frequency=550:sample_rate=44100:duration=3" -ac 2 -c:a aac -b:a 96k "$d/song.m4a"
  # MPEG audio.
  "${ff[@]}" -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=3" -ac 2 -c:a libmp3lame -b:a 128k "$d/song.mp3"
  "${ff[@]}" -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=3" -ac 2 -c:a mp2 -b:a 192k "$d/song.mp2"
  # A program stream whose sound changes from 48 kHz stereo to 32 kHz mono after a second.
  "${ff[@]}" -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=1" -ac 2 -c:a mp2 -b:a 192k -f mpeg "$d/first.mpg"
  "${ff[@]}" -f lavfi -i "sine=frequency=440:sample_rate=32000:duration=1" -ac 1 -c:a mp2 -b:a 64k -f mpeg "$d/second.mpg"
  cat "$d/first.mpg" "$d/second.mpg" > "$d/mp2_changing.mpg"
  rm "$d/first.mpg" "$d/second.mpg"
  # One picture each.
  for ext in bmp jpg png; do
    "${ff[@]}" -f lavfi -i "testsrc2=size=64x48:rate=1:duration=1" -frames:v 1 "$d/still.$ext"
  done
  "${ff[@]}" -f lavfi -i "testsrc2=size=64x48:rate=1:duration=1" -frames:v 1 -pix_fmt rgb24 "$d/still.tiff"
}

make_fuzz_seeds() {
  local d=$1 src="testsrc2=size=64x48:rate=10:duration=0.3" tone="sine=sample_rate=22050:duration=0.3"
  "${ff[@]}" -f lavfi -i "$src" -f lavfi -i "$tone" -c:v libx264 -preset ultrafast -c:a aac "$d/h264.mp4"
  "${ff[@]}" -f lavfi -i "$src" -f lavfi -i "$tone" -c:v mpeg2video -r 25 -c:a mp2 "$d/mpeg2.mpg"
  "${ff[@]}" -f lavfi -i "$src" -c:v mjpeg -pix_fmt yuvj420p "$d/mjpeg.avi"
  "${ff[@]}" -f lavfi -i "testsrc2=size=32x24:rate=10:duration=0.3" -vf scale=33:25 -c:v ffv1 "$d/odd.mkv"
  "${ff[@]}" -f lavfi -i "$tone" -ac 6 -ar 48000 -c:a ac3 "$d/sound.ac3"
  "${ff[@]}" -f lavfi -i "$src" -frames:v 1 "$d/still.png"
}

# Encoders FFmpeg counts as experimental; TrueHD needs 0.7 s before its probe knows it from its bytes.
make_sound_seeds() {
  local d=$1
  "${ff[@]}" -f lavfi -i "sine=sample_rate=48000:duration=0.1" -ac 6 -c:a dca -strict -2 -b:a 768k "$d/sound_51.dts"
  "${ff[@]}" -f lavfi -i "sine=sample_rate=48000:duration=0.7" -ac 6 -c:a truehd -strict -2 "$d/sound_51.thd"
}

make_bench() {
  local d=$1
  "${ff[@]}" -f lavfi -i "testsrc2=size=1920x1080:rate=25:duration=30" \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 50 "$d/bench_h264_1080p.mp4"
}

mkdir -p "$(dirname "$out")"
if [ "$want_bench" = sound-seeds ]; then
  mkdir -p "$out"
  make_sound_seeds "$out"
  exit 0
fi
if [ "$want_bench" = fuzz ]; then
  [ "$(cat "$out/stamp" 2>/dev/null || true)" = "$stamp" ] && exit 0
  rm -rf "$out" && mkdir -p "$out"
  make_fuzz_seeds "$out"
  echo "$stamp" > "$out/stamp"
  exit 0
fi
if [ "$(cat "$out/stamp" 2>/dev/null || true)" != "$stamp" ]; then
  tmp=$(mktemp -d "$out.tmp.XXXXXX")
  trap 'rm -rf "$tmp"' EXIT
  make_set "$tmp"
  echo "$stamp" > "$tmp/stamp"
  # Another caller may have finished first; its set is as good as ours.
  if [ "$(cat "$out/stamp" 2>/dev/null || true)" != "$stamp" ]; then
    rm -rf "$out.old.$$"
    [ -e "$out" ] && mv "$out" "$out.old.$$"
    mv -T "$tmp" "$out" 2>/dev/null || true
    rm -rf "$out.old.$$"
  fi
fi
if [ "$want_bench" = bench ] && [ ! -s "$out/bench_h264_1080p.mp4" ]; then
  tmpfile=$(mktemp -d "$out.bench.XXXXXX")
  make_bench "$tmpfile"
  mv "$tmpfile/bench_h264_1080p.mp4" "$out/bench_h264_1080p.mp4"
  rm -rf "$tmpfile"
fi
