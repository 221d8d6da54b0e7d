#!/usr/bin/env python3
"""Makes a Blu-ray test clip and its muxer metadata file.

The clip is MPEG-2 video and LPCM audio in 192-byte transport packets with the PIDs 0x1011 and 0x1100,
its times starting at 600 s; the metadata comes from ffprobe's packet list.

usage: make_bluray_clip.py <clip.m2ts> <metadata.xml> [seconds] [height] [channels]
"""
import json
import os
import subprocess
import sys


def main():
    clip, metadata = sys.argv[1], sys.argv[2]
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 8
    height = int(sys.argv[4]) if len(sys.argv) > 4 else 576
    channels = int(sys.argv[5]) if len(sys.argv) > 5 else 2
    width = {480: 720, 576: 720, 720: 1280, 1080: 1920}.get(height, 720)
    subprocess.run(
        ["ffmpeg", "-v", "error", "-y",
         "-f", "lavfi", "-i", f"testsrc=size={width}x{height}:rate=25:duration={seconds}",
         "-f", "lavfi", "-i", f"sine=frequency=440:sample_rate=48000:duration={seconds}",
         "-map", "0:v", "-map", "1:a",
         "-c:v", "mpeg2video", "-b:v", "4M", "-g", "12", "-bf", "0",
         "-c:a", "pcm_bluray", "-ac", str(channels),
         "-streamid", "0:0x1011", "-streamid", "1:0x1100",
         "-output_ts_offset", "600", "-muxdelay", "0", "-muxpreload", "0",
         "-mpegts_pmt_start_pid", "0x100",
         "-f", "mpegts", "-mpegts_m2ts_mode", "1", clip],
        check=True)
    probe = json.loads(subprocess.run(
        ["ffprobe", "-v", "error", "-of", "json", "-show_packets", "-show_streams", clip],
        check=True, capture_output=True, text=True).stdout)
    video = next(s for s in probe["streams"] if s["codec_type"] == "video")
    audio = next(s for s in probe["streams"] if s["codec_type"] == "audio")
    packets = [p for p in probe["packets"] if p["stream_index"] == video["index"]]
    last = max(int(p["pts"]) + int(p.get("duration", 3600)) for p in packets)
    size = os.path.getsize(clip)
    rate_num, rate_den = video["r_frame_rate"].split("/")
    values = [
        ("ts_recording_rate", 48000000 // 8),
        ("last_pts", last),
        ("number_of_stream_packets_0", size // 192),
        ("number_of_source_packets_0", size // 192),
        ("width_0", int(video["width"])),
        ("height_0", int(video["height"])),
        ("samplerate_0", int(audio["sample_rate"])),
        ("channel_0", int(audio["channels"])),
        ("framerate_num", int(rate_num)),
        ("framerate_den", int(rate_den)),
    ]
    lines = ['<?xml version="1.0" encoding="utf-8" ?>', "<muxer-metadata>"]
    lines += [f'    <int key="{k}" val="{v}" />' for k, v in values]
    lines.append("    <keyframes_0>")
    for n, p in enumerate(packets):
        if "K" not in p.get("flags", ""):
            continue
        srcpkt = int(p["pos"]) // 192
        count = (int(p["size"]) + 183) // 184
        lines.append(f'        <keyframe pts="{p["pts"]}" pkt="{n}" srcpkt="{srcpkt}" dstpacket="{count}" />')
    lines += ["    </keyframes_0>", "</muxer-metadata>", ""]
    with open(metadata, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
