// Ken Burns movements: their XML form, the values handed to a filter, the random draw and the frame
// geometry.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <filesystem>
#include <set>

#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "med/services/Helpers.h"
#include "med/project/KenBurnsParams.h"
#include "med/timeline/RenderingHelpers.h"
#include "med_test_support.h"
#include "moviedisc/infilexml/Filters.h"
#include "quillmere/KenBurns.h"
#include "vesk/Exception.h"

namespace {

std::filesystem::path g_root;
using med::CKenBurnsParams;

class CKenBurnsXml {
public:
    // A failed load is reported but does not end the constructor.
    explicit CKenBurnsXml(const std::string& children) {
        wxStringInputStream in(wxString::FromUTF8("<kenburns>" + children + "</kenburns>"));
        EXPECT_TRUE(m_document.Load(in));
    }
    // The document owns the node. A temporary of this class lasts until the end of the full
    // expression, long enough for a readXml call that takes node() as its argument.
    const wxXmlNode* node() const { return m_document.GetRoot(); }

private:
    wxXmlDocument m_document;
};

// The order, start x, y, z and then end x, y, z, is the one that the expected lists and rowOf rely
// on.
std::vector<double> valuesOf(const CKenBurnsParams& p) {
    return {p.getStartX(), p.getStartY(), p.getStartZ(), p.getEndX(), p.getEndY(), p.getEndZ()};
}

std::vector<double> filterValues(med::IExtraParams& params, std::vector<std::string>* names = nullptr) {
    auto filter = vesk::create<moviedisc::infilexml::CFilter>();
    params.addToFilter(filter.get());
    std::vector<double> values;
    for (const auto& parameter : filter->getParameters()) {
        auto* number = vesk::dynamicCast<moviedisc::infilexml::CFloat>(parameter);
        EXPECT_TRUE(number);
        // A parameter that is no float becomes NAN, which equals nothing, so the comparison of the
        // whole list fails as well.
        values.push_back(number ? number->getValue() : NAN);
        if (names) names->push_back(parameter->getName().toStdString());
    }
    return values;
}

void roundTrip(const char* locale) {
    // The inputs have more digits than the text keeps: 0.1234567 is written as 0.123457 and 1e-7
    // as 0.000000, so reading back gives the rounded values and not these.
    auto params = vesk::create<CKenBurnsParams>(med::kbet_custom);
    params->setStart(0.1234567, -0.5, 0.275);
    params->setEnd(-1, 1e-7, 0.05);
    wxXmlNode parent(wxXML_ELEMENT_NODE, "kenburns");
    // An element that is already there must stay in front; the loop below starts behind it and
    // expects just the six new ones.
    parent.AddChild(new wxXmlNode(wxXML_ELEMENT_NODE, "first"));
    params->writeXml(&parent);
    std::vector<std::pair<wxString, wxString>> written;
    for (wxXmlNode* child = parent.GetChildren()->GetNext(); child; child = child->GetNext())
        written.emplace_back(child->GetAttribute("name"), child->GetAttribute("value"));
    const std::vector<std::pair<wxString, wxString>> expected = {
        {"startx", "0.123457"}, {"starty", "-0.500000"}, {"startz", "0.275000"},
        {"endx", "-1.000000"},  {"endy", "0.000000"},    {"endz", "0.050000"}};
    EXPECT_EQ(written, expected) << locale;
    // Starts as another kind, to show that a completed read makes it custom.
    auto back = vesk::create<CKenBurnsParams>(med::kbet_none);
    back->readXml(&parent);
    EXPECT_EQ(back->getType(), med::kbet_custom);
    EXPECT_EQ(valuesOf(*back), (std::vector<double>{0.123457, -0.5, 0.275, -1, 0, 0.05})) << locale;
}

TEST(KenBurnsParams, WritesAndReadsSixValuesAtSixDecimals) {
    roundTrip("C");
    // German uses a comma as the decimal sign, so writing or parsing that followed the locale
    // would fail on the expected texts with their points.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    roundTrip("de_DE.UTF-8");
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_ALL, "C");
}

