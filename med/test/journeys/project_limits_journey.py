"""Projects the program cannot take whole, opened as a user opens them.

A project a newer version wrote (an attribute this version does not know) opens, but Save does not write
over it: a box names the part, the Save dialog asks for another name, and the newer file stays byte for
byte. A caption of 10 MB is refused at once with the file, the line and the reason; the window answers its
keys and the project open before stays. A caption of nearly the largest text opens and shows on the time
line."""
import os

import journey


def said(j, box, label):
    return " ".join(j.ocr(j.screenshot(label, box), invert=True).split())


def run(j):
    photos = j.photos(3, scale=0.5)
    documents = os.path.join(j.home, "Documents")
    os.makedirs(documents, exist_ok=True)
    newer = j.write_project(os.path.join(documents, "newer.flmprj"), photos)
    with open(newer) as f:
        text = f.read()
    text = text.replace("<picture ", '<picture grain="0.3" ', 1)
    with open(newer, "w") as f:
        f.write(text)
    copy = os.path.join(documents, "copy.flmprj")
    # Ten megabytes of text in one caption; and one of many pieces just within the largest text (1 MB of XML).
    huge = j.write_project(os.path.join(documents, "huge.flmprj"), photos, caption=(0.5, 4.0, "x" * (10 << 20)))
    long_caption = j.write_project(os.path.join(documents, "long.flmprj"), photos, caption=(0.5, 4.0, "a&" * 150000))

    j.start("-open", newer)
    main = j.window(newer, timeout=30)
    j.file_menu("Save project")
    box = j.window("Error", exact=True, timeout=15)
    read = said(j, box, "newer")
    j.check(journey.reads_as(read, "The project") and "not know" in read and "another name" in read,
            "the box says the file holds parts this version does not know: %r" % read)
    j.check("grain" in read, "the box names the part: %r" % read)
    j.key("Return", window=box)
    j.gone("Error")
    j.gtk_file("Save project", copy)
    j.window(copy, timeout=15)
    with open(newer) as f:
        j.check(f.read() == text, "the newer file is there byte for byte")
    j.assert_equal(len(j.project(copy).find("tracks").findall("picture")), 3, "pictures in the copy")

    # The huge caption: refused at once, the window answers.
    j.file_menu("Load project")
    j.gtk_file("Load project", huge)
    box = j.window("Error", exact=True, timeout=15)
    read = said(j, box, "huge")
    j.check("huge" in read and "larger than the largest text" in read,
            "the box names the file and why: %r" % read)
    j.check("Line" in read, "the box names the line: %r" % read)
    j.key("Return", window=box)
    j.gone("Error")
    j.window(copy, timeout=5)

    # Within the bound: the caption opens and lies on the time line.
    j.file_menu("Load project")
    j.gtk_file("Load project", long_caption)
    j.window(long_caption, timeout=30)
    captions = j.items(main, "Subtitle")
    j.assert_equal(len(captions), 1, "captions on the time line")
    j.quit()
    j.assert_equal(j.ended(), 0, "Quit ends with")


journey.main(run)
