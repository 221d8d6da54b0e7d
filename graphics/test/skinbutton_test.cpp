// Skinned buttons, skin packages, the relative element locator and the transition controller.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "graphics/SkinButton.h"
#include "graphics/WXError.h"
#include "graphics/Xml.h"
#include "graphics/ZipResources.h"
#include "graphics_test_support.h"
#include "vesk/Exception.h"

using namespace graphics;
using namespace graphics::skin;

namespace {

// Checks skinned buttons and what surrounds them, from choosing a state and painting it to storing
// and sharing skins. One reference skin, built in code, serves the painting, document and package
// tests, so its look also decides the golden pictures. Documents are written to a zip in memory
// and packages to files in a private temporary folder, and both are read back and compared. The
// last tests look for neighbouring elements by direction and count deleted bitmaps to check
// ownership.
const auto* const g_wx =
    ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_skinbutton_test"));

// One private folder per test process, removed at its end.
std::string tempDir() {
    struct Folder {
        std::string path;
        Folder() {
            std::string name = (std::filesystem::temp_directory_path() / "skinbuttonXXXXXX").string();
            // mkdtemp replaces the six X characters in place, so it needs the writable buffer of
            // name; the resulting path is copied before name goes away.
            path = mkdtemp(name.data());
        }
        ~Folder() { std::filesystem::remove_all(path); }
    };
    // Made on the first call and shared by the later ones. Its destructor runs at process exit, so
    // the files of one test are still there during the next.
    static const Folder folder;
    return folder.path;
}

wxBitmap filled(int w, int h, const wxColour& colour) {
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), colour.Red(), colour.Green(), colour.Blue());
    image.InitAlpha();
    std::fill_n(image.GetAlpha(), size_t(w) * h, (unsigned char)255);
    return wxBitmap(image, 32);
}

// A rounded, shaded face of the colour with a dark rim: the reference look of one state.
wxBitmap face(const wxColour& colour) {
    const int w = 48, h = 24;
    wxImage image(w, h);
    image.InitAlpha();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Marks a block of 3 by 3 pixels in each corner, made fully transparent below to give
            // the rounded look.
            const bool corner = (x < 3 || x >= w - 3) && (y < 3 || y >= h - 3);
            const bool rim = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            // Darkens from top to bottom: the factor is 1.0 in row 0 and about 0.617 in row 23, so
            // a blue of 200 ends at 123. The rim keeps its fixed 30.
            const double shade = 1.0 - 0.4 * y / h;
            image.SetRGB(x, y, rim ? 30 : int(colour.Red() * shade), rim ? 30 : int(colour.Green() * shade),
                         rim ? 30 : int(colour.Blue() * shade));
            image.SetAlpha(x, y, corner ? 0 : 255);
        }
    return wxBitmap(image, 32);
}

vesk::P<CSkin> referenceSkin() {
    auto skin = makeButtonSkin("reference");
    const struct {
        const char* state;
        wxColour colour;
    } looks[] = {{"normal", wxColour(40, 90, 200)}, {"hover", wxColour(60, 160, 240)}, {"down", wxColour(200, 60, 40)}};
    // Only three of the button's six states get layers; the others stay empty. The picture is
    // added before the text, so that the text belongs above it.
    for (const auto& look : looks) {
        auto picture = vesk::create<CAnimationLayer>();
        picture->setAttachmentBitmap(face(look.colour));
        // Margins of 4 enclose the 3-pixel corners and the rim of face(), so these lie outside the
        // part that is stretched.
        picture->scaleMargins = CScaleMargins(4, 4, 4, 4);
        auto text = vesk::create<CTextLayer>();
        text->font = wxFont(wxFontInfo(90).FaceName("Arial").Bold());
        text->textColour = *wxWHITE;
        text->shadowColour = wxColour(0, 0, 0, 160);
        text->shadowOffset = CPointD(1, 1);
        text->horzAlign = text->vertAlign = 0.5;
        vesk::P<CState> state = skin->findState(look.state);
        state->addLayer(picture);
        state->addLayer(text);
    }
    return skin;
}

