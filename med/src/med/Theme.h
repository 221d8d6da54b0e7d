// A theme as the wizard holds it: a set of graphic documents, loaded when first opened; openings nest.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "graphics/GraphicContainer.h"
#include "vesk/Object.h"

namespace med::theme {

class CTheme : public vesk::CObject {
public:
    using Documents = std::vector<vesk::P<graphics::CGraphicDocument>>;
    using Loader = std::function<Documents()>;

    explicit CTheme(Loader loader) : m_loader(std::move(loader)) {}

    // The first opening loads the documents.
    void open();
    void close();
    bool isOpen() const { return m_openings > 0; }
    int getDocumentCount();
    // Null outside 0 .. count - 1.
    vesk::P<graphics::CGraphicDocument> getDocument(int index);

private:
    void loadOnce();

    Loader m_loader;
    Documents m_documents;
    bool m_loaded = false;
    int m_openings = 0;
};

}  // namespace med::theme
