// Fuzz target of the XML document's direct reader: wherever it takes a text, TinyXML must read the same
// tree from it, with the same positions and declaration.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "vesk/XmlDocument.h"

using namespace vesk;

namespace {

// Flattens a subtree into one string, so that two trees compare as text: kind[value]line:column,
// then " name=value" for each property, then the children in braces. The order of properties and
// children counts. A null node gives "-", so a missing root differs from an empty one.
std::string describe(CXmlNode* node) {
    if (!node) return "-";
    std::string out = std::to_string(node->getKind()) + "[" + node->getValue().toStdString() + "]" +
                      std::to_string(node->getLine()) + ":" + std::to_string(node->getColumn());
    P<IEnum> properties = node->getProperties();
    while (properties->hasMore()) {
        P<IBase> item = properties->next();
        auto* property = dynamicCast<CXmlProperty>(item.get());
        out += " " + property->getName().toStdString() + "=" + property->getValue().toStdString();
    }
    out += "{";
    for (int32_t i = 0; i < node->getChildCount(); ++i) out += describe(node->getChildAt(i));
    return out + "}";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The lowest bit of the first byte picks condense; the text starts at the second byte.
    const bool condense = data[0] & 1;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    detail::FastXmlResult direct;
    // A refusal by the direct reader is a valid answer and leaves nothing to compare. Once it
    // accepts, TinyXML must accept too.
    if (!detail::readXmlDirectly(text, condense, direct)) return 0;
    detail::FastXmlResult tiny;
    if (!detail::readXmlThroughTinyXml(text, condense, tiny).ok) std::abort();
    if (direct.declared != tiny.declared || direct.version != tiny.version || direct.encoding != tiny.encoding)
        std::abort();
    if (describe(direct.root.get()) != describe(tiny.root.get())) std::abort();
    return 0;
}
