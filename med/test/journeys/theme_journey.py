"""A theme dresses the whole show: "Corner logos" chosen on the Theme page covers the show from its start to its
end, grows with it when a picture is added, and the reopened project shows it as the chosen theme. The saved
project is read back for the theme's layer."""
import os
import time

import journey
import wizard

MAIN = journey.TITLE


def theme_layers(j, path):
    """The saved theme layers (start, length) and the show's length."""
    root = j.project(path)
    layers = [(round(float(s.get("fromposition")), 2), round(float(s.get("duration")), 2))
              for s in root.iter("subtitle") if s.get("specialuse") == "1"]
    items = [t for t in root.find("tracks") if t.tag in ("picture", "transition")]
    return layers, round(sum(float(t.get("duration")) for t in items), 2)


def run(j):
    photos = j.photos(4)
    path = os.path.join(j.home, "Documents", "theme.flmprj")
    # Three slides of 12 s with crossfades between: 39 s, longer than a theme package names.
    j.write_project(path, photos[:3], duration=12.0)
    j.start("-open", path)
    main = j.window(MAIN + " - ", timeout=30)
    time.sleep(1.5 * journey.SCALE)

    # The Theme page's second tile is "Corner logos".
    themes = j.control(main, class_="CThemeList")
    x, y = themes["seen"][:2]
    tile = (x + 210, y + 45)
    crop = j.in_window(main, (x + 128, y, 152, 125))
    unchosen = j.crop(j.screenshot("themes-unchosen", main), *crop, label="tile-unchosen")
    j.at_screen(*tile, double=True)
    j.save(main, "theme applied")
    layers, length = theme_layers(j, path)
    j.check(len(layers) == 1 and layers[0][0] == 0 and abs(layers[0][1] - length) < 0.05,
            "the theme covers the whole show (%.2f s): %r" % (length, layers))

    # A picture added after the second slide: the theme goes on to the new end.
    j.press(j.items(main, "PictureItem", count=2)[1])
    time.sleep(0.5 * journey.SCALE)
    before = j.names()
    j.press(j.control(main, name="MovieAddButton"))
    wizard.choose_files(j, before, os.path.dirname(photos[0]), row=3)
    j.save(main, "picture added")
    layers, grown = theme_layers(j, path)
    j.check(grown > length + 4, "the show grew: %.2f s -> %.2f s" % (length, grown))
    j.check(len(layers) == 1 and layers[0][0] == 0 and abs(layers[0][1] - grown) < 0.05,
            "the theme grows with the show (%.2f s): %r" % (grown, layers))

    j.key("ctrl+q", window=main)
    j.assert_equal(j.ended(), 0, "Ctrl+Q ends the program with 0")

    # Reopened, the Theme page shows "Corner logos" as chosen.
    j.start("-open", path)
    main = j.window(MAIN + " - ", timeout=30)
    time.sleep(1.5 * journey.SCALE)
    themes = j.control(main, class_="CThemeList")
    x, y = themes["seen"][:2]
    chosen = j.crop(j.screenshot("themes-reopened", main), *j.in_window(main, (x + 128, y, 152, 125)),
                    label="tile-reopened")
    similarity = j.ssim(unchosen, chosen)
    j.check(similarity < 0.97, "the reopened show marks Corner logos as its theme (SSIM to unmarked %.3f)" % similarity)
    j.key("ctrl+q", window=main)
    j.assert_equal(j.ended(), 0, "Ctrl+Q ends the reopened program with 0")


journey.main(run)
