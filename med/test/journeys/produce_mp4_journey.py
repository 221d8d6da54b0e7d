"""Produce an MP4 "HD" through the produce wizard: a project of photos with crossfades and music, opened
in the program; the movie is H.264 1920x1080 as long as the show, its frames show the photos, and the
music sounds to the end."""
import os
import subprocess

import journey
import produce_wizard

PRODUCES = True


def expected(j, photo, label):
    """The photo as the movie shows it: fitted into 1920x1080 on black."""
    path = os.path.join(j.evidence, "%s-expected-%s.png" % (j.name, label))
    subprocess.run(["convert", photo, "-auto-orient", "-background", "black", "-alpha", "remove", "-resize", "1920x1080",
                    "-gravity", "center", "-extent", "1920x1080", path], check=True, timeout=60)
    return path


def run(j):
    photos = j.photos(3)
    song = j.mp3(seconds=30)
    project = j.write_project(os.path.join(j.home, "Documents", "holiday.flmprj"), photos, music=(song, 30.0))
    main = produce_wizard.open_project(j, project, 3)

    w = produce_wizard.ProduceWizard(j, main)
    w.page("What would you like to create")
    w.click(produce_wizard.MODES["Create file"])
    w.page("Target format")
    w.click(produce_wizard.FORMATS["MP4 video"])
    w.click(produce_wizard.PROFILES["MP4 HD"])
    w.next("Filesize")
    w.next("Select file")
    movie = os.path.join(j.home, "Videos", "holiday.mp4")
    w.target(movie)
    w.produce()
    done = j.window("Finished encoding", exact=True, timeout=90)

    info = j.ffprobe(movie)
    video = [s for s in info["streams"] if s["codec_type"] == "video"]
    audio = [s for s in info["streams"] if s["codec_type"] == "audio"]
    j.check(video and audio, "the movie has a picture and a sound stream", shot=False)
    j.assert_equal((video[0]["codec_name"], video[0]["width"], video[0]["height"]), ("h264", 1920, 1080),
                   "the movie's picture")
    # Three photos of 4.5 s and two crossfades of 1.5 s between them.
    length = float(info["format"]["duration"])
    j.check(abs(length - 16.5) < 0.5, "the movie lasts the show's 16.5 s, not %.2f s" % length, shot=False)

    for second, n in ((10.0, 1), (15.0, 2)):
        frame = j.frame(movie, second, "photo%d" % (n + 1))
        similarity = j.ssim(frame, expected(j, photos[n], "photo%d" % (n + 1)))
        j.check(similarity > 0.7, "the frame at %.0f s shows photo %d (SSIM %.2f)" % (second, n + 1, similarity),
                shot=False)
    last = os.path.join(j.evidence, "%s-last-second.wav" % j.name)
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-sseof", "-1", "-i", movie, "-vn", last], check=True,
                   timeout=60)
    mean, peak = j.volume(last)
    j.check(mean > -40, "the last second still has sound (mean %.1f dB)" % mean, shot=False)

    j.key("Escape", window=done)
    j.gone("Finished encoding")
    j.kill()


journey.main(run)
