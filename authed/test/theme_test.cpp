// Menu themes load with their skin packages, and pages are built from their formats.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "SimpleMenu.h"
#include "authed/data/Elements.h"
#include "authed/data/Project.h"
#include "authed/data/Theme.h"
#include "authed_test_support.h"
#include "graphics/GraphicElement.h"
#include "graphics/TextElement.h"
#include "graphics/Xml.h"
#include "vesk/Exception.h"

using namespace authed::data;
namespace fs = std::filesystem;

namespace {

// Empty until main hands it to runInTemporaryHome, so no static initialiser may build a path from
// it.
fs::path g_root;

// A folder of its own with the simple menu theme in it.
fs::path themeFolder(const std::string& name, bool embed) {
    const fs::path folder = g_root / name;
    fs::create_directories(folder);
    // Writes simplemenu.grskn and simplemenu.authedtheme into the folder. The loose package is
    // written with either value of embed, so a test that needs it missing has to remove it itself.
    authed::tools::writeSimpleMenuTheme(wxFileName::DirName(wxString::FromUTF8(folder.string())), embed);
    return folder;
}

vesk::P<CTheme> loadedTheme() {
    // Loaded on the first call, when g_root is already set, and then shared by the tests of this
    // program. Treat it as read-only: a test that wants another layout clones elements into a
    // format of its own, or its changes would show up in the tests that run later.
    static vesk::P<CTheme> theme = [] {
        auto t = vesk::create<CTheme>();
        const fs::path folder = themeFolder("shared", false);
        EXPECT_TRUE(t->load(wxFileName(wxString::FromUTF8((folder / "simplemenu.authedtheme").string())), false));
        return t;
    }();
    return theme;
}

int countPackageCopies() {
    int count = 0;
    // Walks the whole temporary home, including the cache folder, and throws if that home does not
    // exist. Themes written by themeFolder lie beside "home", not in it, so their packages are not
    // counted.
    for (const auto& entry : fs::recursive_directory_iterator(g_root / "home"))
        if (entry.path().extension() == ".grskn") ++count;
    return count;
}

vesk::P<CSlideshow> slideshow(const wxString& title) {
    auto movie = vesk::create<CSlideshow>();
    movie->setTitle(title);
    movie->setDuration(30);
    return movie;
}

std::vector<vesk::P<graphics::CGraphicElement>> withContentId(const graphics::CGraphicContainer& document, const wxString& id) {
    std::vector<vesk::P<graphics::CGraphicElement>> found;
    // Looks at the document's own elements only and keeps their order, so index 0 is the first
    // match. A movie image held inside a button is not found here; it has to be reached through
    // the button.
    for (int i = 0; i < document.getCount(); ++i)
        if (document.getElement(i)->getContentId() == id) found.push_back(document.getElement(i));
    return found;
}

// The main page of a production as the front-end makes it.
vesk::P<CPage> mainPage(CTheme& theme, CThemeFormat& format, const std::vector<vesk::P<CMovie>>& movies,
                        const wxString& title, int& counter) {
    auto page = vesk::create<CPage>();
    page->setUsage(1);
    page->setMain(true);
    // This is the 16:9 page, so the helper fits formats of aspect 0; a 4:3 layout is 120 units
    // high.
    page->getDocument()->setContentBox(graphics::CRectD(0, 0, 160, 90));
    // The counter goes in and out: the build moves it on, and the callers check how far.
    page->buildFromTheme(&theme, &format, page->getDocument(), &counter, movies, {}, title, -1);
    return page;
}

}  // namespace

