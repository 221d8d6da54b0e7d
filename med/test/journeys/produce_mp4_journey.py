"""Produce an MP4 "HD" at the best quality through the produce wizard: a project of photos with crossfades, a Ken
Burns move, a caption, closing credits and music, opened in the program; the movie is H.264 1920x1080 at the
profile's bit-rate ceiling and as long as the show, its frames show the photos, the caption's text over its
photo, the move, the crossfade and the credits' whole text, and the music sounds to the end."""
import os
import subprocess
import time

import journey
import produce_wizard

PRODUCES = True
CAPTION = (12.2, 2.0, "Summer Holiday")
CREDITS = (4.0, ["Summer 2026", "A film by Anna Berg"])
# The first photo's move: the whole picture, then a third smaller, left of and below the middle.
MOVE = ((0.0, 0.0, 0.0), (0.3, 0.1, 0.2))


def expected(j, photo, label):
    """The photo as the movie shows it: fitted into 1920x1080 on black."""
    path = os.path.join(j.evidence, "%s-expected-%s.png" % (j.name, label))
    subprocess.run(["convert", photo, "-auto-orient", "-background", "black", "-alpha", "remove", "-resize", "1920x1080",
                    "-gravity", "center", "-extent", "1920x1080", path], check=True, timeout=60)
    return path


def view(j, picture, x, y, z, label):
    """The part of picture (a whole frame) that the Ken Burns values x, y, z show, scaled to the frame."""
    W, H = 1920.0, 1080.0
    w = W - W * 2 * z / 1.1
    h = w * H / W
    cx, cy = W / 2 - x * W / 2, H / 2 + y * H
    path = os.path.join(j.evidence, "%s-expected-%s.png" % (j.name, label))
    subprocess.run(["convert", picture, "-crop", "%dx%d+%d+%d" % (round(w), round(h), round(cx - w / 2), round(cy - h / 2)),
                    "+repage", "-resize", "1920x1080!", path], check=True, timeout=60)
    return path


def blend(j, a, b, label):
    path = os.path.join(j.evidence, "%s-expected-%s.png" % (j.name, label))
    subprocess.run(["convert", a, b, "-evaluate-sequence", "mean", path], check=True, timeout=60)
    return path


