#!/bin/sh
# Small clips for the video source's fuzz target: H.264 in MP4 and MPEG-2 in a program stream.
set -e
out=${1:-corpus-clips}
mkdir -p "$out"
ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=64x36:rate=25:duration=1 -c:v libx264 -g 5 "$out/h264.mp4"
ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=64x36:rate=25:duration=1 -c:v mpeg2video -f vob "$out/mpeg2.mpg"