TEST(Theme, SimpleMenuLoadsWithItsPackage) {
    vesk::P<CTheme> theme = loadedTheme();
    EXPECT_EQ(theme->getThemeName(), "simplemenu");
    EXPECT_EQ(theme->getDisplayName(), "Simple Menu");
    EXPECT_EQ(theme->getCategory(), 0);
    ASSERT_TRUE(theme->getThumbnail());
    EXPECT_EQ(theme->getThumbnail()->GetWidth(), 96);
    ASSERT_TRUE(theme->getPackages());
    EXPECT_EQ(theme->getPackages()->getPackageCount(), 1);
    EXPECT_EQ(theme->getDocument()->getCount(), 1);
    // Aspect 0 is 16:9 with a page height of 90, aspect 1 is 4:3 with 120.
    for (int aspect : {0, 1}) {
        vesk::P<CThemeFormat> main = theme->getFormat(aspect, 1);
        ASSERT_TRUE(main);
        EXPECT_EQ(main->getDocument()->getContentBox().height, aspect == 0 ? 90 : 120);
        ASSERT_TRUE(main->getPalette());
        EXPECT_EQ(main->getPalette()->getCount(), 4);
        auto play = withContentId(*main->getDocument(), "$play");
        ASSERT_EQ(play.size(), 1u);
        auto* button = dynamic_cast<graphics::skin::CGraphicSkinButton*>(play[0].get());
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->getSkin());
        EXPECT_EQ(button->getSkin()->getId(), "simplemenu.button");
        // One state for each entry of kLooks in SimpleMenu.cpp; adding a look there changes this
        // number.
        EXPECT_EQ(button->getSkin()->getStateCount(), 6);
        EXPECT_EQ(main->countMovieSlots(), 1);
        vesk::P<CThemeFormat> sub = theme->getFormat(aspect, 2);
        ASSERT_TRUE(sub);
        // The submenu layout has four "$image.movie" buttons with indexes 0 to 3. The
        // "$title.movie" texts beside them do not count as slots.
        EXPECT_EQ(sub->countMovieSlots(), 4);
        // The theme writes no format of usage 3, so the request falls back to the very same object
        // as usage 2.
        EXPECT_EQ(theme->getFormat(aspect, 3).get(), sub.get());
        // Usage 0 has no layout either, but still gives a format with an empty document instead of
        // null.
        EXPECT_FALSE(theme->getFormat(aspect, 0)->getDocument()->getCount());
    }
}

TEST(Theme, MissingPackageHeaderOnlyAndEmbeddedCopies) {
    const fs::path alone = themeFolder("alone", false);
    // The package was not embedded, so with the loose file gone the skins cannot be found
    // anywhere.
    fs::remove(alone / "simplemenu.grskn");
    const wxFileName file(wxString::FromUTF8((alone / "simplemenu.authedtheme").string()));
    CTheme theme;
    try {
        theme.load(file, false);
        ADD_FAILURE() << "no error without the package";
    } catch (const vesk::CError& e) {
        EXPECT_EQ(e.getText().toStdString(), "could not find skin file associated with theme simplemenu");
    }
    // A load that throws must not leave the theme claiming the file it failed on.
    EXPECT_FALSE(theme.getFileName().IsOk());
    CTheme header;
    // The same file loads when only the header is asked for: name and thumbnail come from the
    // theme file itself, and the skins are not needed.
    ASSERT_TRUE(header.load(file, true));
    EXPECT_TRUE(header.isHeaderOnly());
    EXPECT_EQ(header.getDisplayName(), "Simple Menu");
    EXPECT_TRUE(header.getThumbnail());
    // The full load gives one element here, the backdrop; the header load leaves the artwork out.
    EXPECT_EQ(header.getDocument()->getCount(), 0);

    // The package inside the zip: loaded from a temporary copy that is gone afterwards.
    const fs::path embedded = themeFolder("embedded", true);
    // Without this the loose package would still lie beside the theme, and the test could pass
    // without the embedded copy ever being used.
    fs::remove(embedded / "simplemenu.grskn");
    // Taken before the load and compared afterwards, so the check does not depend on the home
    // being free of packages at the start.
    const int before = countPackageCopies();
    CTheme inside;
    ASSERT_TRUE(inside.load(wxFileName(wxString::FromUTF8((embedded / "simplemenu.authedtheme").string())), false));
    EXPECT_EQ(inside.getPackages()->getPackageCount(), 1);
    EXPECT_TRUE(inside.getFormat(0, 1)->getDocument()->getCount() > 0);
    EXPECT_EQ(countPackageCopies(), before);
    // The copy went to the private temporary folder, which the load made.
    EXPECT_TRUE(fs::is_directory(g_root / "home/.cache/frameloom/tmp"));

    // No "theme.xml": false, nothing changed.
    const fs::path empty = g_root / "empty.authedtheme";
    {
        // The block closes the stream before the theme is loaded, so that the load sees the
        // finished zip.
        wxFileOutputStream out(wxString::FromUTF8(empty.string()));
        wxZipOutputStream zip(out);
        zip.PutNextEntry("other.txt");
        zip.Write("x", 1);
        zip.Close();
    }
    // A broken package with the theme's base name lies next to it. The load still has to answer
    // false for the missing "theme.xml", not throw over the package.
    std::ofstream(g_root / "empty.grskn") << "not a zip";
    CTheme none;
    EXPECT_FALSE(none.load(wxFileName(wxString::FromUTF8(empty.string())), false));
    EXPECT_FALSE(none.getFileName().IsOk());
}

