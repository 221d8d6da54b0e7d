/*
 * Turns a menu theme's page layout into the real elements of a menu page, and ties movie pictures
 * back to the project's movies. A build works on a clone of the layout: elements with a content id
 * pass through the rules of one helper object, which fill them in or drop them, and the survivors
 * are put ahead of the page's own elements. Movie slots are numbered from a counter that the
 * caller passes in and each build advances by the layout's slot count, so a caller that shares it
 * between pages must build them in page order. Resolving is a separate step that matches movies by
 * id.
 */
#include <algorithm>

#include "authed/data/Elements.h"
#include "authed/data/Project.h"
#include "authed/data/Theme.h"
#include "graphics/ImageElement.h"
#include "graphics/SimpleElements.h"
#include "graphics/TextElement.h"
#include "graphics/TextReplacer.h"
#include "vesk/Random.h"
#include "wxutil/EditorTexts.h"

namespace authed::data {

namespace {

// Created at first use and kept for the whole run, so each build continues the same random
// sequence instead of starting it again.
vesk::CMersenneTwisterRandomNumberGenerator& pageGenerator() {
    static vesk::P<vesk::CMersenneTwisterRandomNumberGenerator> generator =
        vesk::create<vesk::CMersenneTwisterRandomNumberGenerator>();
    return *generator;
}

// Up to ten movies in random order, each round through all of them without repeats.
std::vector<vesk::P<CMovie>> randomMovies(const std::vector<vesk::P<CMovie>>& movies) {
    std::vector<vesk::P<CMovie>> list, bag;
    // With three movies the bag is refilled before picks 1, 4, 7 and 10, which gives three full
    // rounds and one more movie. An empty input gives an empty list, which randomRule() has to
    // expect.
    while (!movies.empty() && list.size() < 10) {
        if (bag.empty()) bag = movies;
        // The bag is never empty here, so the modulo is defined. The shift keeps the value below
        // 2^31 before it is reduced to an index.
        const size_t at = size_t(pageGenerator().nextUInt32() >> 1) % bag.size();
        list.push_back(bag[at]);
        bag.erase(bag.begin() + std::ptrdiff_t(at));
    }
    return list;
}

// Used when a layout button is replaced by an element of another class. The content id and index
// must come along because the rules that run next read them from the new element, and the "theme"
// tag lets the next build find and remove it.
void copyPlacement(graphics::CGraphicElement& to, graphics::CGraphicElement& from) {
    const graphics::CPointD size = from.getSize(), centre = from.getCenter();
    to.setSize(size.x, size.y);
    to.setCenter(centre.x, centre.y);
    to.setContentId(from.getContentId());
    to.setContentIndex(from.getContentIndex());
    to.setGroups(from.getGroups());
    to.addTag("theme");
}

// The inputs of one build and the rules for placeholders. A rule returns true to keep the element
// and may change it first; false leaves it out of the page. Several members are references to the
// caller's arguments, so an object must not outlive the buildFromTheme() call that made it.
struct CBuild {
    CPage* page;
    CThemeFormat* format;
    int* counter;
    const std::vector<vesk::P<CMovie>>& movies;
    const std::vector<vesk::P<CPage>>& pages;
    const wxString& title;
    int movieIndex;
    // Set for themes of category 1: buttons that have no target page or no movie then stay on the
    // page instead of being dropped.
    bool keep;
    std::vector<vesk::P<CMovie>> random;

    bool chapterPage() const { return page->getUsage() == 3; }
    // With the counter at 6, the element with content index 2 stands for slot 8. The rules test
    // for a null counter before they rely on a slot.
    int slot(const graphics::CGraphicElement& element) const { return (counter ? *counter : 0) + element.getContentIndex(); }
    bool inMovies(int n) const { return n >= 0 && size_t(n) < movies.size(); }
    // Chapter n of the chapter page's movie, or movie n elsewhere.
    bool validSlot(int n) const {
        // Both indices are checked, the movie first, because the chapter list can only be read
        // from a movie that exists.
        if (chapterPage()) return inMovies(movieIndex) && n >= 0 && size_t(n) < movies[size_t(movieIndex)]->getChapters().size();
        return inMovies(n);
    }

