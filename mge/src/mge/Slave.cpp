/*
 * Defines the packet format spoken with the slave and the XML form of encoder settings. A packet
 * is its type name followed by a body; readPacket has the factories make an object from the name
 * and lets it read its own body, and writePacket does the reverse. Bodies are built from
 * little-endian 32-bit words and length-prefixed UTF-8 texts, with announced sizes checked before
 * memory is reserved for them. The serialize functions write encoder infos as XML, and the parse
 * functions rebuild them with their strings held in an SInfoTexts.
 */
#include "mge/Slave.h"

#include <tinyxml.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace mge::slv {

namespace {
// Both the constructor and isSlvError use this text, so an error that lost its class in copying is
// still recognised.
const char16_t* const kSlvErrorType = u"mge_slv error";
}  // namespace

CSlvError::CSlvError(const vesk::String& message) : vesk::CError(message, vesk::String(kSlvErrorType)) {}

bool isSlvError(const vesk::CException& error) {
    return dynamic_cast<const CSlvError*>(&error) != nullptr || error.getType() == vesk::String(kSlvErrorType);
}

namespace {

// A read that ends early is a protocol error of its own.
void readBytes(vesk::IDataInStream* in, void* buffer, int32_t count) {
    // Turns a stream's own exception into a CSlvError, so callers see a truncated packet as a
    // protocol error and keep the original text.
    try {
        in->readFully(buffer, count);
    } catch (const vesk::CException& error) {
        throw CSlvError(vesk::String(u"short read: ") + error.getText());
    }
}

int32_t readWord(vesk::IDataInStream* in) {
    uint8_t bytes[4];
    readBytes(in, bytes, 4);
    // Lowest byte first: 2C 01 00 00 gives 300, and FF FF FF FF gives -1. Each byte is widened to
    // unsigned before the shift, because a promoted signed int could overflow when shifted by 24.
    return int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
}

void writeWord(vesk::IDataOutStream* out, int32_t value) {
    // Shifting the unsigned copy keeps negative values exact: -2 goes out as FE FF FF FF.
    const uint32_t v = uint32_t(value);
    const uint8_t bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    out->write(bytes, 4);
}

// The length counts bytes, not characters: "é" arrives as the word 2 and the bytes C3 A9. Both
// bounds are tested before the resize, so a bad length cannot cause a huge allocation. The caller
// lends the buffer so that a run of texts can reuse its memory.
std::string readUtf8(vesk::IDataInStream* in, std::vector<uint8_t>& buffer) {
    const int32_t count = readWord(in);
    if (count < 0) throw CSlvError(vesk::String(u"String length invalid"));
    if (count > kMaxTextBytes) throw CSlvError(vesk::String(u"String length invalid"));
    if (count == 0) return std::string();
    buffer.resize(size_t(count));
    readBytes(in, buffer.data(), count);
    return std::string(buffer.begin(), buffer.end());
}

void writeUtf8(vesk::IDataOutStream* out, const std::string& text) {
    // The length is written even for an empty text, whose whole form is four zero bytes; readUtf8
    // then stops after the word.
    writeWord(out, int32_t(text.size()));
    if (!text.empty()) out->write(text.data(), int32_t(text.size()));
}

}  // namespace

vesk::String CStringPacket::readText(vesk::IDataInStream* in, std::vector<uint8_t>& buffer) {
    return vesk::String::fromStdString(readUtf8(in, buffer));
}

void CStringPacket::writeText(vesk::IDataOutStream* out, const vesk::String& text) {
    // Null and empty texts look the same on the pipe, so a null one comes back as empty.
    writeUtf8(out, text.isNull() ? std::string() : text.toStdString());
}

void CStringPacket::read(vesk::IDataInStream* in) {
    if (in) m_text = readText(in, m_buffer);
}

void CStringPacket::write(vesk::IDataOutStream* out) {
    if (out) writeText(out, m_text);
}

vesk::String CStringPacket::toString() const {
    return vesk::String(u"<CStringPacket>") + m_text + vesk::String(u"</CStringPacket>");
}