TEST(Theme, CategoriesAndFormatsOfTheXml) {
    const struct {
        const char* text;
        // Only the exact value 1 selects category 1; other numbers, words and an empty text all
        // give 0. The value 2 is there to show that larger numbers are not taken over.
        int category;
    } cases[] = {{"1", 1}, {"0", 0}, {"2", 0}, {"-1", 0}, {"word", 0}, {"", 0}};
    for (const auto& c : cases) {
        wxXmlNode root(wxXML_ELEMENT_NODE, "theme");
        root.AddAttribute("themecategory", c.text);
        wxXmlNode* formats = graphics::xml::appendElement(&root, "formats");
        // The submenu is listed twice for the same aspect ratio, so the read must cope with
        // duplicates. Only the submenu entries get a palette, which the last check looks for.
        for (const char* usage : {"chapter", "submenu", "submenu"}) {
            wxXmlNode* format = graphics::xml::appendElement(formats, "format");
            format->AddAttribute("usage", usage);
            format->AddAttribute("aspect-ratio", "4:3");
            if (std::string(usage) == "submenu") graphics::xml::appendElement(format, "palette");
        }
        CTheme theme;
        // Holding the old format keeps it alive through the read. Were it freed, a new format
        // could get the same address and the comparison of pointers would mean nothing.
        vesk::P<CThemeFormat> before = theme.getFormat(1, 2);
        theme.readXml(&root, nullptr, false);
        EXPECT_EQ(theme.getCategory(), c.category) << c.text;
        EXPECT_NE(theme.getFormat(1, 2).get(), before.get());
        EXPECT_TRUE(theme.getFormat(1, 2)->getPalette());
    }
}

