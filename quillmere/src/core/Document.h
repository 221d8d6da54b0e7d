// Graphic documents (titles, subtitles, credits pages, menu pages) as the editor saves them, read
// without wx and drawn with Cairo and Pango on any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Picture.h"

typedef struct _cairo cairo_t;

namespace quillmere::core {

struct DocRect {
    double x = 0, y = 0, width = 0, height = 0;
};

struct DocElement;

// The zip that carries a document's pictures and texts by entry name (a menu page's attachments).
class ResourceArchive {
public:
    // Null when the file is no readable zip.
    static std::shared_ptr<const ResourceArchive> open(const std::string& path);
    ~ResourceArchive();
    // False when the entry is missing, unreadable or beyond 256 MB.
    bool read(const std::string& name, std::vector<uint8_t>& out) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

class GraphicDocument {
public:
    // Parses the XML of a document (any root holding its elements, "graphicdocument" as the editor
    // writes it). Raises std::runtime_error when the text is no XML.
    // Resources stored by entry name come from the archive, when there is one.
    static std::shared_ptr<const GraphicDocument> parse(const std::string& xml, const ResourceArchive* archive = nullptr);
    // The same from the Base64 text of the XML (the filters' plugindata).
    static std::shared_ptr<const GraphicDocument> parseBase64(const std::string& text,
                                                              const ResourceArchive* archive = nullptr);

    // The content box when the document has one, else its bounding box.
    DocRect getContentBox() const;
    bool hasContentBox() const { return m_hasContentBox; }
    size_t getElementCount() const { return m_elements.size(); }
    const std::vector<std::shared_ptr<DocElement>>& getElements() const { return m_elements; }

    // Draws every visible element: document point p lands at (p.x·sx + ox, p.y·sy + oy). Skin buttons show
    // the state of that name ("normal" when empty).
    void paint(cairo_t* cr, double sx, double sy, double ox, double oy, const std::string& buttonState = std::string()) const;

    GraphicDocument();
    ~GraphicDocument();

private:
    friend struct DocumentReader;
    std::vector<std::shared_ptr<DocElement>> m_elements;
    DocRect m_boundingBox, m_contentBox;
    bool m_hasContentBox = false;
};

// The source rectangle of the document drawn onto a transparent width × height picture: document
// point p lands at ((p.x − source.x)·sx, (p.y − source.y)·sy).
std::shared_ptr<const Picture> renderDocument(const GraphicDocument& document, int width, int height, double sx,
                                              double sy, double sourceX, double sourceY,
                                              const std::string& buttonState = std::string());

// Unpadded standard Base64 as the editor writes it; white space and "=" are skipped. False on any
// other character.
bool decodeBase64Text(const std::string& text, std::vector<uint8_t>& out);

}  // namespace quillmere::core