TEST(KenBurnsParams, ReadingSkipsUnknownNamesAndKeepsTheLaterValue) {
    auto params = vesk::create<CKenBurnsParams>(med::kbet_random);
    EXPECT_EQ(params->getType(), 3);
    EXPECT_EQ(valuesOf(*params), std::vector<double>(6, 0.0));
    // The nines show that a read clears old values first: y and z do not occur in the XML below
    // and must come out as 0.
    params->setStart(9, 9, 9);
    // Names are case-sensitive, so STARTX is skipped. Of the two startx entries 0.5 wins over
    // 0.25. The nameless float and the int element are ignored, and endz without a value stays 0.
    params->readXml(CKenBurnsXml("<float name=\"STARTX\" value=\"5\"/><float name=\"startx\" value=\"0.25\"/>"
                                 "<float name=\"startx\" value=\"0.5\"/><float value=\"7\"/><int name=\"endz\" value=\"3\"/>"
                                 "<float name=\"endz\"/><float name=\"endy\" value=\"-0.125\"/>")
                         .node());
    EXPECT_EQ(valuesOf(*params), (std::vector<double>{0.5, 0, 0, 0, -0.125, 0}));
    EXPECT_EQ(params->getType(), med::kbet_custom);

    auto none = vesk::create<CKenBurnsParams>(med::kbet_zoomnoborder);
    none->readXml(CKenBurnsXml("").node());
    EXPECT_EQ(valuesOf(*none), std::vector<double>(6, 0.0));
    EXPECT_EQ(none->getType(), med::kbet_custom);
    EXPECT_EQ(vesk::create<CKenBurnsParams>()->getType(), med::kbet_custom);
}

TEST(KenBurnsParams, AValueThatIsNoNumberEndsTheReadAndKeepsTheKind) {
    auto params = vesk::create<CKenBurnsParams>(med::kbet_zoomsomeborder);
    EXPECT_THROW(params->readXml(CKenBurnsXml("<float name=\"startx\" value=\"0.5\"/><float name=\"starty\" "
                                              "value=\"abc\"/><float name=\"startz\" value=\"0.2\"/>")
                                     .node()),
                 vesk::CParseError);
    // The read works in document order: startx was stored before the bad starty threw, and startz
    // was never reached.
    EXPECT_EQ(valuesOf(*params), (std::vector<double>{0.5, 0, 0, 0, 0, 0}));
    EXPECT_EQ(params->getType(), med::kbet_zoomsomeborder);
}

TEST(KenBurnsParams, HandsTheValuesToAFilterInOrder) {
    auto params = vesk::create<CKenBurnsParams>(med::kbet_custom);
    params->setStart(1, 2, 3);
    params->setEnd(4, 5, 6);
    std::vector<std::string> names;
    EXPECT_EQ(filterValues(*params, &names), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(names, (std::vector<std::string>{"startx", "starty", "startz", "endx", "endy", "endz"}));
}

// The row a draw gives, from the six values.
int rowOf(const std::vector<double>& v) {
    // These are the floats 0.1 and 0.15 widened to double. rowOf compares exactly, so the plain
    // double literals would match no row.
    const double a = 0.10000000149011612, z = 0.15000000596046448;
    const std::vector<std::vector<double>> rows = {
        {-a, a, 0, 0, 0, z}, {0, a, z, 0, 0, 0},  {a, a, z, 0, 0, 0},   {-a, 0, z, 0, 0, 0}, {0, 0, z, 0, 0, 0},
        {a, 0, z, 0, 0, 0},  {-a, -a, z, 0, 0, 0}, {0, -a, z, 0, 0, 0}, {a, -a, z, 0, 0, 0}, {0, 0, 0, a, -a, z},
        {0, 0, 0, 0, -a, z}, {0, 0, 0, -a, -a, z}, {0, 0, 0, a, 0, z},  {0, 0, 0, 0, 0, z},  {0, 0, 0, -a, 0, z},
        {0, 0, 0, a, a, z},  {0, 0, 0, -a, a, z}};
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i] == v) return int(i);
    return -1;
}