TEST(PageBuilder, MainPageForOneSlideshow) {
    vesk::P<CTheme> theme = loadedTheme();
    vesk::P<CThemeFormat> format = theme->getFormat(0, 1);
    // A second movie slot, as larger themes have.
    auto second = withContentId(*format->getDocument(), "$image.movie")[0]->clone();
    second->setContentIndex(1);
    auto extended = vesk::create<CThemeFormat>(0, 1);
    // Only the elements are taken over. The new format has no palette, which is why the page built
    // from it has no "dvd.color.0".
    extended->getDocument()->addElements(*format->getDocument());
    extended->getDocument()->addElement(second);

    CProject project;
    project.setAspectRatio(0);
    project.setDiscType(0);
    project.setNorm(0);
    auto movie = slideshow("Summer");
    project.addMovie(movie);
    int counter = 0;
    vesk::P<CPage> page = mainPage(*theme, *extended, project.getMovies(), "Our Summer", counter);
    project.addPage(page);
    project.resolveMovieImages();
    EXPECT_EQ(project.getMenuSize(), wxRealPoint(1050, 576));

    const auto& document = *page->getDocument();
    auto play = withContentId(document, "$play");
    ASSERT_EQ(play.size(), 1u);
    auto* button = dynamic_cast<CGraphicActionButton*>(play[0].get());
    ASSERT_TRUE(button);
    EXPECT_EQ(button->getAction()->getType(), CAction::kPlayAll);
    EXPECT_EQ(button->getLabel(), "Play");
    EXPECT_TRUE(button->hasTag("theme"));
    // With a single slideshow there are no scenes to choose, and in category 0 the button is then
    // left out. The category 1 theme further down keeps it.
    EXPECT_TRUE(withContentId(document, "$scenes").empty());
    auto images = withContentId(document, "$image.movie");
    // Two slots but one movie: slot 0 is filled and slot 1 is dropped.
    ASSERT_EQ(images.size(), 1u);
    auto* image = dynamic_cast<CGraphicActionButton*>(images[0].get());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getContentIndex(), 0);
    EXPECT_EQ(image->getAction()->getType(), CAction::kPlay);
    EXPECT_EQ(image->getAction()->getMovieId(), movie->getId());
    EXPECT_TRUE(image->hasTag("autoindexed-movie"));
    // The picture is not an element of the page but sits inside the button, which carries the
    // action.
    auto* shown = dynamic_cast<CGraphicMovieImage*>(image->getElement().get());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->getMovie().get(), movie.get());
    EXPECT_EQ(shown->getScaleMode(), 2);
    auto titles = withContentId(document, "$title");
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(dynamic_cast<graphics::CGraphicText*>(titles[0].get())->getPlainText(), "Our Summer");

    // The counter moves by the slots of the format, not by the movies placed: two slots and one
    // movie give 2. The theme's own format has one slot and gives 1 below.
    EXPECT_EQ(counter, 2);
    vesk::P<graphics::CXDatas> data = document.getXDatas();
    EXPECT_EQ(data->getInt("moviestart"), 0);
    EXPECT_EQ(data->getInt("movieend"), 2);
    EXPECT_EQ(data->getInt("movieindex"), -1);
    EXPECT_FALSE(data->getValue("dvd.color.0"));
    EXPECT_EQ(vesk::dynamicCast<graphics::CStringXData>(data->getValue("theme"))->value, "simplemenu");

    // Through the zip store and back: the same buttons, actions and movie.
    wxXmlNode node(wxXML_ELEMENT_NODE, "page");
    // The page is split over two places: its XML goes into the node, its stored data into the zip
    // bytes. Reading it back needs both, and the node must outlive the read.
    const std::string bytes = authed::test::writeZip([&](graphics::CZipResources& store) { page->writeXml(&node, &store); });
    authed::test::readZip(bytes, [&](graphics::CZipCatalogue& store) {
        CPage read;
        read.readXml(&node, &store);
        EXPECT_EQ(read.getUsage(), 1);
        EXPECT_TRUE(read.isMain());
        auto again = withContentId(*read.getDocument(), "$image.movie");
        ASSERT_EQ(again.size(), 1u);
        auto* readButton = dynamic_cast<CGraphicActionButton*>(again[0].get());
        ASSERT_TRUE(readButton);
        EXPECT_EQ(readButton->getAction()->getMovieId(), movie->getId());
        ASSERT_TRUE(readButton->getSkin());
        EXPECT_EQ(readButton->getSkin()->getId(), "simplemenu.movie");
        auto* readImage = dynamic_cast<CGraphicMovieImage*>(readButton->getElement().get());
        ASSERT_TRUE(readImage);
        ASSERT_TRUE(readImage->getMovie());
        // The page read here was never added to the project, so its movie is compared by id and
        // not by pointer.
        EXPECT_EQ(readImage->getMovie()->getId(), movie->getId());
        // The image inside the button has a position of its own and must end up on the button's
        // centre after the read.
        EXPECT_EQ(readImage->getCenter().x, readButton->getCenter().x);
        auto readPlay = withContentId(*read.getDocument(), "$play");
        ASSERT_EQ(readPlay.size(), 1u);
        EXPECT_EQ(dynamic_cast<CGraphicActionButton*>(readPlay[0].get())->getAction()->getType(), CAction::kPlayAll);
        EXPECT_EQ(read.getDocument()->getXDatas()->getInt("movieend"), 2);
    });

    // The theme's own format brings its DVD palette.
    int plain = 0;
    vesk::P<CPage> themed = mainPage(*theme, *format, project.getMovies(), "Our Summer", plain);
    // Entry color_2 of the format's palette, as written by writeSimpleMenuTheme.
    EXPECT_EQ(themed->getDocument()->getXDatas()->getInt("dvd.color.2"), 0xF0AA28);
    EXPECT_EQ(plain, 1);

    // Category 1 keeps the navigation with its label and the empty slot without movie.
    auto own = vesk::create<CTheme>();
    wxXmlNode root(wxXML_ELEMENT_NODE, "theme");
    root.AddAttribute("themecategory", "1");
    // Reading only the header is enough to set the category. This theme has no packages; the skins
    // come with the elements of the extended format.
    own->readXml(&root, nullptr, true);
    // Reset because the first page left it at 2, and this page has to start from the first movie
    // again.
    counter = 0;
    vesk::P<CPage> kept = mainPage(*own, *extended, project.getMovies(), wxString(), counter);
    auto scenes = withContentId(*kept->getDocument(), "$scenes");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(dynamic_cast<CGraphicActionButton*>(scenes[0].get())->getLabel(), "Scenes");
    // The button stays for its label alone: with one slideshow it has nowhere to lead, so its
    // action is undefined.
    EXPECT_EQ(dynamic_cast<CGraphicActionButton*>(scenes[0].get())->getAction()->getType(), CAction::kUndefined);
    auto slots = withContentId(*kept->getDocument(), "$image.movie");
    ASSERT_EQ(slots.size(), 2u);
    auto* empty = dynamic_cast<CGraphicActionButton*>(slots[1].get());
    ASSERT_TRUE(empty && empty->getElement());
    // The slot without a movie still holds an image element; only the movie in it is null, so code
    // that walks such pages has to check for that.
    EXPECT_FALSE(dynamic_cast<CGraphicMovieImage*>(empty->getElement().get())->getMovie());
    // An empty title drops the title element.
    EXPECT_TRUE(withContentId(*kept->getDocument(), "$title").empty());
}

