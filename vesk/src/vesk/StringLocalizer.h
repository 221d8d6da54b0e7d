// The process-wide table from text keys to the texts of the current language.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "vesk/GlobalObjFactory.h"
#include "vesk/Mutex.h"
#include "vesk/Object.h"
#include "vesk/String.h"

namespace vesk {

class IStringLocalizer : public virtual IBase {
public:
    virtual void clear() = 0;
    // Asked for keys this table does not hold; null removes it. A reference is taken.
    virtual void setFallback(IStringLocalizer* fallback) = 0;
    virtual void setText(const String& key, const String& text) = 0;
    // The key's text unchanged (also an empty one), else the fallback's answer, else defaultText.
    // Placeholders in the answer are left for the caller.
    virtual String localize(const String& key, const String& defaultText) = 0;
};

// Keys are case-sensitive. Every operation holds the mutex, also while the fallback is asked.
class CStringLocalizer : public CObject, public virtual IStringLocalizer {
public:
    CStringLocalizer();
    ~CStringLocalizer() override;

    void clear() override;
    void setFallback(IStringLocalizer* fallback) override;
    void setText(const String& key, const String& text) override;
    String localize(const String& key, const String& defaultText) override;

private:
    // Keys by their UTF-16 units: one hash instead of a chain of comparisons through the decoder.
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::u16string_view units) const { return std::hash<std::u16string_view>{}(units); }
    };
    struct KeyEqual {
        using is_transparent = void;
        bool operator()(std::u16string_view a, std::u16string_view b) const { return a == b; }
    };
    std::unordered_map<std::u16string, String, KeyHash, KeyEqual> m_texts;
    P<IStringLocalizer> m_fallback;
    P<IMutex> m_mutex;
};

// The creator of the global localizer.
void createStringLocalizer(P<IStringLocalizer>& out);

}  // namespace vesk

VESK_DECLARE_GLOBAL(vesk::IStringLocalizer)
