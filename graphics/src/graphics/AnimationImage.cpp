/*
 * Decodes GIF bytes into full-size RGBA pictures and plays them inside a graphic element. loadGif
 * reads a file into memory and hands it to loadGifData, where CGifReader walks the blocks in
 * order, frames are decompressed in parallel and then drawn one after another on a shared canvas
 * that is copied into one bitmap per frame. CGraphicAnimationImage holds the animation and moves
 * it on from paint, which measures the time since m_lastTick, steps at most one frame and asks for
 * the next repaint. There is no timer here, so an element that is not painted does not step
 * itself.
 */
#include "graphics/AnimationImage.h"

#include <tbb/parallel_for.h>

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/rawbmp.h>
#include <wx/wfstream.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "graphics/Placeholder.h"
#include "graphics/WxText.h"
#include "graphics/Xml.h"

namespace graphics::animation {

namespace {

// A null node counts as having none. Text and comment nodes are left out, so white space between
// tags does not raise the bound that readXml takes from here.
int elementChildren(const wxXmlNode* node) {
    int n = 0;
    for (const wxXmlNode* c = node ? node->GetChildren() : nullptr; c; c = c->GetNext())
        if (c->GetType() == wxXML_ELEMENT_NODE) ++n;
    return n;
}

// Describes the same area with positive sizes by moving the origin: x 100 with width -40 becomes x
// 60 with width 40.
CRectD positive(const CRectD& r) {
    CRectD p = r;
    if (p.width < 0) {
        p.x += p.width;
        p.width = -p.width;
    }
    if (p.height < 0) {
        p.y += p.height;
        p.height = -p.height;
    }
    return p;
}

}  // namespace

CGIFAnimation::~CGIFAnimation() = default;

bool CGIFAnimation::loadGif(const wxFileName& fileName) {
    // Silences wx's log messages while this object lives, so a failure shows only in the return
    // value.
    wxLogNull quiet;
    wxFileInputStream file(fileName.GetFullPath());
    if (!file.IsOk()) return false;
    wxMemoryOutputStream bytes;
    file.Read(bytes);
    const wxStreamBuffer* buffer = bytes.GetOutputStreamBuffer();
    // The buffer belongs to bytes, which lives until this call has returned; the loaded bitmaps
    // hold copies and do not point back into it.
    return loadGifData(buffer->GetBufferStart(), size_t(bytes.GetLength()));
}

namespace {

// A GIF read frame by frame onto a running canvas. wx's generic decoder tells frame positions and
// disposal but writes past its string table on some damaged files, so the file is read here: every
// length is checked against what is left, and codes beyond the table end the frame.
class CGifReader {
public:
    // Keeps only the pointer: the bytes must outlive the reader and also its frames, whose
    // palettes point into them.
    CGifReader(const uint8_t* data, size_t length) : m_data(data), m_length(length) {}

    struct Frame {
        int disposal = 0;  // GIF's own values: 0 unspecified, 1 keep, 2 background, 3 previous
        int delay = 0;     // milliseconds
        // -1 equals no palette index, so no pixel is left out when the file names no transparent
        // colour.
        int transparent = -1;
        wxRect rect;
        bool interlaced = false;
        // Points into the file's bytes, at the frame's own colour table or the global one; null
        // when there is neither.
        const uint8_t* palette = nullptr;
        int colours = 0;
        int minCode = 0;
        std::vector<uint8_t> codes;
    };

    // Must run before nextFrame, which relies on the position and global palette set here.
    // background is written only when a global table holds the background index; otherwise the
    // caller's value stays.
    bool header(int& width, int& height, uint8_t background[4]) {
        // The 13 bytes are the signature (6) and the screen description (7), so the reads up to
        // index 11 need no further check.
        if (m_length < 13 || (std::memcmp(m_data, "GIF87a", 6) != 0 && std::memcmp(m_data, "GIF89a", 6) != 0))
            return false;
        // Two-byte numbers come low byte first: 0x40 0x01 is 64 + 256 = 320.
        width = m_data[6] | m_data[7] << 8;
        height = m_data[8] | m_data[9] << 8;
        const uint8_t packed = m_data[10], bgIndex = m_data[11];
        m_pos = 13;
        if (packed & 0x80) {
            // The low three bits give the table size as a power of two: 0 means 2 colours, 7 means
            // 256.
            m_globalColours = 2 << (packed & 7);
            if (!has(size_t(m_globalColours) * 3)) return false;
            m_global = m_data + m_pos;
            m_pos += size_t(m_globalColours) * 3;
            if (bgIndex < m_globalColours) {
                background[0] = m_global[bgIndex * 3];
                background[1] = m_global[bgIndex * 3 + 1];
                background[2] = m_global[bgIndex * 3 + 2];
                background[3] = 255;
            }
        }
        return width > 0 && height > 0;
    }