// Paints at half scale, so the 120 by 60 pixels show 240 by 120 units. A button of 200 by 40 units
// at (20, 20) covers columns 10 to 110 and rows 10 to 30. The inner block ends the drawing before
// the image is returned.
wxImage paintButton(CGraphicSkinButton& button, int mode) {
    wxImage image(120, 60, true);
    image.InitAlpha();
    std::fill_n(image.GetAlpha(), size_t(120) * 60, 0);
    {
        CEffectDC dc(wxGraphicsContext::Create(image));
        CPaintContext context(&dc, nullptr);
        context.matrix = CMatrixD::scaling(0.5, 0.5);
        context.paintMode = mode;
        button.paint(context);
    }
    return image;
}

// Lists the names in archive order, one on a line, and keeps the last. fgets leaves the line end
// in place, so the result ends in a newline; without any output it is empty.
std::string lastEntry(const std::string& zipPath) {
    std::string last;
    if (FILE* p = popen(("unzip -Z1 " + zipPath).c_str(), "r")) {
        char line[512];
        while (fgets(line, sizeof line, p)) last = line;
        pclose(p);
    }
    return last;
}

TEST(SkinButton, MadeByNameWithItsDefaults) {
    auto factory = vesk::create<CGraphicElementSkinFactory>();
    // The factory ignores case but not the hyphen, and the element made reports its type name in
    // lower case.
    auto made = factory->create("SKIN-BUTTON");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->getTypeName(), "skin-button");
    EXPECT_FALSE(factory->create("skinbutton"));
    auto button = makeSkinButton(nullptr);
    EXPECT_EQ(button->getName(), "SkinButton");
    EXPECT_EQ(button->getSize(), CPointD(200, 40));
    EXPECT_EQ(button->getPosition(), CPointD(0, 0));
    EXPECT_EQ(button->getType(), GT_STATE_BUTTON);
}

TEST(SkinButton, StateFollowsThePointerOrItsName) {
    auto button = makeSkinButton(makeButtonSkin("s"));
    // In mode 6 the flags decide: 0x4 alone gives "hover", 0x100 alone stays "normal", and only
    // both together give "down". In mode 0 the same 0x104 gives "normal". A state name that is set
    // goes before the flags, and one the skin lacks gives null instead of falling back to
    // "normal".
    struct Case {
        int mode;
        int flags;
        const char* stateName;
        const char* expected;
    } cases[] = {
        {6, 0x100, "", "normal"},         {6, 0x104, "", "down"},   {6, 0x4, "", "hover"},
        {0, 0x104, "", "normal"},         {6, 0x4, "selected", "selected"},
        {6, 0x104, "Disabled", "disabled"}, {6, 0, "pressed", nullptr},
    };
    for (const Case& c : cases) {
        // Names the expected state in any failure message, since all the cases share the same
        // checks.
        SCOPED_TRACE(c.expected ? c.expected : "none");
        button->setFlags(c.flags);
        button->setStateName(c.stateName);
        const vesk::P<CState> state = button->getCurrentState(c.mode);
        if (!c.expected) {
            EXPECT_FALSE(state);
            continue;
        }
        ASSERT_TRUE(state);
        EXPECT_EQ(state->getName(), c.expected);
    }
    // A button without a skin has no state to offer in any case, so callers must expect null.
    EXPECT_FALSE(makeSkinButton(nullptr)->getCurrentState(0));
    // Without the wanted state it paints as a plain state button.
    button->setStateName("pressed");
    const wxImage plain = paintButton(*button, 6);
    EXPECT_EQ(plain.GetWidth(), 120);
}

