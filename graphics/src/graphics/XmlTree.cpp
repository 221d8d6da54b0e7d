/*
 * Builds a wxXmlDocument from text with expat. The callbacks share one STreeState: start and end
 * tags move the open element and the depth, character data piles up in a buffer, and the next
 * event turns that buffer into a node before adding its own, which keeps the nodes in document
 * order. loadXmlTree feeds the parser and hands the finished tree to the document; until then the
 * state owns it.
 */
#include <expat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/Xml.h"

namespace graphics::xml {

namespace {

struct STreeState {
    XML_Parser parser = nullptr;
    int depth = 0;
    int maxDepth = 0;
    bool tooDeep = false;
    wxXmlNode* root = nullptr;
    wxXmlNode* current = nullptr;  // the open element
    // Lets add attach a node at once, where AddChild would walk all the siblings; an entry is null
    // while its element has no child.
    std::vector<wxXmlNode*> lastChild;  // of every open element
    std::string text;
    bool inCdata = false;
    int textLine = -1;

    // Frees the partial tree when parsing fails; after the handover root is null and nothing
    // happens.
    ~STreeState() { delete root; }

    void add(wxXmlNode* node) {
        if (!current) {
            delete node;  // comments and instructions outside the root element
            return;
        }
        // A reference, so the assignment at the end updates the open element's entry.
        wxXmlNode*& last = lastChild.back();
        if (last) current->InsertChildAfter(node, last);
        else current->AddChild(node);
        last = node;
    }
    void flushText() {
        // Inside a CDATA section the text waits for onTreeCdataEnd, which keeps it even if it is
        // white space alone.
        if (inCdata || text.empty()) return;
        const bool whiteOnly = text.find_first_not_of(" \t\r\n") == std::string::npos;
        if (!whiteOnly) add(new wxXmlNode(wxXML_TEXT_NODE, wxS("text"), wxString::FromUTF8(text), textLine));
        text.clear();
    }
};

void XMLCALL onTreeStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* state = static_cast<STreeState*>(data);
    // Text before the tag belongs to the element still open, so it must go out before current
    // changes.
    state->flushText();
    if (++state->depth > state->maxDepth) {
        state->tooDeep = true;
        // Makes the running XML_Parse return an error; tooDeep then tells this from malformed
        // text. With maxDepth 2 a third nested element ends here.
        XML_StopParser(state->parser, XML_FALSE);
        return;
    }
    auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, wxString::FromUTF8(name), wxString(),
                               int(XML_GetCurrentLineNumber(state->parser)));
    for (const XML_Char** a = attributes; a[0] && a[1]; a += 2)
        node->AddAttribute(wxString::FromUTF8(a[0]), wxString::FromUTF8(a[1]));
    if (!state->current) state->root = node;
    else state->add(node);
    state->current = node;
    state->lastChild.push_back(nullptr);
}

void XMLCALL onTreeEnd(void* data, const XML_Char*) {
    auto* state = static_cast<STreeState*>(data);
    // The flush needs the closing element as current and its lastChild entry, so it comes before
    // both go.
    state->flushText();
    --state->depth;
    state->lastChild.pop_back();
    // The root has no parent, so current becomes null again and add discards later comments.
    state->current = state->current->GetParent();
}

void XMLCALL onTreeText(void* data, const XML_Char* text, int length) {
    auto* state = static_cast<STreeState*>(data);
    // Expat may deliver one text in several calls; the node takes the line of the first.
    if (state->text.empty()) state->textLine = int(XML_GetCurrentLineNumber(state->parser));
    state->text.append(text, size_t(length));
}

void XMLCALL onTreeCdataStart(void* data) {
    auto* state = static_cast<STreeState*>(data);
    // Must come before inCdata is set, or flushText would return at once and the plain text would
    // run into the section.
    state->flushText();
    state->inCdata = true;
    // An empty section brings no text call, so its line is taken here.
    state->textLine = int(XML_GetCurrentLineNumber(state->parser));
}

void XMLCALL onTreeCdataEnd(void* data) {
    auto* state = static_cast<STreeState*>(data);
    state->inCdata = false;
    state->add(new wxXmlNode(wxXML_CDATA_SECTION_NODE, wxS("cdata"), wxString::FromUTF8(state->text), state->textLine));
    state->text.clear();
}

void XMLCALL onTreeInstruction(void* data, const XML_Char* target, const XML_Char* text) {
    auto* state = static_cast<STreeState*>(data);
    state->flushText();
    state->add(new wxXmlNode(wxXML_PI_NODE, wxString::FromUTF8(target), wxString::FromUTF8(text),
                             int(XML_GetCurrentLineNumber(state->parser))));
}

void XMLCALL onTreeComment(void* data, const XML_Char* text) {
    auto* state = static_cast<STreeState*>(data);
    // A comment therefore splits the text around it into two nodes.
    state->flushText();
    state->add(new wxXmlNode(wxXML_COMMENT_NODE, wxS("comment"), wxString::FromUTF8(text),
                             int(XML_GetCurrentLineNumber(state->parser))));
}

}  // namespace

bool loadXmlTree(const char* data, size_t size, int maxDepth, wxXmlDocument& document, SXmlLoadFailure* failure) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) return false;
    STreeState state;
    state.parser = parser;
    state.maxDepth = maxDepth;
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(parser, onTreeStart, onTreeEnd);
    XML_SetCharacterDataHandler(parser, onTreeText);
    XML_SetCdataSectionHandler(parser, onTreeCdataStart, onTreeCdataEnd);
    XML_SetCommentHandler(parser, onTreeComment);
    XML_SetProcessingInstructionHandler(parser, onTreeInstruction);
    // Expat takes the length as an int: large texts go in pieces.
    constexpr size_t kPiece = size_t(1) << 30;
    size_t offset = 0;
    bool ok = true;
    do {
        // Only the piece that reaches size is marked final. An empty text still makes one final
        // call, which expat answers with an error.
        const size_t piece = std::min(kPiece, size - offset);
        if (XML_Parse(parser, data + offset, int(piece), offset + piece == size) != XML_STATUS_OK) {
            if (failure) {
                // Line and code must be read before the parser is freed.
                failure->line = long(XML_GetCurrentLineNumber(parser));
                failure->code = int(XML_GetErrorCode(parser));
                failure->tooDeep = state.tooDeep;
            }
            ok = false;
            break;
        }
        offset += piece;
    } while (offset < size);
    XML_ParserFree(parser);
    if (!ok || !state.root) return false;
    document.SetRoot(state.root);
    // The document owns the tree now; without this the destructor would delete it a second time.
    state.root = nullptr;
    return true;
}

}  // namespace graphics::xml