def run(j):
    photos = j.photos(3)
    song = j.mp3(seconds=30)
    # Black letters: tesseract reads them on the light photo.
    project = j.write_project(os.path.join(j.home, "Documents", "holiday.flmprj"), photos, music=(song, 30.0),
                              caption=CAPTION, kenburns=MOVE, credits=CREDITS, caption_colour="#000000")
    main = produce_wizard.open_project(j, project, 3)
    # As the load leaves it: the canvas at 0 s shows the first photo in its move's start view, the whole photo.
    drawing = next(c for c in j.window_map(main)["controls"] if "drawing" in c)["drawing"]
    canvas = j.crop(j.screenshot("opened", window=main), *j.in_window(main, drawing), label="canvas")
    mean, spread = j.luma(canvas)
    j.check(spread > 20, "the canvas shows the first photo after the project opened (mean %.0f, spread %.0f)"
            % (mean, spread))

    movie = os.path.join(j.home, "Videos", "holiday.mp4")
    produce_wizard.produce_mp4_hd(j, main, movie, best=True)
    done = j.window("Finished encoding", exact=True, timeout=90)
    print("produced after %.0f s" % (time.time() - j.started))

    info = j.ffprobe(movie)
    video = [s for s in info["streams"] if s["codec_type"] == "video"]
    audio = [s for s in info["streams"] if s["codec_type"] == "audio"]
    j.check(video and audio, "the movie has a picture and a sound stream", shot=False)
    j.assert_equal((video[0]["codec_name"], video[0]["width"], video[0]["height"]), ("h264", 1920, 1080),
                   "the movie's picture")
    # At the best quality the encoder is asked for the profile's ceiling of 12,000,000 bits per second, not
    # the 12.76 Mbit/s the estimate gives without it; x264 writes what it was asked into the stream.
    with open(movie, "rb") as f:
        options = f.read(1 << 20).split(b"options: ", 1)[-1].split(b"\0", 1)[0].decode("ascii", "replace")
    asked = dict(word.split("=", 1) for word in options.split() if "=" in word)
    rate = int(asked.get("bitrate", "0"))
    print("x264 was asked for %d kbit/s" % rate)
    j.check(11000 < rate <= 12000, "the best quality asks x264 for the HD profile's ceiling of 12 Mbit/s, not %d kbit/s"
            % rate, shot=False)
    # Three photos of 4.5 s, two crossfades of 1.5 s between them, 4 s of credits.
    length = float(info["format"]["duration"])
    j.check(abs(length - 20.5) < 0.5, "the movie lasts the show's 20.5 s, not %.2f s" % length, shot=False)
    shown = [expected(j, photo, "photo%d" % (n + 1)) for n, photo in enumerate(photos)]
    grabbed = j.frames(movie, {"move1.5": 1.5, "move4.0": 4.0, "photo2": 10.0, "crossfade": 11.25, "caption": 13.2,
                               "photo3": 15.0, "credits": 18.5})

    # The Ken Burns move of photo 1 (its movement spans the photo and the crossfade after it, 6 s).
    frames, views = [], []
    for second in (1.5, 4.0):
        p = second / 6.0
        x, y, z = (a + (b - a) * p for a, b in zip(*MOVE))
        frames.append(grabbed["move%.1f" % second])
        views.append(view(j, shown[0], x, y, z, "move%.1f" % second))
    apart = j.ssim(frames[0], frames[1])
    print("Ken Burns: SSIM between the frames %.2f" % apart)
    j.check(apart < 0.8, "the two frames of the moving photo differ (SSIM %.2f)" % apart, shot=False)
    for n in (0, 1):
        own, other = j.ssim(frames[n], views[n]), j.ssim(frames[n], views[1 - n])
        print("Ken Burns frame %d: its view %.2f, the other view %.2f" % (n, own, other))
        j.check(own > 0.6 and own > other, "the frame at %s s shows the move's view there (SSIM %.2f, the other "
                "view's %.2f)" % (("1.5", "4.0")[n], own, other), shot=False)

    # Midway through the crossfade from photo 2 to photo 3 (10.5 to 12 s): half of each.
    mid = grabbed["crossfade"]
    half = j.ssim(mid, blend(j, shown[1], shown[2], "crossfade"))
    two, three = j.ssim(mid, shown[1]), j.ssim(mid, shown[2])
    print("crossfade: blend %.2f, photo 2 %.2f, photo 3 %.2f" % (half, two, three))
    j.check(half > two and half > three and half > 0.6, "the frame midway through the crossfade is the blend of "
            "photos 2 and 3 (SSIM %.2f; photo 2 %.2f, photo 3 %.2f)" % (half, two, three), shot=False)

    # The caption over photo 3: its text, and the photo around it.
    captioned = grabbed["caption"]
    band = j.crop(captioned, 240, 744, 1440, 192, label="band")
    read = j.ocr(band, threshold=30, line=True)
    j.check(journey.reads_as(read, CAPTION[2]), "the caption's text over the photo: %r" % read, shot=False)
    top, want = j.crop(captioned, 240, 0, 1440, 700, label="top"), j.crop(shown[2], 240, 0, 1440, 700, label="top")
    around = j.ssim(top, want)
    print("caption: read %r, around SSIM %.2f" % (read.strip(), around))
    j.check(around > 0.7 and j.luma(top)[0] > 60, "the photo around the caption (SSIM %.2f, mean %.0f)"
            % (around, j.luma(top)[0]), shot=False)

    # The credits' page, whole: each line read in full.
    page = grabbed["credits"]
    read = " ".join(j.ocr(page, invert=True).split())
    print("credits: read %r" % read)
    for line in CREDITS[1]:
        j.check(line in read or journey.reads_as(read[read.find(line.split()[0]):], line),
                "the credits' line %r in %r" % (line, read), shot=False)

    for second, n in ((10.0, 1), (15.0, 2)):
        frame = grabbed["photo%d" % (n + 1)]
        similarity = j.ssim(frame, shown[n])
        j.check(similarity > 0.7, "the frame at %.0f s shows photo %d (SSIM %.2f)" % (second, n + 1, similarity),
                shot=False)
    mean, peak = j.volume(j.sound(movie, "last-second", "-sseof", "-1"))
    j.check(mean > -40, "the last second still has sound (mean %.1f dB)" % mean, shot=False)

    j.key("Escape", window=done)
    j.gone("Finished encoding")
    j.kill()


journey.main(run)
