"""Produce an MP4 "HD" of a project that holds a clip alone, with music under it, opened in the program: a clip
is left out of a produced movie and its time shows black, so the movie is black frames of the clip's length
with the music sounding under them (the encoder is never left without pictures)."""
import os
import time

import journey
import produce_wizard

PRODUCES = True
SECONDS = 3


def run(j):
    clip = j.clip(seconds=SECONDS)
    song = j.mp3(seconds=SECONDS)
    project = j.write_project(os.path.join(j.home, "Documents", "clip.flmprj"), [], music=(song, float(SECONDS)))
    with open(project, encoding="utf-8") as f:
        text = f.read()
    with open(project, "w", encoding="utf-8") as f:
        f.write(text.replace(" </tracks>", '  <video filename="file://%s" index="0" starttime="0.000000" '
                             'duration="%d.000000"/>\n </tracks>' % (clip, SECONDS), 1))
    main = produce_wizard.open_project(j, project, 1)
    j.screenshot("clip alone", window=main)

    movie = os.path.join(j.home, "Videos", "clip-alone.mp4")
    produce_wizard.produce_mp4_hd(j, main, movie)
    done = j.window("Finished encoding", exact=True, timeout=60)
    print("produced after %.0f s" % (time.time() - j.started))
    j.screenshot("finished", window=done)

    info = j.ffprobe(movie)
    video = [s for s in info["streams"] if s["codec_type"] == "video"]
    audio = [s for s in info["streams"] if s["codec_type"] == "audio"]
    j.check(video and audio, "the movie has a picture and a sound stream", shot=False)
    j.assert_equal((video[0]["codec_name"], video[0]["width"], video[0]["height"]), ("h264", 1920, 1080),
                   "the movie's picture")
    length = float(info["format"]["duration"])
    j.check(abs(length - SECONDS) < 0.2, "the movie lasts the clip's %d s, not %.2f s" % (SECONDS, length), shot=False)
    for label, picture in j.frames(movie, {"start": 0.2, "middle": SECONDS / 2.0, "end": SECONDS - 0.2}).items():
        mean, spread = j.luma(picture)
        j.check(mean < 8 and spread < 4, "the clip's time shows black at its %s (mean %.1f, spread %.1f)"
                % (label, mean, spread), shot=False)
    mean, peak = j.volume(j.sound(movie, "middle", "-ss", "1", "-t", "1"))
    j.check(mean > -40, "the music sounds under the black (mean %.1f dB)" % mean, shot=False)

    j.key("Escape", window=done)
    j.gone("Finished encoding")
    j.kill()


journey.main(run)
