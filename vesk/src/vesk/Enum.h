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

// Walks its sub-enumerators one after the other. Sub-enumerators may be added only until the first
// enumeration operation; reset does not reset the sub-enumerators.
class CMultiEnum : public CObject, public virtual IEnum {
public:
    CMultiEnum();
    ~CMultiEnum() override;

    // Raises CInvalidObjectStateError once the enumerator is locked.
    void add(const P<IEnum>& sub);

    bool hasMore() override;
    int32_t getCount() override;
    PC<IBase> nextConst() override;
    P<IBase> next() override;
    void reset() override;

private:
    void advance();

    P<IArray> m_subs;
    P<IEnum> m_current;
    int32_t m_nextIndex = 0;
    int32_t m_total = 0;
    bool m_locked = false;
};

class CConstMultiEnum : public CObject, public virtual IConstEnum {
public:
    CConstMultiEnum();
    ~CConstMultiEnum() override;

    // Raises CInvalidObjectStateError once the enumerator is locked.
    void add(const P<IConstEnum>& sub);

    bool hasMore() override;
    int32_t getCount() override;
    PC<IBase> nextConst() override;
    void reset() override;

private:
    void advance();

    P<IArray> m_subs;
    P<IConstEnum> m_current;
    int32_t m_nextIndex = 0;
    int32_t m_total = 0;
    bool m_locked = false;
};

}  // namespace vesk