TEST(SkinButton, SharedSkinsAreStoredOnceAndReadAsOne) {
    auto skin = referenceSkin();
    auto document = vesk::create<CGraphicDocument>();
    auto first = makeSkinButton(skin);
    auto second = makeSkinButton(skin);
    first->setLabel("One");
    // Only the first button gets a label and a bitmap, so the test can tell that these belong to
    // the button while the skin is shared.
    first->setAttachmentBitmap(filled(5, 5, *wxGREEN));
    document->addElement(first);
    document->addElement(second);
    wxXmlNode root(wxXML_ELEMENT_NODE, "project");
    wxMemoryOutputStream memory;
    {
        wxZipOutputStream zip(memory, -1, wxConvUTF8);
        auto store = vesk::create<CZipResources>(zip);
        store->setReferenceExistingFiles(true);
        document->writeXml(&root, store.get());
        // Writing must leave this setting as it was found, even though the attachment is embedded
        // regardless of it.
        EXPECT_TRUE(store->isReferenceExistingFiles());
        zip.Close();
    }
    int skinsWithContent = 0, skinNodes = 0;
    // A std::function by name is needed for the lambda to call itself. It goes through siblings in
    // the loop and through children by recursion.
    std::function<void(wxXmlNode*)> walk = [&](wxXmlNode* n) {
        for (; n; n = n->GetNext()) {
            if (n->GetName() == "skin") {
                ++skinNodes;
                // The first button's skin node carries the states. The second has none and serves
                // as a reference to the first.
                if (xml::findChild(n, "states")) ++skinsWithContent;
                EXPECT_EQ(n->GetAttribute("type"), "buttonskin");
            }
            walk(n->GetChildren());
        }
    };
    walk(root.GetChildren());
    EXPECT_EQ(skinNodes, 2);
    EXPECT_EQ(skinsWithContent, 1);

    const wxStreamBuffer* buffer = memory.GetOutputStreamBuffer();
    wxMemoryInputStream in(buffer->GetBufferStart(), memory.GetLength());
    wxZipInputStream zip(in, wxConvUTF8);
    auto catalogue = vesk::create<CZipCatalogue>(zip);
    // The factory must be known before the document is read, because the document has to make its
    // elements from the names in the XML.
    registerElementFactory(vesk::create<CGraphicElementSkinFactory>());
    auto back = vesk::create<CGraphicDocument>();
    back->readXml(&root, catalogue.get());
    ASSERT_EQ(back->getCount(), 2);
    auto* a = dynamic_cast<CGraphicSkinButton*>(back->getElement(0).get());
    auto* b = dynamic_cast<CGraphicSkinButton*>(back->getElement(1).get());
    ASSERT_TRUE(a && b && a->getSkin());
    // Comparing the pointers shows that both buttons hold one skin object, not two equal ones.
    EXPECT_EQ(a->getSkin().get(), b->getSkin().get());
    EXPECT_EQ(a->getSkin()->getId(), "reference");
    // The button answers with its label whatever property name is asked for, and with its
    // attachment for any bitmap name.
    EXPECT_EQ(a->getText("anything"), "One");
    // The attachment was embedded although the store references existing files.
    ASSERT_TRUE(a->getBitmap("x"));
    EXPECT_EQ(a->getBitmap("x")->GetWidth(), 5);
    EXPECT_FALSE(b->getBitmap("x"));

    // A "skin" of the shape kind leaves the button without skin.
    wxXmlNode node(wxXML_ELEMENT_NODE, "element");
    wxXmlNode* child = xml::appendElement(&node, "skin");
    xml::writeString(child, "type", "shapeskin");
    // The button starts with a skin on purpose: finding none afterwards shows that reading took it
    // away, not that it was missing all along.
    auto plain = vesk::create<CGraphicSkinButton>(skin);
    plain->readXml(&node, catalogue.get());
    EXPECT_FALSE(plain->getSkin());
}

TEST(SkinButton, CloneSharesTheSkinAndCopiesTheAttachment) {
    auto skin = referenceSkin();
    auto button = makeSkinButton(skin);
    button->setAttachmentBitmap(filled(3, 3, *wxRED));
    button->setStateName("down");
    auto copy = button->clone();
    auto* clone = dynamic_cast<CGraphicSkinButton*>(copy.get());
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->getSkin().get(), skin.get());
    ASSERT_TRUE(clone->getBitmap(""));
    // Different pointers mean that the clone has a bitmap of its own, which is why removing the
    // original's attachment below leaves the clone's in place.
    EXPECT_NE(clone->getBitmap(""), button->getBitmap(""));
    // The state name is not carried over, so a clone goes back to following its flags.
    EXPECT_TRUE(clone->getStateName().empty());
    // Setting a null bitmap removes the attachment.
    button->setAttachmentBitmap(wxNullBitmap);
    EXPECT_FALSE(button->getBitmap(""));
    EXPECT_TRUE(clone->getBitmap(""));
}