void CFunctionCallPacket::read(vesk::IDataInStream* in) {
    if (!in) return;
    const int32_t id = readWord(in);
    // The unsigned comparison rejects negative ids as well: -1 becomes 4294967295, far above
    // kMaxFunctionId.
    if (uint32_t(id) > uint32_t(kMaxFunctionId))
        throw CSlvError(vesk::String::fromStdString("invalid function call id: " + std::to_string(id)));
    const int32_t count = readWord(in);
    if (count < 0 || count > kMaxParameters)
        throw CSlvError(vesk::String::fromStdString("invalid parameter count: " + std::to_string(count)));
    // Read into locals and moved into the packet only at the end, so a throw halfway leaves the
    // old id and parameters whole.
    std::map<std::string, std::string> parameters;
    std::vector<uint8_t> buffer;
    for (int32_t i = 0; i < count; ++i) {
        // Name and value need separate statements: in a single assignment the right side would be
        // evaluated first and read the name as the value. A repeated name keeps its last value.
        std::string name = readUtf8(in, buffer);
        parameters[name] = readUtf8(in, buffer);
    }
    m_id = id;
    m_parameters = std::move(parameters);
}

// Writes id, count, then name and value pairs in the map's name order. Function 8 with
// graphbuilderhandle "3" becomes the words 8 and 1, then 18 and the name, then 1 and the digit: 35
// bytes after the type name.
void CFunctionCallPacket::write(vesk::IDataOutStream* out) {
    if (!out) return;
    writeWord(out, m_id);
    writeWord(out, int32_t(m_parameters.size()));
    for (const auto& [name, value] : m_parameters) {
        writeUtf8(out, name);
        writeUtf8(out, value);
    }
}

vesk::String CFunctionCallPacket::toString() const {
    std::string text = "<CFunctionCallPacket type=\"" + std::to_string(m_id) + "\">\n  <parameters>\n";
    for (const auto& [name, value] : m_parameters)
        text += "    <param>\n      <name>" + name + "</name>\n      <value>" + value + "</value>\n    </param>\n";
    text += "  </parameters>\n</CFunctionCallPacket>";
    return vesk::String::fromStdString(text);
}

// Missing, empty and non-numeric values all give 0, so a caller that must tell them from a real 0
// needs hasParameter. Trailing text is ignored: "12abc" gives 12.
int32_t CFunctionCallPacket::getInt(const char* name) const {
    auto it = m_parameters.find(name);
    if (it == m_parameters.end() || it->second.empty()) return 0;
    char* end = nullptr;
    const long value = std::strtol(it->second.c_str(), &end, 10);
    return end == it->second.c_str() ? 0 : int32_t(value);
}

double CFunctionCallPacket::getDouble(const char* name) const {
    auto it = m_parameters.find(name);
    if (it == m_parameters.end() || it->second.empty()) return 0.0;
    char* end = nullptr;
    const double value = std::strtod(it->second.c_str(), &end);
    // An unmoved end pointer means strtod found no number at all.
    return end == it->second.c_str() ? 0.0 : value;
}

std::string CFunctionCallPacket::getString(const char* name) const {
    auto it = m_parameters.find(name);
    return it == m_parameters.end() ? std::string() : it->second;
}

void CBouncePacket::read(vesk::IDataInStream* in) {
    if (!in) return;
    const int32_t count = readWord(in);
    // A count of zero or less means no body follows, and the bytes already held stay as they were.
    if (count < 1) return;
    if (count > kMaxTextBytes) throw CSlvError(vesk::String(u"bounce length invalid"));
    // Filled as a local first, so a short read leaves m_bytes unchanged.
    std::vector<uint8_t> bytes(static_cast<size_t>(count), 0);
    readBytes(in, bytes.data(), count);
    m_bytes = std::move(bytes);
}

void CBouncePacket::write(vesk::IDataOutStream* out) {
    if (!out) return;
    writeWord(out, int32_t(m_bytes.size()));
    if (!m_bytes.empty()) out->write(m_bytes.data(), int32_t(m_bytes.size()));
}

vesk::String CBouncePacket::toString() const {
    return vesk::String::fromStdString("<bounce length=\"" + std::to_string(m_bytes.size()) + "\" />");
}

