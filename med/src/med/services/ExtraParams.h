// Named, typed parameter values that timeline items and effects hand to the render-description writers.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/filename.h>
#include <wx/string.h>

#include "moviedisc/infilexml/Filters.h"
#include "vesk/Object.h"

namespace med {

// The view a writer needs of a parameter set: it can fill a filter without knowing how the values
// are kept. The virtual base lets an implementing class share one IBase with other virtual paths
// to it.
class IExtraParams : public virtual vesk::IBase {
public:
    // Appends one filter parameter per value, in order.
    virtual void addToFilter(moviedisc::infilexml::CFilter* filter) = 0;
};

// One named value. The name is fixed at construction, and the derived type alone decides which
// kind of node the value becomes.
class CExtraParamsValue : public vesk::CObject {
public:
    explicit CExtraParamsValue(const wxString& name) : m_name(name) {}
    wxString getName() const { return m_name; }
    // A new node on every call.
    virtual vesk::P<moviedisc::infilexml::CFilterParam> createFilterParam() = 0;

protected:
    vesk::String nameText() const;

private:
    wxString m_name;
};

class CExtraParamsBooleanValue : public CExtraParamsValue {
public:
    CExtraParamsBooleanValue(const wxString& name, bool value) : CExtraParamsValue(name), m_value(value) {}
    bool getValue() const { return m_value; }
    vesk::P<moviedisc::infilexml::CFilterParam> createFilterParam() override;

private:
    bool m_value;
};

class CExtraParamsFloatValue : public CExtraParamsValue {
public:
    CExtraParamsFloatValue(const wxString& name, double value) : CExtraParamsValue(name), m_value(value) {}
    double getValue() const { return m_value; }
    vesk::P<moviedisc::infilexml::CFilterParam> createFilterParam() override;

private:
    double m_value;
};

class CExtraParamsIntegerValue : public CExtraParamsValue {
public:
    CExtraParamsIntegerValue(const wxString& name, int32_t value) : CExtraParamsValue(name), m_value(value) {}
    int32_t getValue() const { return m_value; }
    vesk::P<moviedisc::infilexml::CFilterParam> createFilterParam() override;

private:
    int32_t m_value;
};

class CExtraParamsStringValue : public CExtraParamsValue {
public:
    CExtraParamsStringValue(const wxString& name, const wxString& text) : CExtraParamsValue(name), m_text(text) {}
    wxString getText() const { return m_text; }
    // Sets filled through addAll hold the same object, so a new text shows in each of them.
    // Filters filled earlier are not touched.
    void setText(const wxString& text) { m_text = text; }
    vesk::P<moviedisc::infilexml::CFilterParam> createFilterParam() override;

private:
    wxString m_text;
};

class CExtraParamsURIValue : public CExtraParamsValue {
public:
    CExtraParamsURIValue(const wxString& name, const wxFileName& file) : CExtraParamsValue(name), m_file(file) {}
    wxFileName getFile() const { return m_file; }
    vesk::P<moviedisc::infilexml::CFilterParam> createFilterParam() override;

private:
    // Kept as a file name; the URI is built only when createFilterParam runs.
    wxFileName m_file;
};

// An ordered list of values, not a map: names may repeat, and the order of adding is the order in
// the filter.
class CExtraParamsImpl : public vesk::CObject, public virtual IExtraParams {
public:
    CExtraParamsImpl() = default;

    // The value must not be null, because find and addToFilter use the entries unchecked. A second
    // value of the same name is kept: find still gives the first, while addToFilter writes both.
    void add(const vesk::P<CExtraParamsValue>& value) { m_values.push_back(value); }
    // Shares the other set's value objects, in its order.
    void addAll(const CExtraParamsImpl& other);
    // The first value of exactly that name (case-sensitive); null when none.
    vesk::P<CExtraParamsValue> find(const wxString& name) const;
    void addToFilter(moviedisc::infilexml::CFilter* filter) override;

private:
    std::vector<vesk::P<CExtraParamsValue>> m_values;
};

}  // namespace med