TEST(PageBuilder, RandomMoviesRunThroughEveryMovie) {
    vesk::P<CTheme> theme = loadedTheme();
    auto format = vesk::create<CThemeFormat>(0, 1);
    auto skin = theme->getPackages()->findSkin("simplemenu.movie");
    // Nine slots for three movies, so that the random choice has to start over twice.
    for (int k = 0; k < 9; ++k) {
        auto button = vesk::create<graphics::skin::CGraphicSkinButton>(skin);
        button->setContentId("$image.movie.random");
        button->setContentIndex(k);
        button->setSize(10, 10);
        format->getDocument()->addElement(button);
    }
    std::vector<vesk::P<CMovie>> movies = {slideshow("a"), slideshow("b"), slideshow("c")};
    auto page = vesk::create<CPage>();
    // The counter may be null when the caller does not number movies across pages.
    page->buildFromTheme(theme.get(), format.get(), page->getDocument(), nullptr, movies, {}, wxString(), -1);
    ASSERT_EQ(page->getDocument()->getCount(), 9);
    for (int run = 0; run < 3; ++run) {
        // Raw pointers are enough as keys, since the movies vector keeps the slideshows alive.
        std::set<CMovie*> seen;
        for (int k = 0; k < 3; ++k) {
            // The elements 0 to 2, 3 to 5 and 6 to 8 form the runs. Each run must show all three
            // movies, in whatever order. A random slot becomes a bare movie image, not a button
            // around one as with "$image.movie".
            auto* image = dynamic_cast<CGraphicMovieImage*>(page->getDocument()->getElement(run * 3 + k).get());
            ASSERT_TRUE(image);
            seen.insert(image->getMovie().get());
        }
        EXPECT_EQ(seen.size(), 3u) << run;
    }
    // No movies: random images are dropped.
    auto bare = vesk::create<CPage>();
    bare->buildFromTheme(theme.get(), format.get(), bare->getDocument(), nullptr, {}, {}, wxString(), -1);
    EXPECT_EQ(bare->getDocument()->getCount(), 0);
}

// Passes g_root by name so that the tests get their folder before the first of them runs.
int main(int argc, char** argv) { return authed::test::runInTemporaryHome(argc, argv, "authed_theme_test", g_root); }