// Null means "not mine" rather than an error, which lets CDataPacketFactory go on to the next
// factory. The names must equal what each packet's getTypeName returns, or a written packet could
// not be read back.
vesk::P<IDataPacket> CDefaultTypesFactory::createPacket(const vesk::String& typeName) {
    const std::string name = typeName.isNull() ? std::string() : typeName.toStdString();
    if (name == "CStringPacket") return vesk::create<CStringPacket>();
    if (name == "CAckPacket") return vesk::create<CAckPacket>();
    if (name == "CBouncePacket") return vesk::create<CBouncePacket>();
    return nullptr;
}

vesk::P<IDataPacket> CMgeSlvPacketFactory::createPacket(const vesk::String& typeName) {
    if (!typeName.isNull() && typeName.toStdString() == "CFunctionCallPacket") return vesk::create<CFunctionCallPacket>();
    return nullptr;
}

CDataPacketFactory::CDataPacketFactory() {
    m_factories.push_back(vesk::create<CDefaultTypesFactory>());
    m_factories.push_back(vesk::create<CMgeSlvPacketFactory>());
}

vesk::P<IDataPacket> CDataPacketFactory::createPacket(const vesk::String& typeName) {
    // The first factory that knows the name wins. A new packet type needs an entry in one of the
    // factories listed in the constructor.
    for (const auto& factory : m_factories)
        if (vesk::P<IDataPacket> packet = factory->createPacket(typeName)) return packet;
    return nullptr;
}

vesk::P<IDataPacket> readPacket(vesk::IDataInStream* in) {
    // Built once, on the first call, and shared by later ones; C++ guarantees that concurrent
    // first calls construct it only once.
    static vesk::P<CDataPacketFactory> factory = vesk::create<CDataPacketFactory>();
    std::vector<uint8_t> buffer;
    const vesk::String name = CStringPacket::readText(in, buffer);
    vesk::P<IDataPacket> packet = factory->createPacket(name);
    if (!packet) throw CSlvError(vesk::String(u"Could not create mge_slv packet with type: ") + name);
    packet->read(in);
    return packet;
}

void writePacket(vesk::IDataOutStream* out, IDataPacket* packet) {
    CStringPacket::writeText(out, packet->getTypeName());
    packet->write(out);
}

// Returns a borrowed pointer into the same packet, so the caller must keep its reference while
// using it.
CFunctionCallPacket* asFunctionCall(IDataPacket* packet) {
    auto* call = vesk::dynamicCast<CFunctionCallPacket>(packet);
    if (!call) throw vesk::CCastError(packet, typeid(CFunctionCallPacket));
    return call;
}

namespace {

// Takes over root: LinkEndChild gives it to the document, which deletes the whole tree on return.
// The text is copied into the result before the printer goes.
std::string printXml(TiXmlElement* root) {
    TiXmlDocument document;
    document.LinkEndChild(root);
    TiXmlPrinter printer;
    printer.SetIndent("\t");
    printer.SetLineBreak("\n");
    document.Accept(&printer);
    return printer.Str();
}

}  // namespace

std::string serializeVideoInfos(const std::vector<VideoEncoderInfo>& infos, int32_t firstId) {
    auto* root = new TiXmlElement("videoencoderinfo");
    int32_t id = firstId;
    for (const VideoEncoderInfo& info : infos) {
        auto* entry = new TiXmlElement("entry");
        entry->SetAttribute("width", info.width);
        entry->SetAttribute("height", info.height);
        entry->SetAttribute("bitrate", info.bitrate);
        // The two keys name each other's field, on both sides of the pipe.
        entry->SetAttribute("maxbitrate", info.minbitrate);
        entry->SetAttribute("minbitrate", info.maxbitrate);
        entry->SetAttribute("vbvbufsize", info.vbvbufsize);
        entry->SetAttribute("numofbframes", info.numofbframes);
        entry->SetAttribute("gopsize", info.gopsize);
        entry->SetAttribute("bitratetolerance", info.bitratetolerance);
        entry->SetAttribute("framerate_num", info.framerate_num);
        entry->SetAttribute("framerate_den", info.framerate_den);
        entry->SetAttribute("qmin", info.qmin);
        entry->SetAttribute("qmax", info.qmax);
        // Always written, so a null infile comes back as an empty string and not as null.
        entry->SetAttribute("infile", info.infile ? info.infile : "");
        const std::pair<const char*, const char*> optional[] = {
            {"baseuri", info.baseuri},
            {"filterbaseuri", info.filterbaseuri},
            {"animationbaseuri", info.animationbaseuri},
            {"themebaseuri", info.themebaseuri},
            {"alternativethemebaseuri", info.alternativethemebaseuri},
            {"shaderuri", info.shaderuri},
            {"tempuri", info.tempuri}};
        // These are left out when null, so that the parser finds no attribute and restores null.
        for (const auto& [key, value] : optional)
            if (value) entry->SetAttribute(key, value);
        entry->SetAttribute("pixelaspect_num", info.pixelaspect_num);
        entry->SetAttribute("pixelaspect_den", info.pixelaspect_den);
        // Counts on from firstId in list order, the same numbering createEncoder uses for its
        // listener map.
        entry->SetAttribute("listener_id", id++);
        root->LinkEndChild(entry);
    }
    return printXml(root);
}