    // Reads the next frame's description and codes; false at the end or on damage.
    bool nextFrame(Frame& frame) {
        // Batch slots are reused, so the old frame's values must go first. Inside the loop the
        // fields persist, which is how a control block's values reach the image that follows it.
        frame = Frame();
        while (has(1)) {
            const uint8_t kind = m_data[m_pos++];
            if (kind == 0x3B) return false;
            if (kind == 0x21) {
                if (!has(1)) return false;
                const uint8_t label = m_data[m_pos++];
                // m_pos stays on the block's length byte while the values are read, so skipBlocks
                // can pass over this extension like the others.
                if (label == 0xF9 && has(6) && m_data[m_pos] >= 4) {
                    const uint8_t packed = m_data[m_pos + 1];
                    frame.disposal = (packed >> 2) & 7;
                    // The file counts in hundredths of a second: 0x0A 0x00 becomes 100
                    // milliseconds.
                    frame.delay = 10 * (m_data[m_pos + 2] | m_data[m_pos + 3] << 8);
                    frame.transparent = (packed & 1) ? m_data[m_pos + 4] : -1;
                }
                if (!skipBlocks()) return false;
                continue;
            }
            // 0x2C opens an image, followed by nine bytes of position, size and flags. Another
            // kind has no known length to skip, so reading ends there.
            if (kind != 0x2C || !has(9)) return false;
            frame.rect = wxRect(m_data[m_pos] | m_data[m_pos + 1] << 8, m_data[m_pos + 2] | m_data[m_pos + 3] << 8,
                                m_data[m_pos + 4] | m_data[m_pos + 5] << 8, m_data[m_pos + 6] | m_data[m_pos + 7] << 8);
            const uint8_t packed = m_data[m_pos + 8];
            m_pos += 9;
            frame.interlaced = (packed & 0x40) != 0;
            frame.palette = m_global;
            frame.colours = m_globalColours;
            // A local colour table replaces the global one for this frame only.
            if (packed & 0x80) {
                frame.colours = 2 << (packed & 7);
                if (!has(size_t(frame.colours) * 3)) return false;
                frame.palette = m_data + m_pos;
                m_pos += size_t(frame.colours) * 3;
            }
            if (!has(1)) return false;
            frame.minCode = m_data[m_pos++];
            // A size up to 11 keeps the first free code, clear + 2, inside decodeLzw's 4096
            // entries: 11 gives 2050. A size out of range ends the reading, and loadGifData keeps
            // the frames before it.
            return readBlocks(frame.codes) && frame.minCode >= 1 && frame.minCode <= 11;
        }
        return false;
    }

    // The frame's palette indices in stream order: no more than its codes can make, whatever it claims.
    // Touches nothing but its arguments: frames decode in parallel.
    static size_t decodeFrame(const Frame& frame, std::vector<uint8_t>& indices) {
        const int64_t total = int64_t(frame.rect.width) * frame.rect.height;
        // A code takes at least minCode + 1 bits and yields no more than 4096 indices. With 10
        // bytes of codes and minCode 8 that is 80 / 9 + 1 = 9 codes, so at most 36864 indices,
        // however large the frame claims to be.
        const int64_t producible = (int64_t(frame.codes.size()) * 8 / (frame.minCode + 1) + 1) * 4096;
        const size_t wanted = size_t(std::min({total, producible, int64_t(1) << 28}));
        // The buffer only grows and may hold old indices behind the new ones, so drawFrame has to
        // keep to the returned count.
        if (indices.size() < wanted) indices.resize(wanted);
        return decodeLzw(frame.codes, frame.minCode, indices.data(), wanted);
    }

