"""Open a project with a clip that is red for its first half and blue for its second: the clip's film strip
on the time line fills with its pictures in order, red cells to the left, blue ones to the right."""
import os
import subprocess

import journey


def colour(picture):
    """Mean red, green and blue of a picture, 0..255."""
    out = subprocess.run(["convert", picture, "-format", "%[fx:mean.r*255] %[fx:mean.g*255] %[fx:mean.b*255]", "info:"],
                         capture_output=True, text=True, timeout=30, check=True).stdout.split()
    return tuple(float(v) for v in out)


def run(j):
    photos = j.photos(2)
    clip = os.path.join(j.home, "Videos", "halves.mp4")
    os.makedirs(os.path.dirname(clip), exist_ok=True)
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                    "color=c=black:size=640x360:rate=25:duration=10,geq=r='if(lt(T,5),230,20)':g=20:b='if(lt(T,5),20,230)'",
                    "-c:v", "libx264", "-preset", "ultrafast", "-g", "50", "-pix_fmt", "yuv420p", clip], check=True,
                   timeout=120)
    path = j.write_project(os.path.join(j.home, "Documents", "strip.flmprj"), photos)
    j.add_videos(path, [(clip, 10)])

    j.start("-open", path)
    main = j.window(path, timeout=30)
    item = j.items(main, "VideoClipItem", count=1)[0]
    x, y, w, h = j.in_window(main, item["rect"])

    def strip():
        shot = j.screenshot("timeline", main)
        left = colour(j.crop(shot, x + 2, y + 2, w // 5, h - 4, label="left"))
        right = colour(j.crop(shot, x + w - 2 - w // 5, y + 2, w // 5, h - 4, label="right"))
        red = left[0] > left[2] + 40 and right[2] > right[0] + 40
        return red and (shot, left, right)
    shot, left, right = j.wait("the clip's strip red to the left and blue to the right", strip, timeout=30)
    j.crop(shot, x, y, w, h, label="clip")
    j.quit()
    j.assert_equal(j.ended(), 0, "Quit ends the program with")


journey.main(run)