std::string serializeAudioInfos(const std::vector<AudioEncoderInfo>& infos, int32_t firstId) {
    auto* root = new TiXmlElement("audioencoderinfo");
    int32_t id = firstId;
    for (const AudioEncoderInfo& info : infos) {
        auto* entry = new TiXmlElement("entry");
        entry->SetAttribute("bitrate", info.bitrate);
        entry->SetAttribute("samplerate", info.samplerate);
        entry->SetAttribute("channelcount", info.channelcount);
        entry->SetAttribute("pcmframesperpacket", info.pcmframesperpacket);
        entry->SetAttribute("infile", info.infile ? info.infile : "");
        // Unlike the video form, a null baseuri is written as empty text here and is read back as
        // a non-null pointer.
        entry->SetAttribute("baseuri", info.baseuri ? info.baseuri : "");
        entry->SetAttribute("normalizeaudio", info.normalizeaudio ? 1 : 0);
        entry->SetAttribute("listener_id", id++);
        root->LinkEndChild(entry);
    }
    return printXml(root);
}

const char* SInfoTexts::keep(const char* text) {
    if (!text) return nullptr;
    // Each string has its own allocation because infos hold pointers into it. Short strings keep
    // their characters inside the std::string object, so a plain vector of strings would
    // invalidate those pointers when it grew.
    texts.push_back(std::make_unique<std::string>(text));
    return texts.back()->c_str();
}

namespace {

// Limit for each list: the 64th entry is accepted and the 65th raises.
constexpr int32_t kMaxInfos = 64;

// The returned element belongs to document, which the caller must keep alive while walking it. The
// padded text may go, since TinyXML copies names and values into its nodes.
const TiXmlElement* infoRoot(TiXmlDocument& document, const std::string& xml, const char* name) {
    if (xml.size() > size_t(kMaxTextBytes)) throw CSlvError(vesk::String(u"encoder info too long"));
    // TinyXML steps over the terminator after a cut multi-byte character: spare bytes keep it inside.
    std::string padded = xml;
    padded.append(8, '\0');
    document.Parse(padded.c_str(), nullptr, TIXML_ENCODING_UTF8);
    const TiXmlElement* root = document.RootElement();
    // The root's name is checked too, so audio settings handed to the video parser raise an error
    // instead of giving an empty list.
    if (document.Error() || !root || std::strcmp(root->Value(), name) != 0)
        throw CSlvError(vesk::String::fromStdString(std::string("invalid ") + name));
    return root;
}

int32_t intAttribute(const TiXmlElement* entry, const char* name) {
    const char* text = entry->Attribute(name);
    if (!text) return 0;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    // The whole text must be a number in 32-bit range: "", "12x" and "3000000000" raise, whereas a
    // missing attribute gives 0. Text too long even for 64 bits is clamped by strtoll to its limit
    // and so fails the range test.
    if (end == text || *end || value < INT32_MIN || value > INT32_MAX)
        throw CSlvError(vesk::String::fromStdString(std::string("invalid encoder info value: ") + name));
    return int32_t(value);
}

}  // namespace