    // Pictures with another content id are kept untouched. The index wraps around the random list:
    // with ten entries, content index 12 shows entry 2.
    bool randomRule(CGraphicMovieImage& image) const {
        if (image.getContentId() != "$image.movie.random") return true;
        if (movies.empty() || random.empty()) return false;
        image.setMovie(random[size_t(image.getContentIndex()) % random.size()]);
        image.setScaleMode(2);
        return true;
    }

    // A negative target means that no such page was found. The button is then dropped, or with
    // keep set it gets its label while its action stays as it was. A found page is stored by name,
    // not by index.
    bool gotoRule(CGraphicActionButton& button, int target, const char* key, const char* english) const {
        if (target < 0) {
            if (!keep) return false;
            button.setLabel(med::localizeWx(key, english));
            return true;
        }
        button.setLabel(med::localizeWx(key, english));
        CAction& action = *button.getAction();
        action.setType(CAction::kChangePage);
        action.setChangePage(CAction::kGotoPage);
        action.setPage(pages[size_t(target)]->getName());
        return true;
    }

    bool buttonRule(CGraphicActionButton& button) const {
        const wxString& id = button.getContentId();
        CAction& action = *button.getAction();
        if (id == "$play") {
            button.setLabel(med::localizeWx("authed.CPage.Play", "Play"));
            action.setType(CAction::kPlayAll);
            return true;
        }
        if (id == "$scenes") return gotoRule(button, CPage::findScenesPage(pages), "authed.CPage.Scenes", "Scenes");
        if (id == "$prev") return gotoRule(button, CPage::findPreviousPage(pages, page), "authed.CPage.Previous", "Previous");
        if (id == "$up") return gotoRule(button, CPage::findUpPage(pages, page), "authed.CPage.Up", "Up");
        if (id == "$next") return gotoRule(button, CPage::findNextPage(pages, page), "authed.CPage.Next", "Next");
        // Any other id is not a placeholder for buttons, so the button stays as the layout made
        // it.
        if (id != "$image.movie") return true;
        if (!counter) return false;
        const int n = slot(button);
        // On a chapter page the slot is a chapter of the one movie at movieIndex. With five
        // chapters, slot 4 gets a button and slot 5 is dropped; keep has no say here.
        if (chapterPage()) {
            if (!inMovies(movieIndex)) return false;
            const vesk::P<CMovie>& movie = movies[size_t(movieIndex)];
            if (n < 0 || size_t(n) >= movie->getChapters().size()) return false;
            action.setType(CAction::kPlay);
            action.setMovieId(movie->getId());
            action.setChapter(n);
            auto image = vesk::create<CGraphicMovieImage>(movie);
            image->setScaleMode(2);
            image->setChapter(n);
            button.setElement(image);
            return true;
        }
        if (inMovies(n)) {
            const vesk::P<CMovie>& movie = movies[size_t(n)];
            // A movie with a chapter page of its own gets a button that opens that page; without
            // one the button plays the movie directly.
            const int chapters = CPage::findChapterPage(pages, n);
            if (chapters < 0) {
                action.setType(CAction::kPlay);
                action.setMovieId(movie->getId());
            } else {
                action.setType(CAction::kChangePage);
                action.setChangePage(CAction::kGotoPage);
                action.setPage(pages[size_t(chapters)]->getName());
            }
            auto image = vesk::create<CGraphicMovieImage>(movie);
            image->setScaleMode(2);
            button.setElement(image);
            button.addTag("autoindexed-movie");
            return true;
        }
        // No movie is left for this slot. A theme of category 1 still shows the button, with a
        // picture that has no movie, and it gets the same tag as a filled one.
        if (!keep) return false;
        auto image = vesk::create<CGraphicMovieImage>();
        image->setScaleMode(2);
        button.setElement(image);
        button.addTag("autoindexed-movie");
        return true;
    }