    // Draws the decoded frame onto the canvas (RGBA, width x height).
    static void drawFrame(const Frame& frame, const uint8_t* indices, size_t made, std::vector<uint8_t>& canvas,
                          int width, int height) {
        const int fw = frame.rect.width, fh = frame.rect.height, left = frame.rect.x, top = frame.rect.y;
        // A frame without a palette or wholly to the right of the canvas leaves the canvas as it
        // is, but loadGifData still counts it as a frame.
        if (!frame.palette || fw <= 0 || left >= width) return;
        // Rows run in stream order. Short data stops at made, and the last row may be partial:
        // with width 10 and 25 indices the third row draws 5 pixels.
        for (int row = 0; size_t(row) * fw < made && row < fh; ++row) {
            const int y = (frame.interlaced ? interlacedRow(row, fh) : row) + top;
            // Skips instead of stopping, because a later interlaced row can lie higher up.
            if (y >= height) continue;
            const uint8_t* src = indices + size_t(row) * fw;
            const int count = int(std::min<size_t>(size_t(fw), made - size_t(row) * fw));
            // Clips at the canvas's right edge; left < width was checked above, so the room left
            // is positive.
            const int end = std::min(count, width - left);
            uint8_t* q = &canvas[(size_t(y) * width + left) * 4];
            for (int x = 0; x < end; ++x, q += 4) {
                const unsigned value = src[x];
                // Skipped pixels keep what earlier frames left there. An index past the colour
                // table has no colour to read.
                if (int(value) == frame.transparent || int(value) >= frame.colours) continue;
                q[0] = frame.palette[value * 3];
                q[1] = frame.palette[value * 3 + 1];
                q[2] = frame.palette[value * 3 + 2];
                q[3] = 255;
            }
        }
    }

    // Disposal to background: the frame's rectangle takes the background.
    static void clearFrame(const Frame& frame, std::vector<uint8_t>& canvas, int width, int height,
                           const uint8_t background[4]) {
        const wxRect& r = frame.rect;
        const int x1 = std::min(r.x + r.width, width), y1 = std::min(r.y + r.height, height);
        for (int y = r.y; y < y1; ++y)
            for (int x = r.x; x < x1; ++x) std::memcpy(&canvas[(size_t(y) * width + x) * 4], background, 4);
    }

private:
    // Subtracts instead of adding n to m_pos, so a large n cannot wrap round.
    bool has(size_t n) const { return m_pos <= m_length && m_length - m_pos >= n; }

    // Passes over length-prefixed blocks up to and including the empty one that ends them; false
    // if the data runs out first.
    bool skipBlocks() {
        while (has(1)) {
            const uint8_t n = m_data[m_pos++];
            if (n == 0) return true;
            if (!has(n)) return false;
            m_pos += n;
        }
        return false;
    }

    // Joins the blocks into one run, since a code may straddle two of them. Answers true even when
    // the data runs out, so a cut last frame is still decoded as far as it goes.
    bool readBlocks(std::vector<uint8_t>& out) {
        while (has(1)) {
            const uint8_t n = m_data[m_pos++];
            if (n == 0) return true;
            if (!has(n)) {
                // A cut file keeps what it has.
                out.insert(out.end(), m_data + m_pos, m_data + m_length);
                m_pos = m_length;
                return true;
            }
            out.insert(out.end(), m_data + m_pos, m_data + m_pos + n);
            m_pos += n;
        }
        return true;
    }

    // Maps a stored row to its place: every 8th row from 0, every 8th from 4, every 4th from 2,
    // then the odd rows. For height 10 the passes hold 2, 1, 2 and 5 rows, so stored rows 0 to 5
    // land on 0, 8, 4, 2, 6 and 1.
    static int interlacedRow(int row, int height) {
        const int pass1 = (height + 7) / 8, pass2 = (height + 3) / 8, pass3 = (height + 1) / 4;
        if (row < pass1) return row * 8;
        row -= pass1;
        if (row < pass2) return 4 + row * 8;
        row -= pass2;
        if (row < pass3) return 2 + row * 4;
        row -= pass3;
        return 1 + row * 2;
    }

