// Enumerators of the foundation: plain, empty and chained.
#pragma once

#include <cstdint>

#include "vesk/Object.h"

namespace vesk {

class IArray;

class IConstEnum : public virtual IBase {
public:
    virtual bool hasMore() = 0;
    // The number of elements covered in total (not the number left); -1 when unknown.
    virtual int32_t getCount() = 0;
    // Raises CEndOfEnumError when there is none.
    virtual PC<IBase> nextConst() = 0;
    virtual void reset() = 0;
};

class IEnum : public virtual IConstEnum {
public:
    // Raises CEndOfEnumError when there is none.
    virtual P<IBase> next() = 0;
};

class CEmptyEnum : public CObject, public virtual IEnum {
public:
    bool hasMore() override { return false; }
    int32_t getCount() override { return 0; }
    PC<IBase> nextConst() override;
    P<IBase> next() override;
    void reset() override {}
};

namespace detail {
// What CMultiEnum and CConstMultiEnum share: the walk over sub-enumerators of type Sub.
template <class Sub>
class TMultiEnum : public CObject, public virtual Sub {
public:
    ~TMultiEnum() override;

    bool hasMore() override;
    int32_t getCount() override;
    void reset() override;

protected:
    // The localization key and text of the error add raises once the enumerator is locked.
    TMultiEnum(const char16_t* lockedKey, const char16_t* lockedText);

    // Raises CInvalidObjectStateError once the enumerator is locked.
    void addSub(const P<Sub>& sub);
    // The sub-enumerator that holds the next element; raises CEndOfEnumError when there is none.
    Sub& nextSub();

private:
    void advance();

    const char16_t* m_lockedKey;
    const char16_t* m_lockedText;
    P<IArray> m_subs;
    P<Sub> m_current;
    int32_t m_nextIndex = 0;
    int32_t m_total = 0;
    bool m_locked = false;
};

extern template class TMultiEnum<IEnum>;
extern template class TMultiEnum<IConstEnum>;
}  // namespace detail

// Walks its sub-enumerators one after the other. Sub-enumerators may be added only until the first
// enumeration operation; reset does not reset the sub-enumerators.
class CMultiEnum : public detail::TMultiEnum<IEnum> {
public:
    CMultiEnum();
    ~CMultiEnum() override;

    // Raises CInvalidObjectStateError once the enumerator is locked.
    void add(const P<IEnum>& sub);

    PC<IBase> nextConst() override;
    P<IBase> next() override;
};

class CConstMultiEnum : public detail::TMultiEnum<IConstEnum> {
public:
    CConstMultiEnum();
    ~CConstMultiEnum() override;

    // Raises CInvalidObjectStateError once the enumerator is locked.
    void add(const P<IConstEnum>& sub);

    PC<IBase> nextConst() override;
};

}  // namespace vesk