TEST(SkinButton, ReferenceButtonPaintsLikeItsGoldenPictures) {
    auto button = makeSkinButton(referenceSkin());
    button->setPosition(20, 20);
    button->setLabel("Play");
    const struct {
        int flags;
        const char* name;
    } states[] = {{0, "skinbutton_normal"}, {0x4, "skinbutton_hover"}, {0x104, "skinbutton_down"}};
    for (const auto& s : states) {
        // The same button is painted three times and only the flags change, so nothing of an
        // earlier state may remain in the next picture.
        button->setFlags(s.flags);
        graphics::test::expectMatchesGolden(paintButton(*button, 6), s.name);
    }
    // 200 x 40 units at 300 pixels per inch.
    EXPECT_EQ(button->getPainter()->getOffscreenBitmap().GetSize(), wxSize(2362, 472));
}

TEST(SkinPackage, SavesAndLoadsSkinsInOrder) {
    auto package = vesk::create<CPackage>();
    package->addSkin(referenceSkin());
    auto shape = makeShapeSkin("outline");
    shape->findState("normal")->addLayer(createLayer("animation"));
    package->addSkin(shape);
    const wxFileName file(wxString(tempDir()), "two.grskn");
    package->save(file);
    // The XML is the last entry of the archive, after those of the pictures it refers to. The
    // newline belongs to what lastEntry returns.
    EXPECT_EQ(lastEntry(file.GetFullPath().utf8_string()), "package.xml\n");

    auto loaded = vesk::create<CPackage>();
    loaded->load(file);
    ASSERT_EQ(loaded->getSkinCount(), 2);
    EXPECT_EQ(loaded->getSkin(0)->getId(), "reference");
    EXPECT_EQ(loaded->getSkin(0)->getTypeName(), "buttonskin");
    EXPECT_EQ(loaded->getSkin(1)->getTypeName(), "shapeskin");
    // Loading records the package file in the skin.
    EXPECT_EQ(loaded->getSkin(1)->getFileName().GetFullPath(), file.GetFullPath());
    EXPECT_EQ(loaded->getSkin(0)->findState("normal")->getLayerCount(), 2);
    EXPECT_EQ(loaded->findSkin("OUTLINE").get(), loaded->getSkin(1).get());

    // The root is "project" version 1.
    wxFileInputStream stream(file.GetFullPath());
    wxZipInputStream zip(stream, wxConvUTF8);
    auto catalogue = vesk::create<CZipCatalogue>(zip);
    const std::vector<unsigned char>* xmlBytes = catalogue->readEntry("package.xml");
    ASSERT_TRUE(xmlBytes);
    wxXmlDocument document;
    // The stream reads the catalogue's bytes in place, so the catalogue has to stay alive while
    // the document loads.
    wxMemoryInputStream in(xmlBytes->data(), xmlBytes->size());
    ASSERT_TRUE(document.Load(in, "UTF-8"));
    EXPECT_EQ(document.GetRoot()->GetName(), "project");
    EXPECT_EQ(document.GetRoot()->GetAttribute("version"), "1");

    // An element between the skins that is no skin kind is skipped.
    wxXmlNode root(wxXML_ELEMENT_NODE, "project");
    xml::appendElement(&root, "buttonskin");
    xml::appendElement(&root, "note");
    xml::appendElement(&root, "shapeskin");
    auto mixed = vesk::create<CPackage>();
    // Skins can be read straight from a root node, without a file. Two of the three children
    // count, and the unknown one in the middle does not stop the reading.
    mixed->readSkins(&root, catalogue.get());
    EXPECT_EQ(mixed->getSkinCount(), 2);
}