// Fills infos and ids in step, so an entry's listener id is found at the same position when ids
// starts empty. Ids are appended, not replaced, and a throw leaves those of earlier entries in the
// caller's vector.
std::vector<VideoEncoderInfo> parseVideoInfos(const std::string& xml, SInfoTexts& store, std::vector<int32_t>& ids) {
    TiXmlDocument document;
    const TiXmlElement* root = infoRoot(document, xml, "videoencoderinfo");
    std::vector<VideoEncoderInfo> infos;
    for (const TiXmlElement* e = root->FirstChildElement("entry"); e; e = e->NextSiblingElement("entry")) {
        if (int32_t(infos.size()) >= kMaxInfos) throw CSlvError(vesk::String(u"too many encoder infos"));
        VideoEncoderInfo info;
        info.width = intAttribute(e, "width");
        info.height = intAttribute(e, "height");
        // Zero and 16384 both pass; -1 and 16385 raise.
        if (info.width < 0 || info.height < 0 || info.width > 16384 || info.height > 16384)
            throw CSlvError(vesk::String(u"invalid picture size"));
        info.bitrate = intAttribute(e, "bitrate");
        // Undoes the exchange made when writing: a minbitrate of 2000 travels under "maxbitrate"
        // and lands in minbitrate again. Changing one side alone would swap the two values.
        info.minbitrate = intAttribute(e, "maxbitrate");
        info.maxbitrate = intAttribute(e, "minbitrate");
        info.vbvbufsize = intAttribute(e, "vbvbufsize");
        info.numofbframes = intAttribute(e, "numofbframes");
        info.gopsize = intAttribute(e, "gopsize");
        info.bitratetolerance = intAttribute(e, "bitratetolerance");
        info.framerate_num = intAttribute(e, "framerate_num");
        info.framerate_den = intAttribute(e, "framerate_den");
        info.qmin = intAttribute(e, "qmin");
        info.qmax = intAttribute(e, "qmax");
        // The attribute's text dies with the document at the end of this function, so the info
        // points at the copy in store.
        info.infile = store.keep(e->Attribute("infile"));
        info.baseuri = store.keep(e->Attribute("baseuri"));
        info.filterbaseuri = store.keep(e->Attribute("filterbaseuri"));
        info.animationbaseuri = store.keep(e->Attribute("animationbaseuri"));
        info.themebaseuri = store.keep(e->Attribute("themebaseuri"));
        info.alternativethemebaseuri = store.keep(e->Attribute("alternativethemebaseuri"));
        info.shaderuri = store.keep(e->Attribute("shaderuri"));
        info.tempuri = store.keep(e->Attribute("tempuri"));
        info.pixelaspect_num = intAttribute(e, "pixelaspect_num");
        info.pixelaspect_den = intAttribute(e, "pixelaspect_den");
        ids.push_back(intAttribute(e, "listener_id"));
        infos.push_back(info);
    }
    return infos;
}

std::vector<AudioEncoderInfo> parseAudioInfos(const std::string& xml, SInfoTexts& store, std::vector<int32_t>& ids) {
    TiXmlDocument document;
    const TiXmlElement* root = infoRoot(document, xml, "audioencoderinfo");
    std::vector<AudioEncoderInfo> infos;
    for (const TiXmlElement* e = root->FirstChildElement("entry"); e; e = e->NextSiblingElement("entry")) {
        if (int32_t(infos.size()) >= kMaxInfos) throw CSlvError(vesk::String(u"too many encoder infos"));
        AudioEncoderInfo info;
        info.bitrate = intAttribute(e, "bitrate");
        info.samplerate = intAttribute(e, "samplerate");
        info.channelcount = intAttribute(e, "channelcount");
        info.pcmframesperpacket = intAttribute(e, "pcmframesperpacket");
        info.infile = store.keep(e->Attribute("infile"));
        info.baseuri = store.keep(e->Attribute("baseuri"));
        // Written as 1 or 0, but any non-zero number counts as true, and a missing attribute as
        // false.
        info.normalizeaudio = intAttribute(e, "normalizeaudio") != 0;
        ids.push_back(intAttribute(e, "listener_id"));
        infos.push_back(info);
    }
    return infos;
}

}  // namespace mge::slv
