/*
 * Turns named values into the parameter nodes of a filter. Each value type builds the node of its
 * own kind from its name and content, and the set asks its values for their nodes in order and
 * appends them. Sets share value objects with one another, but the nodes are made anew for each
 * filter.
 */
#include "med/services/ExtraParams.h"

#include "med/services/Helpers.h"
#include "wxutil/Utils.h"

namespace med {

namespace mi = moviedisc::infilexml;

vesk::String CExtraParamsValue::nameText() const { return fromWx(m_name); }

vesk::P<mi::CFilterParam> CExtraParamsBooleanValue::createFilterParam() {
    return vesk::create<mi::CBoolean>(nameText(), m_value);
}

vesk::P<mi::CFilterParam> CExtraParamsFloatValue::createFilterParam() {
    return vesk::create<mi::CFloat>(nameText(), m_value);
}

vesk::P<mi::CFilterParam> CExtraParamsIntegerValue::createFilterParam() {
    return vesk::create<mi::CInteger>(nameText(), m_value);
}

vesk::P<mi::CFilterParam> CExtraParamsStringValue::createFilterParam() {
    return vesk::create<mi::CString>(nameText(), fromWx(m_text));
}

vesk::P<mi::CFilterParam> CExtraParamsURIValue::createFilterParam() {
    return vesk::create<mi::CUri>(nameText(), fromWx(wxutil::pathToURI(m_file.GetFullPath())));
}

void CExtraParamsImpl::addAll(const CExtraParamsImpl& other) {
    if (&other == this) {
        // A vector must not insert a range of itself, since growing invalidates the iterators. The
        // copy makes it possible: [a, b] becomes [a, b, a, b], with each object held twice.
        std::vector<vesk::P<CExtraParamsValue>> copy = m_values;
        m_values.insert(m_values.end(), copy.begin(), copy.end());
        return;
    }
    m_values.insert(m_values.end(), other.m_values.begin(), other.m_values.end());
}

vesk::P<CExtraParamsValue> CExtraParamsImpl::find(const wxString& name) const {
    for (const auto& value : m_values)
        if (value->getName() == name) return value;
    return nullptr;
}

void CExtraParamsImpl::addToFilter(mi::CFilter* filter) {
    for (const auto& value : m_values) filter->addParameter(value->createFilterParam());
}

}  // namespace med