TEST(SkinPackage, BrokenFilesLoadNothingAndFailedSavesKeepTheOld) {
    // A zip without "package.xml", and no file at all.
    const std::string noPackage = tempDir() + "/other.zip";
    {
        // This is a valid archive that merely holds another entry, so it is the absent package.xml
        // that is tested here and not a damaged zip.
        wxFileOutputStream out(noPackage);
        wxZipOutputStream zip(out, -1, wxConvUTF8);
        zip.PutNextEntry("readme.txt");
        zip.Write("x", 1);
        zip.Close();
    }
    auto package = vesk::create<CPackage>();
    package->load(wxFileName(wxString::FromUTF8(noPackage)));
    package->load(wxFileName(wxString::FromUTF8(tempDir() + "/missing.grskn")));
    // Neither load raises an exception; the only sign of failure is a package that is still empty.
    EXPECT_EQ(package->getSkinCount(), 0);
    // Logging must be on again after failed loads, or later messages of the whole program would be
    // lost.
    EXPECT_TRUE(wxLog::IsEnabled());

    // A save that cannot replace its target raises and leaves the target and its folder as they were.
    const std::string folder = tempDir() + "/target.grskn";
    // A directory under the target's name cannot be replaced by a file, which makes the save fail
    // at its end.
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    package->addSkin(makeButtonSkin("a"));
    try {
        package->save(wxFileName(wxString::FromUTF8(folder)));
        // Reached only when save returns without raising.
        ADD_FAILURE();
    } catch (const vesk::CError& e) {
        EXPECT_NE(e.getText().toStdString().find("Could not save the skin package"), std::string::npos);
    }
    struct stat st {};
    EXPECT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    int leftovers = 0;
    // The pattern asks for one more dot and a name that goes on after the target's own, so the
    // directory itself does not count and only a temporary file left beside it would.
    if (FILE* p = popen(("ls " + tempDir() + " | grep -c 'target.grskn.'").c_str(), "r")) {
        fscanf(p, "%d", &leftovers);
        pclose(p);
    }
    EXPECT_EQ(leftovers, 0);
    // A good save over an older package replaces it whole.
    const wxFileName file(wxString(tempDir()), "replace.grskn");
    package->save(file);
    auto bigger = vesk::create<CPackage>();
    bigger->addSkin(makeButtonSkin("a"));
    bigger->addSkin(makeButtonSkin("b"));
    bigger->save(file);
    auto loaded = vesk::create<CPackage>();
    loaded->load(file);
    // The file held one skin before, so a result of 2 means it was replaced; appending would have
    // given 3.
    EXPECT_EQ(loaded->getSkinCount(), 2);
}

TEST(SkinPackage, RegistryRefusesDuplicatesAndFindsIgnoringCase) {
    auto first = vesk::create<CPackage>();
    first->addSkin(makeButtonSkin("Blue"));
    first->addSkin(makeButtonSkin("Red"));
    auto second = vesk::create<CPackage>();
    // "Green" comes before the clashing "Red", so a registry that added skins while still checking
    // them would already hold "Green" when it fails.
    second->addSkin(makeButtonSkin("Green"));
    second->addSkin(makeButtonSkin("Red"));
    CPackages packages;
    packages.addPackage(first);
    try {
        packages.addPackage(second);
        ADD_FAILURE();
    } catch (const wxutil::CWXError& e) {
        EXPECT_EQ(e.getMessage(), "Could not add package. Skin added twice? : Red");
    }
    EXPECT_EQ(packages.getPackageCount(), 1);
    // Nothing of the refused package was registered: "Green" can come with another package.
    auto third = vesk::create<CPackage>();
    third->addSkin(makeButtonSkin("Green"));
    // "blue" is accepted beside the "Blue" of the first package, so the check for duplicates
    // respects case while the search ignores it. The search for "BLUE" then gives the skin of the
    // package added earlier.
    third->addSkin(makeButtonSkin("blue"));
    packages.addPackage(third);
    EXPECT_EQ(packages.findSkin("BLUE")->getId(), "Blue");
    EXPECT_EQ(packages.findSkin("green")->getId(), "Green");
    try {
        packages.findSkin("Yellow");
        ADD_FAILURE();
    } catch (const vesk::CError& e) {
        EXPECT_EQ(e.getText().toStdString(), "Could not find skin for id=Yellow");
    }
    try {
        // With true a missing skin raises an exception, with false it gives null. The registry's
        // own findSkin raises without being asked.
        first->findSkin("Yellow", true);
        ADD_FAILURE();
    } catch (const vesk::CError& e) {
        EXPECT_EQ(e.getText().toStdString(), "Could not find skin with 'Yellow'");
    }
    EXPECT_FALSE(first->findSkin("Yellow", false));
}

vesk::P<CGraphicElement> boxAt(double cx, double cy) {
    // The size is set before the centre, so that (cx, cy) is the middle of the 10 by 10 box.
    auto element = makeSkinButton(nullptr);
    element->setSize(10, 10);
    element->setCenter(cx, cy);
    return element;
}