TEST(KenBurnsRandomParams, SeventeenRowsOfExactValues) {
    uint32_t next = 0;
    auto random = vesk::create<med::CKenBurnsRandomParams>([&] { return next; });
    auto draw = [&](uint32_t n) {
        next = n;
        // A value the draw failed to write stays 99 and matches no row.
        std::vector<double> v(6, 99.0);
        random->getRandomValues(v[0], v[1], v[2], v[3], v[4], v[5]);
        return v;
    };
    // Row number is n times 17 over 2^32, rounded down. The step is 252645135, and 17 times that
    // is 4294967295, one short of 2^32, so it still gives row 0 while step + 1 gives row 1.
    const uint32_t step = uint32_t(4294967296.0 / 17);  // just below 1/17
    struct SCase {
        uint32_t n;
        int row;
    } cases[] = {{0, 0}, {step, 0}, {step + 1, 1}, {uint32_t(4294967296.0 * 16 / 17) + 1, 16}, {0xFFFFFFFFu, 16}};
    for (const auto& c : cases) EXPECT_EQ(rowOf(draw(c.n)), c.row) << c.n;
    std::set<int> rows;
    // About ten samples fall into each row. The counter has 64 bits because a 32-bit one would
    // wrap before it reached the limit.
    for (uint64_t n = 0; n < 4294967296ull; n += 4294967296ull / 170) rows.insert(rowOf(draw(uint32_t(n))));
    EXPECT_EQ(rows.size(), 17u);
    EXPECT_FALSE(rows.count(-1));
    // The filter gets its own draw.
    next = 0xFFFFFFFFu;
    EXPECT_EQ(rowOf(filterValues(*random)), 16);
}

// The one formula the engine, the stills and the editors share; the editor's rectangles are the same views.
TEST(KenBurnsFrames, ValuesAndRectanglesConvertBothWays) {
    namespace kb = quillmere::kenburns;
    // The expected views follow from the values: the sides shrink by 1 - z / 0.55, x moves the
    // view left by x times half the width, and y moves it down by y times the height. For the last
    // case that is 1 - 0.11 / 0.55 = 0.8, so 800 x 400; centred it would start at 100, 50, and the
    // moves of 250 right and 100 up give 350, -50.
    struct SCase {
        double x, y, z, left, top, width, height;
    } cases[] = {{0, 0, 0, 0, 0, 1000, 500}, {0, 0, 0.275, 250, 125, 500, 250}, {0.2, 0, 0.275, 150, 125, 500, 250},
                 {0, 0.1, 0.275, 250, 175, 500, 250}, {-0.5, -0.2, 0.11, 350, -50, 800, 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.z);
        const kb::View view = kb::viewOf(1000, 500, c.x, c.y, c.z);
        EXPECT_NEAR(view.left, c.left, 1e-9);
        EXPECT_NEAR(view.top, c.top, 1e-9);
        EXPECT_NEAR(view.width, c.width, 1e-9);
        EXPECT_NEAR(view.height, c.height, 1e-9);
        const kb::Values values = kb::valuesOf(1000, 500, view);
        EXPECT_NEAR(values.x, c.x, 1e-12);
        EXPECT_NEAR(values.y, c.y, 1e-12);
        EXPECT_NEAR(values.z, c.z, 1e-12);

        const wxRect2DDouble rect = med::kenBurnsRectFromParams(1000, 500, c.x, c.y, c.z);
        // Exact equality is meant here: the editor's helper must give the same doubles as the
        // shared formula, not merely close ones.
        EXPECT_EQ(rect, wxRect2DDouble(view.left, view.top, view.width, view.height));
        const med::KenBurnsTriple triple = med::kenBurnsParamsFromRect(1000, 500, rect);
        EXPECT_EQ(triple.x, values.x);
        EXPECT_EQ(triple.y, values.y);
        EXPECT_EQ(triple.z, values.z);
    }
    // An area without size has only the whole view.
    const kb::Values none = kb::valuesOf(0, 500, kb::View{1, 2, 3, 4});
    // Turning a view back into values divides by the area's size, so a width of 0 has to be
    // answered with zeros rather than infinities or NAN.
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
    EXPECT_EQ(none.z, 0);
    // One missing side is enough to make the view empty, even though the height given is 500.
    EXPECT_EQ(kb::viewOf(0, 500, 0, 0, 0).height, 0);
}

}  // namespace

int main(int argc, char** argv) { return med::test::runInPrivateHome(argc, argv, "med_kenburns_test", g_root); }
