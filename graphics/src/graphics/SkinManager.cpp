#include "graphics/Resources.h"

namespace graphics {

namespace {

class CPlainBufferFactory : public vesk::CObject, public virtual ICreateRichTextBufferFactory {
public:
    wxRichTextBuffer* createBuffer(const wxRichTextBuffer* source) override {
        return source ? new wxRichTextBuffer(*source) : new wxRichTextBuffer;
    }
    wxRichTextAttr getBasicStyle() override { return wxRichTextAttr(); }
    bool canStoreBasicStyle() override { return false; }
    void storeBasicStyle(const wxRichTextAttr&) override {}
};

}  // namespace

vesk::P<ICreateRichTextBufferFactory> getDefaultRichTextBufferFactory() {
    return vesk::create<CPlainBufferFactory>();
}

}  // namespace graphics