TEST(Locator, NeighboursWithinFortyFiveDegrees) {
    auto row = vesk::create<CGraphicDocument>();
    auto a = boxAt(10, 50), b = boxAt(50, 50), c = boxAt(90, 50);
    row->addElement(a);
    row->addElement(b);
    row->addElement(c);
    CGraphicElementRelativeLocator locator(row);
    // b and c both lie exactly to the right of a, at 40 and 80 units; the nearer one is taken.
    EXPECT_EQ(locator.getRight(a.get()).get(), b.get());
    EXPECT_EQ(locator.getRight(b.get()).get(), c.get());
    EXPECT_EQ(locator.getLeft(b.get()).get(), a.get());
    EXPECT_FALSE(locator.getLeft(a.get()));
    EXPECT_FALSE(locator.getRight(c.get()));
    EXPECT_FALSE(locator.getUp(b.get()));

    // 30 degrees above the horizontal is right, 60 degrees is up (y grows downwards).
    const double r = 40, pi = 3.14159265358979;
    auto angled = vesk::create<CGraphicDocument>();
    auto origin = boxAt(100, 100);
    // This box lies about (34.6, -20) from the origin, so the horizontal part is the larger and it
    // counts as right. The next one, at twice the distance, lies about (40, -69.3) away and counts
    // as up, although it is further to the right.
    auto thirty = boxAt(100 + r * std::cos(pi / 6), 100 - r * std::sin(pi / 6));
    auto sixty = boxAt(100 + 2 * r * std::cos(pi / 3), 100 - 2 * r * std::sin(pi / 3));
    angled->addElement(origin);
    // Added before thirty, so that the order of the elements cannot be what makes getRight choose
    // thirty.
    angled->addElement(sixty);
    angled->addElement(thirty);
    CGraphicElementRelativeLocator tilted(angled);
    EXPECT_EQ(tilted.getRight(origin.get()).get(), thirty.get());
    EXPECT_EQ(tilted.getUp(origin.get()).get(), sixty.get());

    // A tie goes to the earlier element; a lone element has no neighbours.
    auto tie = vesk::create<CGraphicDocument>();
    // Both candidates lie 30 across and 10 up or down from the centre, about 31.6 units away, so
    // only the order in the document can decide.
    auto centre = boxAt(50, 50), upper = boxAt(80, 40), lower = boxAt(80, 60);
    tie->addElement(centre);
    tie->addElement(upper);
    tie->addElement(lower);
    EXPECT_EQ(CGraphicElementRelativeLocator(tie).getRight(centre.get()).get(), upper.get());
    auto lone = vesk::create<CGraphicDocument>();
    lone->addElement(boxAt(1, 1));
    CGraphicElementRelativeLocator alone(lone);
    EXPECT_FALSE(alone.getRight(lone->getElement(0).get()));
}

int g_bitmapsDeleted = 0;

// Counts its own destruction. wxBitmap's destructor is virtual, so the count also works when the
// controller deletes through a wxBitmap pointer.
class CCountedBitmap : public wxBitmap {
public:
    CCountedBitmap() : wxBitmap(2, 2) {}
    ~CCountedBitmap() override { ++g_bitmapsDeleted; }
};

// The smallest controller that can be created: it paints nothing and does not finish by itself,
// which leaves only the handling of the bitmaps to be tested.
class CFade : public CTransitionController {
public:
    void step() override {}
    void paintFrame(wxDC&) override {}
    bool isFinished() const override { return false; }
    int getInterval() const override { return 5; }
};

TEST(TransitionController, OwnsTheBitmapsGivenToStart) {
    auto fade = vesk::create<CFade>();
    EXPECT_FALSE(fade->isRunning());
    fade->start(new CCountedBitmap, new CCountedBitmap);
    EXPECT_TRUE(fade->isRunning());
    // Given again, a bitmap it holds is kept, not deleted under it.
    fade->start(fade->getOldBitmap(), fade->getNewBitmap());
    EXPECT_EQ(g_bitmapsDeleted, 0);
    fade = nullptr;
    // Dropping the controller deletes both bitmaps, once each, even though they were given to
    // start twice.
    EXPECT_EQ(g_bitmapsDeleted, 2);
}

}  // namespace
