"""Open a project whose clip file is there but is no video: the program names the file, leaves the clip
out and opens the rest; saving keeps the pictures and the good clip."""
import os

import journey


def run(j):
    photos = j.photos(2)
    good = j.clip(seconds=4)
    broken = os.path.join(j.home, "Videos", "broken.mp4")
    with open(broken, "w") as f:
        f.write("this is not a video\n")
    documents = os.path.join(j.home, "Documents")
    path = j.write_project(os.path.join(documents, "clips.flmprj"), photos)
    clips = ('  <video filename="file://%s" index="10" starttime="0.000000" duration="3.000000"/>\n'
             '  <video filename="file://%s" index="11" starttime="0.000000" duration="4.000000"/>\n </tracks>'
             % (broken, good))
    with open(path, encoding="utf-8") as f:
        text = f.read()
    with open(path, "w", encoding="utf-8") as f:
        f.write(text.replace(" </tracks>", clips, 1))

    j.start("-open", path)
    box = j.window("Error while opening", timeout=30)
    said = j.ocr(j.screenshot("unreadable clip", window=box))
    j.check("broken.mp4" in said, "the message names the unreadable clip: %r" % said)
    j.key("Return", window=box)
    j.gone("Error while opening")
    j.window(path)

    saved = os.path.join(documents, "saved.flmprj")
    j.file_menu("Save project as...")
    j.gtk_file("Save project", saved)
    j.window(saved)
    tracks = j.project(saved).find("tracks")
    videos = [v.get("filename") for v in tracks.iter("video")]
    j.assert_equal(videos, ["file://" + good], "the clips saved")
    j.assert_equal(len(list(tracks.iter("picture"))), 2, "pictures saved")
    j.quit()
    j.assert_equal(j.ended(), 0, "Quit ends the program with")


journey.main(run)