    // Decodes the codes into out (at most its size); answers how many indices were made. Strings are
    // written backwards into place: each code knows its length and first index.
    static size_t decodeLzw(const std::vector<uint8_t>& data, int minCode, uint8_t* out, size_t limit) {
        // Codes below clear stand for themselves, clear restarts the table and end finishes the
        // data. With minCode 2, clear is 4, end is 5, and the first new string gets code 6 at a
        // width of 3 bits. previous is -1 until a string has come since the last clear.
        const int clear = 1 << minCode, end = clear + 1;
        int size = minCode + 1, next = clear + 2, previous = -1;
        uint16_t prefix[4096];
        uint8_t suffix[4096], firstOf[4096];
        uint16_t length[4096];
        // The entries for clear and end stay unset: both codes are handled before the table is
        // looked up.
        for (int i = 0; i < clear; ++i) {
            prefix[i] = 0;
            suffix[i] = firstOf[i] = uint8_t(i);
            length[i] = 1;
        }
        uint8_t* o = out;
        size_t pos = 0;
        uint32_t bits = 0;
        int count = 0;
        size_t at = 0;
        const auto writeString = [&](int code, size_t from) {
            // Indices beyond the limit are dropped; the string is walked from its end.
            size_t k = from + length[code];
            while (k > from) {
                --k;
                if (k < limit) o[k] = suffix[code];
                code = prefix[code];
            }
        };
        while (pos < limit) {
            // Codes are packed from the low bit up. At most 11 bits are waiting when a byte is
            // added, so 32 bits are enough.
            while (count < size && at < data.size()) {
                bits |= uint32_t(data[at++]) << count;
                count += 8;
            }
            if (count < size) break;
            const int code = int(bits & ((1u << size) - 1));
            bits >>= size;
            count -= size;
            // Old entries need no wiping, since codes from next upwards are not looked up until
            // they have been made again.
            if (code == clear) {
                size = minCode + 1;
                next = clear + 2;
                previous = -1;
                continue;
            }
            if (code == end) break;
            // The first code after a clear has no predecessor, so it must be a plain index, and it
            // adds no entry.
            if (previous < 0) {
                if (code >= clear) break;
                o[pos++] = uint8_t(code);
                previous = code;
                continue;
            }
            uint8_t first;
            size_t made;
            // With minCode 2, take the codes 1, 6, 6. Code 1 writes 1. Code 6 equals next, so it
            // is the previous string plus its first index: 1 1, stored as entry 6. The second 6 is
            // known by now, writes 1 1 and stores entry 7 as 1 1 1. next is then 8, and codes
            // become 4 bits wide.
            if (code < next) {
                writeString(code, pos);
                made = length[code];
                first = firstOf[code];
            } else if (code == next && next < 4096) {
                // The code about to be made: the previous string and its own first index.
                writeString(previous, pos);
                made = size_t(length[previous]) + 1;
                first = firstOf[previous];
                if (pos + made - 1 < limit) o[pos + made - 1] = first;
            } else {
                // A code above next names a string that cannot exist yet, so the frame ends with
                // what it has.
                break;
            }
            pos = std::min(limit, pos + made);
            // A full table stays as it is, read with 12-bit codes, until a clear code comes.
            if (next < 4096) {
                // The new string is the previous one plus the first index of the current one, so
                // it can be stored only once the current code has been read.
                prefix[next] = uint16_t(previous);
                suffix[next] = first;
                firstOf[next] = firstOf[previous];
                length[next] = uint16_t(std::min(length[previous] + 1, 4096));
                ++next;
                if (next == (1 << size) && size < 12) ++size;
            }
            previous = code;
        }
        return pos;
    }