    bool textRule(graphics::CGraphicElement& element) const {
        const wxString& id = element.getContentId();
        graphics::CGraphicElementTextReplacer replacer;
        if (id == "$title.movie") {
            if (!counter) return false;
            const int n = slot(element);
            // The slot must be valid before the lookups below, which index the movie and chapter
            // lists unchecked.
            if (!validSlot(n)) return false;
            if (chapterPage())
                replacer.add("*", movies[size_t(movieIndex)]->getChapters()[size_t(n)]->getName());
            else
                replacer.add("*", movies[size_t(n)]->getTitle());
            replacer.replaceIn(element);
            return true;
        }
        if (id == "$title") {
            // A page without a title loses its title element, so the placeholder text does not
            // show.
            if (title.empty()) return false;
            replacer.add("*", title);
            replacer.replaceIn(element);
        }
        return true;
    }

    bool elementRule(graphics::CGraphicElement& element) {
        const wxString& id = element.getContentId();
        // Tested before the element's class, so that an element of any class with this id
        // disappears together with the slot it belongs to.
        if (id == "$dependent.movie" && (!counter || !validSlot(slot(element)))) return false;
        if (dynamic_cast<graphics::CGraphicText*>(&element)) return textRule(element);
        if (dynamic_cast<graphics::CGraphicMirror*>(&element)) {
            if (id != "$mirror.movie") return true;
            return counter && validSlot(slot(element));
        }
        if (auto* image = dynamic_cast<CGraphicMovieImage*>(&element)) return randomRule(*image);
        if (dynamic_cast<graphics::CGraphicImage*>(&element)) {
            if (id != "$title.movie") return true;
            return counter && inMovies(slot(element));
        }
        return true;
    }
};

}  // namespace

// The theme may be null, which gives an empty theme name and keep off, but the format must be set.
// Without a counter, elements that depend on a movie slot are dropped and no slot range is
// recorded.
void CPage::buildFromTheme(CTheme* theme, CThemeFormat* format, const vesk::P<graphics::CGraphicDocument>& document,
                           int* movieCounter, const std::vector<vesk::P<CMovie>>& movies,
                           const std::vector<vesk::P<CPage>>& pages, const wxString& title, int movieIndex) {
    CBuild build{this, format, movieCounter, movies, pages, title, movieIndex, theme && theme->getCategory() == 1, {}};
    // Drawn once per build, so equal content indices on one page show the same random movie.
    build.random = randomMovies(movies);

    vesk::P<graphics::CXDatas> data = document->getXDatas();
    data->setString("theme", theme ? theme->getThemeName() : wxString());
    if (movieCounter) data->setInt("moviestart", *movieCounter);
    data->setInt("movieindex", movieIndex);
    // Old colours go first: if the former palette had six entries and the new one has four,
    // dvd.color.4 and dvd.color.5 would otherwise stay behind.
    for (const wxString& name : data->getNames())
        if (name.StartsWith("dvd.color")) data->removeValue(name);
    if (vesk::P<IPalette> palette = format->getPalette())
        for (int i = 0; i < palette->getCount(); ++i) data->setInt(wxString::Format("dvd.color.%d", i), palette->getColour(i));

    // Saved before the document is cleared and put back afterwards, but only when the page really
    // had a box set.
    const graphics::CRectD box = document->getContentBox();
    const bool hadBox = document->hasContentBox();
    document->beginUpdate();

    // The layout serves many pages, so the replacements and texts below must go into a copy.
    vesk::P<graphics::CGraphicDocument> clone = format->getDocument()->clone();
    clone->addTagToAll("theme");
    graphics::CGraphicContainer::ElementList result;
    // Takes out what an earlier build put in, along with any background. Counting down keeps the
    // indices still to be visited valid after a removal.
    for (const char* tag : {"theme", "background", "acquired-background"})
        for (int i = document->getCount() - 1; i >= 0; --i)
            if (document->getElement(i)->hasTag(tag)) document->removeElement(document->getElement(i));

    vesk::P<graphics::CGraphicElement> small, large;
    for (int i = 0; i < clone->getCount(); ++i) {
        vesk::P<graphics::CGraphicElement> element = clone->getElement(i);
        vesk::P<graphics::CGraphicElement> placed = element;
        if (element->getContentId().empty()) {
            result.push_back(element);
        } else if (auto* button = dynamic_cast<graphics::skin::CGraphicSkinButton*>(element.get())) {
            if (element->getContentId() == "$image.movie.random") {
                // A layout button with this id becomes a plain movie picture that keeps the
                // button's skin.
                auto image = vesk::create<CGraphicMovieImage>();
                image->setSkin(button->getSkin());
                copyPlacement(*image, *element);
                clone->replaceElement(element, image);
                placed = image;
                if (build.randomRule(*image)) result.push_back(image);
            } else {
                auto action = vesk::create<CGraphicActionButton>(button->getSkin());
                copyPlacement(*action, *element);
                action->setLabel(button->getLabel());
                clone->replaceElement(element, action);
                placed = action;
                // An action button that fails its rule stays in the clone only, and the clone is
                // discarded at the end.
                if (build.buttonRule(*action)) result.push_back(action);
            }
        } else if (build.elementRule(*element)) {
            result.push_back(element);
        }
        if (placed->hasTag("button") && placed->hasTag("small")) small = placed;
        if (placed->hasTag("button") && placed->hasTag("large")) large = placed;
    }
    for (int i = 0; i < document->getCount(); ++i) {
        vesk::P<graphics::CGraphicElement> element = document->getElement(i);
        if (auto* button = dynamic_cast<graphics::skin::CGraphicSkinButton*>(element.get())) {
            // The page's own buttons take the skin of the theme's button of the same size tag.
            // "small" wins if both tags are set, and without a matching theme button the old skin
            // stays.
            auto* from = element->hasTag("small") ? small.get() : element->hasTag("large") ? large.get() : nullptr;
            if (auto* model = dynamic_cast<graphics::skin::CGraphicSkinButton*>(from)) button->setSkin(model->getSkin());
        }
        result.push_back(element);
    }
    // The list already holds references to the page's own elements, so they survive the clearing
    // and come back after the theme's elements.
    document->clear();
    if (hadBox) document->setContentBox(box);
    document->addElementsFromList(result);
    document->endUpdate();

    if (movieCounter) {
        *movieCounter += format->countMovieSlots();
        // With moviestart 6 and a layout of four slots this stores 10, the first slot of the next
        // page. The counter moves by the layout's slots even when there were fewer movies to fill
        // them.
        data->setInt("movieend", *movieCounter);
    }
}

// Visits the document's top-level elements and the pictures held by action buttons. A picture
// whose movie id is not in the list keeps the movie it has.
void CPage::resolveMovieImages(const std::vector<vesk::P<CMovie>>& movies) {
    auto resolve = [&](CGraphicMovieImage& image) {
        if (auto* theme = vesk::dynamicCast<CMovieTheme>(image.getMovie())) {
            // The theme movie holds its own list of movies, so it is emptied first; otherwise each
            // call would append all movies again.
            theme->clearMovies();
            for (const vesk::P<CMovie>& movie : movies) theme->addMovie(movie);
            image.setMovie(image.getMovie());
        }
        if (!image.getMovie()) return;
        for (const vesk::P<CMovie>& movie : movies) {
            if (movie->getId() == image.getMovie()->getId()) {
                image.setMovie(movie);
                break;
            }
        }
    };
    for (int i = 0; i < m_document->getCount(); ++i) {
        vesk::P<graphics::CGraphicElement> element = m_document->getElement(i);
        if (auto* image = dynamic_cast<CGraphicMovieImage*>(element.get())) resolve(*image);
        if (auto* button = dynamic_cast<CGraphicActionButton*>(element.get()))
            if (auto* image = dynamic_cast<CGraphicMovieImage*>(button->getElement().get())) resolve(*image);
    }
}

// Has to run again after the movie list changes, because pictures and theme movies hold their own
// references to the movies.
void CProject::resolveMovieImages() {
    for (const vesk::P<CPage>& page : m_pages) page->resolveMovieImages(m_movies);
}

}  // namespace authed::data