    const uint8_t* m_data;
    size_t m_length;
    size_t m_pos = 0;
    const uint8_t* m_global = nullptr;
    int m_globalColours = 0;
};

}  // namespace

// Frames are composed on one running canvas: what a frame leaves for the next is its disposal
// applied to it.
bool CGIFAnimation::loadGifData(const void* data, size_t length) {
    CGifReader reader(static_cast<const uint8_t*>(data), length);
    int w = 0, h = 0;
    // Fully transparent unless the header supplies a background colour.
    uint8_t bg[4] = {0, 0, 0, 0};
    // The screen size is read from the file: checked before the canvas is made.
    if (!reader.header(w, h, bg) || int64_t(w) * h > kMaxScreenPixels) return false;
    const size_t pixels = size_t(w) * size_t(h);
    std::vector<uint8_t> canvas(pixels * 4), previous;
    for (size_t k = 0; k < pixels; ++k) std::memcpy(&canvas[k * 4], bg, 4);
    // Collected aside and moved into the members at the end, so a failure on the way leaves the
    // animation as it was.
    std::vector<std::unique_ptr<wxBitmap>> frames;
    std::vector<int> delays;
    // Frames are decoded in parallel a batch at a time (plain data only) and drawn in order.
    constexpr size_t kBatch = 32;
    std::vector<CGifReader::Frame> batch(kBatch);
    std::vector<std::vector<uint8_t>> indices(kBatch);
    std::vector<size_t> made(kBatch);
    bool more = true;
    while (more) {
        size_t n = 0;
        // more turns false at the end of the file or at damage, which ends the outer loop once
        // this batch has been drawn. A full batch leaves it true.
        while (n < kBatch && (more = reader.nextFrame(batch[n]))) {
            ++n;
            // n already counts the frame just read. If that one would pass the limit it is dropped
            // and reading stops, while the frames before it are kept. On an 8192 x 8192 screen a
            // picture takes 256 MiB, so four fit exactly and a fifth is dropped.
            if (int64_t(frames.size() + n) * int64_t(pixels) * 4 > kMaxComposedBytes) {
                --n;
                more = false;
                break;
            }
        }
        // Each task writes only its own made[i] and indices[i], so the order of decoding does not
        // matter. Drawing builds on the frame before and therefore follows in a plain loop.
        tbb::parallel_for(size_t(0), n, [&](size_t i) { made[i] = CGifReader::decodeFrame(batch[i], indices[i]); });
        for (size_t i = 0; i < n; ++i) {
            const CGifReader::Frame& frame = batch[i];
            // Saved before drawing, because disposal 3 brings back the canvas as it stood before
            // this frame.
            if (frame.disposal == 3) previous = canvas;
            CGifReader::drawFrame(frame, indices[i].data(), made[i], canvas, w, h);
            auto bitmap = std::make_unique<wxBitmap>(w, h, 32);
            bitmap->UseAlpha();
            {
                wxAlphaPixelData pixelData(*bitmap);
                if (!pixelData) return false;
                wxAlphaPixelData::Iterator p(pixelData);
                // GTK keeps the pixels as red, green, blue, alpha: the canvas's own layout, a row at a time.
                static_assert(wxAlphaPixelFormat::RED == 0 && wxAlphaPixelFormat::GREEN == 1 &&
                              wxAlphaPixelFormat::BLUE == 2 && wxAlphaPixelFormat::ALPHA == 3);
                const uint8_t* c = canvas.data();
                for (int y = 0; y < h; ++y, c += size_t(w) * 4) {
                    std::memcpy(p.m_ptr, c, size_t(w) * 4);
                    p.OffsetY(pixelData, 1);
                }
            }
            frames.push_back(std::move(bitmap));
            delays.push_back(frame.delay);
            // Disposal comes after the bitmap has been filled, so it affects only the frames that
            // follow.
            if (frame.disposal == 2) CGifReader::clearFrame(frame, canvas, w, h, bg);
            else if (frame.disposal == 3 && !previous.empty()) canvas.swap(previous);
        }
    }
    if (frames.empty()) return false;
    m_size = wxSize(w, h);
    // Adds to the frames already held; clear() is what empties the list.
    for (auto& f : frames) m_frames.push_back(std::move(f));
    m_delays.insert(m_delays.end(), delays.begin(), delays.end());
    return true;
}

// Stays on the last frame and answers false there, leaving it to paint to rewind or stop. An empty
// animation also answers false.
bool CGIFAnimation::next() {
    if (m_currentIndex + 1 >= int(m_frames.size())) return false;
    ++m_currentIndex;
    return true;
}

wxBitmap* CGIFAnimation::getCurrentFrame() {
    if (m_currentIndex < 0 || m_currentIndex >= int(m_frames.size())) return nullptr;
    return m_frames[m_currentIndex].get();
}

int CGIFAnimation::getDelay() {
    // Without a current frame there is no delay of its own.
    if (m_currentIndex < 0 || m_currentIndex >= int(m_delays.size())) return 1000;
    return m_delays[m_currentIndex];
}

void CGIFAnimation::clear() {
    m_frames.clear();
    m_delays.clear();
}

// Without a store only count, loop and size are written. With one, each frame gets a numbered
// child; a bitmap that is not OK is left out, but its delay is still written.
void CGIFAnimation::writeXml(wxXmlNode* node, IResourceOutputStore* store) {
    xml::writeInt(node, "count", int(m_frames.size()));
    xml::writeBool(node, "loop", m_loop);
    xml::writePoint(node, "size", wxPoint(m_size.x, m_size.y));
    if (!store) return;
    for (size_t i = 0; i < m_frames.size(); ++i) {
        wxXmlNode* child = xml::appendElement(node, wxString::Format("frame%d", int(i)));
        if (m_frames[i] && m_frames[i]->IsOk()) store->storeBitmap(child, "frame", *m_frames[i], wxFileName());
        xml::writeInt(child, "delay", i < m_delays.size() ? m_delays[i] : 0);
    }
}

void CGIFAnimation::readXml(wxXmlNode* node, IResourceInputStore* store) {
    int count = 0;
    xml::readInt(node, "count", &count);
    xml::readBool(node, "loop", &m_loop);
    wxPoint size(m_size.x, m_size.y);
    if (xml::readPoint(node, "size", &size)) m_size = wxSize(size.x, size.y);
    // Caps the stored count by the children really present, so a false number cannot cause a long
    // run of lookups. This is only an upper bound, as names are not looked at; missing frames are
    // skipped below.
    count = std::min(count, elementChildren(node));
    for (int i = 0; i < count; ++i) {
        wxXmlNode* child = xml::findChild(node, wxString::Format("frame%d", i));
        if (!child) continue;
        wxFileName file;
        wxBitmap* bitmap = store ? store->loadBitmap(child, "frame", &file) : nullptr;
        // A picture that cannot be loaded becomes an empty bitmap, so m_frames and m_delays stay
        // in step; paint passes over it through IsOk. The list takes ownership of a loaded one.
        m_frames.emplace_back(bitmap ? bitmap : new wxBitmap());
        int delay = 0;
        xml::readInt(child, "delay", &delay);
        m_delays.push_back(delay);
    }
}

void CGIFAnimation::paint(TEffectGraphicsContext* gc, const CRectD& rect) {
    if (m_frames.empty() || !gc) return;
    gc->PushState();
    gc->setInterpolation(4);
    // A stopped animation shows its first frame, whatever m_currentIndex says.
    wxBitmap* bitmap = m_playing ? getCurrentFrame() : getFirstFrame();
    if (bitmap && bitmap->IsOk()) gc->DrawBitmap(*bitmap, rect.x, rect.y, rect.width, rect.height);
    gc->PopState();
}

CGraphicAnimationImage::CGraphicAnimationImage() : m_skin(vesk::getGlobal<CSkinManager>()) {
    addStyleFlags(0x10 | 0x20);
}

void CGraphicAnimationImage::stopAnimation() {
    m_playing = false;
    if (m_animation) m_animation->stop();
}

// Without an animation the element stays stopped. Clearing m_lastTick lets the next paint start
// the clock, so time spent stopped does not count.
void CGraphicAnimationImage::startAnimation() {
    m_playing = bool(m_animation);
    if (m_animation) m_animation->play();
    m_lastTick = 0;
    if (m_playing) m_animation->rewind();
}

// A hint text of its own wins, and with isStyleBit20Set false it is returned even when empty.
// Otherwise an element without an animation invites a double click, and one with an animation uses
// the base hint.
wxString CGraphicAnimationImage::getHint() const {
    if (!getHintText().empty() || !isStyleBit20Set()) return getHintText();
    if (!m_animation)
        return localizeWx("graphics.CGraphicAnimationImage.DoubleClickToLoadImage", "Double click to load an animation");
    return CGraphicElement::getHint();
}

vesk::P<CGraphicElement> CGraphicAnimationImage::clone() const {
    auto copy = vesk::create<CGraphicAnimationImage>();
    copy->assignFrom(*this);
    return copy;
}

// From an element of another type only the base part is taken. m_playing and m_lastTick are not
// copied here; they belong to each element.
void CGraphicAnimationImage::assignFrom(const CGraphicElement& other) {
    CGraphicElement::assignFrom(other);
    // Both elements then share one animation: its frames, current frame and flags.
    if (const auto* image = dynamic_cast<const CGraphicAnimationImage*>(&other))
        setAnimation(const_cast<CGraphicAnimationImage*>(image)->getAnimation());
}

void CGraphicAnimationImage::writeXml(wxXmlNode* node, IResourceOutputStore* store) {
    CGraphicElement::writeXml(node, store);
    if (m_animation) writeAnimationXml(node, store);
}

// The type written here lets readXml create the right kind of object before handing it this same
// child node.
void CGraphicAnimationImage::writeAnimationXml(wxXmlNode* node, IResourceOutputStore* store) {
    if (!m_animation) return;
    wxXmlNode* child = xml::appendElement(node, "animation");
    xml::writeString(child, "type", m_animation->getKindName());
    m_animation->writeXml(child, store);
}

// Without an animation child or a type the present animation stays. Otherwise it is replaced, and
// if nothing can be created for the type the element ends up empty.
void CGraphicAnimationImage::readXml(wxXmlNode* node, IResourceInputStore* store) {
    CGraphicElement::readXml(node, store);
    wxXmlNode* child = xml::findChild(node, "animation");
    if (!child) return;
    wxString type;
    xml::readString(child, "type", &type);
    if (type.empty()) return;
    m_animation = createAnimationByKind(type);
    if (m_animation) m_animation->readXml(child, store);
}

// Draws nothing without an animation. paint calls it in that case too, so an override can draw
// something there.
void CGraphicAnimationImage::paintAnimation(TEffectGraphicsContext* gc, const CRectD& rect) {
    if (m_animation) m_animation->paint(gc, rect);
}

// Works in two stages: the picture through a graphics context with rotation and mirroring, then,
// in paint modes 1 and 2, the outline and placeholder with plain dc calls. Painting also moves
// playback on, so it can change m_lastTick, the current frame and m_playing.
void CGraphicAnimationImage::paint(const CPaintContext& context) {
    if (!context.dc) return;
    const CNinePointFrame frame = CMatrixD::transformFrame(context.matrix, getRotatedFrame());
    const CRectD B = frame.getBounds();
    // The unrotated rectangle, because the matrix set below does the turning; B bounds the rotated
    // frame and supplies the centre.
    const CRectD R = positive(CMatrixD::transformRect(context.matrix, CRectD::fromCenter(getCenter(), getSize())));
    {
        CEffectScope scope(context.dc);
        CEffectDC* dc = scope.get();
        vesk::P<TEffectGraphicsContext> gc =
            vesk::P<TEffectGraphicsContext>::share(vesk::dynamicCast<TEffectGraphicsContext>(context.effectContext.get()));
        // An effect context brought along by the caller is preferred; only without one is a new
        // one made on the dc.
        if (!gc && dc) gc = createEffectGraphicsContext(*dc);
        if (dc) dc->setFontCaching(true);
        if (gc && gc->getContext()) {
            gc->setInterpolation(1);
            const wxGraphicsMatrix saved = gc->GetTransform();
            wxGraphicsMatrix m = gc->CreateMatrix();
            m.Concat(saved);
            const CPointD c = B.getCenter();
            // Points pass through these steps from last to first: centre to origin, mirror,
            // rotate, back to the centre. The picture is thus mirrored before it is turned, and
            // its centre stays put.
            m.Translate(c.x, c.y);
            if (std::fabs(getRotation()) > 0.001) m.Rotate(getRotation() * kDegToRad);
            m.Scale(getFlag(1) ? -1 : 1, getFlag(0) ? -1 : 1);
            m.Translate(-c.x, -c.y);
            gc->SetTransform(m);
            if (!m_animation) {
                paintAnimation(gc.get(), R);
            } else if (m_playing && !m_animation->isEmpty() && m_animation->isPlaying()) {
                const uint32_t now = getTickCount();
                const int delay = m_animation->getDelay();
                int64_t elapsed;
                if (m_lastTick != 0) {
                    // Unsigned 32-bit subtraction survives a wrap of the counter: from 0xFFFFFFF0
                    // to 0x10 it gives 32.
                    elapsed = int64_t(uint32_t(now - m_lastTick));
                } else {
                    // On the first paint after a start elapsed equals delay, which is not past it,
                    // so the first frame is shown and not skipped. Since 0 in m_lastTick means not
                    // started, a tick of 0 is stored as 1.
                    elapsed = delay;
                    m_lastTick = now ? now : 1;
                }
                // One step at most, however late the paint comes. With delay 100 and elapsed 250 a
                // single step is taken, 50 remains, and the next paint is asked for in 50.
                if (elapsed > delay) {
                    if (!m_animation->next()) {
                        if (m_animation->isLoop()) m_animation->rewind();
                        else stopAnimation();
                    }
                    // The test avoids a division by zero; with no delay the wait below is not
                    // positive, and becomes 10 or is clamped to 1.
                    if (delay > 0) elapsed %= delay;
                    m_lastTick = now ? now : 1;
                }
                m_animation->paint(gc.get(), R);
                // stopAnimation may just have cleared the flag, and a finished animation needs no
                // further paints.
                if (m_playing) {
                    const int64_t wait = delay - elapsed;
                    // A step needs elapsed to exceed delay, so when the two are equal a short wait
                    // of 10 is asked for.
                    context.lowerUpdateHint(wait == 0 ? 10 : int(std::clamp<int64_t>(wait, 1, INT32_MAX)));
                }
            } else {
                paintAnimation(gc.get(), R);
                // The element is playing but its animation is missing frames or stopped, so it
                // looks again after 100.
                if (m_playing) context.lowerUpdateHint(100);
            }
            // The shared context is handed back as it came.
            gc->SetTransform(saved);
        }
        // Brings out pending drawing before the outline is drawn on the plain dc.
        if (dc && dc->GetGraphicsContext()) dc->GetGraphicsContext()->Flush();
    }
    if (context.paintMode != 1 && context.paintMode != 2) return;
    wxDC& dc = *context.dc;
    CPolygonD outline;
    outline.fromFrame(frame);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    const wxColour first = m_skin ? m_skin->getFrameColour(0) : wxColour(191, 191, 191);
    const wxColour second = m_skin ? m_skin->getFrameColour(1) : wxColour(128, 128, 128);
    // The lines are drawn only while there is no animation; once there is one, neither outline nor
    // placeholder appears.
    if (!isStyleBit04Set()) {
        dc.SetPen(wxPen(first, 1));
        if (!m_animation) dc.DrawLines(outline.getCount(), outline.wxPoints);
    } else if (isStyleBit10Set() && !m_animation) {
        dc.SetPen(wxPen(second, 1));
        dc.DrawLines(outline.getCount(), outline.wxPoints);
    }
    if (!m_animation)
        drawPlaceholder(dc, localizeWx("graphics.Image.ClickMe", "Click me!"), B, isStyleBit04Set(),
                        m_skin ? m_skin->getBitmap("22x22_ClickImage.png", true) : nullptr);
}

// Registers one object of each kind. The name a kind reports, such as "gif", is also what
// writeAnimationXml stores as the type.
CGraphicElementAnimationFactory::CGraphicElementAnimationFactory() {
    registerAnimationKind(vesk::create<CAnimation>(-1));
    registerAnimationKind(vesk::create<CGIFAnimation>());
}

// Letter case does not matter; any other name gives null.
vesk::P<CGraphicElement> CGraphicElementAnimationFactory::create(const wxString& typeName) {
    if (typeName.IsSameAs("animation-image", false)) return vesk::create<CGraphicAnimationImage>();
    return nullptr;
}

}  // namespace graphics::animation
